#include "AdminUserRecord.h"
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
        QTest::newRow("country is exact") << "Australia" << "" << "australia" << "Penrith" << false;
        QTest::newRow("venue matches") << "" << "Penrith" << "Australia" << "Penrith" << true;
        QTest::newRow("venue differs") << "" << "Penrith" << "Australia" << "Penrith South" << false;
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
};

TARN_TEST_MAIN(TestAdminUserRecord)
#include "tst_adminuserrecord.moc"
