/*
 * Signs administrators in through Database::verifyAdminCredentials() on a real MySQL schema and
 * checks the returned record, the error texts and what the attempt wrote to the table and the
 * settings. The login looks for a hexadecimal digest in passwordHash first and then for the legacy
 * digest in password, and a legacy match rewrites the row to the current form. init() starts each
 * test with one account, anna, in the current form; tests add legacy accounts as they need them.
 * The time zone belongs to the whole process, so cleanup() puts it back after each test.
 */
#include "BackgroundSend.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "PasswordHash.h"
#include "SendgridInterface.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlQuery>
#include <QtCrypto>
#include <QtTest>

#include <ctime>

// The administrator login against the real schema: the current digest form, the legacy
// form with its move to the current form, refusals, and the clock offset it stores.
class TestDatabaseLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Qt Test calls this after a failed test too, so a changed time zone can't reach the next one.
    void cleanup();

    void signsInWithHexadecimalDigest();
    void signsInWithLegacyDigestAndMigrates();
    void refusesWrongPassword_data();
    void refusesWrongPassword();
    void emptyPasswordNeverSignsIn();
    void emptyLegacyDigestNeverMatches();
    void refusesWhenTheDatabaseCannotBeOpened();
    void failedReadIsNotAWrongPassword_data();
    void failedReadIsNotAWrongPassword();

    void roundsOffsetToTenMinutes_data();
    void roundsOffsetToTenMinutes();
    void storesMeasuredOffset();
    void zeroOffsetKeepsSettingAndSendsNotice();

private:
    static QCA::SecureArray secure(const QString &text) { return QCA::SecureArray(text.toUtf8()); }
    static QString legacyDigest(const QString &password);
    // Takes a QVariant so that a row can hold SQL NULL as well as an empty text; both occur in the
    // tests.
    bool addLegacyUser(const QString &userName, const QVariant &legacyDigestText);
    std::unique_ptr<Database> makeDatabase(Kalvex::SendgridInterface *mailer = nullptr);
    QVariant column(const QString &column, const QString &userName);
    static void setTimeZone(const char *zone);

    TestDatabase m_db;
    FakeHttpServer m_web;
    // TZ as it was before the first test; empty means there is nothing to restore.
    QByteArray m_originalTz;
};

void TestDatabaseLogin::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_db);
    // Read once here, before a test has had the chance to change it.
    m_originalTz = qgetenv("TZ");
}

void TestDatabaseLogin::init()
{
    TestEnvironment::clearSettings();
    m_db.configureDeployment();
    // Set after configureDeployment() so that it can't be overwritten. Notices then end up at the
    // fake server, where tests can count and read them.
    DeploymentConfig::instance().setValue(QStringLiteral("sendgrid/gatewayHost"), m_web.hostAndPort());
    m_web.reset();
    m_web.setRoute(QStringLiteral("/Gateway_Utils/sendgrid/email_send_support.php"),
                   FakeReply::json(R"({"response": {}})"));
    // Emptying the tables at the start, not at the end, gives a clean table even after a test that
    // stopped halfway.
    QVERIFY(m_db.truncateAll());
    // The permission flags alternate between 1 and 0, so a record that swaps two neighbouring
    // columns is noticed. MySQL's MD5() returns lowercase hexadecimal text, the form the login
    // compares with.
    QVERIFY(m_db.execute(QStringLiteral(
        "INSERT INTO AdminUser (userName, password, passwordHash, emailAddress, canInvoice, "
        "canAddNewVenues, canEditVenues, canEditProducts, canAddEditAdminUsers, "
        "canViewAUSalesSummary, canViewNZSalesSummary, canManageConsoleStuff, "
        "canUnblockBookingSystem, canEditPartyDetails, venueCountryFilterString, "
        "venueFilterString) VALUES "
        "('anna', 'not used', MD5('s3cret'), 'anna@x.test', 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, "
        "'New Zealand', 'Auckland')")));
}

void TestDatabaseLogin::cleanup()
{
    // A null pointer removes the variable, which returns the process to the system's own zone.
    setTimeZone(m_originalTz.isEmpty() ? nullptr : m_originalTz.constData());
}

