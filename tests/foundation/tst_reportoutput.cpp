// The shared report outputs: CSV files, the report head and report PDFs in the temporary
// folder that are opened only once written.

#include "CsvWriter.h"
#include "DesktopOpener.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "RecordingReportFormatter.h"
#include "ReportHead.h"
#include "ReportPdfOutput.h"
#include "TARNHtmlReportFormatter.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

// Each slot ending in _data supplies the named columns and rows, and Qt Test runs the slot of the
// same base name once per row. Where a call may open a file or raise a message box, the recorder
// and the answerer are set up before it, so that the test sees what was opened and no box is left
// waiting for a click.
class TestReportOutput : public QObject
{
    Q_OBJECT

private slots:
    void csvField_data();
    void csvField();
    void csvTableFollowsViewAndSkipsHiddenColumns();
    void csvFileIsExactAndOpened();
    void csvUnwritableFileIsReportedAndNotOpened();

    void headHasLogoTitlePeriodAndAsAt();
    void headWithoutPeriod();
    void periodText_data();
    void periodText();

    void temporaryPathCleansTheName();
    void pdfIsWrittenAndOpened();
    void pdfThatIsNotWrittenIsReportedAndNotOpened_data();
    void pdfThatIsNotWrittenIsReportedAndNotOpened();
    void whatNoProgramOpensIsNamed_data();
    void whatNoProgramOpensIsNamed();
};

// Quotes appear only around a text holding a comma, a quote or a line break, and quotes inside are
// doubled: The "Big" One becomes "The ""Big"" One". An empty text stays empty and a leading minus
// changes nothing.
void TestReportOutput::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Play Centre" << "Play Centre";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("comma") << "Smith, Jones & Co" << "\"Smith, Jones & Co\"";
    QTest::newRow("quote") << "The \"Big\" One" << "\"The \"\"Big\"\" One\"";
    QTest::newRow("line feed") << "two\nlines" << "\"two\nlines\"";
    QTest::newRow("carriage return") << "two\rlines" << "\"two\rlines\"";
    QTest::newRow("negative number") << "-20.5" << "-20.5";
}

void TestReportOutput::csvField()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Kalvex::CsvWriter::field(text), expected);
}

// The expected lines come from the view, not from the source model: its filter, its sort order and
// its hidden columns all count, and the header line passes through the same quoting as the rows.
void TestReportOutput::csvTableFollowsViewAndSkipsHiddenColumns()
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"Id", "Venue, Name", "Total"});
    model.appendRow({new QStandardItem("1"), new QStandardItem("Alpha"), new QStandardItem("10.5")});
    model.appendRow({new QStandardItem("2"), new QStandardItem("Bel \"B\""),
                     new QStandardItem("30")});
    model.appendRow({new QStandardItem("3"), new QStandardItem("Gamma"), new QStandardItem("20")});
    model.appendRow({new QStandardItem("4"), new QStandardItem("Delta"), new QStandardItem});
    // A null number has to leave an empty field, giving the line "Delta," and not a 0 that would
    // read as a real total.
    model.setData(model.index(3, 2), QVariant(QVariant::Double));   // a SQL NULL
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // With key column -1 the filter looks in all columns of the source, including the Id column
    // that the view hides.
    proxy.setFilterKeyColumn(-1);
    QTableView view;
    view.setModel(&proxy);
    view.setColumnHidden(0, true);

    // Descending by name gives Gamma, Delta, Bel "B", Alpha. The filter below then drops Gamma,
    // the one row without an "l", which leaves the three data lines expected.
    proxy.sort(1, Qt::DescendingOrder);
    proxy.setFilterFixedString("l");
    QCOMPARE(Kalvex::CsvWriter::tableLines(&view),
             QStringList({"\"Venue, Name\",Total", "Delta,", "\"Bel \"\"B\"\"\",30", "Alpha,10.5"}));

    // When no row passes the filter there are no lines at all, not a header standing alone.
    proxy.setFilterFixedString("nothing matches");
    QVERIFY(Kalvex::CsvWriter::tableLines(&view).isEmpty());
}

void TestReportOutput::csvFileIsExactAndOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    OpenedUrlRecorder opened;
    // The lines are written as given: a,b stays unquoted here, so a caller has to quote its fields
    // before joining them into lines.
    QVERIFY(Kalvex::CsvWriter::writeFileAndOpen(path, {"a,b", "", "\"c\",d"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lines are separated by CR LF, the empty middle line is kept, and nothing follows the last
    // line. The file is opened above without the Text flag, so line ends are compared byte for
    // byte.
    QCOMPARE(file.readAll(), QByteArray("a,b\r\n\r\n\"c\",d"));
    QCOMPARE(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(path)}));
}

