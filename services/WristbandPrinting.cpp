/*
 * Lays out a wristband label in pixels and prints it the wanted number of times. The printer is
 * set up completely before painting starts, since the page layout decides where the painter's
 * origin lies. Every label is then painted by the same function, which puts the painter back as it
 * found it.
 */
#include "WristbandPrinting.h"

#include "NamedPrinter.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QSettings>

namespace TARNCommon {

namespace {
QFont helvetica(int pointSize)
{
    QFont font(QStringLiteral("Helvetica"), pointSize);
    return font;
}

// Paints one wristband label at the painter's origin.
void paintLabel(QPainter &painter, const QString &headline, const QString &extraText)
{
    // Paired with restore() at the end: without it the translations below would add up and shift
    // the label on each further page of a PDF.
    painter.save();
    const QPixmap logo =
        QPixmap(QStringLiteral(":/TARNCommon/TARNLogo")).scaledToHeight(70, Qt::SmoothTransformation);
    painter.drawPixmap(0, 0, logo);
    int x = logo.width() + 10;

    QString remainingHeadline = headline;
    const QString brand = QCoreApplication::translate("TARNCommon", "Vornholm");
    if (remainingHeadline.startsWith(brand)) {
        painter.setFont(helvetica(16));
        const QFontMetrics metrics = painter.fontMetrics();
        const int lineHeight = metrics.height();
        // Baseline of the upper of two lines. With a line height of 26 it is 26 + (50 - 26) / 4 =
        // 32, and the lower line follows at 58.
        const int y = lineHeight + (50 - lineHeight) / 4;
        painter.drawText(x, y, QStringLiteral("Vorn"));
        painter.drawText(x, y + lineHeight, QStringLiteral("  holm"));
        x += metrics.horizontalAdvance(QStringLiteral("Vorn "));
        // The brand is already drawn in two small lines, so only the rest of the headline is left
        // for the large font.
        remainingHeadline = remainingHeadline.mid(brand.length()).trimmed();
    }

    painter.setFont(helvetica(20));
    const int headlineHeight = painter.fontMetrics().height();
    painter.drawText(x, 20, remainingHeadline);

    painter.setFont(helvetica(16));
    painter.drawText(x, headlineHeight + 25, QStringLiteral("WARNING:"));
    const int warningWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("WARNING:  "));

    QFont smallFont = helvetica(8);
    smallFont.setKerning(false);
    painter.setFont(smallFont);
    const int smallLineHeight = painter.fontMetrics().height();
    painter.translate(x + warningWidth, headlineHeight + 10);
    const QString widestRule = QStringLiteral("Play by the rules & within your limitations.");
    painter.drawText(0, 0, QStringLiteral("Risk from falls may result in injury."));
    painter.drawText(0, smallLineHeight, widestRule);
    painter.drawText(0, 2 * smallLineHeight, QStringLiteral("Any injuries must be reported to Staff."));

    if (!extraText.isEmpty()) {
        // Counts from the origin of the small lines, not of the label: the extra text starts two
        // blanks to the right of the widest one.
        painter.translate(painter.fontMetrics().horizontalAdvance(widestRule + QStringLiteral("  ")),
                          15);
        painter.setFont(helvetica(16));
        painter.drawText(0, 0, extraText);
    }
    painter.restore();
}

} // namespace

void printWristbands(int count, const QString &headline, const QString &extraText)
{
    if (count < 1)
        return;

    const QString printerName =
        QSettings().value(QStringLiteral("CurrentWristbandPrinter")).toString();
    Kalvex::NamedPrinter namedPrinter(printerName, QStringLiteral("Wristbands"),
                                      QPrinter::ScreenResolution);
    QPrinter *printer = namedPrinter.printer();
    // Given upright, 26 mm wide and 255 mm high; the landscape orientation below turns it into a
    // strip 255 mm wide.
    printer->setPageSize(QPageSize(QSizeF(26, 255), QPageSize::Millimeter));
    printer->setFullPage(false);
    printer->setPageOrientation(QPageLayout::Landscape);
    const bool toPdf = namedPrinter.printsToPdf();
    printer->setCopyCount(toPdf ? 1 : count);
    // The label's margins are given in device pixels; the page layout takes points.
    const qreal pointsPerPixel = 72.0 / printer->resolution();
    // At 96 pixels per inch a pixel is 0.75 points, so the left margin of 250 pixels becomes 187.5
    // points and the top margin of 20 becomes 15.
    printer->setPageMargins(QMarginsF(250 * pointsPerPixel, 20 * pointsPerPixel, 0, 0),
                            QPageLayout::Point);

    QPainter painter(printer);
    // A PDF file keeps no copy count, so it gets one page per wristband instead.
    const int pages = toPdf ? count : 1;
    for (int page = 0; page < pages; ++page) {
        // The painter has already begun the first page, so a new one is due only from the second
        // label on.
        if (page > 0)
            printer->newPage();
        paintLabel(painter, headline, extraText);
    }
    // Painting must end before finish(), as the output is complete only then.
    painter.end();
    namedPrinter.finish();
}

} // namespace TARNCommon
