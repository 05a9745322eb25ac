// Reading the guest list of a party order: its lines classified into party products and
// guests, the default products for extra guests, and the stored guest-list row.

#include "Database.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "StoredInt.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Fills the guest list of one order in three steps: it reads and classifies the order's lines,
// looks up the venue's default products, then reads the stored row or inserts one. The order
// matters: the class found in the first step decides which defaults are looked up, and the count
// it derives is what gets inserted. A failing step returns false and leaves its reason in
// lastError, while the later steps still run. The caller learns from readInFull whether the three
// succeeded.
const QString unsetLine = QStringLiteral("Unset");
// The class of a whole order, not the status of a product, though the text is the same: over-age,
// under-age and catered lines set it too.
const QString partyLine = QStringLiteral("PartyItem");
const QString ordinaryLine = QStringLiteral("HackPartyItem");

// The product columns that the lines query and both default-product queries read.
QStringList productColumns(const QString &numbersPrefix, const QString &namePrefix)
{
    // ProductLine reads these columns by number, so their order is fixed. With the prefix
    // "OrderProduct." the counts and the price come from the order line, as sold; with an empty
    // one they come from the product itself.
    return {QStringLiteral("%1venueProductDbId").arg(numbersPrefix),
            QStringLiteral("%1name").arg(namePrefix),
            QStringLiteral("%1numberOfPeople").arg(numbersPrefix),
            QStringLiteral("%1numberOfWristbands").arg(numbersPrefix),
            QStringLiteral("%1price").arg(numbersPrefix),
            QStringLiteral("%1partyItemStatus").arg(namePrefix)};
}

// One product row of those queries, by column position.
struct ProductLine
{
    qint64 productDbId = 0;
    QString name;
    int people = 0;
    int wristbands = 0;
    double price = 0.0;
    QString status;

    // The query must stand on a row, after a next() that returned true. A NULL price reads as 0.0
    // and so does not count as a deposit.
    explicit ProductLine(const QSqlQuery &query)
        : productDbId(query.value(0).toLongLong()),
          name(query.value(1).toString()),
          people(Kalvex::StoredInt::of(query, 2)),
          wristbands(Kalvex::StoredInt::of(query, 3)),
          price(query.value(4).toDouble()),
          status(query.value(5).toString())
    {
    }
};

// Sets the three together, so that an id never stands beside the name or price of another product.
void setProduct(qint64 &id, QString &name, double &price, const ProductLine &line)
{
    id = line.productDbId;
    name = line.name;
    price = line.price;
}

} // namespace

// The counts are added to and not reset, and a product id of -1 means not set yet, so guestList
// should come in fresh. readInFull may be null. It is set to false first, so that a return without
// a connection does not leave an old true in it.
QString Database::getGuestListData(Kalvex::ReadId orderDbId, GuestListData *guestList,
                                   bool *readInFull)
{
    lastError.clear();
    if (readInFull)
        *readInFull = false;
    if (!ensureDbOpen())
        return lastError;

    // The classification lives for this call only; it stays "Unset" when the lines
    // cannot be read.
    QString classification = unsetLine;
    // Has to be the first step: it assigns its error to lastError, where the two later steps
    // append theirs.
    const bool linesRead = classifyGuestListLines(orderDbId, guestList, &classification);
    // Also runs when the lines failed or there were none. The class is then still "Unset", which
    // is treated as no party, and the products for ordinary guests are looked up.
    const bool defaultsRead = readDefaultGuestProducts(guestList, classification == partyLine);
    // Counts derived from lines that could not be read are no guest list to keep.
    const bool storedRead = readStoredGuestList(orderDbId, guestList, linesRead);
    if (readInFull)
        *readInFull = linesRead && defaultsRead && storedRead;
    return lastError;
}

