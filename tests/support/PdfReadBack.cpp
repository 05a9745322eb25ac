#include "PdfReadBack.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString PdfReadBack::text(const QString &pdfFile, int firstPage, int lastPage)
{
    QStringList arguments;
    if (firstPage > 0)
        arguments << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        arguments << QStringLiteral("-l") << QString::number(lastPage);
    arguments << pdfFile << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), arguments);
}

int PdfReadBack::pageCount(const QString &pdfFile)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdfFile});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                           QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
