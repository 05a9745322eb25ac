/*
 * Writes its rows straight into the test database through a borrowed DatabaseTestFixture, each
 * step telling by its bool whether the statements went through. reset() comes first: it empties
 * the tables and lays down products 201 to 207, which the order lines refer to by id.
 * insertOrder() then adds an order with its lines, and insertGuestList() the counts for an order
 * id.
 */
#pragma once

#include "DatabaseTestFixture.h"

#include <QDateTime>
#include <QString>

// Products and pre-booked orders of venue 8 on the test database, for the party dialogs'
// tests: party, over-age, under-age and catered-party products, ordinary admissions, and
// orders made of "productId:price:wristbands:people" lines.
class PartyOrdersFixture
{
public:
    // The SQL texts below write the 8 out, so changing this constant alone does not move the rows.
    static constexpr int Venue = 8;

    // Only a reference is kept, so the fixture must outlive this object.
    explicit PartyOrdersFixture(DatabaseTestFixture &fixture) : m_fixture(fixture) {}

    // Empties every table and adds the venue and its products.
    bool reset()
    {
        // The chain stops at the first failure, so the products are added only once their venue is
        // there.
        return m_fixture.testDb.truncateAll()
               && m_fixture.testDb.execute(QStringLiteral(
                   "INSERT INTO Venue (venueDbId, name, allowInvoiceLater) VALUES (8, 'Kew', 1)"))
               && m_fixture.testDb.execute(QStringLiteral(R"SQL(
INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, numberOfWristbands,
    price, active, partyItemStatus) VALUES
  (201, 8, 'Party Pack', 6, 6, 300, 1, 'PartyItem'),
  (202, 8, 'Extra Adult', 1, 1, 20, 1, 'OverAgeItem'),
  (203, 8, 'Extra Child', 1, 1, 15, 1, 'UnderAgeItem'),
  (204, 8, 'Catered Guest', 1, 1, 25, 1, 'CateredPartyItem'),
  (205, 8, 'Party Deposit', 0, 0, -50, 1, 'LessDepositItem'),
  (206, 8, 'Entry', 1, 1, 25, 1, 'NonPartyItem'),
  (207, 8, 'Spectator', 1, 0, 5, 1, 'NonPartyItem'))SQL"));
    }

    // A pre-booked order of the venue at the UTC time, with its lines and message.
    bool insertOrder(qint64 orderDbId, const QDateTime &utc, const QString &lines,
                     const QString &message = QStringLiteral("Mia's party"),
                     bool finalised = false)
    {
        // Quotes are doubled for SQL ("Mia's" becomes "Mia''s"), and the message is filled in
        // last, so that a "%1" inside it is not taken for a placeholder. The time is written as
        // given, without conversion.
        if (!m_fixture.testDb.execute(
                QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, preBooked, "
                               "preBookedIsFinalised, messagePrinted) VALUES (%1, 8, '%2', 1, %3, '%4')")
                    .arg(orderDbId)
                    .arg(utc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(finalised ? 1 : 0)
                    .arg(QString(message).replace(QLatin1Char('\''), QStringLiteral("''")))))
            return false;
        // "201:300:6:6, 206:25:1:1" gives two rows, the first with price 300, 6 wristbands and 6
        // people; an empty text gives an order without lines. When a line fails, nothing here
        // takes back the rows already inserted.
        for (const QString &line : lines.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList v = line.trimmed().split(QLatin1Char(':'));
            if (v.size() != 4
                || !m_fixture.testDb.execute(
                    QStringLiteral("INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, "
                                   "price, numberOfWristbands, numberOfPeople) VALUES (%1, 8, %2, %3, %4, %5)")
                        .arg(orderDbId)
                        .arg(v.at(0), v.at(1), v.at(2), v.at(3))))
                return false;
        }
        return true;
    }

    // The order's stored guest counts.
    bool insertGuestList(qint64 orderDbId, int recorded, int overAge = 0, int underAge = 0,
                         int catered = 0)
    {
        // The recorded count is stored as given, not compared with the three quantities.
        return m_fixture.testDb.execute(
            QStringLiteral("INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded, "
                           "overAgeQuantity, underAgeQuantity, cateredPartyQuantity) VALUES "
                           "(%1, 8, %2, %3, %4, %5)")
                .arg(orderDbId)
                .arg(recorded)
                .arg(overAge)
                .arg(underAge)
                .arg(catered));
    }

private:
    DatabaseTestFixture &m_fixture;
};
