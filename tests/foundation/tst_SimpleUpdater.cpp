/*
 * Drives the updater against a local fake HTTP server and checks the request it sends, the
 * comma-separated reply it takes apart, and the decision it draws from version and dates. Handlers
 * installed once for the whole run replace ending the program and launching another, so both leave
 * a record in two lists instead of happening. Those lists and the server's replies are shared by
 * the tests and emptied before each one. Most tests first feed a reply through download() and then
 * question the same updater object, because the decision rests on the values the last accepted
 * reply left there.
 */
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "ProgramExit.h"
#include "ProgramLauncher.h"
#include "SimpleUpdater.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

using Kalvex::SimpleUpdater;

namespace {
const char *const Folder = "Software/TARNAdmin";
const QString FileName = QStringLiteral("current_tarnadmin_release.txt");

// Dates are counted from the current day, so rows such as "tomorrow" keep their meaning whenever
// the tests run. The yyyyMMdd form is the one the updater reads; other forms leave it with an
// invalid date.
QString day(int offsetFromToday)
{
    return QDate::currentDate().addDays(offsetFromToday).toString(QStringLiteral("yyyyMMdd"));
}

// The version brings two commas of its own: "1,4,1" fills three parts. Split at the commas, the
// text gives eleven parts: the tag and three numbers, two tags with a date each, the path tag, the
// path, and an empty part after the final comma.
QByteArray releaseFile(const QString &version, const QString &releaseDate, const QString &mustUpdate)
{
    return QStringLiteral("version,%1,release date,%2,must update by date,%3,filepath,Software/TARNAdmin/setup.exe,")
        .arg(version, releaseDate, mustUpdate)
        .toUtf8();
}
} // namespace

// QtTest runs the private slots as tests, calls initTestCase() first and init() before each test
// and each data row, and takes a slot ending in _data as the source of rows for its namesake.
// Renaming one of a pair without the other breaks that link.
class TestSimpleUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void requestsTheReleaseFile();
    void releaseFileLayout_data();
    void releaseFileLayout();
    void valuesAreKept();
    void unparsableValuesAreNotErrors();
    void failedDownloadKeepsEarlierValues();
    void decisionWithoutQuestions_data();
    void decisionWithoutQuestions();
    void optionalQuestion_data();
    void optionalQuestion();
    void mandatoryQuestionRefusedEndsTheProgram();
    void mandatoryQuestionAccepted();
    void updaterNeedsAnAbsolutePathToAFile_data();
    void updaterNeedsAnAbsolutePathToAFile();
    void updaterStartsAndTheProgramEnds();

private:
    bool download(SimpleUpdater &updater, const QByteArray &body);

    // Created in initTestCase() and deleted in cleanupTestCase(); the tests in between use it
    // without a check.
    FakeHttpServer *m_server = nullptr;
    // Exit codes in the order they were asked for; an empty list means the program would have gone
    // on.
    QList<int> m_exitCodes;
    // One entry for each launch, written as the program, a bar, and the arguments joined by
    // commas.
    QStringList m_started;
};

void TestSimpleUpdater::initTestCase()
{
    m_server = new FakeHttpServer;
    // This handler returns, unlike a real exit, so the code under test runs on after asking to
    // end. That is why a test can look at both the return value and the exit code.
    Kalvex::ProgramExit::setHandler([this](int code) { m_exitCodes.append(code); });
    Kalvex::ProgramLauncher::setHandler([this](const QString &program, const QStringList &arguments) {
        m_started.append(program + QLatin1Char('|') + arguments.join(QLatin1Char(',')));
        // Tells the caller that the start succeeded, which lets startUpdaterAndExit() go on to the
        // exit.
        return true;
    });
}

void TestSimpleUpdater::cleanupTestCase()
{
    // Both handlers hold a pointer to this object, so they are taken out before it goes away.
    Kalvex::ProgramExit::setHandler(nullptr);
    Kalvex::ProgramLauncher::setHandler(nullptr);
    delete m_server;
}

