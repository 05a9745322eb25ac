/*
 * Runs the venue reads and writes of Database against a live MySQL test database and checks them
 * by a second path, plain statements sent through m_db. Before each test the tables are emptied
 * and the same four venues inserted, so expected ids, offsets and counts are figures from that
 * fixed set. A test then changes rows or settings as it needs, opens its own Database with
 * makeDatabase() or through a proxy, calls it, and compares its answer, its lastError text and the
 * rows left behind. Table rows are renewed between tests but the schema is not, so a test that
 * alters a table has to put it back itself.
 */
#include "CodePlaces.h"
#include "Database.h"
#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "HiddenTable.h"
#include "LocalTimeZone.h"
#include "MysqlDropProxy.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QSettings>
#include <QSqlField>
#include <QSqlQuery>
#include <QtCrypto>
#include <QtTest>

// Venues through the database object: the current venue, the venue list under the signed-in
// administrator's filters, one venue's whole row, the daylight-saving shifts and the
// invoice stamp.
class TestDatabaseVenues : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase();
    // Qt Test calls this before each test, and again for each row of a data-driven one, so no row
    // sees what the row before it changed.
    void init();

    void accessorsWithoutCurrentVenueGiveFallbacks();
    void setVenueIdLoadsTheRow();
    // Qt Test pairs a slot with its rows by name: the rows come from the slot of the same name
    // with _data added. Rename both together, or the test loses its rows.
    void setVenueIdThatFailsLeavesNoVenueCurrent_data();
    void setVenueIdThatFailsLeavesNoVenueCurrent();
    void debugKeywordsSplitAtDoubleSemicolon_data();
    void debugKeywordsSplitAtDoubleSemicolon();
    void nullColumnsGiveEmptyValues();

    void venueListFollowsAdministratorFilters_data();
    void venueListFollowsAdministratorFilters();
    void venueListReplacesEntriesAndKeepsOthers();
    void venueListReportsFailedStatement();
    void venueRecordHoldsEveryColumn();
    void venueRecordForUnknownId();

    void setClauseListsTheVenueOrder();
    void createVenueStoresEveryValue();
    void createVenueWithEmptyPasswordStoresEmptyText();
    void createVenueFailureIsAppended();
    void updateVenueWithAndWithoutPassword();
    void updateVenueFailureShowsPlaceholdersOnly();

    void gmtShiftByCountry();
    void gmtShiftByRegion();
    void gmtShiftOverEmptyOrUnknownNamesChangesNothing();
    void lastInvoiceStampTouchesOnlyTheGivenVenues();
    void lastInvoiceStampWithEmptyListRunsNothing();
    void lastInvoiceStampWithItsAnswerLost_data();
    void lastInvoiceStampWithItsAnswerLost();
    void storedTimesReadAsStored_data();
    void storedTimesReadAsStored();

private:
    std::unique_ptr<Database> makeDatabase();
    // Creates or (with an id) updates a venue from one fixed set of values.
    bool writeVenue(Database &db, int updateId, const QString &name, const QString &password);
    double offsetOf(int venueDbId);

    // One server connection helper shared by the tests. Results are checked through it and not
    // through the Database under test, so a value written wrongly and read back wrongly in the
    // same way would still be noticed.
    TestDatabase m_db;
};

void TestDatabaseVenues::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_db);
}

// Settings go first, so that a VenueID stored by one test does not choose the starting venue of
// the next. Rows come last, once the tables are empty, because the ids 1 to 4 are written out and
// would collide with leftovers.
void TestDatabaseVenues::init()
{
    TestEnvironment::clearSettings();
    m_db.configureDeployment();
    QVERIFY(m_db.truncateAll());
    QString error;
    // The four rows differ where the tests need it. Parramatta has its columns filled, Adelaide
    // has empty keywords and a half-hour offset, Auckland has NULL keywords and a quarter-hour
    // offset. Lab has the country 'Test' but shares the region NSW with Parramatta, which
    // separates the country rules from the region rules. Only Parramatta has an invoice stamp.
    // Changing a value here changes the figures expected further down.
    QVERIFY2(m_db.execute(QStringLiteral(
                 "INSERT INTO Venue (venueDbId, name, taxRate, numberOfCourts, country, region, "
                 "sessionDurationMinutes, gmtOffsetHours, userId, stadiumEmailAddress, "
                 "publicSiteURL, debugKeywords, emailUsername, emailPassword, enablePassport, "
                 "invoiceLastGeneratedDateTimeUTC, xeroSandboxCustomerId, allowInvoiceLater) VALUES "
                 "(1, 'Parramatta', 10, 4, 'Australia', 'NSW', 90, 10, 'PAR', 'par@x.test', "
                 "'https://par.test', 'A;;B', 'mailuser', 'mailpass', 1, '2024-01-31 13:00:00', "
                 "'SB-1', 1), "
                 "(2, 'Adelaide', 10, 3, 'Australia', 'SA', 60, 9.5, 'ADL', NULL, NULL, '', NULL, "
                 "NULL, 0, NULL, NULL, 0), "
                 "(3, 'Auckland', 15, 5, 'New Zealand', 'North Island', 60, 12.75, 'AKL', NULL, "
                 "NULL, NULL, NULL, NULL, 0, NULL, NULL, 0), "
                 "(4, 'Lab', 10, 1, 'Test', 'NSW', 30, 10, 'LAB', NULL, NULL, NULL, NULL, NULL, 0, "
                 "NULL, NULL, 0)"),
                           &error),
             qPrintable(error));
}

// Opens the Database under test from the deployment configuration that init() has set up. Settings
// a test wants to be seen at the start have to be stored before this call. The pointer is null if
// nothing could be opened.
std::unique_ptr<Database> TestDatabaseVenues::makeDatabase()
{
    QString error;
    std::unique_ptr<Database> db = Database::fromDeployment(nullptr, &error);
    // A message left over from opening is only printed, and the database is still handed out, so
    // the test itself decides whether lastError matters.
    if (db && !db->lastError.isEmpty())
        qWarning() << db->lastError;
    return db;
}

