/*
 * Runs the administrator-account methods of Database against a test database and checks both what
 * they report and what the AdminUser table holds afterwards. The tests share one Database, opened
 * once, and before each test the table is emptied and the shared object's error text and signed-in
 * account are reset, so a test can count rows from zero. Rows are planted and read back through
 * the fixture's connections, which keeps the check apart from the connection that made the change.
 * The tests about a lost or late answer open a Database of their own, because they need a proxy in
 * between or other time-outs. Expected digests are computed here from the plain password and
 * compared with the stored columns.
 */
#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "HeldLock.h"
#include "MysqlDropProxy.h"
#include "RunningStatements.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtCrypto>
#include <QtTest>

// Administrator accounts: adding (legacy password form), listing, the password change and
// the count of accounts waiting for the hexadecimal form.
class TestDatabaseAdminUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addAdminUserStoresLegacyDigestAndNoHash();
    void addAdminUserWritesEachFlagToItsColumn_data();
    void addAdminUserWritesEachFlagToItsColumn();
    void addAdminUserRefusesUnusablePasswords_data();
    void addAdminUserRefusesUnusablePasswords();
    void addAdminUserReportsFailedInsert();

    void newAccountSignsInMigratesAndChangesPassword();
    void changeAdminPasswordChangesOnlySignedInAccount();
    void changeAdminPasswordRefusesWrongOldOrEmptyNew_data();
    void changeAdminPasswordRefusesWrongOldOrEmptyNew();
    void changeAdminPasswordFailedStatement();
    void changeAdminPasswordWithItsAnswerLost_data();
    void changeAdminPasswordWithItsAnswerLost();
    void changeAdminPasswordHeldPastTheReadTimeout();

    void getAdminUsersReadsEveryRowAndKeepsOtherEntries();
    void getAdminUsersReadsNullsAsFalseAndEmpty();
    void getAdminUsersReportsFailedQuery();

    void selectUnhashedAdminUserCount_data();
    void selectUnhashedAdminUserCount();

private:
    // Encodes as UTF-8, the same encoding the digest helpers hash, so a password such as "new
    // pässword" gives the same bytes on both sides of a comparison.
    static QCA::SecureArray secure(const QString &text) { return QCA::SecureArray(text.toUtf8()); }
    static QString hexDigest(const QString &password);
    static QString legacyDigest(const QString &password);
    static QString passwordWithZeroFirstDigestByte();
    bool addSimpleUser(const QString &name, const QString &password);
    int insertAccount(const QString &name, const QString &passwordHash, const QString &legacy);

    // Stands before m_db because members are destroyed in reverse order: the Database goes first,
    // then the fixture that opened it.
    DatabaseTestFixture m_fixture;
    std::unique_ptr<Database> m_db;
};

// Gives the form expected in passwordHash: the 16 digest bytes as 32 lower-case hexadecimal
// digits.
QString TestDatabaseAdminUsers::hexDigest(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString TestDatabaseAdminUsers::legacyDigest(const QString &password)
{
    // The raw digest cut at its first zero byte and read as UTF-8.
    QByteArray raw = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5);
    // indexOf gives -1 when there is no zero byte, and the whole digest is kept. The bytes 41 42
    // 00 43 would be cut to 41 42, "AB"; a zero at position 0 leaves an empty text.
    const int zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    // A digest is arbitrary bytes, and fromUtf8 puts U+FFFD where they are not valid UTF-8, so
    // this text cannot be turned back into the digest. It serves for comparing only.
    return QString::fromUtf8(raw);
}

// Tries pw0, pw1, pw2 and so on until a digest starts with a zero byte. About one digest in 256
// does, so a few hundred tries are typical, and each run finds the same password because the
// search has no random part.
QString TestDatabaseAdminUsers::passwordWithZeroFirstDigestByte()
{
    for (int i = 0;; ++i) {
        const QString candidate = QStringLiteral("pw%1").arg(i);
        if (QCryptographicHash::hash(candidate.toUtf8(), QCryptographicHash::Md5).at(0) == '\0')
            return candidate;
    }
}

