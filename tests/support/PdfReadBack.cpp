/*
 * Reads a PDF back by running the Poppler command line tools and parsing what they print, or, for
 * a page's picture, loading the file they write. The text, counts and word boxes all come through
 * runTool(), whose empty result stands for a failure, so each caller decides what an empty output
 * means to it.
 */
#include "PdfReadBack.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>

namespace {

// Gives the tool's standard output, or a null string when it does not start, runs past 30 seconds,
// crashes or exits with a code other than 0.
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

QString PdfReadBack::text(const QString &pdfFile, int firstPage, int lastPage, Order order)
{
    QStringList arguments;
    if (order == Order::AsPlaced)
        arguments << QStringLiteral("-layout");
    // Pages count from 1; 0 or less leaves the option out, so the tool starts at the first page or
    // runs to the last.
    if (firstPage > 0)
        arguments << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        arguments << QStringLiteral("-l") << QString::number(lastPage);
    // The "-" sends the text to standard output, where runTool() reads it, instead of to a file.
    arguments << pdfFile << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), arguments);
}

PrintedText PdfReadBack::printedText(const QString &pdfFile, int firstPage, int lastPage, Order order)
{
    return PrintedText(text(pdfFile, firstPage, lastPage, order));
}

int PdfReadBack::pageCount(const QString &pdfFile)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdfFile});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                           QRegularExpression::MultilineOption)
            .match(info);
    // A failed pdfinfo leaves nothing to match, so it gives -1 too.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int PdfReadBack::imageCount(const QString &pdfFile)
{
    // "pdfimages -list" prints two header lines, then one line per picture; a picture's
    // transparency mask has a line of its own of type "smask".
    const QString list = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfFile});
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without the two header lines the tool failed, which gives -1; a PDF without pictures has the
    // headers alone and gives 0.
    if (lines.size() < 2)
        return -1;
    int count = 0;
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].simplified().split(QLatin1Char(' '));
        // The columns start with page, number and type, so index 2 is the type; value() gives an
        // empty string for a shorter line.
        if (columns.value(2) == QLatin1String("image"))
            ++count;
    }
    return count;
}

QList<PdfWord> PdfReadBack::words(const QString &pdfFile, QSizeF *pageSize)
{
    // "pdftotext -bbox" writes an HTML page with a <page> element per page and a <word>
    // element per word, its box in xMin, yMin, xMax and yMax attributes.
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    const QRegularExpression element(QStringLiteral(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.-]+)\" "
        "yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = element.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Group 1 is filled only by a page element, so the words that follow take that page's
        // number, from 1. With several pages, pageSize ends up with the last one's size.
        if (!match.captured(1).isEmpty()) {
            ++page;
            if (pageSize)
                *pageSize = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
            continue;
        }
        PdfWord word;
        word.page = page;
        // The word is still HTML here, so "&amp;" has to be turned back into "&".
        word.text = QTextDocumentFragment::fromHtml(match.captured(7)).toPlainText();
        word.box = QRectF(QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()),
                          QPointF(match.captured(5).toDouble(), match.captured(6).toDouble()));
        words.append(word);
    }
    return words;
}

QImage PdfReadBack::pageImage(const QString &pdfFile, int page, int dotsPerInch)
{
    // The directory goes when the function returns, by which time the image has been loaded into
    // memory.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString pageNumber = QString::number(page);
    // With -singlefile the tool adds no page number to the name, so the file is page.png. Its
    // result is not looked at: a missing file gives a null image.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"), pageNumber,
             QStringLiteral("-l"), pageNumber, QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdfFile, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}
