// Lays out and prints to PDF a table report of N rows by 7 columns with some merged and
// coloured cells, and prints the time and the peak memory as "name: value unit" lines. Then
// the costliest layout known: N rows beside one cell merged down all of them, which goes over
// many pages as one group of rows.
// Usage: bench_report_formatter [rows ...]   (default 2000 20000); the sizes run from small to
// large, each three times, and the figures are those of each size's fastest run (in processor
// time): the ratios compare the largest size with the smallest.

#include "TARNHtmlReportFormatter.h"
#include "ProgramResources.h"
#include "ReportCellDirective.h"
#include "ProcessorTime.h"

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

using ProcessorTime::cpuMs;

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

// Rows of 4 columns whose second column is one cell merged down all of them.
std::vector<ReportTableRow> makeMergedColumnRows(int rowCount)
{
    std::vector<ReportTableRow> rows;
    rows.reserve(size_t(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        ReportTableRow row;
        row.addCell("2024-03-" + std::to_string(r % 28 + 1), -1, 0);
        row.addCell(r == 0 ? std::string("Fairfield, all days")
                           : std::string(ReportCellDirective::MergeColumnKeyword),
                    -1, 0);
        row.addCell(std::to_string(1000 + r * 7) + ".50", -1, 0);
        row.addCell(std::to_string(r % 50), -1, 0);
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

// The figures of one run.
struct Timings
{
    qint64 buildMs = 0;
    qint64 layoutMs = 0;
    qint64 printMs = 0;
    qint64 totalMs = 0;
    double addTableCpuMs = 0;
    double printCpuMs = 0;
    double totalCpuMs = 0;
    qint64 pdfBytes = 0;
    long peakKb = 0;
};

// Builds, lays out and prints one report of rowCount rows.
Timings run(int rowCount)
{
    QTemporaryDir dir;
    const std::string pdfFile = QDir(dir.path()).filePath("BenchReport.pdf").toStdString();

    QElapsedTimer total;
    total.start();
    const double startCpu = cpuMs();
    const std::vector<ReportTableRow> rows = makeRows(rowCount);
    const qint64 buildMs = total.elapsed();

    QElapsedTimer step;
    double stepCpu = cpuMs();
    double addTableCpu = 0;
    qint64 layoutMs = 0;
    qint64 printMs = 0;
    {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        step.start();
        formatter.begin(pdfFile, "");
        formatter.addImageWithCaption(":/TARNCommon/TARNLogo", "Benchmark Report", 25);
        formatter.addHeading2("Daily sales", false, 0, 255, 255, 255, 0, 0, 0);
        formatter.addParagraph("A table of " + std::to_string(rowCount) + " rows.", false, 0, 255,
                               255, 255, 0, 0, 0, 0);
        formatter.addTable(rows, 0, 217, 237, 255, 0);
        layoutMs = step.restart();
        addTableCpu = cpuMs() - stepCpu;
        stepCpu = cpuMs();
        formatter.end();
        printMs = step.elapsed();
    }
    Timings timings;
    timings.printCpuMs = cpuMs() - stepCpu;
    timings.totalCpuMs = cpuMs() - startCpu;
    // The process's peak so far: the sizes run from small to large, so this is the peak
    // of this size's report.
    timings.peakKb = peakMemoryKb();
    timings.buildMs = buildMs;
    timings.layoutMs = layoutMs;
    timings.printMs = printMs;
    timings.totalMs = total.elapsed();
    timings.addTableCpuMs = addTableCpu;
    timings.pdfBytes = QFileInfo(QString::fromStdString(pdfFile)).size();
    return timings;
}

// Runs one size runs times and prints the figures of the fastest run.
Timings fastestOf(int rowCount, int runs)
{
    Timings best;
    for (int i = 0; i < runs; ++i) {
        const Timings timings = run(rowCount);
        if (i == 0 || timings.totalCpuMs < best.totalCpuMs)
            best = timings;
    }
    const std::string n = std::to_string(rowCount);
    std::printf("build_rows_%s: %lld ms\n", n.c_str(), static_cast<long long>(best.buildMs));
    std::printf("add_table_%s: %lld ms\n", n.c_str(), static_cast<long long>(best.layoutMs));
    std::printf("layout_and_print_%s: %lld ms\n", n.c_str(), static_cast<long long>(best.printMs));
    std::printf("total_%s: %lld ms\n", n.c_str(), static_cast<long long>(best.totalMs));
    std::printf("add_table_cpu_%s: %.0f ms\n", n.c_str(), best.addTableCpuMs);
    std::printf("layout_and_print_cpu_%s: %.0f ms\n", n.c_str(), best.printCpuMs);
    std::printf("total_cpu_%s: %.0f ms\n", n.c_str(), best.totalCpuMs);
    std::printf("pdf_size_%s: %lld bytes\n", n.c_str(), static_cast<long long>(best.pdfBytes));
    std::printf("peak_memory_%s: %ld KiB\n", n.c_str(), best.peakKb);
    std::fflush(stdout);
    return best;
}

// Prints the table of rowCount rows beside one merged cell, runs times, and prints the
// fastest run's processor time for adding the table and for printing it.
double timeMergedColumn(int rowCount, int runs)
{
    const std::vector<ReportTableRow> rows = makeMergedColumnRows(rowCount);
    QTemporaryDir dir;
    const std::string pdfFile = QDir(dir.path()).filePath("MergedColumn.pdf").toStdString();
    double bestAdd = 0;
    double bestPrint = 0;
    for (int i = 0; i < runs; ++i) {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        formatter.begin(pdfFile, "");
        const double start = cpuMs();
        formatter.addTable(rows, 0, 217, 237, 255, 0);
        const double added = cpuMs();
        formatter.end();
        const double printed = cpuMs();
        if (i == 0 || printed - start < bestAdd + bestPrint) {
            bestAdd = added - start;
            bestPrint = printed - added;
        }
    }
    const std::string n = std::to_string(rowCount);
    std::printf("merged_column_add_table_cpu_%s: %.0f ms\n", n.c_str(), bestAdd);
    std::printf("merged_column_layout_and_print_cpu_%s: %.0f ms\n", n.c_str(), bestPrint);
    std::fflush(stdout);
    return bestAdd + bestPrint;
}

} // namespace


int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TARNCommon::registerProgramResources();
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {2000, 20000};
    std::sort(counts.begin(), counts.end());
    const long startKb = peakMemoryKb();

    std::printf("columns: 7 columns\n");
    std::vector<Timings> timings;
    for (int count : counts)
        timings.push_back(fastestOf(count, 3));

    // Every operation lets pending events run; compare that with what an operation costs.
    const int calls = counts.front();
    QElapsedTimer step;
    step.start();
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
    std::printf("event_processing: %.0f ns per operation\n", eventsNs);
    std::printf("add_paragraph: %.0f ns per operation\n", paragraphNs);

    // Growth from the smallest size to the largest, against the growth of the rows; memory
    // counted above what the program holds before the first report.
    if (timings.size() > 1 && timings.front().totalCpuMs > 0) {
        std::printf("size_ratio: %.1f times\n", double(counts.back()) / counts.front());
        std::printf("time_ratio: %.1f times\n",
                    timings.back().totalCpuMs / timings.front().totalCpuMs);
        const long first = timings.front().peakKb - startKb;
        if (first > 0)
            std::printf("memory_ratio: %.1f times\n",
                        double(timings.back().peakKb - startKb) / first);
    }

    // The cell merged down all rows: its cost should grow as the rows do.
    std::vector<double> merged;
    for (int count : counts)
        merged.push_back(timeMergedColumn(count, 3));
    if (merged.size() > 1 && merged.front() > 0)
        std::printf("merged_column_time_ratio: %.1f times\n", merged.back() / merged.front());
    return 0;
}