// Adds an account with all ten flags off and both venue filters null, for tests that care only
// about name and password. The result is reduced to stored or not; the reason for a refusal has to
// be read from m_db->lastError.
bool TestDatabaseAdminUsers::addSimpleUser(const QString &name, const QString &password)
{
    return m_db->addAdminUser(name, secure(password), name + QStringLiteral("@example.com"), false,
                              false, false, false, false, false, false, false, false, false,
                              QString(), QString(), nullptr)
        .isStored();
}

// Plants a row directly, so a test can start from a state addAdminUser does not produce, such as
// an account already in the hexadecimal form. Returns the new row's id, or -1 when the insert
// fails, which is why callers that check test for > 0.
int TestDatabaseAdminUsers::insertAccount(const QString &name, const QString &passwordHash,
                                          const QString &legacy)
{
    QSqlQuery query(m_fixture.testDb.connection(QStringLiteral("fixture-check")));
    query.prepare(QStringLiteral(
        "INSERT INTO AdminUser (userName, passwordHash, password) VALUES (?, ?, ?)"));
    query.addBindValue(name);
    // A null QString becomes a null variant and is stored as SQL NULL, while an empty one is
    // stored as an empty text. The difference matters: a NULL passwordHash is what marks an
    // account as still waiting for the hexadecimal form.
    query.addBindValue(passwordHash.isNull() ? QVariant(QVariant::String) : QVariant(passwordHash));
    query.addBindValue(legacy.isNull() ? QVariant(QVariant::String) : QVariant(legacy));
    if (!query.exec())
        return -1;
    return query.lastInsertId().toInt();
}

void TestDatabaseAdminUsers::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    // The pointer is checked before the error text is read through it; a failed QVERIFY returns at
    // once, so the next line cannot dereference null.
    QVERIFY(m_db);
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
}

void TestDatabaseAdminUsers::init()
{
    // User names are unique and many tests use "anna", so a row left by the test before would make
    // the next insert fail.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM AdminUser")));
    m_db->lastError.clear();
    // changeAdminPassword takes the account from this record, not from an argument. Without the
    // reset a test could act on the account an earlier test had signed in.
    m_db->adminUser = AdminUserRecord();
}

void TestDatabaseAdminUsers::cleanup()
{
    // QtTest calls this after a failed test too, so an injected UPDATE failure cannot reach the
    // tests that follow.
    m_fixture.clearInjectedFailure();
}

void TestDatabaseAdminUsers::addAdminUserStoresLegacyDigestAndNoHash()
{
    // The flags alternate true and false in argument order, so swapping two neighbours would show
    // in the stored row. Swaps between flags of equal value are left to the one-flag-at-a-time
    // test.
    QVERIFY(m_db->addAdminUser(QStringLiteral("anna"), secure(QStringLiteral("s3cret!")),
                               QStringLiteral("anna@example.com"), true, false, true, false, true,
                               false, true, false, true, false, QStringLiteral("Australia"),
                               QStringLiteral("Vornholm Alpha"), nullptr)
                .isStored());
    QVERIFY(m_db->lastError.isEmpty());

    const QStringList rows = m_fixture.rows(QStringLiteral(
        "SELECT userName, emailAddress, passwordHash, venueCountryFilterString, venueFilterString, "
        "canInvoice, canAddNewVenues, canEditVenues, canEditProducts, canAddEditAdminUsers, "
        "canViewAUSalesSummary, canViewNZSalesSummary, canManageConsoleStuff, "
        "canUnblockBookingSystem, canEditPartyDetails FROM AdminUser"));
    // The columns were selected in argument order, hence the run 1|0|1|0. The NULL in third place
    // is passwordHash: a new account starts without the hexadecimal form and gets it at its first
    // login.
    QCOMPARE(rows,
             QStringList{QStringLiteral(
                 "anna|anna@example.com|NULL|Australia|Vornholm Alpha|1|0|1|0|1|0|1|0|1|0")});

    // The legacy column holds the raw digest as text, compared byte for byte at login.
    QSqlQuery query(m_fixture.testDb.connection(QStringLiteral("fixture-check")));
    QVERIFY(query.exec(QStringLiteral("SELECT password FROM AdminUser")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), legacyDigest(QStringLiteral("s3cret!")));
}