void TestDatabaseLogin::setTimeZone(const char *zone)
{
    // Setting an empty TZ isn't the same as having none: an empty value is commonly read as UTC,
    // so no zone has to mean unset.
    if (zone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    // Makes the C library read TZ again; without it, local time conversions may go on using the
    // old zone.
    tzset();
}

QString TestDatabaseLogin::legacyDigest(const QString &password)
{
    // Uses the program's own hashPassword(), so the stored text is what the login itself works out
    // for the same password. The digest bytes are turned into text as UTF-8, and a leading zero
    // byte leaves that text empty.
    return QString::fromUtf8(hashPassword(secure(password), false).toByteArray());
}

bool TestDatabaseLogin::addLegacyUser(const QString &userName, const QVariant &legacyDigestText)
{
    QSqlQuery insert(m_db.connection());
    // passwordHash stays NULL, which marks a row not yet moved to the current form. canEditVenues
    // is the one permission given, so a test can recognise the record it reads back.
    insert.prepare(QStringLiteral("INSERT INTO AdminUser (userName, password, passwordHash, "
                                  "emailAddress, canEditVenues) VALUES (?, ?, NULL, ?, 1)"));
    insert.addBindValue(userName);
    // Bound as a value and not put into the SQL text, since a digest can contain quotes and
    // control characters.
    insert.addBindValue(legacyDigestText);
    insert.addBindValue(userName + QStringLiteral("@x.test"));
    return insert.exec();
}

std::unique_ptr<Database> TestDatabaseLogin::makeDatabase(Kalvex::SendgridInterface *mailer)
{
    QString error;
    // Host, port and schema come from the values that init() configured. A mailer passed in has to
    // outlive the returned object.
    return Database::fromDeployment(mailer, &error);
}

QVariant TestDatabaseLogin::column(const QString &columnName, const QString &userName)
{
    // Names go straight into the SQL text, so this is for plain names written in the tests. A NULL
    // column comes back as a null QVariant, which callers check with isNull().
    return m_db.scalar(QStringLiteral("SELECT %1 FROM AdminUser WHERE userName='%2'")
                           .arg(columnName, userName));
}

void TestDatabaseLogin::signsInWithHexadecimalDigest()
{
    std::unique_ptr<Database> db = makeDatabase();
    QString email;
    // A marker text: a match on the current form must not write to the error argument at all.
    QString error = QStringLiteral("untouched");
    QVERIFY2(db->verifyAdminCredentials(secure("anna"), secure("s3cret"), &email, &error), qPrintable(error));
    QCOMPARE(email, QStringLiteral("anna@x.test"));
    QCOMPARE(error, QStringLiteral("untouched"));

    const AdminUserRecord admin = db->currentAdminUser();
    QVERIFY(admin.adminUserDbId > 0);
    QCOMPARE(admin.userName, QStringLiteral("anna"));
    QCOMPARE(admin.emailAddress, QStringLiteral("anna@x.test"));
    // Listed in the order of the columns in init(), so the expected values below can be read
    // against the 1, 0, 1, 0 of the INSERT.
    const QList<bool> flags = {admin.canInvoice, admin.canAddNewVenues, admin.canEditVenues,
                               admin.canEditProducts, admin.canAddEditAdminUsers,
                               admin.canViewAUSalesSummary, admin.canViewNZSalesSummary,
                               admin.canManageConsoleStuff, admin.canUnblockBookingSystem,
                               admin.canEditPartyDetails};
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    QCOMPARE(flags, (QList<bool>{true, false, true, false, true, false, true, false, true, false}));
    QCOMPARE(admin.venueCountryFilterString, QStringLiteral("New Zealand"));
    QCOMPARE(admin.venueFilterString, QStringLiteral("Auckland"));
}

void TestDatabaseLogin::signsInWithLegacyDigestAndMigrates()
{
    // bert has only the legacy digest, so the first comparison finds nothing and the login has to
    // go on to the password column.
    QVERIFY(addLegacyUser(QStringLiteral("bert"), legacyDigest(QStringLiteral("pa55word"))));
    std::unique_ptr<Database> db = makeDatabase();
    // Both marker texts are there to show which arguments the legacy path writes.
    QString email = QStringLiteral("kept");
    QString error = QStringLiteral("old text");
    QVERIFY(db->verifyAdminCredentials(secure("bert"), secure("pa55word"), &email, &error));
    // The legacy path leaves the address alone and clears the error text.
    QCOMPARE(email, QStringLiteral("kept"));
    QCOMPARE(error, QString());
    QCOMPARE(db->currentAdminUser().userName, QStringLiteral("bert"));
    QVERIFY(db->currentAdminUser().canEditVenues);

    // Worked out with Qt directly and not with hashPassword(), so the migrated value is checked
    // against an independent result.
    const QString hex = QString::fromLatin1(
        QCryptographicHash::hash("pa55word", QCryptographicHash::Md5).toHex());
    QCOMPARE(column(QStringLiteral("passwordHash"), QStringLiteral("bert")).toString(), hex);
    // The fixed text takes the place of the legacy digest, so the row can't match in the old form
    // again.
    QCOMPARE(column(QStringLiteral("password"), QStringLiteral("bert")).toString(),
             QStringLiteral("not used"));

    // The next login matches the current form at once.
    std::unique_ptr<Database> again = makeDatabase();
    QVERIFY(again->verifyAdminCredentials(secure("bert"), secure("pa55word"), &email, &error));
    // The address is now filled in, which the legacy path doesn't do. It shows that this login
    // matched passwordHash.
    QCOMPARE(email, QStringLiteral("bert@x.test"));
}

void TestDatabaseLogin::refusesWrongPassword_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    // Differs from the right password only in the case of its first letter.
    QTest::newRow("current form, wrong password") << "anna" << "S3cret";
    QTest::newRow("unknown user") << "nobody" << "s3cret";
    QTest::newRow("legacy form, wrong password") << "bert" << "password";
    // carl has NULL in both digest columns, so there is nothing that could match.
    QTest::newRow("legacy row without any digest") << "carl" << "anything";
    // Put into the SQL text unescaped, this name would turn the condition into one that is true
    // for any row; as a bound value it is just an unknown user.
    QTest::newRow("quote in user name") << "anna' OR '1'='1" << "x";
}

