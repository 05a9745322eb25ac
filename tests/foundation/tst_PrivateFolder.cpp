/*
 * Checks that the program's files go into a folder of mode 0700 that belongs to the user, and are
 * created there with mode 0600 without writing through a symbolic link. The writers are wrapped as
 * Writer functions in one table, so the same three tests run over each of them. Before each row
 * init() clears the folder and writes a fresh victim file outside it; tests that plant a link
 * point it at that file and compare its content afterwards. A hook that runs just before a file is
 * opened lets one test plant the link at the last moment.
 */
#include "ClockHelpers.h"
#include "MovedTemporaryFolder.h"
#include "OpenedUrlRecorder.h"
#include "PrivateFolder.h"
#include "ReportPdfOutput.h"
#include "TempFileOpener.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtCrypto>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using Kalvex::PrivateFolder;

namespace {

// Looks at the entry itself and not at what a link points to, so a link cannot pass with the mode
// of its target. A path that cannot be looked up gives -1, which equals no expected mode.
int modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray one of
    // these fails a comparison with 0700 or 0600.
    return int(status.st_mode & 07777);
}

// Follows links, unlike modeOf(). A file that cannot be opened reads as empty, which fails the
// checks that look for text.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes "new" under the name in the folder through one of the program's writers; gives the
// path it meant to write.
using Writer = std::function<QString(const QString &folder, const QString &name)>;

} // namespace

// Lets addColumn() and QFETCH carry a Writer; the macro has to stand at global scope.
Q_DECLARE_METATYPE(Writer)

// The user's own folder for the files the program writes, and files created there new, never
// through a link, readable by the user alone.
class TestPrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void folderIsTheUsersAlone();
    void folderOpenToOthersIsClosed();
    void temporaryFolderNameIsKeptAsWritten_data();
    void temporaryFolderNameIsKeptAsWritten();
    void takenFolderNameIsRefused_data();
    void takenFolderNameIsRefused();
    void writers_data();
    void writersCreateFilesForTheUserAlone();
    // Qt Test finds a test's rows by its name plus "_data", so each test that shares the table
    // needs a slot of its own that forwards to it.
    void writersCreateFilesForTheUserAlone_data() { writers_data(); }
    void writersNeverFollowAPlantedLink();
    void writersNeverFollowAPlantedLink_data() { writers_data(); }
    void openRefusesALinkPlantedAfterTheChecks();
    void openRefusesALinkPlantedAfterTheChecks_data() { writers_data(); }
    void oldLogIsNarrowed();

private:
    // Lies outside the user's folder, so a change to it shows that a write went through a link.
    QString victim() const { return TestEnvironment::home() + QStringLiteral("/victim.txt"); }
};

// Qt Test calls this before each test and each data row. QFile::remove() comes first because it
// takes away a file or a link itself; removeRecursively() on a link would empty the folder it
// points to.
void TestPrivateFolder::init()
{
    const QString folder = TestEnvironment::userFilesDir();
    QFile::remove(folder);
    QDir(folder).removeRecursively();
    QFile::remove(victim());
    QFile target(victim());
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("victim");
}

void TestPrivateFolder::folderIsTheUsersAlone()
{
    QString error;
    const QString folder = PrivateFolder::path(&error);
    QCOMPARE(folder, TestEnvironment::userFilesDir());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(modeOf(folder), 0700);
    // Asked again, the same folder.
    QCOMPARE(PrivateFolder::path(), folder);
}

void TestPrivateFolder::folderOpenToOthersIsClosed()
{
    const QString folder = TestEnvironment::userFilesDir();
    QVERIFY(QDir().mkpath(folder));
    // Unlike the mode of a newly made folder, chmod is not narrowed by the umask, so the folder
    // really starts at 0777.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    QCOMPARE(PrivateFolder::path(), folder);
    QCOMPARE(modeOf(folder), 0700);
}