void TestSimpleUpdater::init()
{
    m_server->reset();
    m_exitCodes.clear();
    m_started.clear();
}

// The reply is always a successful one, set anew at each call. A test that needs another status
// has to set the reply itself and call downloadLatestReleaseFile() directly, or its reply would be
// overwritten here.
bool TestSimpleUpdater::download(SimpleUpdater &updater, const QByteArray &body)
{
    m_server->setDefaultReply(FakeReply::ok(body));
    return updater.downloadLatestReleaseFile(m_server->hostAndPort(), Folder, FileName);
}

void TestSimpleUpdater::requestsTheReleaseFile()
{
    SimpleUpdater updater;
    QVERIFY(download(updater, releaseFile(QStringLiteral("1,4,1"), day(0), day(30))));
    const FakeRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/Software/TARNAdmin/current_tarnadmin_release.txt"));
    QCOMPARE(request.header("user-agent"), QByteArray("VeZuvAdidivo 1.0"));
}

void TestSimpleUpdater::releaseFileLayout_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");

    // Eleven parts are the least that is accepted, and more are allowed. The "ten parts" row has
    // all its values and lacks just the final comma, so it falls one short.
    QTest::newRow("eleven parts") << releaseFile(QStringLiteral("1,5,0"), day(0), day(9)) << true;
    QTest::newRow("twelve parts") << releaseFile(QStringLiteral("1,5,0"), day(0), day(9)) + "extra" + "," << true;
    QTest::newRow("ten parts") << QByteArray("version,1,5,0,release date,20240101,must update by date,20240201,filepath,setup.exe")
                               << false;
    // The tags are compared exactly: a capital letter, a blank before the tag or a blank within it
    // is enough for refusal, though the count of parts is right.
    QTest::newRow("capital V") << QByteArray("Version,1,5,0,release date,20240101,must update by date,20240201,filepath,setup.exe,")
                               << false;
    QTest::newRow("blank before tag") << QByteArray("version,1,5,0, release date,20240101,must update by date,20240201,filepath,setup.exe,")
                                      << false;
    QTest::newRow("wrong path tag") << QByteArray("version,1,5,0,release date,20240101,must update by date,20240201,file path,setup.exe,")
                                    << false;
    // The text follows the final comma and so lands in the eleventh part. Count and tags still
    // fit, and the reply is sent as a success, so it is the 404 text itself that causes the
    // refusal.
    QTest::newRow("404 text inside") << releaseFile(QStringLiteral("1,5,0"), day(0), day(9)) + "<h1>404 Not Found</h1>"
                                     << false;
    QTest::newRow("empty") << QByteArray() << false;
    // A NUL byte must not hide the rest of the reply, nor pass into the updater's path.
    QTest::newRow("404 text after a NUL")
        << releaseFile(QStringLiteral("1,5,0"), day(0), day(9)) + QByteArray(1, '\0')
               + "<h1>404 Not Found</h1>"
        << false;
    // The NUL is added as a QByteArray of one byte, because a plain C string would end at it and
    // the row would test a shorter body.
    QTest::newRow("NUL inside the path")
        << QByteArray("version,1,5,0,release date,20240101,must update by date,20240201,filepath,setup")
               + QByteArray(1, '\0') + QByteArray(".exe,")
        << false;
}

void TestSimpleUpdater::releaseFileLayout()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    SimpleUpdater updater;
    QCOMPARE(download(updater, body), accepted);
}

