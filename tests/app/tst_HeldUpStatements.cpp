#include "AppTestMain.h"
#include "CallByName.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HeldLock.h"
#include "LoginAnswer.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "ProgramReplies.h"
#include "QtApplication.h"
#include "TARNAdmin.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "UserDuringWork.h"
#include "VenuePicking.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

namespace {

// The bounds the test gives the program, met quickly whatever the machine's speed. The wait
// for an answer is the client's for every statement of the window's connection: it leaves a
// loaded machine's server time to answer the others.
const int LockWaitSeconds = 2;
const int AnswerWaitSeconds = 3;
// Far beyond them: only a wait that the program does not end reaches it, and then the lock
// goes, so the test ends with a message.
const int HangBoundSeconds = 30;
// A server that falls silent stays so until the client gives up at its read time-out, or, where
// the client never does, until this long after the statement: then the test ends the silence
// and says which bound is missing.
const int SilenceBoundMs = AnswerWaitSeconds * 1000 + TestBudgets::HangEndMs;

// What the user saw of the program's busy screen for a database wait, and when the first box
// came, on the test's clock: the screen's paintings and its hiding.
class WaitScreenSightings : public QObject
{
public:
    WaitScreenSightings()
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }

    qint64 now() const { return m_clock.elapsed(); }
    qint64 boxShownAt() const { return m_boxShownAt; }

    // Whether the screen stood painted on screen, unhidden, for at least ms before the box
    // came: the wait that the box tells was shown for as long as it lasted.
    bool shownFor(qint64 ms) const
    {
        if (m_boxShownAt < 0)
            return false;
        qint64 shownSince = -1;
        // What came before the box, in the order it came.
        for (const auto &[at, painted] : m_events.mid(0, m_eventsBeforeBox)) {
            if (!painted)
                shownSince = -1;
            else if (shownSince < 0)
                shownSince = at;
        }
        return shownSince >= 0 && m_boxShownAt - shownSince >= ms;
    }
    QString told() const
    {
        QStringList events;
        for (const auto &[at, painted] : m_events)
            events << QStringLiteral("%1 %2").arg(painted ? "painted" : "hidden").arg(at);
        return QStringLiteral("screen: %1; box at %2").arg(events.join(", ")).arg(m_boxShownAt);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint) {
            QWidget *screen = Kalvex::QtApplication::instance()->databaseWaitScreen();
            if (screen && (widget == screen || screen->isAncestorOf(widget))) {
                if (m_screen != screen) {
                    m_screen = screen;
                    // A screen that goes is hidden, whether or not it was hidden first.
                    connect(screen, &QObject::destroyed, this,
                            [this] { m_events.append({now(), false}); });
                }
                m_events.append({now(), true});
            }
        } else if (event->type() == QEvent::Hide && m_screen && widget == m_screen) {
            m_events.append({now(), false});
        } else if (event->type() == QEvent::Show && m_boxShownAt < 0
                   && qobject_cast<QMessageBox *>(widget)) {
            m_boxShownAt = now();
            m_eventsBeforeBox = m_events.size();
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
    QPointer<QWidget> m_screen;
    QList<QPair<qint64, bool>> m_events; // when, and painted (true) or hidden (false)
    qint64 m_boxShownAt = -1;
    int m_eventsBeforeBox = 0;
};

} // namespace

// A command whose database statement is held up, by another user's lock or by a server that
// stops answering: the user sees the busy screen for the whole wait, the statement ends at the
// bound the program sets, one box names the wait in the program's words with the server's own
// text in its details, and nothing is stored from it or half-written.
class TestHeldUpStatements : public QObject
{
    Q_OBJECT

private:
    TestDatabase *database = nullptr;
    FakeHttpServer *server = nullptr;
    // The window's connection goes through it, so that the server can fall silent.
    std::unique_ptr<MysqlDropProxy> proxy;

    QString storedVenue()
    {
        return database->scalar("SELECT CONCAT_WS('|', name, address, taxRate) FROM Venue "
                                "WHERE venueDbId = 1")
            .toString();
    }

