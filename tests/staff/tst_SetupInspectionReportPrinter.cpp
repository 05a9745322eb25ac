/*
 * Checks which items, tables, page breaks and diagrams a venue's inspection report holds for a
 * given day, and what happens when its data cannot be read. One seeding at the start sets up
 * venues 21 to 24 and the tests share those rows, so one changed row can alter several expected
 * results. All tests but the last hand the printer a recording formatter and compare the calls it
 * received; the last prints a real PDF and reads it back. A test that hides a table has to restore
 * it for the later ones.
 */
#include "ConsoleVenueFixture.h"
#include "HiddenTable.h"
#include "SummaryMaterial.h"
#include "ModalAnswerer.h"
#include "PdfReadBack.h"
#include "RecordingReportFormatter.h"
#include "TestImages.h"
#include "SetupInspectionReportPrinter.h"
#include "TARNHtmlReportFormatter.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

namespace {

const QDate Day(2026, 3, 9);

// The image column is filled with base64 text, whose alphabet has no quote character, so the
// result can stand inside an SQL literal unescaped.
QString pngBase64(const QColor &colour)
{
    return QString::fromLatin1(TestImages::pngBytes(40, 30, colour).toBase64());
}

// The item captions and page breaks of a report, in order (the logo left out).
QStringList itemsAndBreaks(const RecordingReportFormatter &formatter)
{
    // The page break that opens the appendix counts as well. The logo arrives through the same
    // addImageWithCaption call as the items and is told apart by its first argument; the caption
    // is the second.
    QStringList seen;
    for (const auto &call : formatter.calls()) {
        if (call.operation == QLatin1String("newPage"))
            seen << QStringLiteral("break");
        else if (call.operation == QLatin1String("addImageWithCaption")
                 && !call.argument(0).toString().contains(QLatin1String("TARNLogo")))
            seen << call.argument(1).toString();
    }
    return seen;
}

} // namespace

// The setup inspection report of one venue and day, from a console database on the test
// server: items and their log tables, merged rows, paging, the diagram appendix, failures.
class TestSetupInspectionReportPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyReports_data();
    void emptyReports();
    void dayWithEntries();
    void midnightEntryBelongsToTheNextDayOnly();
    void pagingWithTenCastlesAndFourBlowers();
    void blowersOnlyStartOnANewPage();
    void failedReadsAreToldInOneBoxAndNothingIsWritten_data();
    void failedReadsAreToldInOneBoxAndNothingIsWritten();
    void failedLogQueryWritesNothing();
    void pdfReadsBack();

private:
    void seed(const QString &sql);

    ConsoleTestDatabase database;
    QString imageA;
    QString imageB;
};

// QVERIFY2 returns from this helper only: after a failed statement the test is marked as failed,
// but the caller runs on.
void TestSetupInspectionReportPrinter::seed(const QString &sql)
{
    QString error;
    QVERIFY2(database.execute(sql, &error), qPrintable(error));
}