void TestReportOutput::csvUnwritableFileIsReportedAndNotOpened()
{
    QTemporaryDir dir;
    // The subfolder is not created, so the file cannot be opened for writing.
    const QString path = dir.filePath("missing folder/out.csv");
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    // The answer is arranged before the call, because a modal box holds up its caller until a
    // button is pressed.
    answerer.pressButton(QMessageBox::Ok);
    QVERIFY(!Kalvex::CsvWriter::writeFileAndOpen(path, {"a"}));
    QCOMPARE(answerer.seenTitles(), QStringList("Export Error"));
    QVERIFY2(answerer.seenTexts().value(0).contains(path), qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(opened.urls().isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestReportOutput::headHasLogoTitlePeriodAndAsAt()
{
    RecordingReportFormatter formatter;
    const QDateTime asAt(QDate(2026, 3, 5), QTime(14, 7));
    TARNCommon::ReportHead::add(&formatter, "Daily Sales Report - Fun & <Games>",
                                {"Date: Thu 05 Mar 2026", "With <b>"}, asAt);
    // One image carries the title, then each period line gives one second-level heading, and the
    // time comes last as a third-level heading. Two period lines therefore make four operations.
    QCOMPARE(formatter.operations(),
             QStringList({"addImageWithCaption", "addHeading2", "addHeading2", "addHeading3"}));
    const auto calls = formatter.calls();
    // Callers pass plain text and the head escapes it once: & becomes &amp; and < becomes &lt;. A
    // caller that escaped its title first would see the entities printed.
    QCOMPARE(calls[0].arguments,
             QVariantList({":/TARNCommon/TARNLogo",
                           "Daily Sales Report - Fun &amp; &lt;Games&gt;", 25}));
    const QColor blue(0, 155, 228);
    QCOMPARE(calls[1].arguments,
             QVariantList({"Date: Thu 05 Mar 2026", true, 0, QColor(Qt::white), blue}));
    QCOMPARE(calls[2].argument(0).toString(), QString("With &lt;b&gt;"));
    // The expected text is built with the same date format, so localised day and month names do
    // not break the comparison.
    QCOMPARE(calls[3].arguments,
             QVariantList({"As at: " + asAt.toString("ddd dd MMM yyyy hh:mm"), true, 0,
                           QColor(Qt::white), blue}));
}

void TestReportOutput::headWithoutPeriod()
{
    RecordingReportFormatter formatter;
    TARNCommon::ReportHead::add(&formatter, "Vornholm Staff Summary Report");
    // Without period lines only the image and the time heading remain. No time is passed either,
    // so just the fixed prefix of that heading can be compared.
    QCOMPARE(formatter.operations(), QStringList({"addImageWithCaption", "addHeading3"}));
    QVERIFY(formatter.calls()[1].argument(0).toString().startsWith("As at: "));
}

void TestReportOutput::periodText_data()
{
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("expected");
    const QString start = QDate(2026, 3, 1).toString("ddd dd MMM yyyy");
    // The end is the last millisecond of 5 March and the text names 5 March, so the end day
    // belongs to the period.
    QTest::newRow("range") << QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 999))
                           << start + " to " + QDate(2026, 3, 5).toString("ddd dd MMM yyyy");
    // A default QDateTime is invalid; the text is then the start day alone, without " to ".
    QTest::newRow("invalid end") << QDateTime() << start;
}

void TestReportOutput::periodText()
{
    QFETCH(QDateTime, end);
    QFETCH(QString, expected);
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
    QCOMPARE(TARNCommon::ReportHead::periodText(start, end), expected);
    QCOMPARE(TARNCommon::ReportHead::dateHeading(start, end), "Date: " + expected);
}

void TestReportOutput::temporaryPathCleansTheName()
{
    const QString path = Kalvex::ReportPdfOutput::temporaryPath(
        "Staff Login/Data Report", QDateTime(QDate(2026, 3, 5), QTime(9, 4)));
    // Spaces and the slash become underscores; a slash left in the name would point into a
    // subfolder. The time follows as year, month, day, hour and minute, so 09:04 on 5 March 2026
    // gives 202603050904.
    QCOMPARE(path, TestEnvironment::userFilesDir() + "/Staff_Login_Data_Report_202603050904.pdf");
}

void TestReportOutput::pdfIsWrittenAndOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Report.pdf");
    OpenedUrlRecorder opened;
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    // The callback does the printing into the file name it is handed; printAndOpen then decides
    // from the result whether to open it.
    QVERIFY(Kalvex::ReportPdfOutput::printAndOpen(path, [&](const std::string &file) {
        formatter.begin(file, "");
        TARNCommon::ReportHead::add(&formatter, "Sales - Fish & <Chips>", {"Date: Mon 02 Mar 2026"});
        formatter.end();
    }));
    QCOMPARE(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(path)}));
    const PrintedText text = PdfReadBack::printedText(path);
    // The title was escaped on its way into the HTML, so on paper it must read with its original &
    // and < again.
    QVERIFY2(text.contains("Sales - Fish & <Chips>"), qPrintable(text.asRead()));
    QVERIFY(text.contains("Date: Mon 02 Mar 2026"));
    QVERIFY(text.contains("As at: "));
    // The logo is the only picture in this report.
    QCOMPARE(PdfReadBack::imageCount(path), 1);
}

