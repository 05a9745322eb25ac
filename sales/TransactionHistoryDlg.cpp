#include "TransactionHistoryDlg.h"
#include "ui_TransactionHistoryDlg.h"

#include "ClockHelpers.h"
#include "ColumnSetUp.h"
#include "CustomFormatDelegate.h"
#include "Database.h"
#include "HeaderToolTips.h"
#include "ReadFailure.h"
#include "SalesReportPeriod.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSqlQuery>

TransactionHistoryDlg::TransactionHistoryDlg(Database *database, const QDate &from,
                                             const QDate &to, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TransactionHistoryDlg)
    , database(database)
    , model(database)
{
    ui->setupUi(this);
    ui->tableViewTransactions->setModel(&model);
    currencyDelegate = new Kalvex::CustomFormatDelegate(Kalvex::CustomFormatDelegate::Currency, nullptr);
    toolTipDelegate = new Kalvex::AutoToolTipDelegate(ui->tableViewTransactions, true);
    ui->tableViewTransactions->setItemDelegateForColumn(5, currencyDelegate);

    // Only a click on a date refreshes; moving through the dates with the keyboard does not.
    connect(ui->calendarWidgetFrom, &QCalendarWidget::clicked, this,
            &TransactionHistoryDlg::updateTransactions);
    connect(ui->calendarWidgetTo, &QCalendarWidget::clicked, this,
            &TransactionHistoryDlg::updateTransactions);
    ui->calendarWidgetFrom->setSelectedDate(from);
    ui->calendarWidgetTo->setSelectedDate(to);
    ui->calendarWidgetFrom->setMaximumDate(localNow().date());
    ui->calendarWidgetTo->setMaximumDate(localNow().date());

    updateTransactions();

    QTableView *table = ui->tableViewTransactions;
    table->setItemDelegate(toolTipDelegate);
    // The columns come with the first read that works, this one or a later.
    Kalvex::setUpColumnsWhenRead(table, [table] {
        table->setColumnHidden(0, true);
        // At least the set width, and as wide as the order times need to read whole.
        table->resizeColumnToContents(1);
        table->setColumnWidth(1, qMax(150, table->columnWidth(1)));
        table->setColumnWidth(2, 80);
        table->setColumnWidth(3, 120);
        table->setColumnWidth(4, 150);
        table->setColumnWidth(5, 150);
    });
    table->horizontalHeader()->setStretchLastSection(true);
    // The columns keep their set widths; a name they cut comes whole as a tool tip.
    Kalvex::HeaderToolTips::install(table->horizontalHeader());
}

TransactionHistoryDlg::~TransactionHistoryDlg()
{
    currencyDelegate->deleteLater();
    toolTipDelegate->deleteLater();
    delete ui;
}

void TransactionHistoryDlg::updateTransactions()
{
    emit showBusyScreen(true);
    rangeStart = SalesReportPeriod::start(ui->calendarWidgetFrom->selectedDate());
    rangeEnd = SalesReportPeriod::end(ui->calendarWidgetTo->selectedDate());
    QSqlQuery query(database->database);
    QCoreApplication::processEvents();
    const QString ordersError =
        database->getDailyTransactions(toUtcDateTime(rangeStart), toUtcDateTime(rangeEnd), &query);
    // The empty table of a failed query is no range without orders. A failed query has no
    // columns either: the table keeps its own, and with them the column it hides.
    if (!ordersError.isEmpty()) {
        emit showBusyScreen(false);
        TARNCommon::showReadFailure(this, tr("Error"), tr("The orders"), ordersError,
                                    {ui->tableViewTransactions});
        return;
    }
    model.setQuery(query);
    // The orders' lines are read with them, once: their tool tips then ask the database nothing.
    QString linesError;
    const bool linesRead = model.readOrderLines(&linesError);
    emit showBusyScreen(false);
    TARNCommon::clearNotReadMark(ui->tableViewTransactions);
    if (!linesRead)
        TARNCommon::showReadFailure(this, tr("Error"), tr("The orders' product lines"), linesError);
}