// The user's folder lies in the temporary folder whatever that is called.
void TestPrivateFolder::temporaryFolderNameIsKeptAsWritten_data()
{
    QTest::addColumn<QString>("name");
    // Were the folder's path filled in by one arg() and the user id by a second, a marker in the
    // path would be replaced too: for user 1000, "tmp %1" would become "tmp 1000".
    QTest::newRow("place marker") << "tmp %1";
    QTest::newRow("later place marker") << "tmp %2 x";
    QTest::newRow("per cent") << "100% tmp";
}

void TestPrivateFolder::temporaryFolderNameIsKeptAsWritten()
{
    QFETCH(QString, name);
    const MovedTemporaryFolder temporary(name);
    QString error;
    const QString folder = PrivateFolder::path(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Here arg() applies to the literal alone, before the joining, so markers in the temporary
    // path stay as they are.
    QCOMPARE(folder, temporary.path() + QStringLiteral("/TARNAdmin-%1").arg(::geteuid()));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(modeOf(folder), 0700);
}

void TestPrivateFolder::takenFolderNameIsRefused_data()
{
    QTest::addColumn<QString>("taken");
    QTest::newRow("a link to another folder") << "link";
    QTest::newRow("a plain file") << "file";
    // Only the superuser can give a folder to somebody else.
    if (::geteuid() == 0)
        QTest::newRow("another user's folder") << "foreign";
}

void TestPrivateFolder::takenFolderNameIsRefused()
{
    QFETCH(QString, taken);
    const QString folder = TestEnvironment::userFilesDir();
    const QString elsewhere = TestEnvironment::home() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    if (taken == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (taken == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }

    QString error;
    QVERIFY(PrivateFolder::path(&error).isEmpty());
    QVERIFY2(error.contains(folder), qPrintable(error));
    // Nothing is written there, and the failure is told.
    QString path;
    QString writeError;
    QCOMPARE(Kalvex::TempFileOpener::write(QStringLiteral("a.pdf"), "new", &path, &writeError),
             Kalvex::TempFileOpener::WriteFailed);
    QVERIFY(!writeError.isEmpty());
    // In the link row, a write that followed the link would have left a.pdf in this folder.
    QVERIFY(QDir(elsewhere).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/a.pdf")));
    QFile::remove(folder);
    QDir(folder).removeRecursively();
}

// The first two writers choose the folder themselves and report the path; the other two are given
// it. isLog marks the writer that appends and that leaves a planted link standing.
void TestPrivateFolder::writers_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("isLog");
    QTest::newRow("attachment")
        << Writer([](const QString &, const QString &name) {
               QString path;
               Kalvex::TempFileOpener::write(name, "new", &path);
               return path;
           })
        << false;
    QTest::newRow("file filled by a writer")
        << Writer([](const QString &, const QString &name) {
               QString path;
               Kalvex::TempFileOpener::writeWith(
                   name,
                   [](const QString &target, QString *) {
                       QFile file(target);
                       // write() returns the number of bytes taken, 3 for "new", so a short write
                       // counts as a failure.
                       return file.open(QIODevice::WriteOnly) && file.write("new") == 3;
                   },
                   &path);
               return path;
           })
        << false;
    QTest::newRow("report")
        << Writer([](const QString &folder, const QString &name) {
               const QString path = folder + QLatin1Char('/') + name;
               // A report that is not written names no file.
               const bool written = Kalvex::ReportPdfOutput::printToFile(path, [](const std::string &file) {
                   QFile out(QString::fromStdString(file));
                   if (out.open(QIODevice::WriteOnly))
                       out.write("new");
               });
               return written ? path : QString();
           })
        << false;
    QTest::newRow("log")
        << Writer([](const QString &folder, const QString &name) {
               appendToLogFile(folder, name, QStringLiteral("new"), QString(), QString());
               return folder + QLatin1Char('/') + name;
           })
        << true;
}

void TestPrivateFolder::writersCreateFilesForTheUserAlone()
{
    QFETCH(Writer, writer);
    QFETCH(bool, isLog);
    const QString folder = PrivateFolder::path();
    QVERIFY(!folder.isEmpty());
    const QString path = writer(folder, QStringLiteral("out.pdf"));
    QCOMPARE(QFileInfo(path).absolutePath(), folder);
    QCOMPARE(modeOf(path), 0600);
    QVERIFY(contentOf(path).contains("new"));
    // Written again: replaced (a log grows), still the user's alone.
    writer(folder, QStringLiteral("out.pdf"));
    QCOMPARE(modeOf(path), 0600);
    // Two calls leave "new" twice in the log, which appends, and once in the other files.
    QCOMPARE(contentOf(path).count("new"), isLog ? 2 : 1);
}

void TestPrivateFolder::writersNeverFollowAPlantedLink()
{
    QFETCH(Writer, writer);
    QFETCH(bool, isLog);
    const QString folder = PrivateFolder::path();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + QStringLiteral("/planted.pdf");
    QVERIFY(QFile::link(victim(), path));

    // The returned path is ignored, since a writer that fails may give an empty one; the checks
    // use the name where the link was planted.
    writer(folder, QStringLiteral("planted.pdf"));
    // The link's target is untouched.
    QCOMPARE(contentOf(victim()), QByteArray("victim"));
    if (isLog) {
        // A log is not written through the link.
        QVERIFY(QFileInfo(path).isSymLink());
    } else {
        // The link gave way to a new file of the user's own.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(contentOf(path), QByteArray("new"));
        QCOMPARE(modeOf(path), 0600);
    }
}

namespace {

// Where the link goes that is planted just before the open, and what it points at.
QString plantedTarget;

// The hook is handed just the path about to be opened, so the target comes from plantedTarget,
// which must be set beforehand. The old entry is removed first because QFile::link() does not
// replace an existing one.
void plantLink(const QString &filePath)
{
    // Whatever the writer removed or checked, a link now stands at the name.
    QFile::remove(filePath);
    QFile::link(plantedTarget, filePath);
}

} // namespace

// Here the link appears after a writer has done its own removing and checking, so the open has to
// refuse it. Unlike in the test before, the link must still stand for each writer, log or not.
void TestPrivateFolder::openRefusesALinkPlantedAfterTheChecks()
{
    QFETCH(Writer, writer);
    const QString folder = PrivateFolder::path();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + QStringLiteral("/planted.pdf");
    plantedTarget = victim();
    // Compared as well as the content, because a change of mode through the link would leave the
    // text untouched.
    const int victimMode = modeOf(victim());
    PrivateFolder::setBeforeOpenHook(plantLink);
    writer(folder, QStringLiteral("planted.pdf"));
    // Reset before the checks: a failing QCOMPARE returns at once and would leave the hook set for
    // later tests.
    PrivateFolder::setBeforeOpenHook(nullptr);

    // The open itself refused the link: nothing was written through it.
    QCOMPARE(contentOf(victim()), QByteArray("victim"));
    QCOMPARE(modeOf(victim()), victimMode);
    QVERIFY(QFileInfo(path).isSymLink());
}

void TestPrivateFolder::oldLogIsNarrowed()
{
    const QString folder = PrivateFolder::path();
    const QString path = folder + QStringLiteral("/logfile.txt");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old line\n");
    // Closing flushes the old line to disk before the log writer appends to the file and before
    // its content is read.
    old.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    appendToLogFile(folder, QStringLiteral("logfile.txt"), QStringLiteral("new"), QString(),
                    QString());
    // The mode must go from 0644 to 0600 while the old line stays at the start, so replacing the
    // log with a new file would not pass.
    QCOMPARE(modeOf(path), 0600);
    QVERIFY(contentOf(path).startsWith("old line\n"));
    QVERIFY(contentOf(path).contains("new"));
}

TARN_TEST_MAIN(TestPrivateFolder)
#include "tst_PrivateFolder.moc"