    // The window, signed in, with Penrith chosen; its connection through the proxy.
    std::unique_ptr<TARNAdmin> openWindow(ModalAnswerer &answerer)
    {
        if (!proxy->isListening())
            return nullptr;
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue("database/host", "127.0.0.1");
        config.setValue("database/port", QString::number(proxy->port()));
        answerLogin(answerer, "alice", "secret");
        auto window = std::make_unique<TARNAdmin>();
        database->configureDeployment();
        if (!window->isStarted())
            return nullptr;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())
            || !selectVenueInList(window->findChild<QWidget *>("widgetSelectVenueWidget"),
                                  "Penrith (pen)"))
            return nullptr;
        return window;
    }

    // Accepts the box that tells the wait, noting whether the wait's screen still stood over it.
    static std::function<void(QWidget *)> acceptBox(bool *screenOverBox)
    {
        return [screenOverBox](QWidget *box) {
            *screenOverBox = Kalvex::QtApplication::instance()->databaseWaitScreen() != nullptr;
            TARN_CALL_BY_NAME(box, "accept");
        };
    }

    // The box-th box seen names the wait in the program's words, the database's own in its
    // details; the screen showed the wait for the bound it lasted, and went for the box.
    static void checkWaitTold(const ModalAnswerer &answerer, int box,
                              const WaitScreenSightings &sightings, int boundSeconds,
                              const QString &told, const QString &serverSays, bool screenOverBox)
    {
        QCOMPARE(answerer.seenIcons().value(box), QMessageBox::Warning);
        const QString text = answerer.seenTexts().value(box);
        QVERIFY2(text.contains(told), qPrintable(text));
        // The database's own words are for whoever looks into it, not the summary.
        QVERIFY2(!text.contains(serverSays), qPrintable(text));
        QVERIFY2(answerer.seenDetails().value(box).contains(serverSays),
                 qPrintable(answerer.seenDetails().value(box)));
        // The statement ended at the program's bound, not the server's or the client's own.
        QVERIFY2(sightings.boxShownAt() < HangBoundSeconds * 1000, qPrintable(sightings.told()));
        QVERIFY2(sightings.shownFor(boundSeconds * 1000 - 100), qPrintable(sightings.told()));
        QVERIFY(!screenOverBox);
    }