void TestDatabaseAdminUsers::addAdminUserWritesEachFlagToItsColumn_data()
{
    QTest::addColumn<int>("flag");
    // The order is that of the flag arguments of addAdminUser, and the index is the test's data.
    // It has to stay in step with the array of fields read back in the test itself.
    const char *names[] = {"canInvoice",
                           "canAddNewVenues",
                           "canEditVenues",
                           "canEditProducts",
                           "canAddEditAdminUsers",
                           "canViewAUSalesSummary",
                           "canViewNZSalesSummary",
                           "canManageConsoleStuff",
                           "canUnblockBookingSystem",
                           "canEditPartyDetails"};
    for (int i = 0; i < 10; ++i)
        QTest::newRow(names[i]) << i;
}

void TestDatabaseAdminUsers::addAdminUserWritesEachFlagToItsColumn()
{
    QFETCH(int, flag);
    bool f[10] = {};
    // One flag is on and nine are off. With flag = 2 only canEditVenues may come back true; a
    // value written to or read from another column fails at two positions, the one missing it and
    // the one that got it.
    f[flag] = true;
    QVERIFY(m_db->addAdminUser(QStringLiteral("flagged"), secure(QStringLiteral("pw")), QString(),
                               f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                               QStringLiteral("country"), QStringLiteral("venue"), nullptr)
                .isStored());

    // Read back through the list: insert and read must agree on the flag order.
    QMap<int, AdminUserRecord> users;
    QVERIFY(m_db->getAdminUsers(users));
    QCOMPARE(users.size(), 1);
    const AdminUserRecord user = users.first();
    // Lists the fields in the same order as the names in the data function, so position i must be
    // true exactly when i equals flag.
    const bool read[10] = {user.canInvoice,
                           user.canAddNewVenues,
                           user.canEditVenues,
                           user.canEditProducts,
                           user.canAddEditAdminUsers,
                           user.canViewAUSalesSummary,
                           user.canViewNZSalesSummary,
                           user.canManageConsoleStuff,
                           user.canUnblockBookingSystem,
                           user.canEditPartyDetails};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(read[i], i == flag);
    // The two filters are given different texts so that an exchange of the two columns would be
    // noticed.
    QCOMPARE(user.venueCountryFilterString, QStringLiteral("country"));
    QCOMPARE(user.venueFilterString, QStringLiteral("venue"));
}

void TestDatabaseAdminUsers::addAdminUserRefusesUnusablePasswords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedText");
    // QString() turns into an empty SecureArray.
    QTest::newRow("empty") << QString() << QStringLiteral("The password must not be empty.");
    // Its legacy digest would be empty, which never signs in.
    QTest::newRow("digest starting with a zero byte")
        << passwordWithZeroFirstDigestByte() << QStringLiteral("Please choose another one.");
}

void TestDatabaseAdminUsers::addAdminUserRefusesUnusablePasswords()
{
    QFETCH(QString, password);
    QFETCH(QString, expectedText);
    // Only the refusal is seen here; the two checks on lastError below tell that it came from
    // addAdminUser and for the expected reason, not from a failed statement.
    QVERIFY(!addSimpleUser(QStringLiteral("nobody"), password));
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::addAdminUser->")),
             qPrintable(m_db->lastError));
    QVERIFY2(m_db->lastError.contains(expectedText), qPrintable(m_db->lastError));
    // A refused password must leave no row behind, not even one without a usable digest.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM AdminUser")).toInt(), 0);
}

void TestDatabaseAdminUsers::addAdminUserReportsFailedInsert()
{
    QVERIFY(addSimpleUser(QStringLiteral("anna"), QStringLiteral("first")));
    // The user name is unique, so a second "anna" is refused by the database.
    QVERIFY(!addSimpleUser(QStringLiteral("anna"), QStringLiteral("second")));
    // The fixed heading is followed by the reason, so the caller gets both in one text.
    QVERIFY2(m_db->lastError.contains(QStringLiteral("\nError adding Admin User.\nError is ")),
             qPrintable(m_db->lastError));
    // The digest never appears in the text.
    QVERIFY(!m_db->lastError.contains(legacyDigest(QStringLiteral("second"))));
    // The refused second insert neither added a row nor altered the first one.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT userName, emailAddress FROM AdminUser")),
             QStringList{QStringLiteral("anna|anna@example.com")});

    // A later success empties the text again.
    QVERIFY(addSimpleUser(QStringLiteral("bert"), QStringLiteral("third")));
    QVERIFY(m_db->lastError.isEmpty());
}