void TestSetupInspectionReportPrinter::initTestCase()
{
    TARN_REQUIRE_DATABASE(database);
    // Each venue has its own tables, with its number at the end of the name, such as Staff_21.
    // Venue 23 gets tables but no rows, for the report without equipment.
    for (int venue : {21, 22, 23, 24}) {
        QString error;
        QVERIFY2(createConsoleVenueTables(database, venue, &error), qPrintable(error));
    }
    imageA = pngBase64(Qt::red);
    imageB = pngBase64(Qt::blue);

    // C-2 is deployed but has no log entry, so it must not appear. The doubled quote stores the
    // serial number Q'1, to show that a quote in the data does not break the queries. Rows 3 and 4
    // have no question and ticked 0, which the report prints as the castle not being used. Row 6
    // has 9 March as its submitted date but midnight on the 10th as dateTimeSystem, so it shows
    // which column decides the day. Venue 22 has ten castles and four blowers for the paging,
    // venue 24 a single blower.
    seed(QStringLiteral(R"(
INSERT INTO Equipment (equipmentCode, equipmentName, equipmentType) VALUES
 ('CAS1', 'Castle One', 'Castle'), ('CAS1-A', 'Castle One slide', 'Castle-Addon'),
 ('CAS2', 'Castle Two', 'Castle'), ('BLW', 'Blower', 'Blower'), ('VEN', 'Venue', 'Venue');
INSERT INTO Inventory (serialNumber, equipmentCode) VALUES
 ('C-1', 'CAS1'), ('C-1A', 'CAS1-A'), ('C-2', 'CAS2'), ('Q''1', 'CAS2'), ('B-1', 'BLW'), ('V-1', 'VEN'),
 ('K-01', 'CAS2'), ('K-02', 'CAS2'), ('K-03', 'CAS2'), ('K-04', 'CAS2'), ('K-05', 'CAS2'),
 ('K-06', 'CAS2'), ('K-07', 'CAS2'), ('K-08', 'CAS2'), ('K-09', 'CAS2'), ('K-10', 'CAS2'),
 ('W-1', 'BLW'), ('W-2', 'BLW'), ('W-3', 'BLW'), ('W-4', 'BLW'), ('X-1', 'BLW');
INSERT INTO StadiumEquipment (serialNumber, stadiumId, dateDeployedToStadium) VALUES
 ('C-1', 21, '2026-01-01'), ('C-1A', 21, '2026-01-01'), ('C-2', 21, '2026-01-01'),
 ('Q''1', 21, '2026-01-01'), ('B-1', 21, '2026-01-01'), ('V-1', 21, '2026-01-01'),
 ('K-01', 22, '2026-01-01'), ('K-02', 22, '2026-01-01'), ('K-03', 22, '2026-01-01'),
 ('K-04', 22, '2026-01-01'), ('K-05', 22, '2026-01-01'), ('K-06', 22, '2026-01-01'),
 ('K-07', 22, '2026-01-01'), ('K-08', 22, '2026-01-01'), ('K-09', 22, '2026-01-01'),
 ('K-10', 22, '2026-01-01'), ('W-1', 22, '2026-01-01'), ('W-2', 22, '2026-01-01'),
 ('W-3', 22, '2026-01-01'), ('W-4', 22, '2026-01-01'), ('X-1', 24, '2026-01-01');
INSERT INTO EquipmentQuestion (equipmentQuestionDbId, questionText) VALUES
 (1, 'Anchors <tight>?'), (2, 'Skirt ok?');
INSERT INTO Staff_21 (staffDbId, stadiumId, name, dataFileType) VALUES (1, 21, 'Sam <S>', 0), (2, 21, 'Kim', 0);
INSERT INTO Staff_22 (staffDbId, stadiumId, name, dataFileType) VALUES (1, 22, 'Lou', 0);
INSERT INTO Staff_24 (staffDbId, stadiumId, name, dataFileType) VALUES (1, 24, 'Lou', 0);
INSERT INTO StadiumEquipmentLog_21 (stadiumEquipmentLogDbId, serialNumber, stadiumId, equipmentQuestionDbId, staffDbId, dateTimeSystem, ticked, submittedDateTimeUTC) VALUES
 (1, 'C-1', 21, 1, 1, '2026-03-09 09:00:00', 1, '2026-03-09 00:00:00'),
 (2, 'C-1', 21, 1, 2, '2026-03-09 09:30:00', 1, '2026-03-09 00:00:00'),
 (3, 'C-1A', 21, NULL, 1, '2026-03-09 09:05:00', 0, '2026-03-09 00:00:00'),
 (4, 'C-1A', 21, NULL, 2, '2026-03-09 09:10:00', 0, '2026-03-09 00:00:00'),
 (5, 'B-1', 21, 2, 2, '2026-03-09 10:00:00', 1, '2026-03-09 00:00:00'),
 (6, 'V-1', 21, 2, 1, '2026-03-10 00:00:00', 1, '2026-03-09 00:00:00'),
 (7, 'Q''1', 21, 2, 1, '2026-03-09 11:00:00', 1, '2026-03-09 00:00:00'),
 (8, 'C-1', 21, 2, 1, '2026-03-08 12:00:00', 1, '2026-03-08 00:00:00');
INSERT INTO StadiumEquipmentLog_22 (serialNumber, stadiumId, equipmentQuestionDbId, staffDbId, dateTimeSystem, ticked, submittedDateTimeUTC) VALUES
 ('K-01', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'), ('K-02', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'),
 ('K-03', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'), ('K-04', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'),
 ('K-05', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'), ('K-06', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'),
 ('K-07', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'), ('K-08', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'),
 ('K-09', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'), ('K-10', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'),
 ('W-1', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'), ('W-2', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'),
 ('W-3', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00'), ('W-4', 22, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00');
INSERT INTO StadiumEquipmentLog_24 (serialNumber, stadiumId, equipmentQuestionDbId, staffDbId, dateTimeSystem, ticked, submittedDateTimeUTC) VALUES
 ('X-1', 24, 2, 1, '2026-03-09 08:00:00', 1, '2026-03-09 00:00:00');
)"));
    // Two images on log row 1 give that entry two table rows and two diagrams. The two-argument
    // arg() replaces both markers in one pass, so the text put in for the first is not searched
    // for the second.
    seed(QStringLiteral("INSERT INTO StadiumEquipmentLogImage_21 (stadiumEquipmentLogDbId, "
                        "comments, image, dataFileType) VALUES (1, 'torn & fixed', '%1', 0), "
                        "(1, 'torn & fixed', '%2', 0)")
             .arg(imageA, imageB));
}

void TestSetupInspectionReportPrinter::init()
{
    database.configureConsoleDeployment();
}

void TestSetupInspectionReportPrinter::emptyReports_data()
{
    QTest::addColumn<int>("venue");
    QTest::addColumn<QDate>("day");
    QTest::newRow("no equipment") << 23 << Day;
    // The equipment was deployed on 1 January, but the earliest log entry is of 8 March, so every
    // item drops out.
    QTest::newRow("equipment but no entries") << 21 << QDate(2026, 3, 1);
}

void TestSetupInspectionReportPrinter::emptyReports()
{
    QFETCH(int, venue);
    QFETCH(QDate, day);
    RecordingReportFormatter formatter;
    SetupInspectionReportPrinter printer(&formatter);
    QVERIFY(printer.printReport(venue, QStringLiteral("Penrith & Co"), day, "/tmp/none.pdf"));
    // A day without entries still counts as success and yields a whole document. The begin and end
    // calls come from printReport; a direct call of buildSetupInspectionReport records only what
    // lies between them.
    QCOMPARE(formatter.operations(),
             (QStringList{"begin", "addImageWithCaption", "addHeading3", "addParagraph", "end"}));
    QCOMPARE(formatter.callsOf("addImageWithCaption").first().argument(1).toString(),
             QStringLiteral("Vornholm Setup Inspection Report"));
    // The venue name is HTML-escaped, so its ampersand is expected as an entity. Only the start is
    // compared, because what follows "as at: " is not fixed by the test's data.
    QVERIFY(formatter.callsOf("addHeading3").first().argument(0).toString().startsWith(
        QStringLiteral("For Penrith &amp; Co, on %1, as at: ").arg(day.toString(QStringLiteral("ddd dd MMM yyyy")))));
}

void TestSetupInspectionReportPrinter::dayWithEntries()
{
    RecordingReportFormatter formatter;
    SetupInspectionReportPrinter printer(&formatter);
    // In the expected list the first break puts the blower on a new page and the last one opens
    // the appendix.
    QVERIFY(printer.buildSetupInspectionReport(21, QStringLiteral("Penrith"), Day));

    // Castles with their add-ons first, then blowers; an item without entries is left out.
    QCOMPARE(itemsAndBreaks(formatter),
             (QStringList{"CAS1 (C-1)", "CAS1-A (C-1A)", "CAS2 (Q'1)", "break", "BLW (B-1)", "break"}));
    const QList<std::vector<ReportTableRow>> tables = formatter.tables();
    // One table for each item listed above, in the same order: index 1 is the add-on C-1A and
    // index 3 the blower B-1.
    QCOMPARE(tables.size(), 4);
    // In a merged row only the first three of these columns carry the merge keyword; Comments
    // keeps its own cell for the second diagram.
    const QStringList header{"Date/Time", "Question", "Staff", "Comments"};
    // One entry with two diagrams: its second row merges into the first; a second entry for
    // the same question keeps its own time and staff.
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(0)),
             (QList<QStringList>{
                 header,
                 {"09/03/2026 09:00", "Anchors &lt;tight&gt;?", "Sam &lt;S&gt;",
                  "See Diagram 1<BR/><BR/>torn &amp; fixed"},
                 {"KX_MERGE_CELL_COLUMN_KEYWORD", "KX_MERGE_CELL_COLUMN_KEYWORD",
                  "KX_MERGE_CELL_COLUMN_KEYWORD", "See Diagram 2<BR/><BR/>torn &amp; fixed"},
                 {"09/03/2026 09:30", "Anchors &lt;tight&gt;?", "Kim", ""}}));
    // Two "not used" entries stay two rows.
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(1)),
             (QList<QStringList>{header,
                                 {"09/03/2026 09:05", "<b>Castle Not Being Used</b>", "Sam &lt;S&gt;", ""},
                                 {"09/03/2026 09:10", "<b>Castle Not Being Used</b>", "Kim", ""}}));
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(3)).value(1),
             (QStringList{"09/03/2026 10:00", "Skirt ok?", "Kim", ""}));

    // The appendix, on its own page, with the labels in order.
    const QStringList operations = formatter.operations();
    const int images = operations.lastIndexOf(QStringLiteral("addHeading2"));
    QVERIFY(images > 0);
    QCOMPARE(operations.at(images - 1), QStringLiteral("newPage"));
    QStringList appendix;
    // operations() and calls() share their positions, so the index of the heading serves for both.
    // Everything after it is taken, so an extra call at the end would fail too.
    for (const auto &call : formatter.calls().mid(images + 1))
        appendix << call.argument(0).toString();
    QCOMPARE(appendix, (QStringList{"Diagram 1<BR/>", "<BR/>", "Diagram 2<BR/>", "<BR/>"}));
}

