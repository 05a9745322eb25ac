#pragma once

#include "StaffSignonCounts.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

class QStandardItem;
class QStandardItemModel;

// Builds the audit report's table, one row per venue, from the head-office category rows, the
// bookings site's reply and the staff sign-on counts, and the two-level header that goes with
// it. The dialog feeds it the rows of one summary run between begin() and finish().
class AuditSummaryTable
{
public:
    // Fixed columns of the table.
    enum Column {
        VenueIdColumn = 0,
        VenueNameColumn = 1,
        PartiesColumn = 10,
        BookingSiteColumn = 11,
        WristbandsColumn = 12,
        PrinterColumn = 13,
        WristbandDiffColumn = 14,
        FirstStaffColumn = 15,
        PassportColumn = 19,
        FirstFreeColumn = 20
    };

    AuditSummaryTable(QStandardItemModel *table, QStandardItemModel *header);

    // Empties the table and takes the sources that rows are matched with: the site members of
    // the bookings site's reply (none where the site could not be read: the Booking System
    // cells then say "Not read"), each venue's booking-site id and the staff counts by venue
    // (none where they could not be read: the staff cells then say "Not read").
    void begin(const std::optional<QJsonObject> &sites, const QMap<int, int> &bookingSiteIds,
               const std::optional<QMap<int, StaffSignonCounts>> &staffCounts);
    // One head-office row: venue id, venue name, category, count and value.
    void addRow(int venueId, const QString &venueName, const QString &category,
                const QVariant &count, const QVariant &value);
    // Writes 0 into the categories a venue has no row for, and builds the header.
    void finish();

    // What the bookings site says of one site: "15 (1 Unknown) (2 Requested)" or the site's
    // error text; empty for a venue without a site. A site that the reply does not hold, or
    // holds in another form, reads "Not read" and failure says why.
    static QString bookingSiteText(const QJsonObject &sites, const QString &siteId, QString *failure);
    // The bookings site was not asked (its deployment values are missing, and named): its
    // cells stay empty.
    void leaveBookingSitesEmpty() { sitesNotAsked = true; }
    // The venues whose site the bookings site's reply did not give ("name: why").
    QStringList bookingSitesNotRead() const { return sitesNotRead; }
    // The wristband difference in percent, one decimal; empty when the point of sale
    // counted none (no finite value).
    static QString wristbandDifference(double pointOfSale, double printer);

private:
    int categoryColumn(const QString &category);
    void setText(int row, int column, const QString &text);
    QString text(int row, int column) const;
    void buildHeader();
    void nameColumns(const QList<QStandardItem *> &groups);

    QStandardItemModel *table;
    QStandardItemModel *header;
    std::optional<QJsonObject> sites;
    QStringList sitesNotRead;
    bool sitesNotAsked = false;
    QMap<int, int> bookingSiteIds;
    std::optional<QMap<int, StaffSignonCounts>> staffCounts;
    QMap<int, QString> categories;
    int nextFreeColumn = FirstFreeColumn;
    QMap<int, int> rowOfVenue;
};