// A negative updateId creates a venue, any other value updates the venue with that id. Both
// branches pass the same values, and createVenueStoresEveryValue() reads many of them back by
// column name: 13 is the offset, 555 the booking site id, 25 the sync interval, 8.5 the commission
// rate. Change a value in both calls and in that test together.
bool TestDatabaseVenues::writeVenue(Database &db, int updateId, const QString &name,
                                    const QString &password)
{
    const QCA::SecureArray userId(QByteArray("USR01"));
    // The password goes over as plain UTF-8 text; the digest the tests find in the table is made
    // behind this call. An empty QString gives an empty array, which createVenue() and
    // updateVenue() treat differently.
    const QCA::SecureArray secret(password.toUtf8());
    // The outcome is reduced to stored or not stored. A test that has to tell a failed write from
    // one with an unknown result needs the WriteOutcome itself.
    if (updateId < 0)
        return db.createVenue(name, 12.5, 3, userId, secret, QStringLiteral("Hello"),
                              QStringLiteral("New Zealand"), QStringLiteral("Otago"),
                              QStringLiteral("1 Main St"), 45, QStringLiteral("XC"),
                              QStringLiteral("https://b.test"), QStringLiteral("v@x.test"),
                              QStringLiteral("l@x.test"), 13, 555, 7, 25,
                              QStringLiteral("K1;;K2"), QStringLiteral("Xero site"), 8.5,
                              QStringLiteral("a@x.test;b@x.test"), QStringLiteral("+64 1;+64 2"),
                              QStringLiteral("https://p.test"), QStringLiteral("sender"), true,
                              6, 4, true, false, nullptr)
            .isStored();
    // Same values in the same order as for a new venue, except that the user id is passed as text
    // here and not as a SecureArray.
    return db.updateVenue(updateId, name, 12.5, 3, QStringLiteral("USR01"), secret, QStringLiteral("Hello"),
                          QStringLiteral("New Zealand"), QStringLiteral("Otago"),
                          QStringLiteral("1 Main St"), 45, QStringLiteral("XC"),
                          QStringLiteral("https://b.test"), QStringLiteral("v@x.test"),
                          QStringLiteral("l@x.test"), 13, 555, 7, 25, QStringLiteral("K1;;K2"),
                          QStringLiteral("Xero site"), 8.5, QStringLiteral("a@x.test;b@x.test"),
                          QStringLiteral("+64 1;+64 2"), QStringLiteral("https://p.test"),
                          QStringLiteral("sender"), true, 6, 4, true, false, nullptr)
        .isStored();
}

// Reads the offset straight from the table, past any record a Database has loaded. The offsets
// used, such as 9.5 and 12.75, and their whole-hour shifts are exact in binary, so the comparisons
// meet no rounding.
double TestDatabaseVenues::offsetOf(int venueDbId)
{
    return m_db.scalar(QStringLiteral("SELECT gmtOffsetHours FROM Venue WHERE venueDbId=%1")
                           .arg(venueDbId))
        .toDouble();
}

void TestDatabaseVenues::accessorsWithoutCurrentVenueGiveFallbacks()
{
    std::unique_ptr<Database> db = makeDatabase();
    QVERIFY(db);
    // With no venue current the id is -1000, while the record from getVenue() carries the id 0.
    // Code that asks whether a venue is chosen has to know which of the two it is looking at.
    QCOMPARE(db->venueId, -1000);
    QCOMPARE(db->getVenueName(), QString());
    QCOMPARE(db->getVenueGmtOffset(), 0.0);
    QCOMPARE(db->getVenueSessionDurationMinutes(), 0);
    // The list has no entries here. A current venue whose keywords are empty or NULL gives a list
    // with one empty entry instead, so the two cases can be told apart.
    QCOMPARE(db->getVenueDebugKeywords(), QStringList());
    const VenueRecord fresh = db->getVenue();
    QCOMPARE(fresh.venueDbId, 0);
    QCOMPARE(fresh.name, QString());
    QCOMPARE(fresh.taxRate, 0.0);
    QVERIFY(!fresh.invoiceLastGeneratedDateTimeUTC.isValid());
    // Asking without a current venue is not an error: the accessors answer with fallbacks and
    // leave no message.
    QCOMPARE(db->lastError, QString());
}

void TestDatabaseVenues::setVenueIdLoadsTheRow()
{
    // The setting names the venue the program starts with.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN")).setValue(QStringLiteral("VenueID"), 2);
    // No setVenueId() call comes before the next two checks, so the name and the offset 9.5 can
    // only come from the venue named in the setting.
    std::unique_ptr<Database> db = makeDatabase();
    QCOMPARE(db->getVenueName(), QStringLiteral("Adelaide"));
    QCOMPARE(db->getVenueGmtOffset(), 9.5);

    QVERIFY(db->setVenueId(1));
    QCOMPARE(db->venueId, 1);
    const VenueRecord venue = db->getVenue();
    QCOMPARE(venue.venueDbId, 1);
    QCOMPARE(venue.name, QStringLiteral("Parramatta"));
    QCOMPARE(venue.taxRate, 10.0);
    QCOMPARE(venue.numberOfCourts, 4);
    QCOMPARE(venue.country, QStringLiteral("Australia"));
    QCOMPARE(venue.region, QStringLiteral("NSW"));
    QCOMPARE(venue.userId, QStringLiteral("PAR"));
    QCOMPARE(venue.emailUsername.toByteArray(), QByteArray("mailuser"));
    QCOMPARE(venue.emailPassword.toByteArray(), QByteArray("mailpass"));
    QVERIFY(venue.enablePassport);
    QVERIFY(venue.allowInvoiceLater);
    QCOMPARE(venue.invoiceLastGeneratedDateTimeUTC,
             QDateTime(QDate(2024, 1, 31), QTime(13, 0)));
    // Only the venue list reads the sandbox id.
    QCOMPARE(venue.xeroSandboxCustomerId, QString());
    QCOMPARE(db->getVenueCountry(), QStringLiteral("Australia"));
    QCOMPARE(db->getVenueEmailAddress(), QStringLiteral("par@x.test"));
    QCOMPARE(db->getVenuePublicSiteURL(), QStringLiteral("https://par.test"));
    QCOMPARE(db->getVenueSessionDurationMinutes(), 90);

    // A loaded record is not read again until a venue is set again.
    QVERIFY(m_db.execute(QStringLiteral("UPDATE Venue SET name='Renamed' WHERE venueDbId=1")));
    QCOMPARE(db->getVenueName(), QStringLiteral("Parramatta"));
    QVERIFY(db->setVenueId(1));
    QCOMPARE(db->getVenueName(), QStringLiteral("Renamed"));
}