bool Database::classifyGuestListLines(Kalvex::ReadId orderDbId, GuestListData *guestList,
                                      QString *classification)
{
    const QString lines = QStringLiteral("OrderProduct.");
    // The dearest lines come first and the deposits, with their negative prices, last. When two
    // lines have the same party status, the later and so cheaper one overwrites the product of the
    // other. Asking for the venue as well keeps out the order of another venue.
    QSqlQuery query = prepareSelectQuery(
        database, productColumns(lines, QString()),
        {QStringLiteral("OrderProduct"), QStringLiteral("Product"),
         QStringLiteral("%1venueProductDbId").arg(lines),
         QStringLiteral("%1venueProductDbId").arg(QStringLiteral("Product."))},
        {QStringLiteral("%1=?").arg(QStringLiteral("orderDbId")),
         QStringLiteral("%1=?").arg(QStringLiteral("%1venueDbId").arg(lines))},
        {QStringLiteral("%1 DESC").arg(QStringLiteral("%1price").arg(lines))});
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    qDebug() << query.lastQuery();

    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Order Products.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getGuestListData"), __LINE__),
                             withoutConnectionValues(query.lastError().text()));
        return false;
    }

    bool anyLine = false;
    while (query.next()) {
        anyLine = true;
        const ProductLine line(query);
        // A negative price marks a deposit. The sum stays negative: from 0, deposits of -50 and
        // -30 give -80. Such a line adds no guests and leaves the class alone, so an order of
        // deposits alone ends as "Unset".
        if (line.price < 0) {
            guestList->depositsPaid += line.price;
            continue;
        }
        guestList->totalPeople += line.people;
        guestList->totalWristbands += line.wristbands;

        // The party line brings its wristbands as guests, while an extra guest line below counts
        // as one whatever its wristbands. A party of 10 with two over-age lines gives 10 + 1 + 1 =
        // 12 guests recorded. The notice about mixed lines does not stop the reading.
        if (line.status == QLatin1String("PartyItem")) {
            if (*classification == ordinaryLine)
                sendGuestListAnomaly(
                    QStringLiteral("We have encountered a party, but there is a normal guest in "
                                   "it already.  Work this out before invoicing"),
                    __LINE__);
            guestList->partyGuestsIncluded = line.wristbands;
            setProduct(guestList->partyProductDbId, guestList->partyProductName,
                       guestList->partyProductPrice, line);
            guestList->guestsRecorded += line.wristbands;
            *classification = partyLine;
        } else if (line.status == QLatin1String("OverAgeItem")) {
            setProduct(guestList->overAgeProductDbId, guestList->overAgeProductName,
                       guestList->overAgeProductPrice, line);
            guestList->guestsRecorded += 1;
            *classification = partyLine;
        } else if (line.status == QLatin1String("UnderAgeItem")) {
            setProduct(guestList->underAgeProductDbId, guestList->underAgeProductName,
                       guestList->underAgeProductPrice, line);
            guestList->guestsRecorded += 1;
            *classification = partyLine;
        } else if (line.status == QLatin1String("CateredPartyItem")) {
            setProduct(guestList->cateredPartyProductDbId, guestList->cateredPartyProductName,
                       guestList->cateredPartyProductPrice, line);
            guestList->guestsRecorded += 1;
            // Counts lines, not wristbands.
            guestList->cateredPartyQuantity += 1;
            *classification = partyLine;
        } else if (line.status == QLatin1String("AllowedWithParty")) {
            // These wristbands are handed out but are not guests: guestsRecorded and the class
            // stay as they are, so such a line cannot set off a notice.
            guestList->nonPartyWristbands += line.wristbands;
        } else {
            // Any other status lands here, an empty one included. The class is overwritten after
            // the notice, so the last line that sets a class decides which default products are
            // looked up.
            if (*classification == partyLine)
                sendGuestListAnomaly(
                    QStringLiteral("We are processing a party, but there is a normal guest in "
                                   "it, even though we already had processed a party item.  "
                                   "Work this out before invoicing"),
                    __LINE__);
            guestList->nonPartyWristbands += line.wristbands;
            guestList->guestsRecorded += line.wristbands;
            *classification = ordinaryLine;
        }
    }
    // An order without lines may be empty, or gone (or another venue's): only an order of
    // the venue that is there has a guest list, which is stored for it.
    return anyLine || orderIsThere(orderDbId);
}