void TestReportOutput::pdfThatIsNotWrittenIsReportedAndNotOpened_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("olderFileExists");
    // A folder that cannot be made: a file stands in its place.
    QTest::newRow("folder cannot be made") << "blocker/Report.pdf" << false;
    // An older report of the same name must not pass for the new one.
    QTest::newRow("older file, nothing printed") << "Report.pdf" << true;
}

void TestReportOutput::pdfThatIsNotWrittenIsReportedAndNotOpened()
{
    QFETCH(QString, fileName);
    QFETCH(bool, olderFileExists);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // The blocker exists in both cases, but only matters where the path needs a folder of that
    // name.
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    if (olderFileExists) {
        // The scope closes the older file before printing starts, so its content is on disk and no
        // handle stays open.
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("%PDF-1.4 older report");
    }
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    const bool printed = Kalvex::ReportPdfOutput::printAndOpen(path, [&](const std::string &file) {
        if (olderFileExists)
            return;   // a printer that writes nothing
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        formatter.begin(file, "");
        TARNCommon::ReportHead::add(&formatter, "Lost");
        formatter.end();
    });
    QVERIFY(!printed);
    QVERIFY(opened.urls().isEmpty());
    // Nothing is left behind: no older report, and no empty file made for the new one.
    QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QCOMPARE(answerer.seenTitles(), QStringList("Report Not Written"));
    QVERIFY(answerer.seenTexts().value(0).contains(path));
}

namespace {
enum class Opened { ReportPdf, CsvFile, WebAddress };
}
// QVariant carries the test data, so the enum must be declared as a metatype before addColumn uses
// it, and outside any namespace.
Q_DECLARE_METATYPE(Opened)

void TestReportOutput::whatNoProgramOpensIsNamed_data()
{
    QTest::addColumn<Opened>("opened");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("hidden");
    QTest::newRow("report") << Opened::ReportPdf << "Sales_Report.pdf" << QString();
    QTest::newRow("csv export") << Opened::CsvFile << "Export.csv" << QString();
    // A signed link names its page, never its signature.
    QTest::newRow("signed link") << Opened::WebAddress << "https://docs.example.test/manual.pdf"
                                 << "sig=S3CRET";
}

void TestReportOutput::whatNoProgramOpensIsNamed()
{
    // No viewer takes anything on the offscreen platform, as on a desktop without one.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QFETCH(Opened, opened);
    QFETCH(QString, named);
    QFETCH(QString, hidden);
    QTemporaryDir dir;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // Starts as true so that a case that forgot to store its result would fail the check below.
    bool taken = true;
    QString expected = named;
    switch (opened) {
    case Opened::ReportPdf:
        expected = QDir::toNativeSeparators(dir.filePath(named));
        taken = Kalvex::ReportPdfOutput::printAndOpen(dir.filePath(named), [](const std::string &file) {
            TARNHtmlReportFormatter formatter(QPrinter::Portrait);
            formatter.begin(file, "");
            TARNCommon::ReportHead::add(&formatter, "Sales");
            formatter.end();
        });
        // The report itself was written; only opening it failed. That is why the box is titled
        // "Could Not Open" and not "Report Not Written".
        QVERIFY(QFileInfo(dir.filePath(named)).size() > 0);
        break;
    case Opened::CsvFile:
        expected = QDir::toNativeSeparators(dir.filePath(named));
        taken = Kalvex::CsvWriter::writeFileAndOpen(dir.filePath(named), {"a,b"});
        QVERIFY(QFileInfo::exists(dir.filePath(named)));
        break;
    case Opened::WebAddress:
        // The address is joined as page, question mark, signature; the box may show the part
        // before the question mark only.
        taken = Kalvex::DesktopOpener::open(QUrl(named + "?" + hidden));
        break;
    }
    QVERIFY(!taken);
    QCOMPARE(answerer.seenTitles(), QStringList("Could Not Open"));
    // A file is named in the box's text; an address stands in its details.
    const QString text = answerer.seenTexts().value(0);
    const QString told = text + QLatin1Char('\n') + answerer.seenDetails().value(0);
    // For files the text alone must hold the path, while for an address the details count too. The
    // hidden part is searched for in both.
    QVERIFY2((opened == Opened::WebAddress ? told : text).contains(expected), qPrintable(told));
    if (!hidden.isEmpty())
        QVERIFY2(!told.contains(hidden), qPrintable(told));
}

TARN_TEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