void TestDatabaseVenues::setVenueIdThatFailsLeavesNoVenueCurrent_data()
{
    QTest::addColumn<int>("venue");
    // Either a statement to run before the venue is chosen, or the marker "hide Venue", which
    // makes the test take the whole table out of reach. Empty means that nothing is damaged.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown id") << 99 << QString() << QStringLiteral("The venue 99 could not be read: it is not there.");
    QTest::newRow("row deleted since the list was read")
        << 2 << QStringLiteral("DELETE FROM Venue WHERE venueDbId=2")
        << QStringLiteral("The venue 2 could not be read: it is not there.");
    // The table is missing, not the row, so the message carries MySQL's own wording for an unknown
    // table and not the "it is not there" of the other two rows.
    QTest::newRow("statement fails") << 2 << QStringLiteral("hide Venue") << QStringLiteral("doesn't exist");
}

void TestDatabaseVenues::setVenueIdThatFailsLeavesNoVenueCurrent()
{
    QFETCH(int, venue);
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    std::unique_ptr<Database> db = makeDatabase();
    // A venue is made current first, so that there is something to lose. Without it the checks
    // after the failure would pass on a Database that had simply never loaded a venue.
    QVERIFY(db->setVenueId(3));
    QCOMPARE(db->getVenueName(), QStringLiteral("Auckland"));

    // Declared outside the branch because the table has to stay hidden during setVenueId() and is
    // brought back through the same object further down.
    std::unique_ptr<HiddenTable> hidden;
    if (damage == QLatin1String("hide Venue")) {
        hidden = std::make_unique<HiddenTable>(m_db, QStringLiteral("Venue"));
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->error()));
    } else if (!damage.isEmpty()) {
        QVERIFY(m_db.execute(damage));
    }
    QVERIFY(!db->setVenueId(venue));
    // The venue chosen before stands in for this one nowhere: no venue is current.
    QCOMPARE(db->venueId, Database::NoVenue);
    QCOMPARE(db->getVenueName(), QString());
    QCOMPARE(db->getVenueSessionDurationMinutes(), 0);
    QCOMPARE(db->getVenue().venueDbId, 0);
    // The message opens with Database::setThisVenue, although the caller used setVenueId(). As the
    // text has to start there, nothing may stand before it in lastError.
    QVERIFY2(db->lastError.startsWith(QStringLiteral("Database::setThisVenue->")), qPrintable(db->lastError));
    QVERIFY2(db->lastError.contains(reason), qPrintable(db->lastError));

    // Once the venue can be read again, choosing it works.
    if (hidden)
        QVERIFY(hidden->restore());
    // Venue 3 is untouched by each kind of damage, since the deletion only concerns venue 2, so it
    // can be chosen again in all three rows.
    QVERIFY(db->setVenueId(3));
    QCOMPARE(db->getVenueName(), QStringLiteral("Auckland"));
}

void TestDatabaseVenues::debugKeywordsSplitAtDoubleSemicolon_data()
{
    QTest::addColumn<QVariant>("column");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("two") << QVariant(QStringLiteral("A;;B")) << QStringList{"A", "B"};
    // QString("") is empty but not null, so the test stores '' for this row and SQL NULL only for
    // the next one. Splitting an empty text gives one empty entry, not an empty list.
    QTest::newRow("empty") << QVariant(QString("")) << QStringList{""};
    QTest::newRow("null") << QVariant() << QStringList{""};
    // Four semicolons are two separators with nothing between them: "A", an empty entry, "B".
    // Empty entries are kept, so an entry's position in the list matches its position in the text.
    QTest::newRow("doubled separator") << QVariant(QStringLiteral("A;;;;B")) << QStringList{"A", "", "B"};
    QTest::newRow("single semicolon kept") << QVariant(QStringLiteral("A;B")) << QStringList{"A;B"};
}

void TestDatabaseVenues::debugKeywordsSplitAtDoubleSemicolon()
{
    QFETCH(QVariant, column);
    QFETCH(QStringList, keywords);
    // The text is put between quotes as it stands, which works because no row contains a quote.
    // NULL has to stay unquoted, or the four letters would be stored.
    const QString value = column.isNull() ? QStringLiteral("NULL")
                                          : QStringLiteral("'%1'").arg(column.toString());
    QVERIFY(m_db.execute(QStringLiteral("UPDATE Venue SET debugKeywords=%1 WHERE venueDbId=2").arg(value)));
    std::unique_ptr<Database> db = makeDatabase();
    QVERIFY(db->setVenueId(2));
    QCOMPARE(db->getVenueDebugKeywords(), keywords);
    // The keywords are read a second way, through the venue list, which has to split them exactly
    // as the single venue does. Venue 2 is not a test venue, so the list contains it without
    // special rights.
    QMap<int, VenueRecord> venues;
    QVERIFY(db->getVenues(venues));
    QCOMPARE(venues.value(2).debugKeywords, keywords);
}

void TestDatabaseVenues::nullColumnsGiveEmptyValues()
{
    // Only the key is given, so each other column takes its default, or NULL where it has none.
    // Text then reads as empty, numbers as 0 and flags as false.
    QVERIFY(m_db.execute(QStringLiteral("INSERT INTO Venue (venueDbId) VALUES (9)")));
    std::unique_ptr<Database> db = makeDatabase();
    QVERIFY(db->setVenueId(9));
    const VenueRecord venue = db->getVenue();
    QCOMPARE(venue.venueDbId, 9);
    QCOMPARE(venue.name, QString());
    QCOMPARE(venue.gmtOffsetHours, 0.0);
    QVERIFY(!venue.enablePassport);
    QVERIFY(venue.emailUsername.isEmpty());
    // The column's default reaches the record.
    QCOMPARE(venue.syncIntervalMinutes, 20);
}

