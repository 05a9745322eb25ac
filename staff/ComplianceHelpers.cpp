#include "ComplianceHelpers.h"

#include <QTextDocument>

QDateTime addHours(const QDateTime &dateTime, double hours)
{
    if (!dateTime.isValid())
        return dateTime;
    return dateTime.addSecs(qint64(hours * 3600.0));
}

QString htmlToPlainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}