void TestDatabaseLogin::refusesWrongPassword()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    // Both accounts are added for each data row, so the migration checks below also cover attempts
    // made under another name.
    QVERIFY(addLegacyUser(QStringLiteral("bert"), legacyDigest(QStringLiteral("pa55word"))));
    // A null string variant is stored as SQL NULL, unlike an empty text.
    QVERIFY(addLegacyUser(QStringLiteral("carl"), QVariant(QVariant::String)));

    std::unique_ptr<Database> db = makeDatabase();
    QString email = QStringLiteral("kept");
    QString error;
    QVERIFY(!db->verifyAdminCredentials(secure(userName), secure(password), &email, &error));
    // The number tells which function refused: 2 is the full login, 3 the legacy check when called
    // by itself, as at the end of this test.
    QCOMPARE(error, QStringLiteral("Username / Password combination not found (2)."));
    QCOMPARE(email, QStringLiteral("kept"));
    // An id of 0 means that nobody is signed in; a refused attempt must not leave the record of a
    // found user behind.
    QCOMPARE(db->currentAdminUser().adminUserDbId, 0);
    // No row was migrated.
    QVERIFY(column(QStringLiteral("passwordHash"), QStringLiteral("bert")).isNull());
    QVERIFY(column(QStringLiteral("passwordHash"), QStringLiteral("carl")).isNull());

    // Called directly because the full login could refuse for reasons of its own and hide a match
    // in the legacy check.
    QVERIFY(!db->verifyAdminCredentialsOld(secure(userName), secure(password), &error));
    QCOMPARE(error, QStringLiteral("Username / Password combination not found (3)."));
}