void TestDatabaseVenues::venueListFollowsAdministratorFilters_data()
{
    QTest::addColumn<bool>("canAddEditAdminUsers");
    QTest::addColumn<QString>("countryFilter");
    QTest::addColumn<QString>("venueFilter");
    // Written in ascending order, because the test compares it with the keys of a QMap, which come
    // out sorted.
    QTest::addColumn<QList<int>>("expectedIds");

    QTest::newRow("manager sees all, test venues included") << true << "" << "" << QList<int>{1, 2, 3, 4};
    // An empty filter restricts nothing. Venue 4 is missing only because its country is 'Test' and
    // this administrator lacks the right, which is a condition of its own beside the filters.
    QTest::newRow("others never see test venues") << false << "" << "" << QList<int>{1, 2, 3};
    QTest::newRow("country filter") << false << "New Zealand" << "" << QList<int>{3};
    QTest::newRow("manager with country filter Test") << true << "Test" << "" << QList<int>{4};
    // The conditions are joined by AND: the country has to be 'Test' and must not be 'Test', which
    // no row can meet, so the list is empty and the read still succeeds.
    QTest::newRow("no right to Test beats the country filter") << false << "Test" << "" << QList<int>{};
    QTest::newRow("venue filter alone") << true << "" << "Adelaide" << QList<int>{2};
    QTest::newRow("both filters") << false << "Australia" << "Parramatta" << QList<int>{1};
    QTest::newRow("filters that exclude each other") << true << "New Zealand" << "Parramatta" << QList<int>{};
    // A filter is a bound value, never SQL.
    QTest::newRow("quote in filter") << true << "" << "x' OR '1'='1" << QList<int>{};
}

void TestDatabaseVenues::venueListFollowsAdministratorFilters()
{
    QFETCH(bool, canAddEditAdminUsers);
    QFETCH(QString, countryFilter);
    QFETCH(QString, venueFilter);
    QFETCH(QList<int>, expectedIds);

    std::unique_ptr<Database> db = makeDatabase();
    db->adminUser.canAddEditAdminUsers = canAddEditAdminUsers;
    db->adminUser.venueCountryFilterString = countryFilter;
    db->adminUser.venueFilterString = venueFilter;
    QMap<int, VenueRecord> venues;
    QVERIFY2(db->getVenues(venues), qPrintable(db->lastError));
    // An empty list is a good result here: getVenues() returns true even where the filters leave
    // nothing.
    QCOMPARE(venues.keys(), expectedIds);
    // The record tells the same rule without the database: the commands that offer countries
    // or act on every venue ask it.
    const AdminUserRecord &admin = db->adminUser;
    // Reads the stored venues without any filter, on a connection of its own, so the venues
    // missing from the list are tested too.
    QSqlQuery stored(m_db.connection(QStringLiteral("venue-rule-check")));
    QVERIFY(stored.exec(QStringLiteral("SELECT venueDbId, country, name FROM Venue")));
    int storedCount = 0;
    while (stored.next()) {
        ++storedCount;
        const QString country = stored.value(1).toString();
        // Both sides have to agree for each stored venue. With the filters "Australia" and
        // "Parramatta", venue 1 is admitted and listed, while Adelaide passes the country but not
        // the name and is neither. Changing the SQL of getVenues() or these two methods alone
        // breaks this.
        QCOMPARE(admin.seesCountry(country) && admin.admitsVenue(country, stored.value(2).toString()),
                 venues.contains(stored.value(0).toInt()));
    }
    // Needs a test venue among the rows: an administrator without the right lists 3 of 4, so
    // seesEveryVenue() has to be false. A filter that happened to match each stored row would
    // upset the comparison, and none of the data rows has one.
    QCOMPARE(admin.seesEveryVenue(), venues.size() == storedCount);
    // Rows whose filters leave venue 1 out skip these checks. The sandbox id is filled here,
    // unlike in the record that setVenueId() loads.
    if (venues.contains(1)) {
        const VenueRecord venue = venues.value(1);
        QCOMPARE(venue.venueDbId, 1);
        QCOMPARE(venue.name, QStringLiteral("Parramatta"));
        QCOMPARE(venue.xeroSandboxCustomerId, QStringLiteral("SB-1"));
        QCOMPARE(venue.gmtOffsetHours, 10.0);
    }
}

void TestDatabaseVenues::venueListReplacesEntriesAndKeepsOthers()
{
    std::unique_ptr<Database> db = makeDatabase();
    // Without this right venue 4 would not be in the map after the first read, and deleting it
    // would show nothing.
    db->adminUser.canAddEditAdminUsers = true;
    QMap<int, VenueRecord> venues;
    VenueRecord stale;
    stale.venueDbId = 77;
    // An id that no stored venue has. It stands for an entry the caller put in the map before.
    venues.insert(77, stale);
    QVERIFY(db->getVenues(venues));
    QVERIFY(m_db.execute(QStringLiteral("UPDATE Venue SET name='Adelaide West' WHERE venueDbId=2")));
    QVERIFY(m_db.execute(QStringLiteral("DELETE FROM Venue WHERE venueDbId=4")));
    QVERIFY(db->getVenues(venues));
    // Venue 4 is gone from the table and 77 was never in it, yet both stay: getVenues() overwrites
    // the ids it reads and removes none. A caller who wants exactly the stored venues starts with
    // an empty map. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    QCOMPARE(venues.keys(), (QList<int>{1, 2, 3, 4, 77}));
    QCOMPARE(venues.value(2).name, QStringLiteral("Adelaide West"));
}

