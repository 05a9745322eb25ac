/*
 * Starts the test program once for a set of rows, waits without a time limit until it ends, and
 * reduces the outcome to one failure text and the collected error output.
 */
#include "PartRun.h"

#include <QFile>
#include <QProcess>

#include <cstdio>

PartRun::PartRun(const QString &program, const QList<TestRow> &rows, const QString &xmlPath)
{
    QStringList arguments;
    for (const TestRow &row : rows)
        arguments << QFile::decodeName(row.argument());
    // Each -o adds a log: the XML goes to the file that TestResults reads afterwards, the text to
    // standard output.
    arguments << QStringLiteral("-o") << xmlPath + QStringLiteral(",xml") << QStringLiteral("-o")
              << QStringLiteral("-,txt");

    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const auto passOnErrorOutput = [&] {
        const QByteArray chunk = run.readAllStandardError();
        m_errorOutput += chunk;
        fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
        fflush(stderr);
    };
    QObject::connect(&run, &QProcess::readyReadStandardError, passOnErrorOutput);
    run.start(program, arguments);
    const bool finished = run.waitForFinished(-1);
    // Takes what is still buffered once the program has ended, so that the kept output is
    // complete.
    passOnErrorOutput();
    if (!finished && run.error() == QProcess::FailedToStart)
        m_failure = QStringLiteral("the program did not start: %1").arg(run.errorString());
    else if (run.exitStatus() != QProcess::NormalExit)
        m_failure = QStringLiteral("the program crashed");
    else if (run.exitCode() != 0)
        m_failure = QStringLiteral("the program exited with status %1").arg(run.exitCode());
}
