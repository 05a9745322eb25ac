#pragma once

#include "StoredTimesSqlQueryModel.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QModelIndex>
#include <QStringList>

class Database;
class QLabel;
class RankedSortFilterProxyModel;

namespace Kalvex {
class AutoToolTipDelegate;
class CustomFormatDelegate;
class JsonStandardItemModel;
class SendgridInterface;
} // namespace Kalvex

namespace Ui {
class DailySalesDlg;
}

// The daily sales screen: the sales of the venues of one country (all-venue mode) or the
// product lines of the current venue (single-venue mode) over a period, their totals and the
// staff who signed on, with a filter, a CSV export and a printed report.
class DailySalesDlg : public QDialog
{
    Q_OBJECT

public:
    DailySalesDlg(Database *database, const QDate &startDate, const QDate &endDate,
                  Kalvex::SendgridInterface *emailSender, QWidget *parent = nullptr);
    ~DailySalesDlg() override;

    void setGlobalMode(bool globalMode);
    // SQL on Venue columns, built by the caller from fixed constants only.
    void setVenueWhereClause(const QString &venueWhereClause);
    // Stores the view and the caption, runs the first refresh and lays the dialog out.
    void initialise(bool fullView, const QString &caption);

    // The local period of the last refresh.
    QDateTime periodStartLocal() const { return periodStart; }
    QDateTime periodEndLocal() const { return periodEnd; }

    // Staff list column formatter: the dates of birth and sign-on times as the lists show them.
    static QVariant formatStaffDates(const QVariant &value, const QModelIndex &index, int role,
                                     bool *handled);

signals:
    void showBusyScreen(bool show);

public slots:
    void updateDailySales();

private slots:
    void on_lineEditFilter_textChanged(const QString &text);
    void on_pushButtonExportAsCSV_clicked();
    void on_pushButtonPrintReport_clicked();
    // The all-venue drill-down menu on the current row and its actions.
    void tableContextMenu(const QPoint &position);
    void viewPreBookedTriggered();
    void viewDailySalesTriggered();
    void viewSalesHistoryTriggered();

private:
    // Makes the menu row's venue the database's current venue; when it cannot be loaded, says
    // so and returns false (the caller then opens nothing).
    [[nodiscard]] bool makeMenuVenueCurrent(QString *venueName);
    void loadStaff();
    // Hide the columns of a table that the mode does not show and set their widths, the saved
    // ones last.
    void setUpSalesColumns();
    void setUpTotalsColumns();
    // The views of the sales and of the staff, as a failed read marks them.
    QList<QWidget *> salesTables() const;
    QList<QWidget *> staffLists() const;
    // The labels of the staff lists: their types, their counts, and both.
    QList<QLabel *> staffTypeLabels() const;
    QList<QLabel *> staffCountLabels() const;
    QList<QWidget *> staffLabels() const;
    QString windowSettingsGroup() const;
    void saveWindowState();

    Ui::DailySalesDlg *ui;
    Database *database;
    Kalvex::StoredTimesSqlQueryModel salesModel;
    RankedSortFilterProxyModel *rankedProxy;
    Kalvex::StoredTimesSqlQueryModel totalsModel;
    Kalvex::JsonStandardItemModel *setupStaffModel;
    Kalvex::JsonStandardItemModel *floorStaffModel;
    Kalvex::JsonStandardItemModel *receptionStaffModel;
    Kalvex::JsonStandardItemModel *dutyManagerModel;
    bool globalMode = false;
    QString venueWhereClause;
    QDateTime periodStart;
    QDateTime periodEnd;
    // Source-model index of the row that the context menu acts on.
    QModelIndex menuRow;
    Kalvex::SendgridInterface *emailSender;
    bool fullView = false;
    QString caption;
    Kalvex::CustomFormatDelegate *integerDelegate;
    Kalvex::CustomFormatDelegate *currencyDelegate;
    Kalvex::AutoToolTipDelegate *salesToolTipDelegate;
    Kalvex::AutoToolTipDelegate *totalsToolTipDelegate;
    QStringList staffKeys;
    QStringList staffHeaders;
};
