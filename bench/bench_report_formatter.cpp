// Lays out and prints to PDF a table report of N rows by 7 columns with some merged and
// coloured cells, and prints the time and the peak memory as "name: value unit" lines.
// Usage: bench_report_formatter [rows]   (default 2000)

#include "TARNHtmlReportFormatter.h"
#include "ProgramResources.h"
#include "ReportCellDirective.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Kalvex::ReportCellDirective;

namespace {

std::vector<ReportTableRow> makeRows(int rowCount)
{
    std::vector<ReportTableRow> rows;
    rows.reserve(size_t(rowCount) + 1);
    ReportTableRow header;
    const char *titles[] = {"Date", "Venue", "Sales (ex GST)", "GST", "Parties", "Guests", "Notes"};
    const int widths[] = {-1, 20, 15, 10, 10, 10, -1};
    for (int c = 0; c < 7; ++c)
        header.addCell(titles[c], widths[c], 1);
    rows.push_back(header);
    for (int r = 0; r < rowCount; ++r) {
        ReportTableRow row;
        row.addCell("2024-03-" + std::to_string(r % 28 + 1), -1, 0);
        // Every tenth row joins the venue cell of the row above.
        row.addCell(r % 10 == 1 ? ReportCellDirective::MergeColumnKeyword
                                : "Venue " + std::to_string(r / 10), -1, 0);
        row.addCell(std::to_string(1000 + r * 7) + ".50", -1, 0);
        row.addCell(std::to_string(100 + r % 97) + ".05", -1, 0);
        // Every twentieth row shows its parties in colour.
        row.addCell(r % 20 == 5 ? ReportCellDirective::colourCell(
                                      "#ffd0d0", "#a00000", "", std::to_string(r % 13))
                                : std::to_string(r % 13),
                    -1, r % 20 == 5 ? 1 : 0);
        row.addCell(std::to_string(r % 50), -1, 0);
        // Every twenty-fifth row joins the notes cell to the guests cell.
        row.addCell(r % 25 == 3 ? ReportCellDirective::MergeRowKeyword
                                : "note <b>" + std::to_string(r) + "</b>", -1, 0);
        rows.push_back(row);
    }
    return rows;
}

long peakMemoryKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace


int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TARNCommon::registerProgramResources();
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir dir;
    const std::string pdfFile = QDir(dir.path()).filePath("BenchReport.pdf").toStdString();

    QElapsedTimer total;
    total.start();
    const std::vector<ReportTableRow> rows = makeRows(rowCount);
    const qint64 buildMs = total.elapsed();

    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    QElapsedTimer step;
    step.start();
    formatter.begin(pdfFile, "");
    formatter.addImageWithCaption(":/TARNCommon/TARNLogo", "Benchmark Report", 25);
    formatter.addHeading2("Daily sales", false, 0, 255, 255, 255, 0, 0, 0);
    formatter.addParagraph("A table of " + std::to_string(rowCount) + " rows.", false, 0, 255,
                           255, 255, 0, 0, 0, 0);
    formatter.addTable(rows, 0, 217, 237, 255, 0);
    const qint64 layoutMs = step.restart();
    formatter.end();
    const qint64 printMs = step.elapsed();

    // Every operation lets pending events run; compare that with what an operation costs.
    const int calls = std::max(rowCount, 1);
    step.restart();
    for (int i = 0; i < calls; ++i)
        QCoreApplication::processEvents();
    const double eventsNs = double(step.nsecsElapsed()) / calls;
    TARNHtmlReportFormatter paragraphs(QPrinter::Portrait);
    paragraphs.begin("", "");
    step.restart();
    for (int i = 0; i < calls; ++i)
        paragraphs.addParagraph("Paragraph " + std::to_string(i), false, 0, 255, 255, 255, 0, 0,
                                0, 0);
    const double paragraphNs = double(step.nsecsElapsed()) / calls;

    std::printf("rows: %d rows\n", rowCount);
    std::printf("columns: 7 columns\n");
    std::printf("build_rows: %lld ms\n", static_cast<long long>(buildMs));
    std::printf("add_table: %lld ms\n", static_cast<long long>(layoutMs));
    std::printf("layout_and_print: %lld ms\n", static_cast<long long>(printMs));
    std::printf("total: %lld ms\n", static_cast<long long>(total.elapsed()));
    std::printf("pdf_size: %lld bytes\n",
                static_cast<long long>(QFileInfo(QString::fromStdString(pdfFile)).size()));
    std::printf("event_processing: %.0f ns per operation\n", eventsNs);
    std::printf("add_paragraph: %.0f ns per operation\n", paragraphNs);
    std::printf("peak_memory: %ld KiB\n", peakMemoryKb());
    return 0;
}