private slots:
    void initTestCase()
    {
        database = new TestDatabase;
        TARN_REQUIRE_DATABASE(*database);
        database->configureDeployment();
        server = new FakeHttpServer;
        server->setDefaultReply(FakeReply::withStatus(404, "not here"));
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue("updater/host", server->hostAndPort());
        config.setValue("legacy/scriptsHost", server->hostAndPort());
        config.setValue("api/defaultHost", server->hostAndPort());
        QSettings().setValue("api-server", server->hostAndPort());
        config.setValue("database/lockWaitSeconds", QString::number(LockWaitSeconds));
        config.setValue("database/readTimeoutSeconds", QString::number(AnswerWaitSeconds));
        QVERIFY(database->execute(
            "INSERT INTO Venue (venueDbId, name, userId, country, region, address, taxRate, enabled) "
            "VALUES (1, 'Penrith', 'pen', 'Australia', 'New South Wales', 'Old Road', 10, 1)"));
        QVERIFY(database->execute(
            "INSERT INTO AdminUser (userName, passwordHash, emailAddress, canInvoice, canAddNewVenues, "
            "canEditVenues, canEditProducts, canAddEditAdminUsers, canViewAUSalesSummary, "
            "canViewNZSalesSummary, canManageConsoleStuff, canUnblockBookingSystem, canEditPartyDetails) "
            "VALUES ('alice', MD5('secret'), 'alice@example.test', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
    }

    void init() { proxy = std::make_unique<MysqlDropProxy>(database->host(), database->port()); }
    void cleanup() { proxy.reset(); }

    void cleanupTestCase()
    {
        // The main window's own clean-up calls end with the server's answer before it goes.
        const QString callsLeft = ProgramReplies::callsLeftAfter(TestBudgets::AnsweredCallMs);
        QVERIFY2(callsLeft.isEmpty(), qPrintable(callsLeft));
        delete server;
        delete database;
    }

    // Edit Venue Details reads the venue while the read is held up.
    void venueReadHeldUp_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("boundSeconds");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("serverSays");
        QTest::newRow("another user's table lock")
            << "LOCK TABLES Venue WRITE" << LockWaitSeconds
            << QString("did not answer within %1 seconds: another user's change held the data "
                       "that this needs (a lock wait)").arg(LockWaitSeconds)
            << "Lock wait timeout exceeded";
        // The server takes the statement and never answers it.
        QTest::newRow("a server that falls silent")
            << "" << AnswerWaitSeconds
            << QString("server did not answer within %1 seconds").arg(AnswerWaitSeconds)
            << "Lost connection";
    }

    void venueReadHeldUp()
    {
        QFETCH(QString, lock);
        QFETCH(int, boundSeconds);
        QFETCH(QString, told);
        QFETCH(QString, serverSays);
        ModalAnswerer answerer;
        std::unique_ptr<TARNAdmin> window = openWindow(answerer);
        QVERIFY(window);
        const QString before = storedVenue();
        HeldLock heldLock(*database, HangBoundSeconds);
        if (!lock.isEmpty()) {
            QVERIFY(heldLock.take(lock));
        } else {
            proxy->reset();
            proxy->silenceAt([](const MysqlDropProxy::Command &command) {
                return command.description == "execute"
                       && command.statement.startsWith("SELECT * FROM Venue WHERE");
            }, 1, SilenceBoundMs);
        }

        WaitScreenSightings sightings;
        bool screenOverBox = true;
        bool offeredForSaving = true;
        answerer.clearSeen();
        answerer.handle(acceptBox(&screenOverBox));
        answerer.handle([&](QWidget *dialog) {
            auto *ok = dialog->findChild<QPushButton *>("pushButtonOK");
            offeredForSaving = !ok || ok->isEnabled();
            TARN_CALL_BY_NAME(dialog, "reject");
        });
        UserDuringWork::click(window->findChild<QPushButton *>("pushButtonEditVenueDetails"));
        heldLock.release();

        QVERIFY2(!proxy->hasEndedAtBound(),
                 qPrintable(QString("the statement was not ended by the read time-out (%1 s) within %2 s: "
                                    "the test ended the server's silence")
                                .arg(AnswerWaitSeconds)
                                .arg(SilenceBoundMs / 1000)));
        QCOMPARE(answerer.seenTitles(), (QStringList{"Venue Not Loaded", "Venue"}));
        checkWaitTold(answerer, 0, sightings, boundSeconds, told, serverSays, screenOverBox);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!Kalvex::QtApplication::instance()->databaseWaitScreen());
        QVERIFY2(!offeredForSaving, "a form whose read failed was offered for saving");
        QCOMPARE(storedVenue(), before);
        if (lock.isEmpty())
            QVERIFY(proxy->hasSilenced());
    }

    // The venue's OK, with a field changed, while another user holds the venue's row.
    void venueSaveHeldUp()
    {
        ModalAnswerer answerer;
        std::unique_ptr<TARNAdmin> window = openWindow(answerer);
        QVERIFY(window);
        const QString before = storedVenue();
        HeldLock heldLock(*database, HangBoundSeconds);
        WaitScreenSightings sightings;
        bool locked = false;
        bool screenOverBox = true;
        bool stillOpen = false;
        QString storedWhileOpen;
        answerer.clearSeen();
        answerer.handle([&](QWidget *dialog) {
            UserDuringWork::typeText(dialog->findChild<QLineEdit *>("lineEditAddress"), " 2");
            locked = heldLock.take(
                "BEGIN; SELECT venueDbId FROM Venue WHERE venueDbId = 1 FOR UPDATE");
            answerer.handle(acceptBox(&screenOverBox));
            if (locked)
                UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonOK"));
            stillOpen = dialog->isVisible();
            heldLock.release();
            storedWhileOpen = storedVenue();
            TARN_CALL_BY_NAME(dialog, "reject");
        });
        UserDuringWork::click(window->findChild<QPushButton *>("pushButtonEditVenueDetails"));

        QVERIFY(locked);
        QCOMPARE(answerer.seenTitles(), (QStringList{"Venue", "Error"}));
        QVERIFY2(answerer.seenTexts().value(1).startsWith("Error updating venue."),
                 qPrintable(answerer.seenTexts().value(1)));
        checkWaitTold(answerer, 1, sightings, LockWaitSeconds,
                      QString("did not answer within %1 seconds").arg(LockWaitSeconds),
                      "Lock wait timeout exceeded", screenOverBox);
        if (QTest::currentTestFailed())
            return;
        // The form stays for the user to try again or cancel; nothing of it was stored.
        QVERIFY(stillOpen);
        QCOMPARE(storedWhileOpen, before);
        QCOMPARE(storedVenue(), before);
    }
};

TARN_APP_TEST_MAIN(TestHeldUpStatements)
#include "tst_HeldUpStatements.moc"