// Follows one account through its whole life: created in the legacy form, moved by its first
// login, then given a new password. Each step relies on the state the step before left in the row
// and in m_db.
void TestDatabaseAdminUsers::newAccountSignsInMigratesAndChangesPassword()
{
    QVERIFY(addSimpleUser(QStringLiteral("carla"), QStringLiteral("first pw")));
    // Despite the name, the answer is used as yes or no for one user name: true while that account
    // has no hexadecimal digest.
    QVERIFY(m_db->selectUnhashedAdminUserCount(secure(QStringLiteral("carla"))));

    // The first login passes the legacy check and moves the row to the hexadecimal form.
    QString email;
    QString error;
    QVERIFY2(m_db->verifyAdminCredentials(secure(QStringLiteral("carla")),
                                          secure(QStringLiteral("first pw")), &email, &error),
             qPrintable(error));
    // After the login the digest stands in passwordHash and the legacy column holds the fixed text
    // "not used", so the old form can no longer be matched.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT passwordHash, password FROM AdminUser")),
             QStringList{hexDigest(QStringLiteral("first pw")) + QStringLiteral("|not used")});
    QVERIFY(!m_db->selectUnhashedAdminUserCount(secure(QStringLiteral("carla"))));

    // No account is named here, and init() cleared adminUser, so the change depends on the login
    // above having recorded who signed in.
    QVERIFY(m_db->changeAdminPassword(secure(QStringLiteral("first pw")),
                                      secure(QStringLiteral("second pw")))
                .isStored());
    // Both directions are needed: the old password must stop working and the new one must start
    // to.
    QVERIFY(!m_db->verifyAdminCredentials(secure(QStringLiteral("carla")),
                                          secure(QStringLiteral("first pw")), &email, &error));
    QVERIFY2(m_db->verifyAdminCredentials(secure(QStringLiteral("carla")),
                                          secure(QStringLiteral("second pw")), &email, &error),
             qPrintable(error));
    QCOMPARE(email, QStringLiteral("carla@example.com"));
}

void TestDatabaseAdminUsers::changeAdminPasswordChangesOnlySignedInAccount()
{
    // Both accounts get the same old password on purpose. An update that picked its row by digest
    // instead of by id would change bert as well.
    const int anna = insertAccount(QStringLiteral("anna"), hexDigest(QStringLiteral("old")),
                                   QStringLiteral("not used"));
    const int bert = insertAccount(QStringLiteral("bert"), hexDigest(QStringLiteral("old")),
                                   QStringLiteral("not used"));
    QVERIFY(anna > 0 && bert > 0);
    // Takes the place of a login: the id alone tells changeAdminPassword whose password to change.
    m_db->adminUser.adminUserDbId = anna;

    QVERIFY(m_db->changeAdminPassword(secure(QStringLiteral("old")),
                                      secure(QStringLiteral("new pässword")))
                .isStored());
    // The new password holds a two-byte character, so the comparison also shows that it was hashed
    // as UTF-8. The ordering fixes which row comes first.
    QCOMPARE(m_fixture.rows(
                 QStringLiteral("SELECT userName, passwordHash FROM AdminUser ORDER BY userName")),
             (QStringList{QStringLiteral("anna|") + hexDigest(QStringLiteral("new pässword")),
                          QStringLiteral("bert|") + hexDigest(QStringLiteral("old"))}));
}

void TestDatabaseAdminUsers::changeAdminPasswordRefusesWrongOldOrEmptyNew_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::newRow("wrong old password") << QStringLiteral("guess") << QStringLiteral("new");
    // An empty digest never signs in: storing it would lock the account.
    QTest::newRow("empty new password") << QStringLiteral("old") << QString();
}

