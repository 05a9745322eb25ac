/*
 * Checks how a requested name becomes a path in the temporary folder, which names count as fit to
 * open, and what is left after a failed write. Expected paths are built on the test environment's
 * user files folder. Tests that open something create an OpenedUrlRecorder before the call and
 * compare the URLs it collected. Where a failure is to be reported, an OK press is queued in a
 * ModalAnswerer first, because the message box blocks until it is answered.
 */
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "TempFileOpener.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtCrypto>
#include <QtTest>

using Kalvex::TempFileOpener;

namespace {

QString tempFolder()
{
    return TestEnvironment::userFilesDir();
}

QByteArray contentOf(const QString &path)
{
    // A file that cannot be opened reads as empty, so a comparison with expected content still
    // fails.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Points the temporary folder somewhere that cannot be created while it exists.
class UnwritableTempFolder
{
public:
    UnwritableTempFolder() : m_old(qgetenv("TMPDIR"))
    {
        // /dev/null is a device, so no folder can be created beneath it, whatever rights the tests
        // run with.
        qputenv("TMPDIR", "/dev/null/not-a-folder");
    }
    // Restoring in the destructor brings the old value back however the enclosing block is left,
    // so later tests are not affected.
    ~UnwritableTempFolder() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

} // namespace

// Files written into the temporary folder under a cleaned name and opened from there.
class TestTempFileOpener : public QObject
{
    Q_OBJECT

private slots:
    void cleanedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("plain") << "Report_2024-01.pdf" << "Report_2024-01.pdf";
        // Slashes become underscores while dots stay, which leaves one file name without any
        // folder part.
        QTest::newRow("folders") << "../../etc/passwd" << ".._.._etc_passwd";
        // The colon and each backslash are replaced one for one, so "C:\" becomes "C__".
        QTest::newRow("windows folders") << "C:\\Windows\\x.txt" << "C__Windows_x.txt";
        QTest::newRow("blanks and accents") << "Café menu.doc" << "Caf__menu.doc";
        // An empty name gives no file, and "." and ".." mean folders, so all three fall back to
        // "file".
        QTest::newRow("empty") << "" << "file";
        QTest::newRow("dot") << "." << "file";
        QTest::newRow("dot dot") << ".." << "file";
        QTest::newRow("serial number") << "SN 12/3" << "SN_12_3";
    }
    void cleanedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QCOMPARE(TempFileOpener::cleanFileName(name), cleaned);
        // pathFor() is given the raw name and cleans it itself, so callers need not do so first.
        QCOMPARE(TempFileOpener::pathFor(name), QDir(tempFolder()).filePath(cleaned));
    }

    void openedTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opened");
        QTest::newRow("pdf") << "a.pdf" << true;
        QTest::newRow("upper-case picture") << "PHOTO.JPG" << true;
        QTest::newRow("spreadsheet") << "stock.xlsx" << true;
        QTest::newRow("text") << "exe.txt" << true;
        // A trailing dot does not hide the suffix: "a.png." counts as png here, and "run.bat."
        // below as bat.
        QTest::newRow("picture with trailing dot") << "a.png." << true;
        QTest::newRow("no suffix") << "README" << false;
        QTest::newRow("exe") << "setup.exe" << false;
        QTest::newRow("upper case") << "SETUP.EXE" << false;
        QTest::newRow("trailing dot") << "run.bat." << false;
        // The last suffix decides: this is a js file, whatever the pdf before it suggests.
        QTest::newRow("double suffix") << "invoice.pdf.js" << false;
        QTest::newRow("script") << "install.sh" << false;
        QTest::newRow("shortcut") << "link.lnk" << false;
        QTest::newRow("powershell") << "x.ps1" << false;
        // Types that a short list of programs would miss.
        for (const char *suffix : {"chm", "wsc", "sct", "inf", "iso", "img", "vhd", "vhdx",
                                   "appref-ms", "jnlp", "pyw", "xll", "msix", "appx",
                                   "appinstaller", "settingcontent-ms", "docm", "xlsm", "html",
                                   "svg", "odt", "rtf"})
            QTest::addRow("%s", suffix) << QStringLiteral("file.%1").arg(QLatin1String(suffix))
                                        << false;
    }
    void openedTypes()
    {
        QFETCH(QString, name);
        QFETCH(bool, opened);
        // Only the name is passed, so the answer never depends on what the file holds.
        QCOMPARE(TempFileOpener::opensWithoutRunningCode(name), opened);
    }

    void writtenFileIsOpenedFromTheTemporaryFolder()
    {
        OpenedUrlRecorder opened;
        const QString path = TempFileOpener::writeAndOpen(QStringLiteral("a b/c.txt"), "first");
        QCOMPARE(path, QDir(tempFolder()).filePath(QStringLiteral("a_b_c.txt")));
        QCOMPARE(contentOf(path), QByteArray("first"));
        // A second write replaces the earlier copy.
        QCOMPARE(TempFileOpener::writeAndOpen(QStringLiteral("a b/c.txt"), "2"), path);
        QCOMPARE(contentOf(path), QByteArray("2"));
        // Both calls opened the same path, and the recorder lists it once for each.
        QCOMPARE(opened.urls(), (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    }

    void existingCopyInUseIsNotReplaced()
    {
        // A folder under the name stands for a copy that cannot be removed.
        const QString path = TempFileOpener::pathFor(QStringLiteral("busy.pdf"));
        // The inner folder keeps busy.pdf from being empty, so it can be removed neither as a file
        // nor as an empty folder.
        QDir().mkpath(path + QStringLiteral("/inside"));
        QString error;
        QString written;
        QCOMPARE(TempFileOpener::write(QStringLiteral("busy.pdf"), "x", &written, &error),
                 TempFileOpener::ExistingInUse);
        // The path is handed back even though nothing was written, so a caller can still name or
        // use the existing copy.
        QCOMPARE(written, path);
        QVERIFY(!error.isEmpty());
        QDir(path).removeRecursively();
    }

    void failedWriteIsToldAndNothingOpened()
    {
        OpenedUrlRecorder opened;
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        {
            // The block limits the unusable folder to this one call; TMPDIR is back before the
            // checks below run.
            UnwritableTempFolder unwritable;
            QVERIFY(TempFileOpener::writeAndOpen(QStringLiteral("a.pdf"), "x").isEmpty());
        }
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("File Not Saved")});
        QVERIFY(answerer.seenTexts().first().contains(QStringLiteral("a.pdf")));
        QVERIFY(opened.urls().isEmpty());
    }

    void failedWriterLeavesNothingBehind()
    {
        OpenedUrlRecorder opened;
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        // The caller's function fills the target itself. Returning false reports failure, and the
        // text it puts in *error has to reach the message box.
        const QString path = TempFileOpener::writeWithAndOpen(
            QStringLiteral("printed.pdf"), [](const QString &target, QString *error) {
                QFile file(target);
                file.open(QIODevice::WriteOnly);
                // Some content is written before the failure is reported, so the check for a
                // missing file below shows that a partial file is removed, not that none was ever
                // made.
                file.write("half");
                *error = QStringLiteral("printer gave up");
                return false;
            });
        QVERIFY(path.isEmpty());
        QVERIFY(!QFile::exists(TempFileOpener::pathFor(QStringLiteral("printed.pdf"))));
        QVERIFY(answerer.seenTexts().first().contains(QStringLiteral("printer gave up")));
        QVERIFY(opened.urls().isEmpty());
    }
};

TARN_TEST_MAIN(TestTempFileOpener)
#include "tst_tempfileopener.moc"
