#pragma once

#include "VenueRecord.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <memory>

class Database;
class ProxyModelWithHeaderModels;
class QLabel;
class QStandardItemModel;

namespace Kalvex {
class CustomFormatDelegate;
}

namespace Ui {
class PartyAuditDlg;
}

// For every venue of one country and a date range, how many party bookings the bookings web
// site holds in each state, with totals; the table can be filtered and printed.
class PartyAuditDlg : public QDialog
{
    Q_OBJECT
public:
    PartyAuditDlg(Database *db, const QDate &from, const QDate &to, const QString &venueCondition,
                  const QMap<int, VenueRecord> &venues, const QString &country,
                  QWidget *parent = nullptr);
    ~PartyAuditDlg() override;

    // The range last queried, local time (the report prints it).
    QDateTime rangeStart() const { return start; }
    QDateTime rangeEnd() const { return end; }

    // Milliseconds the bookings query may take (tests shorten it).
    int requestTimeoutMs = 30000;

signals:
    void showBusyScreen(bool show);

public slots:
    void updatePartyAudit();

private slots:
    void on_pushButtonPrintReport_clicked();
    void on_lineEditFilter_textChanged(const QString &text);
    void placeTotalsLabels(int logicalIndex);

private:
    // The bookings site's "sites" for the range; false after a failure that has been shown.
    [[nodiscard]] bool queryBookingsSite(const QString &ids, QJsonObject *sites);
    QLabel *totalsLabel(int column) const;
    // The six totals, which say "Not read" while the bookings are not read.
    QList<QWidget *> totalsLabels() const;

    Database *db;
    QString venueCondition;
    QMap<int, VenueRecord> venues;
    QString country;
    QDateTime start;
    QDateTime end;
    QString bookingHost;
    QString bookingHostError;

    std::unique_ptr<Ui::PartyAuditDlg> ui;
    QStandardItemModel *model;
    ProxyModelWithHeaderModels *proxy;
    Kalvex::CustomFormatDelegate *countDelegate;
};