void TestDatabaseAdminUsers::changeAdminPasswordRefusesWrongOldOrEmptyNew()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    m_db->adminUser.adminUserDbId = insertAccount(
        QStringLiteral("anna"), hexDigest(QStringLiteral("old")), QStringLiteral("not used"));
    // Refused is kept apart from Failed: here the request itself is turned down, whereas Failed is
    // expected when the server reports an error for the statement or the change did not reach it.
    const WriteOutcome outcome = m_db->changeAdminPassword(secure(oldPassword), secure(newPassword));
    QVERIFY(outcome.result == WriteOutcome::Result::Refused);
    // The refusal says why.
    QVERIFY(!outcome.text.isEmpty());
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT passwordHash FROM AdminUser")),
             QStringList{hexDigest(QStringLiteral("old"))});
}

void TestDatabaseAdminUsers::changeAdminPasswordFailedStatement()
{
    m_db->adminUser.adminUserDbId = insertAccount(
        QStringLiteral("anna"), hexDigest(QStringLiteral("old")), QStringLiteral("not used"));
    // Only UPDATE on AdminUser is made to fail, so the old password given below is correct and the
    // failure comes from the change itself. cleanup() takes the injection away again.
    m_fixture.injectFailure(QStringLiteral("AdminUser"), QStringLiteral("UPDATE"));
    // A marker text: an unchanged lastError afterwards shows that this method reports through its
    // returned outcome alone.
    m_db->lastError = QStringLiteral("earlier text");
    const WriteOutcome outcome
        = m_db->changeAdminPassword(secure(QStringLiteral("old")), secure(QStringLiteral("new")));
    QVERIFY(outcome.result == WriteOutcome::Result::Failed);
    // The server's reason is told; lastError keeps what it held.
    QVERIFY2(outcome.text.contains(QLatin1String("injected failure")), qPrintable(outcome.text));
    // An error text may be shown or logged, so the stored digest must not be part of it.
    QVERIFY2(!outcome.text.contains(hexDigest(QStringLiteral("old"))), qPrintable(outcome.text));
    QCOMPARE(m_db->lastError, QStringLiteral("earlier text"));
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT passwordHash FROM AdminUser")),
             QStringList{hexDigest(QStringLiteral("old"))});
}

// QtTest carries column values in QVariant, which needs these types registered. The declarations
// have to stand at global scope and before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(MysqlDropProxy::Drop)
Q_DECLARE_METATYPE(WriteOutcome::Result)

void TestDatabaseAdminUsers::changeAdminPasswordWithItsAnswerLost_data()
{
    QTest::addColumn<MysqlDropProxy::Drop>("drop");
    QTest::addColumn<bool>("readBackFails");
    // told is the outcome the caller must get, inForce the password whose digest the row must hold
    // afterwards. They are separate columns because they can differ in certainty: in the last case
    // the row already holds "new" while the caller can only be told Unknown.
    QTest::addColumn<WriteOutcome::Result>("told");
    QTest::addColumn<QString>("inForce");
    // The server ran the change and its answer never came: the account says it was made.
    QTest::newRow("answer lost, read back") << MysqlDropProxy::Drop::AfterAnswer << false
                                            << WriteOutcome::Result::Done << "new";
    // The change never reached the server.
    QTest::newRow("lost before the change") << MysqlDropProxy::Drop::BeforeCommand << false
                                            << WriteOutcome::Result::Failed << "old";
    // Nothing can tell: it may have been made, never "not made".
    QTest::newRow("answer lost, read back fails") << MysqlDropProxy::Drop::AfterAnswer << true
                                                  << WriteOutcome::Result::Unknown << "new";
}