// Called when an order has no lines, to tell an empty order from a missing one. False covers both
// a missing order and a failed query; lastError says which.
bool Database::orderIsThere(Kalvex::ReadId orderDbId)
{
    // Order is a reserved word in SQL, so the table name needs its backticks.
    QSqlQuery query = prepareSelectQuery(
        database, {QStringLiteral("orderDbId")}, {QStringLiteral("`Order`")},
        {QStringLiteral("%1=?").arg(QStringLiteral("orderDbId")),
         QStringLiteral("%1=?").arg(QStringLiteral("venueDbId"))},
        {});
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting the Order.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getGuestListData"), __LINE__),
                             withoutConnectionValues(query.lastError().text()));
        return false;
    }
    if (query.next())
        return true;
    // This false travels back as "lines not read", which keeps a guest-list row from being
    // inserted for an order that is not there.
    lastError = QStringLiteral("%1\n%2").arg(
        errorContext(QStringLiteral("Database::getGuestListData"), __LINE__),
        TARNCommon::notThereReason(QStringLiteral("The order %1").arg(Kalvex::IdOut::text(orderDbId))));
    return false;
}

// The caller passes its own __LINE__, so the notice points to the branch that found the problem
// and not to this helper. lastError is not touched: an anomaly is not a failed read.
void Database::sendGuestListAnomaly(const QString &body, int line)
{
    sendNotice(QStringLiteral("Error with partyitem for %1 in %2")
                   .arg(getVenueName(),
                        errorContext(QStringLiteral("Database::getGuestListData"), line)),
               body);
}

bool Database::readDefaultGuestProducts(GuestListData *guestList, bool party)
{
    QStringList conditions = {QStringLiteral("%1=?").arg(QStringLiteral("venueDbId")),
                              QStringLiteral("%1=true").arg(QStringLiteral("active"))};
    // For a party the query returns the venue's active products of any status and the loop below
    // picks by status. Otherwise SQL does the picking: single-wristband products with a price
    // above zero.
    if (!party) {
        conditions << QStringLiteral("%1=?").arg(QStringLiteral("partyItemStatus"))
                   << QStringLiteral("%1=1").arg(QStringLiteral("numberOfWristbands"))
                   << QStringLiteral("%1>0.0").arg(QStringLiteral("price"));
    }
    QSqlQuery query = prepareSelectQuery(database, productColumns(QString(), QString()),
                                         {QStringLiteral("Product")}, conditions, {});
    query.addBindValue(venueId);
    // The second placeholder exists only in the non-party statement, so its value must be bound
    // under the same test.
    if (!party)
        query.addBindValue(QStringLiteral("NonPartyItem"));
    qDebug() << query.lastQuery();

    if (!query.exec()) {
        lastError += party
            ? QStringLiteral("%1\nError getting Parkable Entries.\nError is %2.")
                  .arg(errorContext(QStringLiteral("Database::getGuestListData"), __LINE__),
                       withoutConnectionValues(query.lastError().text()))
            : QStringLiteral("%1\nError getting Extra Guest Products.\nError is %2.")
                  .arg(errorContext(QStringLiteral("Database::getGuestListData"), __LINE__),
                       withoutConnectionValues(query.lastError().text()));
        return false;
    }

    while (query.next()) {
        const ProductLine row(query);
        if (party) {
            // The venue's current party products win over those on the order's lines.
            const auto takeProduct = [this, &row](const char *field, qint64 &id, QString &name,
                                                  double &price) {
                // An id of 1 or more was set by an order line or by an earlier row of this loop.
                // If the line gave 12 and this row is 15, the message is added and 15 stands. The
                // method still returns true, so the caller can get a non-empty text although
                // everything was read.
                if (id >= 1 && id != row.productDbId)
                    lastError += QStringLiteral("%1 is already %2, but we have just found it to "
                                                "be %3.  Overwriting and possibly stuffing "
                                                "things up.")
                                     .arg(QLatin1String(field))
                                     .arg(id)
                                     .arg(row.productDbId);
                setProduct(id, name, price, row);
            };
            // Rows of other statuses are passed over, "PartyItem" included: the party product
            // itself stays the one from the order's line.
            if (row.status == QLatin1String("OverAgeItem"))
                takeProduct("overAgeProductDbId", guestList->overAgeProductDbId,
                            guestList->overAgeProductName, guestList->overAgeProductPrice);
            else if (row.status == QLatin1String("UnderAgeItem"))
                takeProduct("underAgeProductDbId", guestList->underAgeProductDbId,
                            guestList->underAgeProductName, guestList->underAgeProductPrice);
            else if (row.status == QLatin1String("CateredPartyItem"))
                takeProduct("cateredPartyProductDbId", guestList->cateredPartyProductDbId,
                            guestList->cateredPartyProductName,
                            guestList->cateredPartyProductPrice);
        } else {
            // Extra guests pay the dearest single admission over age and the cheapest under.
            if (guestList->overAgeProductDbId == -1 || row.price > guestList->overAgeProductPrice)
                setProduct(guestList->overAgeProductDbId, guestList->overAgeProductName,
                           guestList->overAgeProductPrice, row);
            // The -1 test lets the first row in whatever price the field started with. Prices of
            // 20, 15 and 25 leave 25 for over age and 15 for under age; a single product serves as
            // both. On equal prices the earlier row stays.
            if (guestList->underAgeProductDbId == -1
                || row.price < guestList->underAgeProductPrice)
                setProduct(guestList->underAgeProductDbId, guestList->underAgeProductName,
                           guestList->underAgeProductPrice, row);
        }
    }
    // Finding no products is not a failure; the fields then keep what the lines gave them.
    return true;
}

