#pragma once

#include "DepositBooking.h"
#include "ProxyModelWithHeaderModels.h"
#include "TARNConsoleDB_Public.h"
#include "VenueRecord.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QMultiMap>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include <memory>

class Database;
class HierarchicalHeaderView;

namespace Kalvex {
class AutoToolTipDelegate;
}

namespace Ui {
class AuditReportDlg;
}

// The audit report of one country's venues over a date range: the point-of-sale figures of
// each venue beside its party bookings on the bookings site, its wristband printer's count and
// its staff sign-ons, with a filter, a printed report, the setup photos and a check of the
// site's deposit bookings against the head office's orders.
class AuditReportDlg : public QDialog
{
    Q_OBJECT

public:
    AuditReportDlg(Database *database, const QDate &from, const QDate &to,
                   const QString &venueCondition, const QMap<int, VenueRecord> &venues,
                   const QString &country, QWidget *parent = nullptr);
    ~AuditReportDlg() override;

    // The range last summarised, local time (printing reads it).
    QDateTime rangeStart() const { return from; }
    QDateTime rangeEnd() const { return to; }

    // Deployment key of the folder that the deposit check writes its log of added links to.
    static const char *const DepositLogFolderKey;

    // Milliseconds a bookings-site request may take (tests shorten it).
    int requestTimeoutMs = 30000;

    // One window of the deposit check: the site's bookings with a deposit added to
    // serverBookings under their site key, every site that answered with a booking to
    // siteKeys. False with errorText when the request failed or its reply does not parse,
    // reports a failure (errorText is then the site's own message) or holds no sites.
    [[nodiscard]] bool fetchBookingDetails(const QString &from, const QString &to, const QStringList &siteIds,
                             QMultiMap<QString, DepositBooking> *serverBookings,
                             QStringList *siteKeys, QString *errorText = nullptr);

signals:
    void showBusyScreen(bool show);

public slots:
    void updateAuditSummary();

private slots:
    void on_pushButtonPrintReport_clicked();
    void on_lineEditFilter_textChanged(const QString &text);
    void on_pushButtonVerifyDeposits_clicked();
    void on_pushButtonViewSetupPhotos_clicked();

private:
    // The bookings site's "sites" member for the summarised days, into sites; false after a
    // failure, which has been told.
    [[nodiscard]] bool queryBookingSites(const QString &ids, const QString &fromText, const QString &toText,
                           QJsonObject *sites);
    // What the bookings site's and the console database's failures name: the cells they fill.
    static QString bookingsWhat();
    static QString staffWhat();
    // Says which deployment values are missing, once per dialog.
    void reportMissingValues();

    std::unique_ptr<Ui::AuditReportDlg> ui;
    Database *database;
    QDateTime from;
    QDateTime to;
    ProxyModelWithHeaderModels proxy;
    QStandardItemModel tableModel;
    QStandardItemModel headerModel;
    HierarchicalHeaderView *headerView = nullptr;
    QString venueCondition;
    QMap<int, VenueRecord> venues;
    QString bookingHost;
    // Whether the last update asked the bookings site (its deployment values are there).
    bool sitesAsked = false;
    QString bookingHostError;
    // The missing deployment values of the summary, named by key.
    QStringList missingValues;
    bool missingValuesReported = false;
    // Whether the console database has its deployment values; without them it is not asked.
    bool consoleConfigured = true;
    TARNConsoleDB_Public consoleDatabase;
    Kalvex::AutoToolTipDelegate *toolTipDelegate = nullptr;
};