void TestDatabaseAdminUsers::changeAdminPasswordWithItsAnswerLost()
{
    QFETCH(MysqlDropProxy::Drop, drop);
    QFETCH(bool, readBackFails);
    QFETCH(WriteOutcome::Result, told);
    QFETCH(QString, inForce);

    MysqlDropProxy proxy(m_fixture.testDb.host(), m_fixture.testDb.port());
    QVERIFY(proxy.isListening());
    // A Database of its own, connected through the proxy, so the broken connection does not touch
    // m_db. The account is planted and checked over the fixture's direct connection, which the
    // proxy does not see.
    std::unique_ptr<Database> db = m_fixture.openThrough(proxy.port());
    QVERIFY2(db && db->lastError.isEmpty(), db ? qPrintable(db->lastError) : "no database");
    db->adminUser.adminUserDbId = insertAccount(
        QStringLiteral("anna"), hexDigest(QStringLiteral("old")), QStringLiteral("not used"));

    // Comes after the open and before the drop is armed: the statements that opened the connection
    // must not count towards the first "execute".
    proxy.reset();
    // The change is the first statement run by its own prepared statement.
    proxy.dropAt(QStringLiteral("execute"), 1, drop);
    if (readBackFails) {
        // Its run, not its preparation: the driver would run a statement that could not be
        // prepared as a plain query.
        proxy.failAt([](const MysqlDropProxy::Command &command) {
            return !command.description.startsWith(QLatin1String("prepare"))
                   && command.statement.startsWith(QLatin1String("SELECT passwordHash"));
        }, 1, {2013, "HY000", QStringLiteral("Lost connection to server during query")});
    }
    const WriteOutcome outcome = db->changeAdminPassword(secure(QStringLiteral("old")),
                                                         secure(QStringLiteral("new")));
    // Makes sure the planned fault really happened. Without it the "old" and "new" cases could
    // pass or fail for a reason that has nothing to do with a lost answer.
    QVERIFY(proxy.hasDropped());
    // Reads as "if the read-back was to fail, it did"; the cases without that fault pass at once.
    QVERIFY(!readBackFails || proxy.hasFailed());
    // A mismatch prints the commands the proxy saw, which shows at which statement the connection
    // went.
    QVERIFY2(outcome.result == told, qPrintable(proxy.commands().join(QLatin1Char('\n'))));
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT passwordHash FROM AdminUser")),
             QStringList{hexDigest(inForce)});
    // When nothing is certain the text has to say that the new password may already apply, so the
    // user knows to try both.
    if (told == WriteOutcome::Result::Unknown)
        QVERIFY2(outcome.text.contains(QStringLiteral("may be in force")), qPrintable(outcome.text));
}

