/*
 * Builds the audit table, one row per venue, from figures that arrive one venue and category at a
 * time, together with the model of its two-level header. begin() must come first, as it stores the
 * booking site's reply and staff counts and resets the column and row bookkeeping; addRow() then
 * places each figure, adding rows and columns as new venues and categories turn up. finish() comes
 * last: it fills the gaps with zeros and builds the headers from the columns in use by then.
 */
#include "AuditSummaryTable.h"

#include "CountTotal.h"
#include "CustomFormatDelegate.h"
#include "NumberText.h"
#include "ReadFailure.h"
#include "ReplyReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStandardItemModel>

namespace {

// These texts serve twice: addRow() matches them untranslated against the category it is given,
// and buildHeader() translates them as titles. A category spelled differently from its constant
// gets a free column pair of its own.
const char *const StandardProducts = "Total Standard Products";
const char *const DepositsReceived = "Total Deposits Received";
const char *const LessDeposit = "Less Deposit";
const char *const VoidTransactions = "Total Void Transactions";
const char *const Parties = "Parties";
const char *const WristbandsDispensed = "Wristbands Dispensed";
const char *const PassportSignups = "Passport Signups";

QString currencyText(const QVariant &value)
{
    return Kalvex::CustomFormatDelegate::formatCurrency(value, true);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("AuditSummaryTable", text);
}

// The column titles become children in row 0 of the item, one per column. A group without them has
// a column count of 0, which nameColumns() takes as a single column.
QStandardItem *group(const QString &title, const QStringList &columnTitles = QStringList())
{
    auto *item = new QStandardItem(title);
    for (const QString &columnTitle : columnTitles)
        item->insertColumn(item->columnCount(), {new QStandardItem(columnTitle)});
    return item;
}

} // namespace

AuditSummaryTable::AuditSummaryTable(QStandardItemModel *table, QStandardItemModel *header)
    : table(table), header(header)
{
}

void AuditSummaryTable::begin(const std::optional<QJsonObject> &sites,
                              const QMap<int, int> &bookingSiteIds,
                              const std::optional<QMap<int, StaffSignonCounts>> &staffCounts)
{
    this->sites = sites;
    this->bookingSiteIds = bookingSiteIds;
    // This copy is used up by addRow(), which erases each venue's entry once it is shown.
    this->staffCounts = staffCounts;
    table->clear();
    categories = {{2, QLatin1String(StandardProducts)}, {4, QLatin1String(DepositsReceived)},
                  {6, QLatin1String(LessDeposit)},      {8, QLatin1String(VoidTransactions)},
                  {PartiesColumn, QLatin1String(Parties)},
                  {WristbandsColumn, QLatin1String(WristbandsDispensed)},
                  {PassportColumn, QLatin1String(PassportSignups)}};
    nextFreeColumn = FirstFreeColumn;
    // The next row number is the size of this map, so it has to be emptied together with the
    // table.
    rowOfVenue.clear();
}

// Looking up an unknown category also reserves a count and value pair for it: the first one gets
// FirstFreeColumn, the next FirstFreeColumn + 2. Later calls with the same text find that column
// again.
int AuditSummaryTable::categoryColumn(const QString &category)
{
    // The map is ordered by column, so the first match is the lowest column.
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        if (it.value() == category)
            return it.key();
    }
    const int column = nextFreeColumn;
    categories.insert(column, category);
    nextFreeColumn += 2;
    return column;
}

void AuditSummaryTable::setText(int row, int column, const QString &text)
{
    // setItem() grows the table when the cell lies outside it, takes ownership of the new item and
    // deletes the one it replaces. A second figure for the same cell therefore overwrites the
    // first and is not added to it.
    table->setItem(row, column, new QStandardItem(text));
}

