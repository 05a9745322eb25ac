#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>

class Database;
class RankedSortFilterProxyModel;

namespace Kalvex {
class AutoToolTipDelegate;
class CustomFormatDelegate;
class PosGreenNegRedSqlQueryModel;
class SendgridInterface;
} // namespace Kalvex

namespace Ui {
class DailySalesComparisonDlg;
}

// Compares the sales of the venues of one country over a recent date range (range 1) with
// another range (range 2): per venue and in total, each row coloured by the sign of its
// price difference, with a filter, a CSV export and a printed report.
class DailySalesComparisonDlg : public QDialog
{
    Q_OBJECT

public:
    DailySalesComparisonDlg(Database *database, const QDate &startDate1, const QDate &endDate1,
                            const QDate &startDate2, const QDate &endDate2,
                            Kalvex::SendgridInterface *emailSender, QWidget *parent = nullptr);
    ~DailySalesComparisonDlg() override;

    // SQL on Venue columns, built by the caller from fixed constants only.
    void setVenueWhereClause(const QString &venueWhereClause);
    // Stores the report caption and shows the ranks; the flag has no effect here.
    void setGlobalMode(bool globalMode, const QString &caption);

signals:
    void showBusyScreen(bool show);

public slots:
    void updateDailySalesComparison();

private slots:
    void on_pushButtonRefresh_clicked();
    void on_lineEditFilter_textChanged(const QString &text);
    void on_pushButtonExportAsCSV_clicked();
    void on_pushButtonPrintReport_clicked();

private:
    // The two tables, as a failed read marks them and print and export read them.
    QList<QWidget *> comparisonTables() const;

    Ui::DailySalesComparisonDlg *ui;
    Database *database;
    Kalvex::PosGreenNegRedSqlQueryModel *salesModel;
    RankedSortFilterProxyModel *rankedProxy;
    Kalvex::PosGreenNegRedSqlQueryModel *totalsModel;
    QString venueWhereClause;
    QDateTime startLocal1;
    QDateTime endLocal1;
    QDateTime startLocal2;
    QDateTime endLocal2;
    Kalvex::SendgridInterface *emailSender;
    QString caption;
    Kalvex::CustomFormatDelegate *integerDelegate;
    Kalvex::CustomFormatDelegate *currencyDelegate;
    Kalvex::AutoToolTipDelegate *salesToolTipDelegate;
    Kalvex::AutoToolTipDelegate *totalsToolTipDelegate;
};
