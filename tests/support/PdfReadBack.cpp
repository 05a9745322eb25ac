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

int PdfReadBack::imageCount(const QString &pdfFile)
{
    // "pdfimages -list" prints two header lines, then one line per picture; a picture's
    // transparency mask has a line of its own of type "smask".
    const QString list = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfFile});
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return -1;
    int count = 0;
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].simplified().split(QLatin1Char(' '));
        if (columns.value(2) == QLatin1String("image"))
            ++count;
    }
    return count;
}