void TestDatabaseAdminUsers::changeAdminPasswordHeldPastTheReadTimeout()
{
    // The client gives up on an answer after 2 s; the server waits 20 s for a lock: another
    // session holds the account's row for 6 s, so the change waits on the server after the
    // client gave up on it, and is made when the row goes.
    const int holdSeconds = 6;
    // Both settings are made before the Database is opened below, so that its connection is set up
    // with them; m_db was opened earlier, under the usual ones.
    DeploymentConfig::instance().setValue(QStringLiteral("database/readTimeoutSeconds"),
                                          QStringLiteral("2"));
    DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"),
                                          QStringLiteral("20"));
    // A failing QVERIFY leaves the function early. The guard puts the usual configuration back on
    // that path too, so later tests do not run with a 2 s time-out.
    const auto restore = qScopeGuard([this] { m_fixture.testDb.configureDeployment(); });
    std::unique_ptr<Database> db = m_fixture.open();
    QVERIFY2(db && db->lastError.isEmpty(), db ? qPrintable(db->lastError) : "no database");
    const int anna = insertAccount(QStringLiteral("anna"), hexDigest(QStringLiteral("old")),
                                   QStringLiteral("not used"));
    db->adminUser.adminUserDbId = anna;
    HeldLock heldLock(m_fixture.testDb, holdSeconds);
    // The transaction is begun and not committed, so FOR UPDATE keeps the row locked until the
    // holding session ends it. The lock must be in place before the change starts, or the change
    // would go through without waiting.
    QVERIFY(heldLock.take(QStringLiteral("BEGIN; SELECT adminUserDbId FROM AdminUser WHERE "
                                         "adminUserDbId=%1 FOR UPDATE")
                              .arg(anna)));
    QElapsedTimer waited;
    waited.start();
    const WriteOutcome outcome
        = db->changeAdminPassword(secure(QStringLiteral("old")), secure(QStringLiteral("new")));
    // Measured before the lock is released and the server is waited for, so it covers the call
    // alone.
    const qint64 waitedMs = waited.elapsed();
    heldLock.release();
    // What the account holds once nothing runs the change any more is what the user is told.
    QString still;
    // The update can outlive the client's wait. Reading the row while it still runs could show the
    // old digest just before the new one is written, so the check waits until no statement on
    // AdminUser is left.
    QVERIFY2(RunningStatements::waitUntilNone(m_fixture.testDb, QStringLiteral("AdminUser"),
                                              TestBudgets::ComingMs, &still),
             qPrintable(still));
    const QString inForce = m_fixture.testDb
                                .scalar(QStringLiteral("SELECT passwordHash FROM AdminUser WHERE "
                                                       "adminUserDbId=%1")
                                            .arg(anna))
                                .toString();
    // Built once, as the message of all the checks below: outcome, time taken and text explain a
    // failure that depends on timing.
    const QString told = QStringLiteral("told %1 after %2 ms: %3")
                             .arg(int(outcome.result))
                             .arg(waitedMs)
                             .arg(outcome.text);
    // The change was held up past the client's read time-out (the case at hand).
    QVERIFY2(waitedMs >= 2000, qPrintable(told));
    // An outcome that claims to know must agree with the row: Done with the new digest, another
    // known one with the old. Unknown passes here and is caught by the last check of the test.
    if (outcome.result == WriteOutcome::Result::Done)
        QVERIFY2(inForce == hexDigest(QStringLiteral("new")), qPrintable(told));
    else if (outcome.isKnown())
        QVERIFY2(inForce == hexDigest(QStringLiteral("old")), qPrintable(told));
    // Made once the row went, the change is told as made.
    QCOMPARE(inForce, hexDigest(QStringLiteral("new")));
    // With these times the expected course is fixed: the client gives up at about 2 s, the row
    // goes at about 6 s, well within the server's 20 s, and the call must still find out that the
    // change was made.
    QVERIFY2(outcome.result == WriteOutcome::Result::Done, qPrintable(told));
}

void TestDatabaseAdminUsers::getAdminUsersReadsEveryRowAndKeepsOtherEntries()
{
    QVERIFY(m_db->addAdminUser(QStringLiteral("anna"), secure(QStringLiteral("a")),
                               QStringLiteral("a@x"), false, false, false, false, false, false,
                               false, false, false, true, QString(), QStringLiteral("Alpha"),
                               nullptr)
                .isStored());
    QVERIFY(addSimpleUser(QStringLiteral("bert"), QStringLiteral("b")));
    // The id is given out by the database, so it is looked up; it is needed as the key of the
    // entry to be replaced.
    const int annaId
        = m_fixture.testDb
              .scalar(QStringLiteral("SELECT adminUserDbId FROM AdminUser WHERE userName='anna'"))
              .toInt();

    QMap<int, AdminUserRecord> users;
    AdminUserRecord stale;
    stale.userName = QStringLiteral("kept by caller");
    // No account has the key -5, so this entry shows that the map is added to and not cleared
    // first.
    users.insert(-5, stale);
    AdminUserRecord replaced;
    replaced.userName = QStringLiteral("replaced");
    // This entry sits on anna's own key and must be overwritten by what the table holds.
    users.insert(annaId, replaced);

    QVERIFY(m_db->getAdminUsers(users));
    // Three entries: the caller's -5, anna in place of "replaced", and bert as a new key.
    QCOMPARE(users.size(), 3);
    QCOMPARE(users.value(-5).userName, QStringLiteral("kept by caller"));
    const AdminUserRecord anna = users.value(annaId);
    QCOMPARE(anna.adminUserDbId, annaId);
    QCOMPARE(anna.userName, QStringLiteral("anna"));
    QCOMPARE(anna.emailAddress, QStringLiteral("a@x"));
    QVERIFY(anna.canEditPartyDetails);
    QVERIFY(!anna.canInvoice);
    QCOMPARE(anna.venueFilterString, QStringLiteral("Alpha"));

    // An empty table leaves the caller's map as it was.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM AdminUser")));
    QMap<int, AdminUserRecord> untouched;
    untouched.insert(7, stale);
    // No rows is a success, not an error, so the result is still true.
    QVERIFY(m_db->getAdminUsers(untouched));
    QCOMPARE(untouched.size(), 1);
}

