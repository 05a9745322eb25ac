// tarn_test_part [--list] PROGRAM PART PARTS [blocks]: runs part PART (1..PARTS) of a Qt Test
// program, so that CTest can run a long program's parts side by side. The program's rows (a
// data-driven function's rows, or a function without data) are taken in their own order and
// dealt out in turn: part PART runs rows PART, PART + PARTS, PART + 2 * PARTS, ... With
// "blocks", each part runs rows that follow one another instead, the PART-th of PARTS runs of
// nearly equal length: for a program whose neighbouring rows share work that each process does
// once. With --list it prints the rows it deals to the part, one a line, instead of running
// them.
//
// A part passes only when it ran exactly the rows it was dealt and each of them passed, and
// the program ended with status 0. It fails when the program lists a row twice (the tag must be
// unique: Qt Test finds a row by its tag and would run the first in place of each), when the
// program does not know a row it is asked for (Qt Test then says "Unknown testdata", stops and
// ends with 0), when a row dealt did not pass (failed, skipped or not run) or a row not dealt
// ran, and when the program ends otherwise than with status 0. The one skip that passes is
// initTestCase's where no test database server is configured: then every row of every part is
// skipped, as when the program runs whole.

#include "NoTestServer.h"
#include "PartRun.h"
#include "RowListing.h"
#include "TestResults.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString names(const QList<TestRow> &rows)
{
    QStringList names;
    for (const TestRow &row : rows)
        names << QString::fromUtf8(row.name());
    return names.join(QStringLiteral(", "));
}

int failed(const QStringList &reasons)
{
    for (const QString &reason : reasons)
        printf("FAIL!  : tarn_test_part: %s\n", qPrintable(reason));
    fflush(stdout);
    return 1;
}

bool skippedForNoServer(const TestResults &results)
{
    return results.ran().isEmpty()
        && results.wholeProgramSkip() == QLatin1String(NoTestServer::NotConfigured);
}

// Why the run of the dealt rows does not pass; empty when it passes.
QStringList failures(const QList<TestRow> &dealt, const PartRun &run, const TestResults &results)
{
    QStringList reasons;
    if (!run.failure().isEmpty())
        reasons << run.failure();
    if (run.errorOutput().contains("Unknown testdata for function"))
        reasons << QStringLiteral("the program does not know rows it was dealt (Unknown testdata)");
    if (!results.error().isEmpty())
        return reasons << QStringLiteral("its results could not be read: ") + results.error();
    if (skippedForNoServer(results))
        return reasons;

    QList<TestRow> notPassed;
    for (const TestRow &row : dealt) {
        if (!results.passed().contains(row))
            notPassed << row;
    }
    if (!notPassed.isEmpty())
        reasons << QStringLiteral("%1 of the %2 rows dealt did not pass (failed, skipped or not "
                                  "run): %3")
                       .arg(notPassed.size())
                       .arg(dealt.size())
                       .arg(names(notPassed));
    QList<TestRow> notDealt;
    for (const TestRow &row : results.ran()) {
        if (!dealt.contains(row))
            notDealt << row;
    }
    if (!notDealt.isEmpty())
        reasons << QStringLiteral("the program ran rows it was not dealt: %1").arg(names(notDealt));
    return reasons;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool listOnly = !arguments.isEmpty() && arguments.first() == QLatin1String("--list");
    if (listOnly)
        arguments.removeFirst();
    bool partOk = false;
    bool partsOk = false;
    const int part = arguments.value(1).toInt(&partOk);
    const int parts = arguments.value(2).toInt(&partsOk);
    const QString dealing = arguments.value(3, QStringLiteral("turns"));
    const bool dealingOk = dealing == QLatin1String("turns") || dealing == QLatin1String("blocks");
    if (arguments.size() < 3 || arguments.size() > 4 || !partOk || !partsOk || !dealingOk
        || part < 1 || part > parts) {
        fprintf(stderr, "usage: tarn_test_part [--list] PROGRAM PART PARTS [turns|blocks] "
                        "(1 <= PART <= PARTS)\n");
        return 2;
    }
    const QString program = arguments.first();

    const RowListing listing(program);
    if (!listing.error().isEmpty())
        return failed({listing.error()});
    const QList<TestRow> repeated = listing.repeated();
    if (!repeated.isEmpty())
        return failed({QStringLiteral("the program lists rows more than once (each tag must be "
                                      "its function's own): %1")
                           .arg(names(repeated))});
    const QList<TestRow> dealt = listing.dealt(part, parts,
                                                dealing == QLatin1String("blocks")
                                                    ? RowListing::Dealing::InBlocks
                                                    : RowListing::Dealing::InTurn);
    if (dealt.isEmpty())
        return failed({QStringLiteral("part %1 of %2 has no rows (the program has %3)")
                           .arg(part)
                           .arg(parts)
                           .arg(listing.rows().size())});
    if (listOnly) {
        for (const TestRow &row : dealt)
            printf("%s\n", row.argument().constData());
        return 0;
    }

    QTemporaryDir logs;
    if (!logs.isValid())
        return failed({QStringLiteral("no folder for the results: ") + logs.errorString()});
    const QString xmlPath = logs.filePath(QStringLiteral("results.xml"));
    const PartRun run(program, dealt, xmlPath);
    const TestResults results(xmlPath);
    const QStringList reasons = failures(dealt, run, results);
    if (!reasons.isEmpty())
        return failed(reasons);
    if (skippedForNoServer(results))
        printf("SKIP   : tarn_test_part: part %d of %d skipped its %d rows: %s\n", part, parts,
               int(dealt.size()), NoTestServer::NotConfigured);
    else
        printf("PASS   : tarn_test_part: part %d of %d ran its %d rows, each passed\n", part,
               parts, int(dealt.size()));
    return 0;
}
