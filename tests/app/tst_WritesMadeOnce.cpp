#include "AdminUserDlg.h"
#include "ConsoleTestDatabase.h"
#include "Database.h"
#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "EquipmentDlg.h"
#include "HeldLock.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "RunningStatements.h"
#include "TARNConsoleDB_Public.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"
#include "VenueDlg.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// How the answer of a form's write is lost on its first press.
enum class Loss {
    // The server ran the write's statement; its answer never came back.
    StatementAnswer,
    // The server ran the write's COMMIT; its answer never came back.
    CommitAnswer,
    // Another session holds the row, and the client's read time-out (2 s) gives up before the
    // server's lock wait (20 s) does: the write goes on waiting on the server.
    HeldRowShortReadTimeout
};

// The titles of the boxes that tell a write as not made.
const QStringList NotMadeTitles = {QStringLiteral("Error"), QStringLiteral("Insert Error")};

// What the deployment gives the program for the held row: a read time-out below the lock wait.
const int ShortReadTimeoutSeconds = 2;
const int LongLockWaitSeconds = 20;
// How long the other session holds the row at most: beyond the read time-out, so the client
// gives up first; the test lets the row go as soon as the first press was told.
const int HoldSeconds = 60;

} // namespace

Q_DECLARE_METATYPE(Loss)

// The forms that make a new record or change one, pressed as a user does: the answer of the
// write is lost once (its statement's or its COMMIT's, or it is held up past the client's read
// time-out by another session's lock), and the user presses again. What the user is told after
// the first press stands with what is stored (a write told as failed stored nothing, and one
// stored is never told as not made), and after the second press the record is stored exactly
// once.
class TestWritesMadeOnce : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answerLostThenPressedAgain_data();
    void answerLostThenPressedAgain();

private:
    // One form: how it is opened on the connections through the proxy and filled, the button
    // that saves it, the database and table it writes, the beginning of its statement, the
    // other session's lock on what it changes (none for a new record), and the number of
    // records that hold what it saves.
    struct Form
    {
        QString name;
        std::function<QDialog *()> open;
        const char *saveButton = nullptr;
        TestDatabase *database = nullptr;
        QString table;
        QString statement;
        QString holdStatement;
        QString records;
    };
    QList<Form> forms();
    Form form(const QString &name);
    // Presses the form's save button and answers every box it shows (No to a question that
    // offers more work, OK otherwise).
    void pressSave(QDialog *dialog, const Form &form, ModalAnswerer &answerer);
    int stored(const Form &form);
    void connectThroughProxy();

    DatabaseTestFixture m_fixture;
    std::unique_ptr<ConsoleTestDatabase> m_console;
    std::unique_ptr<MysqlDropProxy> m_proxy;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TARNConsoleDB_Public> m_consoleDb;
    int m_venueId = -1;
};

void TestWritesMadeOnce::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_console = std::make_unique<ConsoleTestDatabase>();
    TARN_REQUIRE_DATABASE(*m_console);
    m_proxy = std::make_unique<MysqlDropProxy>(m_fixture.testDb.host(), m_fixture.testDb.port());
    QVERIFY(m_proxy->isListening());
}

void TestWritesMadeOnce::init()
{
    TestEnvironment::clearSettings();
    QVERIFY(m_fixture.testDb.truncateAll());
    QString error;
    QVERIFY2(m_console->execute(QStringLiteral("DELETE FROM Equipment"), &error), qPrintable(error));
    QVERIFY2(m_fixture.testDb.execute(
                 QStringLiteral("INSERT INTO Venue SET venueDbId=5, name='Held Venue', "
                                "address='Old Road', country='New Zealand', region='Otago'"),
                 &error),
             qPrintable(error));
    m_venueId = 5;
}

void TestWritesMadeOnce::cleanup()
{
    m_consoleDb.reset();
    m_db.reset();
    m_proxy->reset();
    m_fixture.testDb.configureDeployment();
    m_console->configureConsoleDeployment();
}

void TestWritesMadeOnce::connectThroughProxy()
{
    m_fixture.testDb.configureDeployment();
    m_console->configureConsoleDeployment();
    m_db = m_fixture.openThrough(m_proxy->port());
    QVERIFY2(m_db && m_db->lastError.isEmpty(), m_db ? qPrintable(m_db->lastError) : "no Database");
    // Every venue in sight, as for an administrator without a filter.
    m_db->adminUser.canAddEditAdminUsers = true;
    m_consoleDb = std::make_unique<TARNConsoleDB_Public>(
        QLatin1String(TARNConsoleDB_Public::MySQLServer), QCA::SecureArray("127.0.0.1"),
        QCA::SecureArray(QByteArray::number(m_proxy->port())),
        QCA::SecureArray(m_console->syncUser().toUtf8()),
        QCA::SecureArray(m_console->syncPassword().toUtf8()));
    QVERIFY2(m_consoleDb->db.isOpen(), qPrintable(m_consoleDb->lastError));
}

