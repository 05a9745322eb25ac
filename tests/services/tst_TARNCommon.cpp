/*
 * Checks the helpers for password hashing, folders, email signatures, contacts per country and
 * wristband printing against fixed expected values. Qt Test runs the private slots one after
 * another, and a slot with a _data partner runs once per row of that table. Before each run the
 * settings are emptied and the shared deployment configuration is refilled, so the expected
 * addresses and names are the ones written there. The wristband tests follow the output through
 * the URLs that get opened, then read the PDF back from disk.
 */
#include "CountryContacts.h"
#include "DeploymentConfig.h"
#include "EmailSignatures.h"
#include "OpenedUrlRecorder.h"
#include "PasswordHash.h"
#include "PdfReadBack.h"
#include "TARNCommonFolders.h"
#include "TestEnvironment.h"
#include "WristbandPrinting.h"

#include <QDir>
#include <QStandardPaths>
#include <QtCrypto>
#include <QtTest>

class TestTARNCommon : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void hashPassword_data();
    void hashPassword();
    void hashPasswordStopsAtZeroByte();
    void folders();
    void signatures_data();
    void signatures();
    void countryManagerContact_data();
    void countryManagerContact();
    void headOfficeContactsHoldTheManager();
    void noWristbandsForCountBelowOne();
    void wristbandsGoToPdfWithoutThePrinter_data();
    void wristbandsGoToPdfWithoutThePrinter();

private:
    // Holds the URLs opened during a test. The wristband tests learn from it whether a PDF was
    // produced and where it lies, so it has to start empty each time.
    OpenedUrlRecorder m_opened;
};

// Qt Test calls this before every test function and again before every data row. The configuration
// is a single shared object, so it is cleared before it is filled and nothing set by an earlier
// test stays behind.
void TestTARNCommon::init()
{
    m_opened.clear();
    TestEnvironment::clearSettings();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.clear();
    config.setValue(QStringLiteral("signature/logoAddress"), QStringLiteral("https://cdn.example.test/logo.png"));
    config.setValue(QStringLiteral("signature/australiaSite"), QStringLiteral("https://au.example.test"));
    config.setValue(QStringLiteral("signature/newZealandSite"), QStringLiteral("https://nz.example.test"));
    config.setValue(QStringLiteral("contacts/australiaManagerAddress"), QStringLiteral("au.manager@example.test"));
    config.setValue(QStringLiteral("contacts/australiaManagerName"), QStringLiteral("Alex Au"));
    config.setValue(QStringLiteral("contacts/newZealandManagerAddress"), QStringLiteral("nz.manager@example.test"));
    config.setValue(QStringLiteral("contacts/newZealandManagerName"), QStringLiteral("Nina Nz"));
    config.setValue(QStringLiteral("contacts/administratorAddress"), QStringLiteral("admin@example.test"));
}

void TestTARNCommon::hashPassword_data()
{
    QTest::addColumn<QByteArray>("password");
    // hexDigest is what the call with true must return, legacyDigestHex what the call with false
    // must return. The second is written in hex because the result holds bytes outside ASCII.
    QTest::addColumn<QByteArray>("hexDigest");
    QTest::addColumn<QByteArray>("legacyDigestHex");

    // Legacy digests: the raw MD5 cut at its first zero byte, invalid UTF-8 as U+FFFD (ef bf bd).
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    // In the legacy form cc becomes ef bf bd because 3b cannot continue it, while de b8 and cf 99
    // are valid two-byte characters and stay as they are.
    QTest::newRow("password") << QByteArray("password") << QByteArray("5f933566e6a228758725650790720349")
                              << QByteArray("5f4defbfbd3b5aefbfbd65efbfbd1defbfbd27deb8efbfbdcf99");
    // The digest's first byte is 00, so cutting there leaves nothing and the legacy form is empty,
    // just as for an empty password.
    QTest::newRow("digest starting with a zero byte")
        << QByteArray("pw443") << QByteArray("00000fe1006c8ce47a15e096f1e3de66") << QByteArray();
    // Eight bytes stand before the 00. Of these bd, 90 and a9 are invalid alone and are replaced;
    // 72, 53, 0b, 31 and 68 are kept.
    QTest::newRow("zero byte inside the digest")
        << QByteArray("x18") << QByteArray("bd729053a90b316800d53c377523e0ce")
        << QByteArray("efbfbd72efbfbd53efbfbd0b3168");
    // The literal is split because "b" and "e" are hex digits: written in one piece, the escape
    // would run on into "be".
    QTest::newRow("UTF-8 password") << QByteArray("\xc3\xbc" "ber") << QByteArray("8688e2592a075ba8687115934f2524ab")
                                    << QByteArray("efbfbd0828352d2defbfbd23efbfbd7335120befbfbdefbfbdefbfbd");
}

