#pragma once

#include "RGW_TimeScale.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <memory>

class Database;

namespace Ui {
class SalesHistoryDlg;
}

// The sales history of the current venue: what each product took over two chosen days (a bar
// graph), the revenue graph over time, and the way into the revenue comparison and the
// transaction history.
class SalesHistoryDlg : public QDialog
{
    Q_OBJECT

public:
    SalesHistoryDlg(Database *database, const QDate &from, const QDate &to,
                    QWidget *parent = nullptr);
    ~SalesHistoryDlg() override;

    // Names the venue in the title and offers the comparison graphs.
    void setVenueTitle(const QString &venueName);

    // The local range of the last products graph.
    QDateTime productsRangeStartLocal() const { return productsRangeStart; }
    QDateTime productsRangeEndLocal() const { return productsRangeEnd; }

signals:
    void showBusyScreen(bool show);

public slots:
    // Redraws the products graph for the calendars' dates; from a date click with the busy
    // screen, from a direct call without it.
    void populateProductsGraph();

private slots:
    void on_pushButtonShowRevenueFigures_clicked();
    void on_pushButtonViewComparisonGraphs_clicked();
    void on_pushButtonViewTransactionHistory_clicked();

private:
    void drawProductsGraph(bool withBusyScreen);
    void showRevenueBy(RGW_TimeScale scale);

    std::unique_ptr<Ui::SalesHistoryDlg> ui;
    Database *database;
    QDateTime productsRangeStart;
    QDateTime productsRangeEnd;
};