void TestDatabaseAdminUsers::getAdminUsersReadsNullsAsFalseAndEmpty()
{
    // Written as plain SQL because addAdminUser takes the flags as bool and so has no way to pass
    // NULL for them.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO AdminUser (userName, emailAddress, canInvoice, canEditPartyDetails, "
        "venueCountryFilterString, venueFilterString) VALUES ('nulls', NULL, NULL, NULL, NULL, "
        "NULL)")));
    QMap<int, AdminUserRecord> users;
    QVERIFY(m_db->getAdminUsers(users));
    QCOMPARE(users.size(), 1);
    const AdminUserRecord user = users.first();
    QVERIFY(!user.canInvoice);
    QVERIFY(!user.canEditPartyDetails);
    QVERIFY(user.emailAddress.isEmpty());
    QVERIFY(user.venueCountryFilterString.isEmpty());
    QVERIFY(user.venueFilterString.isEmpty());
}

void TestDatabaseAdminUsers::getAdminUsersReportsFailedQuery()
{
    QVERIFY(addSimpleUser(QStringLiteral("anna"), QStringLiteral("a")));
    // Renaming a column that the list reads makes the query fail on the server while the
    // connection stays usable.
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE AdminUser RENAME COLUMN emailAddress TO emailAddressGone")));
    QMap<int, AdminUserRecord> users;
    // The result is kept and checked only after the column has its name back. A QVERIFY here would
    // return on failure and leave the table altered for the tests that follow.
    const bool ok = m_db->getAdminUsers(users);
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE AdminUser RENAME COLUMN emailAddressGone TO emailAddress")));
    QVERIFY(!ok);
    // A failed query adds nothing to the caller's map.
    QVERIFY(users.isEmpty());
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Error getting Admin Users.\n")),
             qPrintable(m_db->lastError));
    // The missing column's name can only come from the server's message or the statement, so the
    // text carries more than its fixed first line.
    QVERIFY(m_db->lastError.contains(QStringLiteral("emailAddress")));
}

void TestDatabaseAdminUsers::selectUnhashedAdminUserCount_data()
{
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedHash"); // null: NULL column
    QTest::addColumn<QString>("askedName");
    QTest::addColumn<bool>("expected");
    QTest::newRow("legacy row") << QStringLiteral("anna") << QString() << QStringLiteral("anna")
                                << true;
    QTest::newRow("migrated row") << QStringLiteral("anna") << hexDigest(QStringLiteral("x"))
                                  << QStringLiteral("anna") << false;
    // A waiting account exists here, but under another name, so the answer must depend on the name
    // asked for and not on the table as a whole.
    QTest::newRow("unknown name") << QStringLiteral("anna") << QString() << QStringLiteral("bert")
                                  << false;
    // The ë takes two bytes in UTF-8; the name has to survive the way through SecureArray and
    // still match the stored one.
    QTest::newRow("non-ASCII name")
        << QStringLiteral("zoë") << QString() << QStringLiteral("zoë") << true;
}

void TestDatabaseAdminUsers::selectUnhashedAdminUserCount()
{
    QFETCH(QString, storedName);
    QFETCH(QString, storedHash);
    QFETCH(QString, askedName);
    QFETCH(bool, expected);
    // The legacy column is filled in each case, the migrated row included, so the answer has to
    // come from passwordHash being NULL and not from the presence of a legacy digest.
    QVERIFY(insertAccount(storedName, storedHash, legacyDigest(QStringLiteral("pw"))) > 0);
    QCOMPARE(m_db->selectUnhashedAdminUserCount(secure(askedName)), expected);
}

TARN_TEST_MAIN(TestDatabaseAdminUsers)
#include "tst_DatabaseAdminUsers.moc"