void TestTARNCommon::hashPassword()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, hexDigest);
    QFETCH(QByteArray, legacyDigestHex);
    // The leading :: picks the free function. Without it the test method of the same name would be
    // found first and the call would not compile.
    QCOMPARE(::hashPassword(QCA::SecureArray(password), true).toByteArray(), hexDigest);
    QCOMPARE(::hashPassword(QCA::SecureArray(password), false).toByteArray().toHex(), legacyDigestHex);
}

// A password ends at its first zero byte, so whatever follows it must not change the hash.
void TestTARNCommon::hashPasswordStopsAtZeroByte()
{
    // The length is given because the constructor would otherwise stop at the first zero: 8
    // letters, 2 zero bytes and 4 more letters make 14.
    const QCA::SecureArray padded(QByteArray("password\0\0junk", 14));
    QCOMPARE(::hashPassword(padded, true).toByteArray(), QByteArray("5f933566e6a228758725650790720349"));
    // With the zero in front the password counts as empty, and an empty password gives an empty
    // result, not the MD5 of no data.
    QVERIFY(::hashPassword(QCA::SecureArray(QByteArray("\0abc", 4)), true).isEmpty());
}

void TestTARNCommon::folders()
{
    QCOMPARE(TARNCommon::tempLocation(), TestEnvironment::userFilesDir());
    QCOMPARE(TARNCommon::desktopLocation(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // Two empty paths would also compare equal above, so emptiness is ruled out separately.
    QVERIFY(!TARNCommon::tempLocation().isEmpty());
}

void TestTARNCommon::signatures_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("site");
    QTest::newRow("Australia") << "Australia" << "https://au.example.test";
    QTest::newRow("lower case") << "australia" << "https://au.example.test";
    QTest::newRow("capitals") << "NEW ZEALAND" << "https://nz.example.test";
    // An empty site marks the rows where no country matches and the fixed replacement text is
    // expected.
    QTest::newRow("Test") << "Test" << "";
    QTest::newRow("empty") << "" << "";
}

void TestTARNCommon::signatures()
{
    QFETCH(QString, country);
    QFETCH(QString, site);
    const QString signature = TARNCommon::emailSignatureForCountry(country);
    if (site.isEmpty()) {
        QCOMPARE(signature, QStringLiteral("No signature for test stadiums"));
        return;
    }
    QVERIFY(signature.startsWith(QStringLiteral("<span style=\"font-family:comic sans ms,cursive;\">")));
    QVERIFY(signature.contains(QStringLiteral("class=\"sg-image\"")));
    // The image must follow the link tag directly, which shows that the logo itself is clickable
    // and leads to the country's own site.
    QVERIFY(signature.contains(QStringLiteral("<a href=\"%1\"><img").arg(site)));
    QVERIFY(signature.contains(QStringLiteral("src=\"https://cdn.example.test/logo.png\"")));
    QVERIFY(signature.contains(QStringLiteral("height=\"160\" width=\"160\"")));
    // The image-library settings name the logo and the link too.
    const int start = signature.indexOf(QStringLiteral("data-imagelibrary=\"")) + 19;
    // The attribute name with its equals sign and opening quote is 19 characters long, so start is
    // the first character of the value. The value is percent-encoded JSON, whose own quotes are
    // encoded, so the next plain quote ends it.
    const QString settings = QUrl::fromPercentEncoding(signature.mid(start, signature.indexOf(QLatin1Char('"'), start) - start).toLatin1());
    const QJsonObject object = QJsonDocument::fromJson(settings.toUtf8()).object();
    QCOMPARE(object.value(QStringLiteral("src")).toString(), QStringLiteral("https://cdn.example.test/logo.png"));
    QCOMPARE(object.value(QStringLiteral("link")).toString(), site);
    // toString() gives an empty string for a JSON number, so this also requires the width to be
    // stored as text.
    QCOMPARE(object.value(QStringLiteral("width")).toString(), QStringLiteral("160"));
}

void TestTARNCommon::countryManagerContact_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("Australia") << "Australia" << "au.manager@example.test" << "Alex Au";
    QTest::newRow("new zealand in lower case") << "new zealand" << "nz.manager@example.test" << "Nina Nz";
    // A country that is not recognised, the empty one included, falls back to the administrator's
    // address with a name that says so.
    QTest::newRow("Test") << "Test" << "admin@example.test" << "UNKNOWN COUNTRY - SENDING TO VAREK ONLY";
    QTest::newRow("empty") << "" << "admin@example.test" << "UNKNOWN COUNTRY - SENDING TO VAREK ONLY";
}

