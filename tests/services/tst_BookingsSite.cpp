/*
 * Checks how the bookings service is addressed and read: which host serves a country, how a
 * request is signed and its URL built, and what comes out of a reply. Host, tag and token lookups
 * read the shared DeploymentConfig instance, which init() refills before each test and data row,
 * so tests may change it freely. Failures are reported through a QString out-parameter beside an
 * empty result, and the tests check both. Nothing here contacts a server; replies are literal
 * bytes.
 */
#include "BookingsSite.h"
#include "DeploymentConfig.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QSettings>
#include <QtCrypto>
#include <QtTest>

class TestBookingsSite : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Clearing first drops whatever an earlier test left, so only the two hosts below are set;
        // the tag and the token stay missing.
        DeploymentConfig::instance().clear();
        DeploymentConfig::instance().setValue(QLatin1String(BookingsSite::AustraliaHostKey),
                                              QStringLiteral("au.test:8443"));
        DeploymentConfig::instance().setValue(QLatin1String(BookingsSite::NewZealandHostKey),
                                              QStringLiteral("nz.test"));
    }

    void hostByCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("host");
        QTest::newRow("New Zealand") << "New Zealand" << "nz.test";
        QTest::newRow("Australia") << "Australia" << "au.test:8443";
        QTest::newRow("test venues") << "Testing Venues" << "au.test:8443";
        QTest::newRow("Test") << "Test" << "au.test:8443";
        // Only the exact text "New Zealand" selects the New Zealand host. Any other value in these
        // rows, even one differing only in case, falls back to the Australian host without an
        // error.
        QTest::newRow("case matters") << "new zealand" << "au.test:8443";
    }
    void hostByCountry()
    {
        QFETCH(QString, country);
        QFETCH(QString, host);
        QString error;
        QCOMPARE(BookingsSite::hostForCountry(country, &error), host);
        QVERIFY(error.isEmpty());
    }

    void missingValuesNameTheirKey()
    {
        // Removes the hosts init() has just stored, so that the host lookup fails too.
        DeploymentConfig::instance().clear();
        QString error;
        QVERIFY(BookingsSite::hostForCountry(QStringLiteral("New Zealand"), &error).isEmpty());
        QVERIFY2(error.contains(QLatin1String("bookings/newZealandHost")), qPrintable(error));
        // Emptied between lookups so that each check sees only the message of its own call.
        error.clear();
        QVERIFY(BookingsSite::queryTag(&error).isEmpty());
        QVERIFY(error.contains(QLatin1String("bookings/queryTag")));
        error.clear();
        QVERIFY(BookingsSite::accessToken(&error).isEmpty());
        QVERIFY(error.contains(QLatin1String("bookings/accessToken")));
    }

    // The digest of "tag:i:f:t" as computed outside the program (md5sum).
    void requestKeyIsTheMd5OfTheJoinedValues()
    {
        // The text hashed here is "TAGTAG12:12,7:01/02/2026:03/02/2026". Changing the order, the
        // separator or the date format changes the digest.
        QCOMPARE(BookingsSite::requestKey(QStringLiteral("TAGTAG12"), QStringLiteral("12,7"),
                                          QStringLiteral("01/02/2026"),
                                          QStringLiteral("03/02/2026")),
                 QStringLiteral("45529edb09749a5ce8b561ee16e76d12"));
    }

    void queryUrlKeepsCommasAndSlashes()
    {
        const QUrl url = BookingsSite::signedQueryUrl(
            QStringLiteral("127.0.0.1:4443"), QStringLiteral("bookings-query"),
            QStringLiteral("12,7"), QStringLiteral("01/02/2026"), QStringLiteral("03/02/2026"),
            QStringLiteral("abc"));
        // The comparison fails if a comma or slash comes out percent-encoded, or if the parameters
        // change order.
        QCOMPARE(url.toString(), QStringLiteral("https://127.0.0.1:4443/bookings-query"
                                                "?i=12,7&f=01/02/2026&t=03/02/2026&k=abc"));
    }

    // Every key of the section has a placeholder in the example deployment file.
    void exampleFileListsTheSection()
    {
        QSettings example(TestEnvironment::sourceDir()
                              + QStringLiteral("/deploy/deployment.example.ini"),
                          QSettings::IniFormat);
        // The slash in a key separates the INI section from the entry. An absent entry and an
        // empty one both read as empty text and fail, with the key as the message.
        for (const char *key : {BookingsSite::AustraliaHostKey, BookingsSite::NewZealandHostKey,
                                BookingsSite::QueryTagKey, BookingsSite::DetailsTagKey,
                                BookingsSite::AccessTokenKey})
            QVERIFY2(!example.value(QLatin1String(key)).toString().isEmpty(), key);
    }

    // The sites of a reply, or why there are none: the site's own words, a reply without
    // sites, or sites of another form than an object of venues, named as such.
    void sitesOfReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QString>("failure");
        // Keys are expected in text order, so "101" comes before "7". A site with an empty record
        // still counts.
        QTest::newRow("sites") << QByteArray(R"({"sites": {"101": {"Confirmed": 2}, "7": {}}})")
                               << QStringList{"101", "7"} << QString();
        // An empty record is a valid answer: no sites and no error, unlike a missing or null
        // member below.
        QTest::newRow("no sites") << QByteArray(R"({"sites": {}})") << QStringList() << QString();
        QTest::newRow("refused") << QByteArray(R"({"success": false, "message": "Bookings offline"})")
                                 << QStringList() << "Bookings offline";
        // The words after the colon are those of Qt's JSON parser, so this row depends on Qt's
        // wording.
        QTest::newRow("not JSON") << QByteArray("<html>") << QStringList()
                                  << "The reply is not readable: illegal value.";
        QTest::newRow("sites missing") << QByteArray(R"({"counts": {}})") << QStringList()
                                       << "The reply holds no sites.";
        QTest::newRow("sites null") << QByteArray(R"({"sites": null})") << QStringList()
                                    << "The reply holds no sites.";
        QTest::newRow("sites a list") << QByteArray(R"({"sites": [{"101": {}}]})") << QStringList()
                                      << "The server's answer could not be read: its member sites is a list, not a record.";
        // A text value is quoted at the end of the message, while the list above is named only by
        // its kind.
        QTest::newRow("sites a text") << QByteArray(R"({"sites": "101"})") << QStringList()
                                      << "The server's answer could not be read: its member sites is a text, not a record (\"101\").";
    }

    void sitesOfReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, sites);
        QFETCH(QString, failure);
        QString errorText;
        QCOMPARE(BookingsSite::sitesOf(reply, &errorText).keys(), sites);
        // Successful rows expect an empty text here, so a stray message fails them even when the
        // sites match.
        QCOMPARE(errorText, failure);
    }
};

TARN_TEST_MAIN(TestBookingsSite)

#include "tst_BookingsSite.moc"