void TestDatabaseVenues::venueListReportsFailedStatement()
{
    std::unique_ptr<Database> db = makeDatabase();
    // Set so that a filter value has to turn up in the written-out query checked at the end.
    db->adminUser.venueCountryFilterString = QStringLiteral("Australia");
    QVERIFY(m_db.execute(QStringLiteral("ALTER TABLE Venue DROP COLUMN xeroSandboxCustomerId")));
    QMap<int, VenueRecord> venues;
    // The result is kept and checked only after the column is back. A failing QVERIFY leaves the
    // function at once, and init() renews rows, not columns, so checking first could leave later
    // tests without the column.
    const bool read = db->getVenues(venues);
    QVERIFY(m_db.execute(QStringLiteral(
        "ALTER TABLE Venue ADD COLUMN xeroSandboxCustomerId VARCHAR(45) NULL DEFAULT NULL")));
    QVERIFY(!read);
    QVERIFY(venues.isEmpty());
    QVERIFY(db->lastError.startsWith(QStringLiteral("Database::getVenues->")));
    QVERIFY(db->lastError.contains(QStringLiteral("\nError getting Venues.\nError is ")));
    // The query is written out with its values.
    QVERIFY(db->lastError.contains(QStringLiteral("'Test'")));
    QVERIFY(db->lastError.contains(QStringLiteral("'Australia'")));
}

void TestDatabaseVenues::venueRecordHoldsEveryColumn()
{
    std::unique_ptr<Database> db = makeDatabase();
    const QSqlRecord record = db->getVenueRecord(3);
    QCOMPARE(record.value(QStringLiteral("name")).toString(), QStringLiteral("Auckland"));
    QCOMPARE(record.value(QStringLiteral("gmtOffsetHours")).toDouble(), 12.75);
    // init() gives no databaseVersion, so the 46 comes from the table's own definition and has to
    // follow it when that changes.
    QCOMPARE(record.value(QStringLiteral("databaseVersion")).toInt(), 46);
    QCOMPARE(record.fieldName(0), QStringLiteral("venueDbId"));
    // The number of columns is asked from the server and not written out, so a column added to
    // Venue is expected here without editing the test, and a query that lists columns by hand
    // would fail.
    QCOMPARE(record.count(),
             m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                        "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='Venue'"))
                 .toInt());
}

void TestDatabaseVenues::venueRecordForUnknownId()
{
    std::unique_ptr<Database> db = makeDatabase();
    // An empty QSqlRecord has no fields at all, so a caller can tell a missing venue from a row
    // full of NULLs.
    QVERIFY(db->getVenueRecord(404).isEmpty());
    QVERIFY(db->lastError.startsWith(QStringLiteral("Database::getVenueRecord->")));
    QVERIFY(db->lastError.endsWith(QStringLiteral("\nThe venue 404 could not be read: it is not there.")));
}

void TestDatabaseVenues::setClauseListsTheVenueOrder()
{
    const QString with = Database::venueUpdateSetClause(true);
    const QString without = Database::venueUpdateSetClause(false);
    // The two forms differ by the one placeholder of the password. Placeholders are filled by
    // position, so the values bound have to leave the password out in exactly the same case, or
    // each value after it lands one column too far.
    QCOMPARE(with.count(QStringLiteral("=?")), 30);
    QCOMPARE(without.count(QStringLiteral("=?")), 29);
    QVERIFY(with.startsWith(QStringLiteral("SET name=?, taxRate=?, numberOfCourts=?, userId=?, "
                                           "password=?,  defaultMessage=?, country=?")));
    // The two spaces before defaultMessage are what remains when the password part between them is
    // left out. The text is compared exactly, spaces included.
    QVERIFY(without.startsWith(QStringLiteral("SET name=?, taxRate=?, numberOfCourts=?, userId=?,  "
                                              "defaultMessage=?, country=?")));
    QVERIFY(with.endsWith(QStringLiteral("allowInvoiceLater=?, allowUnder21SetupInspectors=? ")));
    QVERIFY(!without.contains(QStringLiteral("password")));
    // A percent sign would be a marker of QString::arg() that was not filled in.
    QVERIFY(!with.contains(QLatin1Char('%')));
}

void TestDatabaseVenues::createVenueStoresEveryValue()
{
    std::unique_ptr<Database> db = makeDatabase();
    QVERIFY2(writeVenue(*db, -1, QStringLiteral("Dunedin"), QStringLiteral("venue pw")),
             qPrintable(db->lastError));
    // writeVenue() only tells whether the venue was stored, so the new id is looked up by name.
    // The ids 1 to 4 are taken, so a generated one has to be greater than 4.
    const int id = m_db.scalar(QStringLiteral("SELECT venueDbId FROM Venue WHERE name='Dunedin'")).toInt();
    QVERIFY(id > 4);
    const QSqlRecord row = db->getVenueRecord(id);
    QCOMPARE(row.value(QStringLiteral("taxRate")).toDouble(), 12.5);
    QCOMPARE(row.value(QStringLiteral("numberOfCourts")).toInt(), 3);
    QCOMPARE(row.value(QStringLiteral("userId")).toString(), QStringLiteral("USR01"));
    // The column holds the MD5 digest as lower-case hex, 32 characters, not the password itself.
    QCOMPARE(row.value(QStringLiteral("password")).toString(),
             QString::fromLatin1(QCryptographicHash::hash("venue pw", QCryptographicHash::Md5).toHex()));
    QCOMPARE(row.value(QStringLiteral("address")).toString(), QStringLiteral("1 Main St"));
    QCOMPARE(row.value(QStringLiteral("region")).toString(), QStringLiteral("Otago"));
    QCOMPARE(row.value(QStringLiteral("bookingSiteUniqueId")).toInt(), 555);
    QCOMPARE(row.value(QStringLiteral("syncIntervalMinutes")).toInt(), 25);
    QCOMPARE(row.value(QStringLiteral("nonComplianceNotificationPhones")).toString(),
             QStringLiteral("+64 1;+64 2"));
    QCOMPARE(row.value(QStringLiteral("siteCommissionRate")).toDouble(), 8.5);
    QCOMPARE(row.value(QStringLiteral("enablePassport")).toInt(), 1);
    QCOMPARE(row.value(QStringLiteral("targetNumPartiesSun")).toInt(), 4);
    QCOMPARE(row.value(QStringLiteral("allowInvoiceLater")).toInt(), 1);
    QCOMPARE(row.value(QStringLiteral("allowUnder21SetupInspectors")).toInt(), 0);
    // The enabled flag, the version and the creation time checked from here on are not among the
    // values writeVenue() passes; they are filled in without the caller.
    QCOMPARE(row.value(QStringLiteral("enabled")).toInt(), 1);
    QCOMPARE(row.value(QStringLiteral("databaseVersion")).toInt(), 46);
    const QDateTime created = row.value(QStringLiteral("createdDateTimeUTC")).toDateTime();
    // Compared with the server's clock and not with this computer's, so a difference between the
    // two does not matter. The 60 seconds leave room for the statements in between.
    const QDateTime serverNow = m_db.scalar(QStringLiteral("SELECT UTC_TIMESTAMP()")).toDateTime();
    QVERIFY(qAbs(created.secsTo(serverNow)) < 60);

    // The new venue is in the next list, unless it is a test venue hidden from this admin.
    QMap<int, VenueRecord> venues;
    QVERIFY(db->getVenues(venues));
    // The keywords went in as "K1;;K2", so this shows that a venue written by createVenue() splits
    // as intended when it is read.
    QCOMPARE(venues.value(id).debugKeywords, (QStringList{"K1", "K2"}));
    QCOMPARE(venues.value(id).gmtOffsetHours, 13.0);
}