QString AuditSummaryTable::text(int row, int column) const
{
    const QStandardItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The first call for a venue creates its row and fills in the id, name and booking site cells;
// later calls just place another category in that row. Rows keep the order in which venues first
// arrive.
void AuditSummaryTable::addRow(int venueId, const QString &venueName, const QString &category,
                               const QVariant &count, const QVariant &value)
{
    auto existing = rowOfVenue.constFind(venueId);
    int row;
    if (existing == rowOfVenue.constEnd()) {
        row = rowOfVenue.size();
        rowOfVenue.insert(venueId, row);
        setText(row, VenueIdColumn, QString::number(venueId));
        setText(row, VenueNameColumn, venueName);
        // A venue outside the venue map has no booking-site id and finds no site.
        const QString siteId = bookingSiteIds.contains(venueId)
                                   ? QString::number(bookingSiteIds.value(venueId))
                                   : QString();
        QString failure;
        // Three cases are kept apart: blank when the sites were not asked for, the not-read text
        // when there is no reply, and otherwise whatever the reply says of this site.
        setText(row, BookingSiteColumn,
                sitesNotAsked ? QString()
                : sites       ? bookingSiteText(*sites, siteId, &failure)
                              : TARNCommon::notReadText());
        if (!failure.isEmpty())
            sitesNotRead << QStringLiteral("%1: %2").arg(venueName, failure);
    } else {
        row = existing.value();
    }

    const int column = categoryColumn(category);
    setText(row, column, count.toString());
    // Passport Signups has a single column, and the column after the Parties count is headed
    // Booking System, so a value written for either would land in a cell that belongs to something
    // else.
    if (category != QLatin1String(PassportSignups) && category != QLatin1String(Parties))
        setText(row, column + 1, currencyText(value.toDouble()));
    if (category == QLatin1String(WristbandsDispensed)) {
        const double sold = count.toDouble();
        const double printed = value.toDouble();
        // For wristbands the value is a number printed, not money, so it replaces the currency
        // text set just above.
        setText(row, column + 1, Kalvex::numberText(printed));
        setText(row, column + 2, wristbandDifference(sold, printed));
    }

    if (!staffCounts) {
        for (int column = FirstStaffColumn; column < FirstStaffColumn + 4; ++column)
            setText(row, column, TARNCommon::notReadText());
        return;
    }
    auto staff = staffCounts->find(venueId);
    if (staff != staffCounts->end()) {
        setText(row, FirstStaffColumn, QString::number(staff->setupStaff));
        setText(row, FirstStaffColumn + 1, QString::number(staff->receptionStaff));
        setText(row, FirstStaffColumn + 2, QString::number(staff->floorStaff));
        setText(row, FirstStaffColumn + 3, QString::number(staff->dutyManager));
        // Erasing the entry means the staff cells are written once per venue, however many
        // categories follow.
        staffCounts->erase(staff);
    }
}

void AuditSummaryTable::finish()
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // Pending events are handled between rows, so other code of the program may run while the
        // table is only partly filled.
        QCoreApplication::processEvents();
        for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
            const int column = it.key();
            // An empty first cell means that no figure came for this category, so its second cell
            // gets a zero as well. Wristbands get a plain 0 for the printer, and their difference
            // stays blank.
            if (!text(row, column).isEmpty())
                continue;
            setText(row, column, QStringLiteral("0"));
            if (column == WristbandsColumn)
                setText(row, PrinterColumn, QStringLiteral("0"));
            else if (column != PartiesColumn && column != PassportColumn)
                setText(row, column + 1, currencyText(0));
        }
    }
    // Every column has its header even when no row reached it.
    table->setColumnCount(nextFreeColumn);
    // This has to follow the setting of the column count, because setHeaderData() refuses a
    // section beyond the last column.
    buildHeader();
}

void AuditSummaryTable::buildHeader()
{
    header->clear();
    const QStringList countValue{tr("Count"), tr("Value")};
    // The order must match the table's columns, as nameColumns() numbers them by counting: these
    // groups cover columns 0 to 19, and the extra categories follow from there in column order.
    QList<QStandardItem *> groups{
        group(tr("Venue Id")),
        group(tr("Venue Name")),
        group(tr(StandardProducts), countValue),
        group(tr(DepositsReceived), countValue),
        group(tr(LessDeposit), countValue),
        group(tr(VoidTransactions), countValue),
        group(tr(Parties), {tr("TARN"), tr("Booking System")}),
        group(tr(WristbandsDispensed), {tr("TARN"), tr("Printer"), tr("Diff(%)")}),
        group(tr("Num Staff Signed In"), {tr("Setup"), tr("Reception"), tr("Floor"), tr("Duty")}),
        group(tr(PassportSignups))};
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        if (it.key() >= FirstFreeColumn)
            groups << group(it.value(), countValue);
    }
    header->appendRow(groups);
    nameColumns(groups);
}

