#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "PrintedText.h"

// One word of a PDF page as poppler reads it back: its page (from 1), its text and its box in
// points from the page's top-left corner.
struct PdfWord
{
    int page = 0;
    QString text;
    QRectF box;
};

// Reads a PDF file back with poppler's command-line tools, for checks on printed reports.
class PdfReadBack
{
public:
    // Reading order follows the text's flow, a table cell after cell; as placed, the text
    // comes in lines across the page, which suits pages painted at fixed places (labels,
    // wristbands), where lines of another size beside a text would otherwise cut into it.
    enum class Order { Reading, AsPlaced };

    // The text of pages firstPage to lastPage (counted from 1; 0 means the first or last
    // page of the file); empty when the file cannot be read.
    static QString text(const QString &pdfFile, int firstPage = 0, int lastPage = 0,
                        Order order = Order::Reading);
    // The same text for checks that do not depend on where its lines broke (PrintedText).
    static PrintedText printedText(const QString &pdfFile, int firstPage = 0, int lastPage = 0,
                                   Order order = Order::Reading);
    // The number of pages, or -1 when the file cannot be read.
    static int pageCount(const QString &pdfFile);
    // The number of pictures drawn on the pages, or -1 when the file cannot be read.
    static int imageCount(const QString &pdfFile);
    // Every word of the file with its place, page by page in reading order, and the size of
    // the pages in points; empty when the file cannot be read.
    static QList<PdfWord> words(const QString &pdfFile, QSizeF *pageSize = nullptr);
    // One page (from 1) rendered at dotsPerInch; a null image when the file cannot be read.
    static QImage pageImage(const QString &pdfFile, int page, int dotsPerInch);
};