void TestDatabaseVenues::createVenueWithEmptyPasswordStoresEmptyText()
{
    std::unique_ptr<Database> db = makeDatabase();
    QVERIFY(writeVenue(*db, -1, QStringLiteral("Nelson"), QString()));
    // Two checks, because NULL and '' differ in SQL. The length 0 also rules out a digest, since
    // even the MD5 of an empty text is 32 characters long.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT password IS NULL FROM Venue WHERE name='Nelson'")).toInt(), 0);
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT LENGTH(password) FROM Venue WHERE name='Nelson'")).toInt(), 0);
}

void TestDatabaseVenues::createVenueFailureIsAppended()
{
    std::unique_ptr<Database> db = makeDatabase();
    // The message is added directly after what lastError held, without a line break, hence
    // "earlierDatabase::createVenue->" below. A caller who wants only the new message has to clear
    // lastError first.
    db->lastError = QStringLiteral("earlier");
    // Longer than the name column takes.
    QVERIFY(!writeVenue(*db, -1, QString(300, QLatin1Char('N')), QStringLiteral("pw")));
    QVERIFY(db->lastError.startsWith(QStringLiteral("earlierDatabase::createVenue->")));
    QVERIFY(db->lastError.contains(QStringLiteral("\nError adding venue.\nError is ")));
    // Just the four venues from init(): the name must be refused, not cut to fit and stored.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Venue")).toInt(), 4);
}

void TestDatabaseVenues::updateVenueWithAndWithoutPassword()
{
    // The fixture gives no password, so a digest is stored first; otherwise there would be nothing
    // an update could wrongly overwrite.
    QVERIFY(m_db.execute(QStringLiteral("UPDATE Venue SET password=MD5('old') WHERE venueDbId=2")));
    std::unique_ptr<Database> db = makeDatabase();

    // An empty password keeps the stored digest.
    QVERIFY2(writeVenue(*db, 2, QStringLiteral("Adelaide Hills"), QString()), qPrintable(db->lastError));
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT name FROM Venue WHERE venueDbId=2")).toString(),
             QStringLiteral("Adelaide Hills"));
    // The server does the comparison and returns 1 for a match. Had the update set the column to
    // NULL, the result would be NULL, which reads as 0 and fails.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT password = MD5('old') FROM Venue WHERE venueDbId=2")).toInt(), 1);
    // The region comes after the password in the column order, so it shows that the values still
    // line up with their columns when the password is left out.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT region FROM Venue WHERE venueDbId=2")).toString(),
             QStringLiteral("Otago"));

    QVERIFY(writeVenue(*db, 2, QStringLiteral("Adelaide Hills"), QStringLiteral("new")));
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT password = MD5('new') FROM Venue WHERE venueDbId=2")).toInt(), 1);
    // Only the venue named by the id changes.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT name FROM Venue WHERE venueDbId=1")).toString(),
             QStringLiteral("Parramatta"));

    // An id without a row changes nothing and still succeeds.
    QVERIFY(writeVenue(*db, 404, QStringLiteral("Ghost"), QStringLiteral("x")));
    // An update never turns into an insert, and its success only says that the statement ran, not
    // that a venue was found.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Venue WHERE name='Ghost'")).toInt(), 0);
}

void TestDatabaseVenues::updateVenueFailureShowsPlaceholdersOnly()
{
    std::unique_ptr<Database> db = makeDatabase();
    // Ends with a line break, so the place named in the new message starts a line of its own and
    // is replaced by <place> in the comparison.
    db->lastError = QStringLiteral("earlier\n");
    QVERIFY(!writeVenue(*db, 1, QString(300, QLatin1Char('N')), QStringLiteral("secret")));
    QVERIFY2(withCodePlacesMarked(db->lastError)
                 .startsWith(QStringLiteral("earlier\n<place>\nError updating venue.\nError is ")),
             qPrintable(db->lastError));
    // Unlike getVenues(), which writes its values into the message, the update shows its question
    // marks. The digest of the password therefore does not get into lastError, which the next
    // check confirms.
    QVERIFY(db->lastError.contains(QStringLiteral("\nQuery is UPDATE Venue SET name=?, ")));
    QVERIFY(db->lastError.endsWith(QStringLiteral(" WHERE venueDbId=?.")));
    QVERIFY(!db->lastError.contains(
        QString::fromLatin1(QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex())));
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT name FROM Venue WHERE venueDbId=1")).toString(),
             QStringLiteral("Parramatta"));
}