// A day runs from its own midnight up to, but not including, the next: V-1, logged at 00:00:00 on
// the 10th, is the only item here and is absent from the list for the 9th in dayWithEntries.
void TestSetupInspectionReportPrinter::midnightEntryBelongsToTheNextDayOnly()
{
    RecordingReportFormatter formatter;
    SetupInspectionReportPrinter printer(&formatter);
    QVERIFY(printer.buildSetupInspectionReport(21, QStringLiteral("Penrith"), Day.addDays(1)));
    QCOMPARE(itemsAndBreaks(formatter), QStringList{QStringLiteral("VEN (V-1)")});
    QVERIFY(!formatter.operations().contains(QStringLiteral("addHeading2")));
}

// Every item here has one log entry. The first page takes four castles below the report's heading,
// the second five and the third the last one: 4 + 5 + 1 = 10. The blowers then start a page of
// their own, with three on it and one on the next. No break follows W-4, as there are no diagrams.
void TestSetupInspectionReportPrinter::pagingWithTenCastlesAndFourBlowers()
{
    RecordingReportFormatter formatter;
    SetupInspectionReportPrinter printer(&formatter);
    QVERIFY(printer.buildSetupInspectionReport(22, QStringLiteral("Ten"), Day));
    QCOMPARE(itemsAndBreaks(formatter),
             (QStringList{"CAS2 (K-01)", "CAS2 (K-02)", "CAS2 (K-03)", "CAS2 (K-04)", "break",
                          "CAS2 (K-05)", "CAS2 (K-06)", "CAS2 (K-07)", "CAS2 (K-08)", "CAS2 (K-09)",
                          "break", "CAS2 (K-10)", "break", "BLW (W-1)", "BLW (W-2)", "BLW (W-3)",
                          "break", "BLW (W-4)"}));
}