// A stored row wins over the count derived from the lines. When there is none, the derived count
// is stored, so this read can also write.
bool Database::readStoredGuestList(Kalvex::ReadId orderDbId, GuestListData *guestList,
                                   bool linesWereRead)
{
    QSqlQuery query = prepareSelectQuery(
        database,
        {QStringLiteral("guestsRecorded"), QStringLiteral("overAgeQuantity"),
         QStringLiteral("underAgeQuantity")},
        {QStringLiteral("GuestListData")},
        {QStringLiteral("%1=?").arg(QStringLiteral("orderDbId")),
         QStringLiteral("%1=?").arg(QStringLiteral("venueDbId"))},
        {});
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    if (!query.exec()) {
        lastError += QStringLiteral("%1\nError getting Guest List Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getGuestListData"), __LINE__),
                              withoutConnectionValues(query.lastError().text()));
        return false;
    }
    if (query.next()) {
        // Replaces the derived count: 12 from the lines and 14 stored gives 14. The two quantities
        // come from the stored row alone; without one they stay as the caller passed them.
        guestList->guestsRecorded = Kalvex::StoredInt::of(query, 0);
        guestList->overAgeQuantity = Kalvex::StoredInt::of(query, 1);
        guestList->underAgeQuantity = Kalvex::StoredInt::of(query, 2);
        return true;
    }
    // A row inserted now would hold a count that is too low, and the next call would read it back
    // as the stored one. The reason is already in lastError from the first step.
    if (!linesWereRead)
        return false;

    QSqlQuery insert(database);
    // The over-age and under-age quantities are not named, so the table's own defaults apply to
    // them.
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                       .arg(QStringLiteral("GuestListData"), QStringLiteral("orderDbId"),
                            QStringLiteral("venueDbId"), QStringLiteral("guestsRecorded")));
    insert.addBindValue(Kalvex::IdOut::variant(orderDbId));
    insert.addBindValue(venueId);
    insert.addBindValue(guestList->guestsRecorded);
    // On failure guestList still holds the derived counts for display; the false result tells the
    // caller that they were not stored.
    if (!insert.exec()) {
        lastError += QStringLiteral("%1\nError adding Guest List Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::getGuestListData"), __LINE__),
                              withoutConnectionValues(insert.lastError().text()));
        return false;
    }
    return true;
}