void TestDatabaseVenues::gmtShiftByCountry()
{
    std::unique_ptr<Database> db = makeDatabase();
    // A leftover message, to show that a successful shift clears lastError, where createVenue()
    // adds to it.
    db->lastError = QStringLiteral("old");
    QVERIFY(db->adjustGmtOffsetForCountries({QStringLiteral("New Zealand")}, -1));
    QCOMPARE(db->lastError, QString());
    QCOMPARE(offsetOf(3), 11.75);
    QCOMPARE(offsetOf(1), 10.0);

    // The shift is relative: applying it twice moves the venues twice.
    QVERIFY(db->adjustGmtOffsetForCountries({QStringLiteral("Australia"), QStringLiteral("Test")}, 1));
    QVERIFY(db->adjustGmtOffsetForCountries({QStringLiteral("Australia")}, 1));
    QCOMPARE(offsetOf(1), 12.0);
    QCOMPARE(offsetOf(2), 11.5);
    QCOMPARE(offsetOf(4), 11.0);
    QCOMPARE(offsetOf(3), 11.75);
}

void TestDatabaseVenues::gmtShiftByRegion()
{
    std::unique_ptr<Database> db = makeDatabase();
    // Several names go in one call, and the country plays no part. Parramatta goes from 10 to 9
    // and Adelaide from 9.5 to 8.5, while Auckland's region is not named.
    QVERIFY(db->adjustGmtOffsetForRegions({QStringLiteral("NSW"), QStringLiteral("SA")}, -1));
    QCOMPARE(offsetOf(1), 9.0);
    QCOMPARE(offsetOf(2), 8.5);
    QCOMPARE(offsetOf(4), 9.0); // the test venue shares the region
    QCOMPARE(offsetOf(3), 12.75);
}

void TestDatabaseVenues::gmtShiftOverEmptyOrUnknownNamesChangesNothing()
{
    std::unique_ptr<Database> db = makeDatabase();
    // No names, and a name that no venue has, both count as success. A list written as IN () would
    // be a syntax error in MySQL, so the empty list cannot simply be passed on in that form.
    QVERIFY(db->adjustGmtOffsetForCountries({}, 1));
    QVERIFY(db->adjustGmtOffsetForRegions({QStringLiteral("Tasmania")}, 1));
    // A name is bound, never SQL.
    QVERIFY(db->adjustGmtOffsetForRegions({QStringLiteral("x') OR ('1'='1")}, 1));
    // Had the quoted text above been taken as SQL, its condition would hold for each venue and
    // these offsets would be one hour higher.
    QCOMPARE(offsetOf(1), 10.0);
    QCOMPARE(offsetOf(2), 9.5);
    QCOMPARE(offsetOf(3), 12.75);
}

void TestDatabaseVenues::lastInvoiceStampTouchesOnlyTheGivenVenues()
{
    std::unique_ptr<Database> db = makeDatabase();
    const QDateTime stamp(QDate(2024, 6, 30), QTime(14, 0), Qt::UTC);
    QVERIFY(db->setLastInvoiceDateTimeUTC({2, 3}, stamp).isStored());
    QCOMPARE(db->lastError, QString());
    // The comparison is made by the server against a text literal, so no date conversion on the
    // reading side can hide a shifted hour.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Venue WHERE "
                                        "invoiceLastGeneratedDateTimeUTC='2024-06-30 14:00:00'"))
                 .toInt(),
             2);
    // Venue 1 was not in the list and keeps the stamp from init().
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT invoiceLastGeneratedDateTimeUTC FROM Venue WHERE venueDbId=1"))
                 .toDateTime(),
             QDateTime(QDate(2024, 1, 31), QTime(13, 0)));
}

void TestDatabaseVenues::lastInvoiceStampWithEmptyListRunsNothing()
{
    std::unique_ptr<Database> db = makeDatabase();
    // The text has to survive the call: with an empty list even lastError is not touched, unlike
    // in a run that stamps venues.
    db->lastError = QStringLiteral("left alone");
    QVERIFY(db->setLastInvoiceDateTimeUTC({}, QDateTime::currentDateTimeUtc()).isStored());
    QCOMPARE(db->lastError, QStringLiteral("left alone"));
    // The one stamp is Parramatta's from init(). An update that lost its condition on the ids
    // would make it 4.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Venue WHERE "
                                        "invoiceLastGeneratedDateTimeUTC IS NOT NULL"))
                 .toInt(),
             1);
}

// QTest keeps column values in QVariant, so both enums have to be known to Qt's type system. The
// declarations stand outside the class and before the first addColumn() or QFETCH that uses the
// types.
Q_DECLARE_METATYPE(MysqlDropProxy::Drop)
Q_DECLARE_METATYPE(WriteOutcome::Result)

void TestDatabaseVenues::lastInvoiceStampWithItsAnswerLost_data()
{
    QTest::addColumn<MysqlDropProxy::Drop>("drop");
    QTest::addColumn<bool>("readBackFails");
    QTest::addColumn<WriteOutcome::Result>("told");
    // How many of the two venues carry the new time afterwards, read directly from the table. It
    // is apart from what the writer is told: in the last row both are stamped although the outcome
    // is Unknown.
    QTest::addColumn<int>("stamped");
    // The server stamped the venues and its answer never came: they say it was made.
    QTest::newRow("answer lost, read back") << MysqlDropProxy::Drop::AfterAnswer << false
                                            << WriteOutcome::Result::Done << 2;
    // The stamp never reached the server.
    QTest::newRow("lost before the stamp") << MysqlDropProxy::Drop::BeforeCommand << false
                                           << WriteOutcome::Result::Failed << 0;
    // Nothing can tell: it may have been made, never "not made".
    QTest::newRow("answer lost, read back fails") << MysqlDropProxy::Drop::AfterAnswer << true
                                                  << WriteOutcome::Result::Unknown << 2;
}