void TestSetupInspectionReportPrinter::blowersOnlyStartOnANewPage()
{
    RecordingReportFormatter formatter;
    SetupInspectionReportPrinter printer(&formatter);
    QVERIFY(printer.buildSetupInspectionReport(24, QStringLiteral("Blowers"), Day));
    // The page with the logo and heading is left before the first blower even though no castle was
    // printed on it.
    QCOMPARE(formatter.operations().mid(0, 5),
             (QStringList{"addImageWithCaption", "addHeading3", "addParagraph", "newPage", "addParagraph"}));
    QCOMPARE(itemsAndBreaks(formatter), (QStringList{"break", "BLW (X-1)"}));
}

void TestSetupInspectionReportPrinter::failedReadsAreToldInOneBoxAndNothingIsWritten_data()
{
    QTest::addColumn<QString>("table");
    // All three item lists depend on both of these tables, so hiding either one makes each list
    // fail.
    QTest::newRow("deployments archive") << QStringLiteral("StadiumEquipmentArchive");
    QTest::newRow("inspection log") << QStringLiteral("StadiumEquipmentLog_21");
}

// Lists that could not be read are told in one box naming each, with the server's reason once
// and nothing of the statements or the program's places, and no report is made that would pass
// for a day without inspections.
void TestSetupInspectionReportPrinter::failedReadsAreToldInOneBoxAndNothingIsWritten()
{
    QFETCH(QString, table);
    RecordingReportFormatter formatter;
    SetupInspectionReportPrinter printer(&formatter);
    ModalAnswerer answerer;
    // Only one box is expected. The second answer is a spare, so that an extra box would be closed
    // and show up in seenTitles() rather than block the test.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    HiddenTable hidden(database, table);
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    QVERIFY(!printer.printReport(21, QStringLiteral("Penrith"), Day, "/tmp/failed.pdf"));
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));

    QCOMPARE(answerer.seenTitles(), QStringList{"Error getting data"});
    const QString summary = answerer.seenTexts().at(0);
    QVERIFY2(summary.startsWith(QLatin1String("The castles and add-ons could not be read.\n"
                                              "The blowers could not be read.\n"
                                              "The venue items could not be read.\n\n")),
             qPrintable(summary));
    QVERIFY2(summary.count(QStringLiteral("doesn't exist")) == 1, qPrintable(summary));
    QVERIFY2(machineTalk(summary).isEmpty(), qPrintable(machineTalk(summary) + QLatin1String(" in\n") + summary));
    // Not even begin was recorded, so printReport has to read its data before it touches the
    // formatter.
    QVERIFY(formatter.operations().isEmpty());
}

