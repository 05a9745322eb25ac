#pragma once

#include "TooltipOrderDataQSqlQueryModel.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

class Database;

namespace Kalvex {
class AutoToolTipDelegate;
class CustomFormatDelegate;
} // namespace Kalvex

namespace Ui {
class TransactionHistoryDlg;
}

// Lists the current venue's orders between two chosen days, newest first; resting on an order
// shows its product lines.
class TransactionHistoryDlg : public QDialog
{
    Q_OBJECT

public:
    TransactionHistoryDlg(Database *database, const QDate &from, const QDate &to,
                          QWidget *parent = nullptr);
    ~TransactionHistoryDlg() override;

    // The local range last shown.
    QDateTime rangeStartLocal() const { return rangeStart; }
    QDateTime rangeEndLocal() const { return rangeEnd; }

signals:
    void showBusyScreen(bool show);

public slots:
    void updateTransactions();

private:
    Ui::TransactionHistoryDlg *ui;
    Database *database;
    TooltipOrderDataQSqlQueryModel model;
    QDateTime rangeStart;
    QDateTime rangeEnd;
    Kalvex::CustomFormatDelegate *currencyDelegate;
    Kalvex::AutoToolTipDelegate *toolTipDelegate;
};