void TestDatabaseLogin::emptyPasswordNeverSignsIn()
{
    // Rows whose stored digests are empty texts, in both forms.
    QVERIFY(m_db.execute(QStringLiteral(
        "INSERT INTO AdminUser (userName, password, passwordHash) VALUES "
        "('empty1', 'not used', ''), ('empty2', '', NULL)")));
    std::unique_ptr<Database> db = makeDatabase();
    QString email;
    QString error;
    // empty1 has an empty text in the current column, empty2 in the legacy one, and anna is an
    // ordinary account. An empty password is refused for all three with the same text.
    for (const char *user : {"empty1", "empty2", "anna"}) {
        QVERIFY2(!db->verifyAdminCredentials(secure(user), QCA::SecureArray(), &email, &error), user);
        QCOMPARE(error, QStringLiteral("Username / Password combination not found (2)."));
    }
    // The legacy check must refuse the empty password itself: an empty digest compared with the
    // empty stored text would be equal.
    QVERIFY(!db->verifyAdminCredentialsOld(secure("empty2"), QCA::SecureArray(), &error));
    // A password made of a zero byte is empty too.
    QVERIFY(!db->verifyAdminCredentials(secure("empty1"), QCA::SecureArray(QByteArray(1, '\0')),
                                        &email, &error));
    // A wrongly accepted legacy login would show here as a filled passwordHash.
    QVERIFY(column(QStringLiteral("passwordHash"), QStringLiteral("empty2")).isNull());
}

void TestDatabaseLogin::emptyLegacyDigestNeverMatches()
{
    // A password whose MD5 digest begins with a zero byte has an empty legacy digest, the
    // same as the stored digest of an empty password.
    QString zeroDigestPassword;
    // About one digest in 256 begins with a zero byte, so trying pw0, pw1, pw2 and so on finds one
    // quickly, and it is the same one in each run.
    for (int i = 0; zeroDigestPassword.isEmpty(); ++i) {
        const QString candidate = QStringLiteral("pw%1").arg(i);
        if (QCryptographicHash::hash(candidate.toUtf8(), QCryptographicHash::Md5).at(0) == '\0')
            zeroDigestPassword = candidate;
    }
    // Confirms the premise: this non-empty password does give an empty legacy digest. Without that
    // the refusals below would prove nothing.
    QCOMPARE(legacyDigest(zeroDigestPassword), QString());
    // An empty text and not NULL, since comparing with NULL would never match and the case would
    // pass for the wrong reason.
    QVERIFY(addLegacyUser(QStringLiteral("dora"), QStringLiteral("")));

    std::unique_ptr<Database> db = makeDatabase();
    QString email;
    QString error;
    // The password isn't empty, so a check of its length alone would let it through; the empty
    // digest has to be refused as well.
    QVERIFY(!db->verifyAdminCredentials(secure("dora"), secure(zeroDigestPassword), &email, &error));
    QCOMPARE(error, QStringLiteral("Username / Password combination not found (2)."));
    QVERIFY(!db->verifyAdminCredentialsOld(secure("dora"), secure(zeroDigestPassword), &error));
    // Neither column has changed, so the attempt didn't move the row to the current form.
    QVERIFY(column(QStringLiteral("passwordHash"), QStringLiteral("dora")).isNull());
    QCOMPARE(column(QStringLiteral("password"), QStringLiteral("dora")).toString(), QString());
}

void TestDatabaseLogin::refusesWhenTheDatabaseCannotBeOpened()
{
    // Gives the primary host another name, so the failed open ends there and no lookup can supply
    // a working port.
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                          QStringLiteral("primary.example.invalid"));
    // Built directly, so that port 1, where no database is expected to listen, can be passed in.
    Database db(secure(m_db.user()), secure(m_db.password()), secure(m_db.host()),
                secure(QStringLiteral("1")), secure(m_db.databaseName()), nullptr);
    QString email;
    QString error;
    QVERIFY(!db.verifyAdminCredentials(secure("anna"), secure("s3cret"), &email, &error));
    // The user name and password are right, so the text has to speak of the connection and not of
    // the credentials.
    QVERIFY2(error.startsWith(QStringLiteral("Error - couldn't connect to database.\n")),
             qPrintable(error));
    QVERIFY(!error.contains(m_db.host()));
}