void TestSimpleUpdater::valuesAreKept()
{
    SimpleUpdater updater;
    // The build is a fraction, 3.5, while major and minor are whole numbers.
    QVERIFY(download(updater, "version,2,7,3.5,release date,20240315,must update by date,20240401,filepath,Software/x.exe,"));
    QCOMPARE(updater.latestMajor(), 2);
    QCOMPARE(updater.latestMinor(), 7);
    QCOMPARE(updater.latestBuild(), 3.5);
    QCOMPARE(updater.releaseDate(), QDate(2024, 3, 15));
    QCOMPARE(updater.mustUpdateByDate(), QDate(2024, 4, 1));
    QCOMPARE(updater.latestFilePath(), QStringLiteral("Software/x.exe"));
}

void TestSimpleUpdater::unparsableValuesAreNotErrors()
{
    SimpleUpdater updater;
    // The layout fits, so the download succeeds; "two" and "x" become 0, and neither "soon" nor
    // the hyphenated "2024-04-01" gives a valid date.
    QVERIFY(download(updater, "version,two,7,x,release date,soon,must update by date,2024-04-01,filepath,x.exe,"));
    QCOMPARE(updater.latestMajor(), 0);
    QCOMPARE(updater.latestBuild(), 0.0);
    QVERIFY(!updater.releaseDate().isValid());
    QVERIFY(!updater.mustUpdateByDate().isValid());
}

void TestSimpleUpdater::failedDownloadKeepsEarlierValues()
{
    SimpleUpdater updater;
    QVERIFY(download(updater, "version,2,7,3,release date,20240315,must update by date,20240401,filepath,x.exe,"));
    // Six parts are too few, so none of the nines may replace the values of the first reply.
    QVERIFY(!download(updater, "version,9,9,9,release date,20250101"));
    // This body would be accepted with a success status, so the 404 alone makes the download fail.
    m_server->setDefaultReply(FakeReply::withStatus(404, "version,9,9,9,release date,20250101,must update by date,20250201,filepath,y.exe,"));
    // The message has to be announced before the call that logs it; QtTest also fails the test if
    // it does not appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error from SimpleUpdater::downloadLatestReleaseFile - Error - could not find ")));
    QVERIFY(!updater.downloadLatestReleaseFile(m_server->hostAndPort(), Folder, FileName));
    QCOMPARE(updater.latestMajor(), 2);
    QCOMPARE(updater.latestFilePath(), QStringLiteral("x.exe"));
}

void TestSimpleUpdater::decisionWithoutQuestions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("releaseDate");
    QTest::addColumn<QString>("mustUpdate");
    QTest::addColumn<bool>("required");

    // The installed version is 1, 4, 0.0 in each row. A must-update date in the past does not
    // force anything when the version is not newer.
    QTest::newRow("same version") << "1,4,0" << day(-5) << day(-1) << false;
    QTest::newRow("build fraction above") << "1,4,0.5" << day(-5) << day(5) << true;
    QTest::newRow("newer minor") << "1,5,0" << day(-5) << day(5) << true;
    // The first differing number decides: 0,9,9 is older than 1,4,0 despite its higher minor, and
    // 1,3,99 is older despite its build.
    QTest::newRow("lower major, higher minor") << "0,9,9" << day(-5) << day(-1) << false;
    QTest::newRow("lower minor, higher build") << "1,3,99" << day(-5) << day(-1) << false;
    // A newer version is held back until its release date, which itself counts as released. A date
    // that cannot be read does not hold it back.
    QTest::newRow("release date tomorrow") << "1,5,0" << day(1) << day(10) << false;
    QTest::newRow("release date today") << "1,5,0" << day(0) << day(10) << true;
    QTest::newRow("release date unparsable") << "1,5,0" << "soon" << day(10) << true;
}

void TestSimpleUpdater::decisionWithoutQuestions()
{
    QFETCH(QString, version);
    QFETCH(QString, releaseDate);
    QFETCH(QString, mustUpdate);
    QFETCH(bool, required);
    SimpleUpdater updater;
    QVERIFY(download(updater, releaseFile(version, releaseDate, mustUpdate)));
    ModalAnswerer answerer;
    // Should a question appear after all, it gets an answer and a title on record, rather than
    // leaving the test waiting for a user.
    answerer.pressButton(QMessageBox::No);
    QCOMPARE(updater.isUpdateRequired(1, 4, 0.0, true), required);
    // Gives the event loop time to show a box that was opened late, before the titles are checked.
    QTest::qWait(50);
    QVERIFY(answerer.seenTitles().isEmpty());
    QVERIFY(m_exitCodes.isEmpty());
}