void AuditSummaryTable::nameColumns(const QList<QStandardItem *> &groups)
{
    // The view draws the two-level header; the table's own labels name each column plainly, so
    // that a column reads as more than its number wherever the table's labels are shown, and
    // its full name comes as a tool tip over its narrow section.
    int column = 0;
    for (const QStandardItem *groupItem : groups) {
        QStringList names;
        if (groupItem->columnCount() == 0)
            names << groupItem->text();
        for (int child = 0; child < groupItem->columnCount(); ++child)
            names << tr("%1: %2").arg(groupItem->text(), groupItem->child(0, child)->text());
        for (const QString &name : qAsConst(names)) {
            table->setHeaderData(column, Qt::Horizontal, name, Qt::DisplayRole);
            table->setHeaderData(column, Qt::Horizontal, name, Qt::ToolTipRole);
            ++column;
        }
    }
}

// Gives the cell text for one venue's site. A failure is set only when the reply could not be read
// properly; a missing site id or an error sent by the site itself leaves it empty.
QString AuditSummaryTable::bookingSiteText(const QJsonObject &sites, const QString &siteId, QString *failure)
{
    failure->clear();
    // A venue without a site on the booking site has nothing to show.
    if (siteId.isEmpty()) {
        qDebug().noquote() << "Could not find " + siteId;
        return QString();
    }
    // The site as the booking site sends it: its error text, or its counts (a status it leaves
    // out has no bookings). A site the reply does not hold, or whose values are of another
    // form, was not read: its cell never passes for a site without bookings.
    const Kalvex::ReplyReader reader =
        Kalvex::ReplyReader::ofValue(sites.value(siteId), QStringLiteral("bookings-query"), QStringLiteral("sites.") + siteId);
    const Kalvex::ReplyValue site = reader.root().object();
    const QString error = site[QStringLiteral("Error")].optionalText();
    // The site's own error text is shown only if it was read without a failure; otherwise the
    // check further down reports the failure.
    if (!error.isEmpty() && !reader.failed()) {
        qDebug().noquote() << "Found an error at " + site[QStringLiteral("name")].optionalText();
        return error;
    }
    const auto count = [&site](const char *key) { return site[QLatin1String(key)].optionalCount().value_or(0); };
    const Kalvex::CountTotal booked =
        Kalvex::CountTotal().add(count("Confirmed")).add(count("Deposit Paid")).add(count("Paid In Full"));
    const qint64 unknown = count("Unknown");
    const qint64 requested = count("Requested");
    // A total that overflowed is turned into a read failure, so that a wrong number is never
    // shown.
    if (!booked.exact())
        reader.fail(Kalvex::CountTotal::overflowText(tr("The total of its confirmed, deposit paid and paid in full "
                                                        "bookings")));
    if (reader.failed()) {
        *failure = reader.failure();
        return TARNCommon::notReadText();
    }
    // With 3 confirmed, 2 deposit paid, 1 paid in full and 2 unknown, the text is "6 (2 Unknown)".
    // Unknown and requested bookings are named beside the total but not counted in it.
    QString text = QString::number(booked.value());
    if (unknown > 0)
        text += QStringLiteral(" (%1 Unknown)").arg(unknown);
    if (requested > 0)
        text += QStringLiteral(" (%1 Requested)").arg(requested);
    return text;
}

// The difference is a percentage of the point-of-sale count, with one decimal: 200 sold and 210
// printed gives "5.0", while 190 printed gives "-5.0". With none sold there is no base to divide
// by, so the text is empty.
QString AuditSummaryTable::wristbandDifference(double pointOfSale, double printer)
{
    if (pointOfSale == 0)
        return QString();
    return QString::number((printer - pointOfSale) / pointOfSale * 100, 'f', 1);
}