void TestDatabaseLogin::failedReadIsNotAWrongPassword_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    // The column that is taken away during the login, so that a query naming it fails on the
    // server.
    QTest::addColumn<QString>("renamedColumn");
    // The current form finds no row, and the legacy check cannot be made.
    QTest::newRow("legacy account, right password") << "bert" << "pa55word" << "password";
    QTest::newRow("legacy account, wrong password") << "bert" << "guess" << "password";
    // The password is wrong, so the current form finds no row and the login goes on to the legacy
    // query, which fails. Only a readable legacy column could have settled that the password was
    // wrong.
    QTest::newRow("current account, legacy column gone") << "anna" << "S3cret" << "password";
    // Here the password is right, but the first query already fails.
    QTest::newRow("current form cannot be read") << "anna" << "s3cret" << "passwordHash";
}

void TestDatabaseLogin::failedReadIsNotAWrongPassword()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, renamedColumn);
    QVERIFY(addLegacyUser(QStringLiteral("bert"), legacyDigest(QStringLiteral("pa55word"))));
    // Puts all accounts into one text to compare before and after. IFNULL is needed because
    // CONCAT_WS skips NULL, and the ORDER BY keeps the text independent of the order in which rows
    // are read.
    const QString accountsBefore = QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', userName, "
                                                  "IFNULL(%1, 'NULL'), %2) ORDER BY userName) "
                                                  "FROM AdminUser");
    const QVariant before = m_db.scalar(
        accountsBefore.arg(QStringLiteral("passwordHash"), QStringLiteral("password")));
    // Makes sure that the text does show bert as not yet migrated, so that a migration would
    // change it.
    QVERIFY(before.toString().contains(QStringLiteral("bert|NULL|")));

    // Connected while the schema is still whole, so the renamed column affects the login alone.
    std::unique_ptr<Database> db = makeDatabase();
    QVERIFY(m_db.execute(QStringLiteral("ALTER TABLE AdminUser RENAME COLUMN %1 TO %1Gone")
                             .arg(renamedColumn)));
    QString email = QStringLiteral("kept");
    QString error;
    // Kept in a variable and checked only after the column has its name back. A failing QVERIFY
    // leaves the function at once and would leave the table changed for later tests.
    const bool signedIn = db->verifyAdminCredentials(secure(userName), secure(password), &email,
                                                     &error);
    QVERIFY(m_db.execute(QStringLiteral("ALTER TABLE AdminUser RENAME COLUMN %1Gone TO %1")
                             .arg(renamedColumn)));

    QVERIFY(!signedIn);
    // Told as a check that could not be made, with the server's reason; never as a wrong
    // name or password.
    QVERIFY2(error.startsWith(QStringLiteral("Error checking username/password.\n")),
             qPrintable(error));
    QVERIFY2(error.contains(renamedColumn), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("not found")), qPrintable(error));
    QCOMPARE(email, QStringLiteral("kept"));
    QCOMPARE(db->currentAdminUser().adminUserDbId, 0);
    // Read after the rename is undone, since the query names both columns. An equal text means
    // that the failed login wrote nothing to either.
    QCOMPARE(m_db.scalar(accountsBefore.arg(QStringLiteral("passwordHash"), QStringLiteral("password"))),
             before);
}

void TestDatabaseLogin::roundsOffsetToTenMinutes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("stored");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("ten hours exactly") << 36000 << 36000;
    QTest::newRow("299 past") << 36299 << 36000;
    // Steps are 600 seconds. 36300 is 60.5 steps and goes up to 61, or 36600, while 36299 in the
    // row above falls back to 60 steps, or 36000.
    QTest::newRow("halfway rounds up") << 36300 << 36600;
    QTest::newRow("just below halfway") << 299 << 0;
    QTest::newRow("halfway from zero") << 300 << 600;
    QTest::newRow("small negative") << -200 << 0;
    // Negative values mirror positive ones: -300 is half a step and goes to -600, not to 0.
    QTest::newRow("negative halfway away from zero") << -300 << -600;
    // Just under 78 steps, so it becomes 78 times -600, or -46800.
    QTest::newRow("negative 13 hours") << -46799 << -46800;
    // A little more than 60.5 steps below zero, which makes 61 steps, or -36600.
    QTest::newRow("negative past halfway") << -36301 << -36600;
}