void TestSimpleUpdater::optionalQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("required");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestSimpleUpdater::optionalQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, required);
    SimpleUpdater updater;
    // Released yesterday, with the must-update date still a day off: the user may decline, and the
    // program goes on.
    QVERIFY(download(updater, releaseFile(QStringLiteral("1,5,0"), day(-1), day(1))));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::StandardButton(answer));
    QCOMPARE(updater.isUpdateRequired(1, 4, 0.0, false), required);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Updates Ready")});
    QCOMPARE(answerer.seenTexts().value(0),
             QStringLiteral("<html>There are updates availabe for download.  Download updates now?</html>"));
    QVERIFY(m_exitCodes.isEmpty());
}

void TestSimpleUpdater::mandatoryQuestionRefusedEndsTheProgram()
{
    SimpleUpdater updater;
    // The must-update date is today, which already counts as reached, so the question is the
    // mandatory one.
    QVERIFY(download(updater, releaseFile(QStringLiteral("2,0,0"), day(-10), day(0))));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::No);
    QVERIFY(!updater.isUpdateRequired(1, 4, 0.0, false));
    QCOMPARE(answerer.seenTexts().value(0),
             QStringLiteral("There are updates that must be downloaded before you continue.  Download updates now?"));
    QCOMPARE(m_exitCodes, QList<int>{-1});
}

void TestSimpleUpdater::mandatoryQuestionAccepted()
{
    SimpleUpdater updater;
    // "never" gives no valid must-update date, and the update is then treated as mandatory, not as
    // optional.
    QVERIFY(download(updater, releaseFile(QStringLiteral("1,4,1"), day(-10), QStringLiteral("never"))));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    QVERIFY(updater.isUpdateRequired(1, 4, 0.0, false));
    QVERIFY(answerer.seenTexts().value(0).startsWith(QStringLiteral("There are updates that must")));
    QVERIFY(m_exitCodes.isEmpty());
}

void TestSimpleUpdater::updaterNeedsAnAbsolutePathToAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("not configured") << "" << "No program";
    QTest::newRow("bare name") << "TUP.exe" << "absolute path";
    QTest::newRow("missing file") << "/nonexistent/folder/TUP.exe" << "does not exist";
}

void TestSimpleUpdater::updaterNeedsAnAbsolutePathToAFile()
{
    QFETCH(QString, path);
    QFETCH(QString, errorPart);
    QString errorText;
    // Each bad path has to be turned down before anything is launched or the program is ended,
    // with a reason the caller can show.
    QVERIFY(!SimpleUpdater::startUpdaterAndExit(path, &errorText));
    QVERIFY2(errorText.contains(errorPart), qPrintable(errorText));
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_exitCodes.isEmpty());
}

void TestSimpleUpdater::updaterStartsAndTheProgramEnds()
{
    QTemporaryDir dir;
    const QString updater = dir.filePath(QStringLiteral("TUP.exe"));
    // Opening for writing creates the file. It stays empty, since the launch handler merely
    // records the path and never runs it.
    QFile file(updater);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QString errorText;
    QVERIFY(SimpleUpdater::startUpdaterAndExit(updater, &errorText));
    // Nothing follows the bar: the updater is started once, without arguments.
    QCOMPARE(m_started, QStringList{updater + QLatin1Char('|')});
    QCOMPARE(m_exitCodes, QList<int>{-1});
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TARN_TEST_MAIN(TestSimpleUpdater)
#include "tst_SimpleUpdater.moc"
