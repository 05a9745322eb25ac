#pragma once

#include <QString>

// Reads a PDF file back with poppler's command-line tools, for checks on printed reports.
class PdfReadBack
{
public:
    // The text of pages firstPage to lastPage (counted from 1; 0 means the first or last
    // page of the file); empty when the file cannot be read.
    static QString text(const QString &pdfFile, int firstPage = 0, int lastPage = 0);
    // The number of pages, or -1 when the file cannot be read.
    static int pageCount(const QString &pdfFile);
    // The number of pictures drawn on the pages, or -1 when the file cannot be read.
    static int imageCount(const QString &pdfFile);
};