void TestDatabaseLogin::roundsOffsetToTenMinutes()
{
    QFETCH(int, seconds);
    QFETCH(int, stored);
    // Calls the static function directly, so the limits are tested without depending on real
    // clocks.
    QCOMPARE(Database::roundedClockOffset(seconds), stored);
}

void TestDatabaseLogin::storesMeasuredOffset()
{
    // This computer's clock reads 10 hours ahead of UTC; the server's clock is UTC.
    setTimeZone("UTC-10");
    std::unique_ptr<Database> db = makeDatabase();
    QString email;
    QString error;
    QVERIFY2(db->verifyAdminCredentials(secure("anna"), secure("s3cret"), &email, &error), qPrintable(error));
    // The stored value is UTC minus local time, hence negative for a clock that is ahead;
    // localToUtc() adds it. Rounding to ten minutes absorbs the seconds the login takes, so an
    // exact comparison works.
    QCOMPARE(QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
                 .value(QStringLiteral("TimeDiff_Sec_From_UTC"))
                 .toInt(),
             -36000);
    QCOMPARE(m_web.requestCount(), 0);
}

void TestDatabaseLogin::zeroOffsetKeepsSettingAndSendsNotice()
{
    setTimeZone("UTC");
    // An earlier measurement of 20 minutes. A measured zero must leave it in place and not
    // overwrite it with 0.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 1200);
    // Declared before the Database so that it outlives it. It is also what allows the notice,
    // which this test is waiting for, to be sent.
    Kalvex::SendgridInterface mailer(QCA::SecureArray("key"), QStringLiteral("TARN Admin"),
                                     QStringLiteral("system@x.test"), QStringLiteral("System"),
                                     QStringLiteral("logs@x.test"), QStringLiteral("Logs"),
                                     QString(), QString());
    std::unique_ptr<Database> db = makeDatabase(&mailer);
    QString email;
    QString error;
    // The login succeeds although the offset is zero: that result leads to a notice, not to a
    // refusal.
    QVERIFY2(db->verifyAdminCredentials(secure("anna"), secure("s3cret"), &email, &error), qPrintable(error));
    QCOMPARE(QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
                 .value(QStringLiteral("TimeDiff_Sec_From_UTC"))
                 .toInt(),
             1200);

    // The notice goes in the background.
    QVERIFY(Kalvex::BackgroundSend::finishPending(TestBudgets::AnsweredCallMs));
    QList<FakeRequest> emails;
    // Finished notices are among the recorded requests only after the wait above, so the list
    // can't be gathered any earlier.
    for (const FakeRequest &request : m_web.requests())
        if (request.path.endsWith(QLatin1String("email_send_support.php")))
            emails.append(request);
    QCOMPARE(emails.size(), 1);
    // The mail is JSON inside the form field named data, so the field has to be decoded before the
    // subject can be read.
    const QJsonObject document = QJsonDocument::fromJson(
        emails.first().form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8())
        .object();
    // The two blanks after "for" are intended: a venue name would stand between them, and init()
    // cleared the settings, so no VenueID is stored.
    QVERIFY2(document.value(QStringLiteral("subject")).toString().startsWith(
                 QStringLiteral("Error getting UTC Offset (TARN Admin) for  in "
                                "Database::verifyAdminCredentials->")),
             qPrintable(document.value(QStringLiteral("subject")).toString()));
    // Neither password nor digest travels in the notice.
    const QByteArray body = emails.first().body;
    // Searches the raw request body, so fields other than the mail's subject and text are covered
    // too.
    QVERIFY(!body.contains("s3cret"));
    QVERIFY(!body.contains(QCryptographicHash::hash("s3cret", QCryptographicHash::Md5).toHex()));
}

TARN_TEST_MAIN(TestDatabaseLogin)
#include "tst_databaselogin.moc"