QList<TestWritesMadeOnce::Form> TestWritesMadeOnce::forms()
{
    // The dialog made, shown and filled by typing into its fields.
    using Fields = QList<QPair<const char *, QString>>;
    const auto opened = [](std::function<QDialog *()> make, const Fields &fields) {
        return [make, fields]() {
            QDialog *dialog = make();
            dialog->show();
            for (const auto &field : fields) {
                auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(field.first));
                edit->setFocus();
                edit->end(false);
                UserDuringWork::typeText(edit, field.second);
            }
            return dialog;
        };
    };
    return {
        {QStringLiteral("Add New Venue"),
         opened([this]() { return new VenueDlg(m_db.get(), -1); },
                {{"lineEditVenueName", QStringLiteral("lost answer venue")},
                 {"lineEditUserId", QStringLiteral("lostvenue")}}),
         "pushButtonOK", &m_fixture.testDb, QStringLiteral("Venue"),
         QStringLiteral("INSERT INTO Venue"), QString(),
         QStringLiteral("SELECT COUNT(*) FROM Venue WHERE name='lost answer venue'")},
        // The venue changed once, and no other venue made.
        {QStringLiteral("Edit Venue"),
         opened([this]() { return new VenueDlg(m_db.get(), m_venueId); },
                {{"lineEditAddress", QStringLiteral(" 2")}}),
         "pushButtonOK", &m_fixture.testDb, QStringLiteral("Venue"),
         QStringLiteral("UPDATE Venue"),
         QStringLiteral("BEGIN; SELECT venueDbId FROM Venue WHERE venueDbId=5 FOR UPDATE"),
         QStringLiteral("SELECT COUNT(*) FROM Venue WHERE address='Old Road 2' AND "
                        "(SELECT COUNT(*) FROM Venue)=1")},
        {QStringLiteral("Add Administrator"),
         opened([this]() { return new AdminUserDlg(m_db.get()); },
                {{"lineEditUsername", QStringLiteral("lostadmin")},
                 {"lineEditPassword", QStringLiteral("pw1")}}),
         "pushButtonAddNew", &m_fixture.testDb, QStringLiteral("AdminUser"),
         QStringLiteral("INSERT INTO AdminUser"), QString(),
         QStringLiteral("SELECT COUNT(*) FROM AdminUser WHERE userName='lostadmin'")},
        {QStringLiteral("Add Equipment"),
         opened([this]() { return new EquipmentDlg(m_consoleDb.get()); },
                {{"lineEditEquipmentCode", QStringLiteral("losteq-1")},
                 {"lineEditEquipmentName", QStringLiteral("lost equipment")}}),
         "pushButtonOK", m_console.get(), QStringLiteral("Equipment"),
         QStringLiteral("INSERT INTO Equipment"), QString(),
         QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE equipmentCode='losteq-1' AND "
                        "equipmentName='lost equipment'")},
    };
}

TestWritesMadeOnce::Form TestWritesMadeOnce::form(const QString &name)
{
    for (const Form &candidate : forms()) {
        if (candidate.name == name)
            return candidate;
    }
    return Form();
}

int TestWritesMadeOnce::stored(const Form &form)
{
    return form.database->scalar(form.records).toInt();
}

void TestWritesMadeOnce::pressSave(QDialog *dialog, const Form &form, ModalAnswerer &answerer)
{
    for (int box = 0; box < 2; ++box) {
        answerer.handle([](QWidget *widget) {
            auto *message = qobject_cast<QMessageBox *>(widget);
            if (!message)
                return;
            QAbstractButton *button = message->button(QMessageBox::No);
            if (!button)
                button = message->button(QMessageBox::Ok);
            if (button)
                button->click();
        });
    }
    UserDuringWork::click(dialog->findChild<QPushButton *>(QLatin1String(form.saveButton)));
}

