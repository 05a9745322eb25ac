/*
 * Shifts date-times by an offset in hours and turns stored rich-text comments into plain text,
 * telling them apart by how they begin.
 */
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

bool isStoredRichText(const QString &stored)
{
    // The match is case-sensitive and allows no leading space.
    return stored.startsWith(QLatin1String("<!DOCTYPE HTML PUBLIC"));
}

QString storedTextAsPlain(const QString &stored)
{
    return isStoredRichText(stored) ? htmlToPlainText(stored) : stored;
}
