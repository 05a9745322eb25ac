/*
 * Checks what an administrator's record permits: its rights by default, which venues its two
 * filters admit and which country groups it sees. No database is used; each test makes a new
 * record, sets only the fields it is about and asks the record. An empty filter restricts nothing,
 * and filters that are set must all match.
 */
#include "AdminUserRecord.h"
#include "CountryGroups.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

class TestAdminUserRecord : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordPermitsNothing()
    {
        const AdminUserRecord record;
        QCOMPARE(record.adminUserDbId, 0);
        QVERIFY(record.userName.isEmpty() && record.emailAddress.isEmpty());
        // The flags are listed by hand, so a right added to the record is covered only once it is
        // added here too.
        const bool flags[] = {record.canInvoice, record.canAddNewVenues, record.canEditVenues,
                              record.canEditProducts, record.canAddEditAdminUsers,
                              record.canViewAUSalesSummary, record.canViewNZSalesSummary,
                              record.canManageConsoleStuff, record.canUnblockBookingSystem,
                              record.canEditPartyDetails};
        for (bool flag : flags)
            QVERIFY(!flag);
    }

    void venueFilters_data()
    {
        QTest::addColumn<QString>("countryFilter");
        QTest::addColumn<QString>("venueFilter");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("no filters") << "" << "" << "Australia" << "Penrith" << true;
        QTest::newRow("country matches") << "Australia" << "" << "Australia" << "Penrith" << true;
        QTest::newRow("country differs") << "Australia" << "" << "New Zealand" << "Albany" << false;
        // The comparison minds case: a filter of "Australia" does not admit "australia".
        QTest::newRow("country is exact") << "Australia" << "" << "australia" << "Penrith" << false;
        QTest::newRow("venue matches") << "" << "Penrith" << "Australia" << "Penrith" << true;
        // The whole name has to match, so "Penrith" does not admit "Penrith South", which merely
        // begins with it.
        QTest::newRow("venue differs") << "" << "Penrith" << "Australia" << "Penrith South" << false;
        // The venue's name matches but its country does not, and one mismatch is enough to refuse
        // it.
        QTest::newRow("both must match") << "New Zealand" << "Penrith" << "Australia" << "Penrith"
                                         << false;
    }
    void venueFilters()
    {
        QFETCH(QString, countryFilter);
        QFETCH(QString, venueFilter);
        QFETCH(QString, country);
        QFETCH(QString, name);
        QFETCH(bool, admitted);
        AdminUserRecord record;
        record.venueCountryFilterString = countryFilter;
        record.venueFilterString = venueFilter;
        QCOMPARE(record.admitsVenue(country, name), admitted);
    }

    void countriesSeen_data()
    {
        QTest::addColumn<bool>("canAddEditAdminUsers");
        QTest::addColumn<QString>("countryFilter");
        QTest::addColumn<QString>("venueFilter");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<bool>("everyVenue");
        const QStringList groups = CountryGroups::all();
        const QStringList withoutTest = CountryGroups::withoutTest();
        QTest::newRow("no filters") << true << "" << "" << groups << true;
        // Without the right to edit administrators the Test group is hidden, so even a record with
        // no filters does not see every venue.
        QTest::newRow("no right to the test venues") << false << "" << "" << withoutTest << false;
        QTest::newRow("one country") << false << "New Zealand" << "" << QStringList{"New Zealand"}
                                     << false;
        // The right does not widen a country filter: New Zealand alone is seen, without the Test
        // group.
        QTest::newRow("one country, with the right to the test venues")
            << true << "New Zealand" << "" << QStringList{"New Zealand"} << false;
        // Naming Test in the filter does not stand in for the right, so no group is left at all.
        QTest::newRow("test venues need the right") << false << "Test" << "" << QStringList() << false;
        // A venue filter does not narrow the country groups, so all of them are seen, yet
        // seesEveryVenue is false because only venues of that name are admitted.
        QTest::newRow("one venue, any of its countries") << true << "" << "Albany" << groups << false;
    }
    void countriesSeen()
    {
        QFETCH(bool, canAddEditAdminUsers);
        QFETCH(QString, countryFilter);
        QFETCH(QString, venueFilter);
        QFETCH(QStringList, seen);
        QFETCH(bool, everyVenue);
        AdminUserRecord record;
        record.canAddEditAdminUsers = canAddEditAdminUsers;
        record.venueCountryFilterString = countryFilter;
        record.venueFilterString = venueFilter;
        QStringList seenGroups;
        // Groups are gathered in the order of CountryGroups::all(), and the lists are compared in
        // order, so an expected list of several groups must keep that order.
        for (const QString &group : CountryGroups::all()) {
            if (record.seesCountry(group))
                seenGroups << group;
        }
        QCOMPARE(seenGroups, seen);
        QCOMPARE(record.seesEveryVenue(), everyVenue);
    }
};

TARN_TEST_MAIN(TestAdminUserRecord)
#include "tst_adminuserrecord.moc"