void TestTARNCommon::countryManagerContact()
{
    QFETCH(QString, country);
    QFETCH(QString, address);
    QFETCH(QString, name);
    const auto contact = ::countryManagerContact(country);
    QCOMPARE(contact.emailAddress, address);
    QCOMPARE(contact.name, name);
}

void TestTARNCommon::headOfficeContactsHoldTheManager()
{
    const auto contacts = TARNCommon::headOfficeContacts(QStringLiteral("AUSTRALIA"));
    // The size is checked before first() is called, since first() on an empty list is not allowed.
    QCOMPARE(contacts.size(), 1);
    QCOMPARE(contacts.first().emailAddress, QStringLiteral("au.manager@example.test"));
    QCOMPARE(TARNCommon::headOfficeContacts(QStringLiteral("Test")).first().emailAddress,
             QStringLiteral("admin@example.test"));
}

// Zero and negative counts must end without any file being opened.
void TestTARNCommon::noWristbandsForCountBelowOne()
{
    TARNCommon::printWristbands(0, QStringLiteral("Vornholm Springvale"), QString());
    TARNCommon::printWristbands(-2, QStringLiteral("Vornholm Springvale"), QString());
    QVERIFY(m_opened.urls().isEmpty());
}

void TestTARNCommon::wristbandsGoToPdfWithoutThePrinter_data()
{
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("extra");
    // Phrases that are printed, wherever their lines break, and texts that no printed word
    // holds: the brand's two halves are drawn apart.
    QTest::addColumn<QStringList>("expectedWords");
    QTest::addColumn<QStringList>("absentWords");

    // The brand is expected as two separate pieces, so "Vorn" and "holm" must be found while no
    // single word may contain "Vornholm".
    QTest::newRow("brand headline") << "Vornholm Springvale" << "Party"
                                    << QStringList{"Vorn", "holm", "Springvale", "WARNING:", "Party",
                                                   "Risk from falls may result in injury."}
                                    << QStringList{"Vornholm"};
    // An ordinary headline is printed in one piece, and no part of the brand may appear beside it.
    QTest::newRow("other headline") << "Birthday Bash" << ""
                                    << QStringList{"Birthday Bash", "WARNING:", "Play by the rules & within your limitations."}
                                    << QStringList{"Vorn"};
}

void TestTARNCommon::wristbandsGoToPdfWithoutThePrinter()
{
    QFETCH(QString, headline);
    QFETCH(QString, extra);
    QFETCH(QStringList, expectedWords);
    QFETCH(QStringList, absentWords);
    // Naming a printer that is not installed forces the PDF route, whatever printers the machine
    // running the test has.
    QSettings().setValue(QStringLiteral("CurrentWristbandPrinter"), QStringLiteral("No Such Wristband Printer"));
    TARNCommon::printWristbands(3, headline, extra);
    // Three wristbands must give one opened document, not three. The check also guards the first()
    // below.
    QCOMPARE(m_opened.urls().size(), 1);
    const QString path = m_opened.urls().first().toLocalFile();
    QVERIFY2(path.startsWith(TARNCommon::tempLocation() + QLatin1Char('/')), qPrintable(path));
    QVERIFY(path.endsWith(QStringLiteral(".pdf")));
    const PrintedText text = PdfReadBack::printedText(path, 0, 0, PdfReadBack::Order::AsPlaced);
    for (const QString &word : expectedWords)
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" missing from:\n") + text.asRead()));
    for (const QString &word : absentWords)
        QVERIFY2(!text.containsInAWord(word), qPrintable(word + QStringLiteral(" unexpected in:\n") + text.asRead()));
    // The PDF stands in for the printer's copy count with one page per wristband.
    QCOMPARE(PdfReadBack::pageCount(path), 3);
    // A failed check returns before this point, so the PDF is then left on disk and can be looked
    // at.
    QFile::remove(path);
}

TARN_TEST_MAIN(TestTARNCommon)
#include "tst_TARNCommon.moc"
