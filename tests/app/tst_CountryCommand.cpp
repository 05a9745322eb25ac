/*
 * Checks the texts that the Australian, New Zealand and test-venue commands give: country, dialog
 * country, where condition and comparison condition. The data function makes one row for each
 * command, and the test picks the command by the row's short tag and compares its four texts. The
 * conditions are compared as whole strings, so even the spaces round an equals sign count.
 */
#include "CountryCommand.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

class TestCountryCommand : public QObject
{
    Q_OBJECT

private slots:
    void valuesAndConditionsOfEachMember_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("dialogCountry");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("comparison");
        QTest::newRow("Australia")
            << "AU" << "Australia" << "Australia" << "Venue.country='Australia'"
            << "Venue.country = 'Australia' OR (Venue.country = 'Archived' AND Venue.region = 'Australia')";
        QTest::newRow("New Zealand")
            << "NZ" << "New Zealand" << "New Zealand" << "Venue.country='New Zealand'"
            << "Venue.country = 'New Zealand' OR (Venue.country = 'Archived' AND Venue.region = "
               "'New Zealand')";
        // The test venues' dialogs get another name than their venues' country, and their
        // comparison takes no archived venues.
        QTest::newRow("test venues") << "Test" << "Test" << "Testing Venues" << "Venue.country='Test'"
                                     << "Venue.country='Test'";
    }

    void valuesAndConditionsOfEachMember()
    {
        QFETCH(QString, member);
        // A tag other than AU or NZ falls through to the test venues, so a mistyped tag shows up
        // as wrong texts, not as an unknown member.
        const CountryCommand &command = member == QLatin1String("AU") ? CountryCommand::australia()
                                        : member == QLatin1String("NZ") ? CountryCommand::newZealand()
                                                                        : CountryCommand::testVenues();
        QTEST(command.country(), "country");
        QTEST(command.dialogCountry(), "dialogCountry");
        QTEST(command.whereFragment(), "where");
        QTEST(command.comparisonFragment(), "comparison");
    }
};

TARN_TEST_MAIN(TestCountryCommand)
#include "tst_CountryCommand.moc"
