#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

// The report benchmarks' arguments: the number of rows (2000 when left out, 1 to 100000) and
// of timed runs (3 when left out, at least 1). Prints the usage line and returns false for
// a row count out of range.
namespace ReportBenchArguments {

inline bool read(const QStringList &arguments, const char *program, int *rows, int *runs)
{
    *rows = arguments.value(1, QStringLiteral("2000")).toInt();
    *runs = std::max(1, arguments.value(2, QStringLiteral("3")).toInt());
    if (*rows < 1 || *rows > 100000) {
        std::fprintf(stderr, "Usage: %s [rows 1..100000] [runs]\n", program);
        return false;
    }
    return true;
}

} // namespace ReportBenchArguments