void TestWritesMadeOnce::answerLostThenPressedAgain_data()
{
    QTest::addColumn<QString>("formName");
    QTest::addColumn<Loss>("loss");
    for (const Form &each : forms()) {
        QTest::addRow("%s, the answer of its statement lost", qPrintable(each.name))
            << each.name << Loss::StatementAnswer;
        QTest::addRow("%s, the answer of its COMMIT lost", qPrintable(each.name))
            << each.name << Loss::CommitAnswer;
        if (!each.holdStatement.isEmpty()) {
            QTest::addRow("%s, its row held past the read time-out", qPrintable(each.name))
                << each.name << Loss::HeldRowShortReadTimeout;
        }
    }
}

void TestWritesMadeOnce::answerLostThenPressedAgain()
{
    QFETCH(QString, formName);
    QFETCH(Loss, loss);
    const Form form = this->form(formName);
    if (loss == Loss::HeldRowShortReadTimeout) {
        DeploymentConfig::instance().setValue(QStringLiteral("database/readTimeoutSeconds"),
                                              QString::number(ShortReadTimeoutSeconds));
        DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"),
                                              QString::number(LongLockWaitSeconds));
    }
    connectThroughProxy();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stored(form), 0);

    std::unique_ptr<QDialog> dialog(form.open());
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    HeldLock heldLock(*form.database, HoldSeconds);
    m_proxy->reset();
    switch (loss) {
    case Loss::StatementAnswer: {
        const QString statement = form.statement;
        m_proxy->dropWhere([statement](const MysqlDropProxy::Command &command) {
            return MysqlDropProxy::runs(command, statement);
        }, 1, MysqlDropProxy::Drop::AfterAnswer);
        break;
    }
    case Loss::CommitAnswer:
        m_proxy->dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
        break;
    case Loss::HeldRowShortReadTimeout:
        QVERIFY(heldLock.take(form.holdStatement));
        break;
    }

    ModalAnswerer answerer;
    pressSave(dialog.get(), form, answerer);
    if (loss == Loss::HeldRowShortReadTimeout) {
        // The row goes, and the write that waited for it ends on the server: only then does
        // the data show what the first press did.
        heldLock.release();
        QString still;
        QVERIFY2(RunningStatements::waitUntilNone(*form.database, form.table,
                                                  TestBudgets::ComingMs, &still),
                 qPrintable(still));
    } else {
        QVERIFY2(m_proxy->hasDropped(),
                 qPrintable(QStringLiteral("no answer was lost; the commands were:\n")
                            + m_proxy->commands().join(QLatin1Char('\n'))));
    }
    const QStringList firstTitles = answerer.seenTitles();
    const QString told = QStringLiteral("told %1: %2 / %3")
                             .arg(firstTitles.join(QStringLiteral(", ")),
                                  answerer.seenTexts().join(QStringLiteral(" | ")),
                                  answerer.seenDetails().join(QStringLiteral(" | ")));
    QVERIFY2(!firstTitles.isEmpty(), "the first press told nothing");
    const int afterFirst = stored(form);
    QVERIFY2(afterFirst <= 1, qPrintable(told));
    // Stored, it is never told as not made; told as not made, nothing of it is stored.
    QVERIFY2(afterFirst == 0 || !NotMadeTitles.contains(firstTitles.first()), qPrintable(told));
    if (NotMadeTitles.contains(firstTitles.first())) {
        QVERIFY2(afterFirst == 0, qPrintable(told));
        // The server's reason stands in the box.
        QVERIFY2(!answerer.seenDetails().value(0).isEmpty()
                     || answerer.seenTexts().value(0).contains(QLatin1Char('\n')),
                 qPrintable(told));
    }

    // Pressed again while the form is open (it stays open unless the write is known stored):
    // the record is stored once.
    if (dialog->isVisible()) {
        m_proxy->reset();
        answerer.clearSeen();
        pressSave(dialog.get(), form, answerer);
        const QString toldAgain = QStringLiteral("%1; then told %2: %3")
                                      .arg(told, answerer.seenTitles().join(QStringLiteral(", ")),
                                           answerer.seenTexts().join(QStringLiteral(" | ")));
        QVERIFY2(!dialog->isVisible(), qPrintable(toldAgain));
        QVERIFY2(stored(form) == 1, qPrintable(toldAgain));
        // Made by the first press after all, it is told as such.
        if (afterFirst == 1)
            QVERIFY2(answerer.seenTitles().value(0).startsWith(QLatin1String("Already")),
                     qPrintable(toldAgain));
    } else {
        QVERIFY2(afterFirst == 1, qPrintable(told));
    }
    QCOMPARE(stored(form), 1);
}

TARN_TEST_MAIN(TestWritesMadeOnce)
#include "tst_WritesMadeOnce.moc"