void TestSetupInspectionReportPrinter::failedLogQueryWritesNothing()
{
    RecordingReportFormatter formatter;
    SetupInspectionReportPrinter printer(&formatter);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The item lists do not need this table, so they succeed and the failure comes from reading
    // the entries with their images, which has its own message.
    HiddenTable hidden(database, QStringLiteral("StadiumEquipmentLogImage_21"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    QVERIFY(!printer.printReport(21, QStringLiteral("Penrith"), Day, "/tmp/failed.pdf"));
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList{"Error getting data"});
    QVERIFY2(answerer.seenTexts().at(0).startsWith(QLatin1String("The inspection log could not be read.\n\n")),
             qPrintable(answerer.seenTexts().at(0)));
    QVERIFY2(answerer.seenTexts().at(0).contains(QLatin1String("StadiumEquipmentLogImage_21")),
             qPrintable(answerer.seenTexts().at(0)));
    QVERIFY(formatter.operations().isEmpty());
}

void TestSetupInspectionReportPrinter::pdfReadsBack()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("SetupInspectionReport.pdf"));
    {
        // The block ends the lives of printer and formatter before the file is read; the printer,
        // declared second, goes first.
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        SetupInspectionReportPrinter printer(&formatter);
        QVERIFY(printer.printReport(21, QStringLiteral("Penrith"), Day, file.toStdString()));
    }
    const PrintedText text = PdfReadBack::printedText(file);
    QVERIFY2(text.contains(QLatin1String("Vornholm Setup Inspection Report")), qPrintable(text.asRead()));
    QVERIFY(text.contains(QLatin1String("Castle Not Being Used")));
    // The recorded tables hold this text in escaped form; on the printed page the brackets have to
    // be plain again.
    QVERIFY(text.contains(QLatin1String("Anchors <tight>?")));
    QVERIFY(text.contains(QLatin1String("Images")));
    QVERIFY(text.contains(QLatin1String("Diagram 2")));
    // The two diagrams are the least that must be there; the count is left open upwards because
    // the logo may be counted too.
    QVERIFY(PdfReadBack::imageCount(file) >= 2);
}

TARN_TEST_MAIN(TestSetupInspectionReportPrinter)
#include "tst_SetupInspectionReportPrinter.moc"
