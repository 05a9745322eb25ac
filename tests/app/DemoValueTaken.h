#pragma once

#include "DemoFlowOutput.h"
#include "DemoMemberChange.h"
#include "DemoViewChecks.h"

#include <QDate>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// The read test's look at a run in which the program took a wrong value of an answer as the
// service's (it told no failure): a value taken so must show and go on as the service sent it,
// and no default may stand for it.
class DemoValueTaken
{
public:
    // Whether the program reads a member in a form that lets it be absent (the reply reader's
    // "optional ...", "presence", "raw" (a value handed on as it came) or "shown" (a value a
    // list shows as it came, empty where it is null: a remote query's SQL NULL)).
    static bool mayBeAbsent(const QString &form);
    // The forms in which a view may show a day.
    static QStringList dayForms();
    // Whether a text shows the day in one of those forms, as a date of its own: "15/2/2026"
    // does not show the 5th of February.
    static bool showsDay(const QString &text, const QDate &day);
    // Whether a text shows today's date, as a date the program fills in by default would.
    static bool showsToday(const QString &text);

    // What is wrong with the run (read: what the flow gave with nothing failing; taken: with
    // the member changed): a member the program reads as required that was left out and not
    // told; where the healthy value showed (a view's place, the report, a member of what was
    // sent), a value that means the same (a number sent as the text of its digits, or back)
    // shown less often; a member of what was sent that does not carry the value as the service
    // sent it (a number beyond 32 bits whole, one below zero with its sign), or, where the
    // service left it out, carries something in its place; where a value of the healthy one's
    // type that a service may send (a text with any character, a number of many digits) was
    // taken, a view's place or the report that showed the healthy value and no longer does, not
    // showing the value as sent; a view's place showing today's date
    // where the service sent no date (a report's head shows today anyway). A view may show a figure made from the value (a sum), so what it shows of
    // a changed number is held only to not passing for a figure of nothing (withoutValueShown).
    static QStringList faults(const QString &member, const QString &form, const QJsonValue &healthy,
                              const DemoMemberChange &change, const DemoFlowOutput &read, const DemoFlowOutput &taken);
    // Of a time moved into the daylight-saving gap, what is wrong with the run: wherever the
    // healthy time's day showed (with its time of day, where that showed beside it) and no
    // longer does, the day and time of day sent not showing; a member of what was sent that
    // carried the healthy time not carrying the day and time of day sent, in whatever form.
    // Times are compared as a day and a time of day, never as a text a zone could shift.
    static QStringList timeFaults(const QJsonValue &healthy, const DemoMemberChange &change, const DemoFlowOutput &read,
                                  const DemoFlowOutput &taken);

    // The views of a run with what shows the changed value as the service sent it left out (a
    // figure below zero that was sent is the service's, not a figure of nothing), and, where the
    // member may be absent and was left out, the blanks and zeros that show its absence (a
    // service may leave out a count of none): what remains is checked as any view is, for places
    // left blank or at zero and rows left out (passingForDataByView).
    static QMap<QString, ShownData> withoutValueShown(QMap<QString, ShownData> shown, const DemoMemberChange &change,
                                                      const QString &form);
};
