#include "CodePlaces.h"

#include <QRegularExpression>

QString withCodePlacesMarked(const QString &text)
{
    // A qualified name, with the line number that "->" joins to it where there is one.
    static const QRegularExpression place(
        QStringLiteral("\\b[A-Za-z_]\\w*(::[A-Za-z_~]\\w*)+(->\\d+)?"));
    QString marked = text;
    return marked.replace(place, QStringLiteral("<place>"));
}