// The invoice run's stamp of the venues invoiced, whose answer is lost, is told as it stands:
// told "not saved" where it was saved, the user would stamp or invoice the venues again.
void TestDatabaseVenues::lastInvoiceStampWithItsAnswerLost()
{
    QFETCH(MysqlDropProxy::Drop, drop);
    QFETCH(bool, readBackFails);
    QFETCH(WriteOutcome::Result, told);
    QFETCH(int, stamped);

    // Only the Database under test talks through the proxy. m_db keeps its direct connection, so
    // it can still look at the table after the proxy has cut the other one.
    MysqlDropProxy proxy(m_db.host(), m_db.port());
    QVERIFY(proxy.isListening());
    std::unique_ptr<Database> db = DatabaseTestFixture::openDatabaseThrough(m_db, proxy.port());
    QVERIFY2(db && db->lastError.isEmpty(), db ? qPrintable(db->lastError) : "no database");
    // The rules are laid only once the database is open, so the statements of opening run
    // undisturbed.
    proxy.reset();
    // The rule waits for the UPDATE being executed, not prepared, so the loss falls on the command
    // that does the stamping.
    proxy.dropWhere([](const MysqlDropProxy::Command &command) {
        return command.description == QLatin1String("execute") && MysqlDropProxy::runs(command, QStringLiteral("UPDATE Venue"));
    }, 1, drop);
    // The read-back is the SELECT by which the writer asks the venues themselves whether the stamp
    // was made. Its preparation is let through and its run is answered with an error, so nothing
    // is left to decide by.
    if (readBackFails) {
        proxy.failAt([](const MysqlDropProxy::Command &command) {
            return !command.description.startsWith(QLatin1String("prepare"))
                   && command.statement.startsWith(QLatin1String("SELECT COUNT(*) = SUM"));
        }, 1, {2013, "HY000", QStringLiteral("Lost connection to server during query")});
    }
    // Written with its milliseconds, stored and read back to the whole second.
    const QDateTime stamp(QDate(2026, 12, 17), QTime(3, 4, 5, 678), Qt::UTC);
    const WriteOutcome outcome = db->setLastInvoiceDateTimeUTC({2, 3}, stamp);
    // Checked before the outcome, because a rule that matched nothing would let the stamp go
    // through normally, and the row that expects Done would pass without any loss having happened.
    QVERIFY2(proxy.hasDropped(), qPrintable(proxy.commands().join(QLatin1Char('\n'))));
    QVERIFY(!readBackFails || proxy.hasFailed());
    // QVERIFY2 is used and not QCOMPARE, so that a failure prints the commands the proxy saw.
    QVERIFY2(outcome.result == told, qPrintable(outcome.text + QLatin1Char('\n') + proxy.commands().join(QLatin1Char('\n'))));
    // The milliseconds have to be dropped and not rounded: 5.678 seconds is stored as 5, where
    // rounding would give 6. A read-back that compared the full value would never find its own
    // stamp.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Venue WHERE "
                                        "invoiceLastGeneratedDateTimeUTC='2026-12-17 03:04:05'"))
                 .toInt(),
             stamped);
    if (told == WriteOutcome::Result::Unknown)
        QVERIFY2(outcome.text.contains(QStringLiteral("may have been set")), qPrintable(outcome.text));
    // For a failed and for an unknown outcome alike, lastError holds exactly the text of the
    // outcome, so a caller can show either one.
    if (told != WriteOutcome::Result::Done)
        QCOMPARE(db->lastError, outcome.text);
}

// A DATETIME the database holds is read with the date and time of day stored, as the UTC time
// its column names, with this computer in Sydney: a time in the hour Sydney's clock skips
// (02:00 to 03:00 on 4 October 2026) or runs twice (5 April 2026) is read as stored, not
// lost or moved, and written back as it was read.
void TestDatabaseVenues::storedTimesReadAsStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("in the gap") << "2026-10-04 02:30:00";
    QTest::newRow("in the overlap") << "2026-04-05 02:30:00";
    QTest::newRow("ordinary") << "2026-06-30 14:00:00";
}

void TestDatabaseVenues::storedTimesReadAsStored()
{
    QFETCH(QString, stored);
    // Made before the database is opened and kept until the end of the test, so the reads and the
    // write back run under Sydney time.
    const LocalTimeZone zone("Australia/Sydney");
    QString error;
    // Both columns get the same text: arg() replaces each %1 in the statement.
    QVERIFY2(m_db.execute(QStringLiteral("UPDATE Venue SET invoiceLastGeneratedDateTimeUTC = '%1', "
                                         "venueLastSuccessfulSynchronisedDateTimeUTC = '%1' WHERE venueDbId = 1")
                              .arg(stored),
                          &error),
             qPrintable(error));
    // The stored date and time of day, in UTC.
    const QString expected = QString(stored).replace(QLatin1Char(' '), QLatin1Char('T')) + QLatin1Char('Z');

    std::unique_ptr<Database> db = makeDatabase();
    QVERIFY(db->setVenueId(1));
    // Three ways of reading have to agree: the current venue's synchronisation time, the invoice
    // time asked for by id, and the invoice time in the loaded record.
    const QDateTime synchronised = db->getLastUpdatedFromVenueDateTime();
    QCOMPARE(db->lastError, QString());
    QCOMPARE(synchronised.toString(Qt::ISODate), expected);
    QDateTime invoiced;
    QVERIFY(db->getLastInvoiceDateTimeFromServer(1, &invoiced));
    QCOMPARE(invoiced.toString(Qt::ISODate), expected);
    QCOMPARE(db->getVenue().invoiceLastGeneratedDateTimeUTC.toString(Qt::ISODate), expected);

    // Written back, it is stored as it was read.
    QVERIFY(db->setLastInvoiceDateTimeUTC({2}, invoiced).isStored());
    QCOMPARE(db->lastError, QString());
    // The cast makes the server deliver text, so the check itself does not pass through a date
    // conversion that could shift the hour.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT CAST(invoiceLastGeneratedDateTimeUTC AS CHAR) FROM Venue "
                                        "WHERE venueDbId = 2"))
                 .toString(),
             stored);
}

// The class with Q_OBJECT is declared in a .cpp, so the output of moc has to be included here,
// after the class; without it the meta-object is missing at link time.
TARN_TEST_MAIN(TestDatabaseVenues)
#include "tst_databasevenues.moc"
