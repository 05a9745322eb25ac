/*
 * Builds the opening block of a report through the formatter passed in. The two text functions
 * return plain, translated but unescaped text that a caller can hand to add as a heading; add
 * escapes everything just before the formatter takes it.
 */
#include "ReportHead.h"

#include "ReportFormatter.h"

#include <QCoreApplication>

namespace TARNCommon {

namespace {
const char *const LogoResource = ":/TARNCommon/TARNLogo";
const int TitlePointSize = 25;

// Looks texts up under one fixed context; with no translation found, the source text comes back.
QString tr(const char *text)
{
    return QCoreApplication::translate("TARNCommon::ReportHead", text);
}
} // namespace

QString ReportHead::periodText(const QDateTime &startLocal, const QDateTime &endLocal)
{
    const QString format = QStringLiteral("ddd dd MMM yyyy");
    QString text = startLocal.toString(format);
    // An invalid end leaves the start date alone, with no " to ".
    if (endLocal.isValid())
        text += tr(" to %1").arg(endLocal.toString(format));
    return text;
}

QString ReportHead::dateHeading(const QDateTime &startLocal, const QDateTime &endLocal)
{
    return tr("Date: %1").arg(periodText(startLocal, endLocal));
}

void ReportHead::add(Kalvex::ReportFormatter *formatter, const QString &title,
                     const QStringList &headings, const QDateTime &asAt)
{
    formatter->addImageWithCaption(LogoResource, title.toHtmlEscaped().toStdString(),
                                   TitlePointSize);
    // Escaping belongs here only: text escaped earlier would turn "&" into "&amp;amp;".
    for (const QString &heading : headings) {
        formatter->addHeading2(heading.toHtmlEscaped().toStdString(), true, 0, 255, 255, 255, 0,
                               155, 228);
    }
    const QString asAtText =
        tr("As at: %1").arg(asAt.toString(QStringLiteral("ddd dd MMM yyyy hh:mm")));
    formatter->addHeading3(asAtText.toHtmlEscaped().toStdString(), true, 0, 255, 255, 255, 0,
                           155, 228);
}

} // namespace TARNCommon
