#pragma once

#include "ReportFormatter.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A report formatter that lays nothing out and records every operation it receives, in
// order, so that report printers can be tested without reading PDF files back.
class RecordingReportFormatter : public Kalvex::ReportFormatter
{
public:
    // One received operation. Texts are QStrings, colours QColors, in the operation's order:
    //   begin               pdfFileName, printerName
    //   end, newPage        (none)
    //   addHeading1/2/3     text, centred, indent, background, foreground
    //   addParagraph        text, centred, indent, background, style, foreground
    //   addTable            extraPadding, headerColour, headerRowCount   (+ rows)
    //   addImage            imageName, widthPercent, centred
    //   addImageWithCaption imageName, caption, pointSize
    struct Call
    {
        QString operation;
        QVariantList arguments;
        std::vector<ReportTableRow> rows;

        QVariant argument(int index) const { return arguments.value(index); }
        // "operation(argument, ...)" for failure messages.
        QString toString() const;
    };

    void begin(const std::string &pdfFileName, const std::string &printerName) override;
    void end() override;
    void newPage() override;
    void addHeading1(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                     int bgBlue, int fgRed, int fgGreen, int fgBlue) override;
    void addHeading2(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                     int bgBlue, int fgRed, int fgGreen, int fgBlue) override;
    void addHeading3(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                     int bgBlue, int fgRed, int fgGreen, int fgBlue) override;
    void addParagraph(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                      int bgBlue, int style, int fgRed, int fgGreen, int fgBlue) override;
    void addTable(const std::vector<ReportTableRow> &rows, int extraPadding, int headerRed,
                  int headerGreen, int headerBlue, int headerRowCount) override;
    void addImage(const std::string &imageName, double widthPercent, bool centred) override;
    void addImageWithCaption(const std::string &imageName, const std::string &caption,
                             int pointSize) override;
    // An A4 portrait sheet at 96 dots per inch unless a test sets other values.
    int deviceWidth() const override { return m_deviceWidth; }
    int deviceHeight() const override { return m_deviceHeight; }
    void setDeviceSize(int width, int height);

    const QList<Call> &calls() const { return m_calls; }
    QStringList operations() const;
    QList<Call> callsOf(const QString &operation) const;
    // Every table received, in order.
    QList<std::vector<ReportTableRow>> tables() const;
    // The cells of one table as text rows, for easy comparison.
    static QList<QStringList> cellTexts(const std::vector<ReportTableRow> &rows);
    // Texts of headings, paragraphs, captions and table cells, in report order.
    QStringList texts() const;
    // One line per call.
    QString describe() const;
    void clear() { m_calls.clear(); }

private:
    void record(const QString &operation, const QVariantList &arguments,
                const std::vector<ReportTableRow> &rows = {});
    void recordHeading(const QString &operation, const std::string &text, bool centred,
                       int indent, int bgRed, int bgGreen, int bgBlue, int fgRed, int fgGreen,
                       int fgBlue);

    QList<Call> m_calls;
    int m_deviceWidth = 794;
    int m_deviceHeight = 1123;
};
