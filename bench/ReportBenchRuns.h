#pragma once

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

// The report benchmarks' timed runs: prints the report runs times to path and prints the row
// count and the median time as "<name>_rows" and "<name>_pdf" lines. Returns the program's
// exit code: 1 when a run writes no file.
namespace ReportBenchRuns {

inline int timeMedian(const char *name, int rows, int runs, const QString &path,
                      const std::function<void()> &print)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        print();
        times << timer.nsecsElapsed() / 1e9;
        if (QFileInfo(path).size() <= 0) {
            std::fprintf(stderr, "The report was not written.\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%s_rows: %d rows\n", name, rows);
    std::printf("%s_pdf: %.3f s\n", name, times.at(times.size() / 2));
    return 0;
}

} // namespace ReportBenchRuns
