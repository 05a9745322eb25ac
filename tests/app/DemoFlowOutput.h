#pragma once

#include "DemoViewChecks.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a run of a demo flow gave to see and sent: the data views of its windows, the text of its
// report, and the members of what it sent to the services. The read test finds in it where a
// value of an answer showed, and what stands there after the answer changed.
class DemoFlowOutput
{
public:
    DemoFlowOutput() = default;
    // The views by window class, the report's text read back, and each line of what reached
    // the services (its service and the JSON line the stand-ins recorded).
    DemoFlowOutput(const QMap<QString, ShownData> &shown, const QString &reportText,
                   const QList<QPair<QString, QString>> &sent);

    // Whether a user reads the number in a text ("$1,234.50" holds 1234.5), or the text.
    static bool textShowsNumber(const QString &text, double number);
    // Whether the text shows the number with every digit it has (1234.123456789, not 1234.12).
    static bool textShowsNumberWhole(const QString &text, double number);
    static bool textShowsText(const QString &text, const QString &shown);
    // Whether a value is one a user can find where it shows: a number of two digits or more,
    // or a text of three characters or more (a 1 or a "No" stands in many places).
    static bool findable(const QJsonValue &value);
    // The number or the text a value shows as.
    static std::optional<double> numberOf(const QJsonValue &value);

    // The places where the value shows: "view: Class place" for a place of a view, "report",
    // "sent N: member" for a member of the N-th thing sent ("path[2]" the third segment of its
    // path, "form.listId", "body.resource[0].id").
    QStringList placesShowing(const QJsonValue &value) const;
    // The places (as placesShowing names them) where a text stands that shows holds of: a
    // text of a view's place, the report, a sent member's value as text.
    QStringList placesWhere(const std::function<bool(const QString &)> &shows) const;
    // What stands at a place: the texts of a view's place, the report's text, or a sent member's
    // value as text; nothing where the place is not there.
    QStringList textsAt(const QString &place) const;
    // A sent member's value; undefined where it is not there.
    QJsonValue sentAt(const QString &place) const;

private:
    // The places of the views and the report where a text stands that shows holds of.
    QStringList shownPlacesWhere(const std::function<bool(const QString &)> &shows) const;

    QMap<QString, ShownData> m_shown;
    QString m_reportText;
    QList<QMap<QString, QJsonValue>> m_sent; // each line's members, "form.listId", "body.resource[0].id"
};
