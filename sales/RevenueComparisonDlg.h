#pragma once

#include "ComparisonDataSeries.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QList>

#include <memory>

class Database;

namespace Ui {
class RevenueComparisonDlg;
}

// Lays several periods of the current venue's revenue over each other: the user adds series
// (custom ranges, years, quarters), picks the bucket size and prints the graph.
class RevenueComparisonDlg : public QDialog
{
    Q_OBJECT

public:
    RevenueComparisonDlg(Database *db, QWidget *parent);
    ~RevenueComparisonDlg() override;

    // Runs the series selector (on its year page with the given range kind in year mode)
    // and adds the chosen series, again while the user asks for another.
    void selectAndAddDataSeries(bool yearMode, int rangeKind);
    // The colours offered to the first seven series, shared by every dialog.
    static const QList<QColor> &seriesColours();

public slots:
    void updateSeriesKey(const QList<ComparisonDataSeries> &allDataSeries,
                         const QString &stadiumName);

signals:
    void showBusyScreen(bool doShow);

private slots:
    void on_pushButtonAddDataSeries_clicked();
    void on_pushButtonReplot_clicked();
    void on_pushButtonPrint_clicked();
    void on_pushButtonYearlyComparisons_clicked();

private:
    static QList<QColor> &sharedColours();
    // What the year list would have offered, as its failure names it.
    static QString yearsWhat();

    std::unique_ptr<Ui::RevenueComparisonDlg> ui;
    Database *db;
    QDate firstOrderDate;
    // The date of the first order could not be read, so neither could the years with orders.
    bool yearsNotRead = false;
};
