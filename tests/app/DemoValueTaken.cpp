/*
 * Judges a run in which a changed value was accepted, by comparing what the program showed and
 * sent with what it showed and sent when the value was healthy. The comparison starts from the
 * places where the healthy value appeared and asks, for each, whether the new value arrived there
 * in its stead; times moved into a daylight-saving gap take a path of their own that compares day
 * and time of day. Each finding is a sentence, and an empty list means nothing was found. A
 * separate step strips the changed value from the shown data, so that a later check for blanks and
 * zeros does not blame the program for what the service sent. No state is kept between calls.
 */
#include "DemoValueTaken.h"

#include "DemoWallTime.h"
#include "PrintedText.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Whether two places of what was sent are the same member of two records of one list in one
// thing sent ("sent 0: body.settings[1].name" and "sent 0: body.settings[0].name").
bool sameMemberOfAnotherRecord(const QString &place, const QString &other)
{
    static const QRegularExpression index(QStringLiteral("\\[\\d+\\]"));
    // Every index is blanked before comparing, so "sent 0: body.settings[1].name" and "sent 0:
    // body.settings[0].name" both become "sent 0: body.settings[].name". The "sent 0" part has no
    // brackets and still keeps different things sent apart.
    return place != other && place.contains(index) && QString(place).replace(index, QStringLiteral("[]")) == QString(other).replace(index, QStringLiteral("[]"));
}

} // namespace

QStringList DemoValueTaken::dayForms()
{
    return {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd"),
            QStringLiteral("dd MMM yyyy"), QStringLiteral("d MMM yyyy"), QStringLiteral("ddd MMM d yyyy")};
}

bool DemoValueTaken::showsDay(const QString &text, const QDate &day)
{
    // The day must be valid: an invalid QDate formats as an empty string, which would leave a
    // pattern of two lookarounds that matches nearly any text.
    for (const QString &form : dayForms()) {
        // The day as a date of its own: not the end of another day's digits or words ("15/2/2026"
        // holds "5/2/2026"), nor the start of a longer number.
        const QRegularExpression written(QStringLiteral("(?<!\\w)%1(?!\\d)")
                                             .arg(QRegularExpression::escape(day.toString(form))));
        if (written.match(text).hasMatch())
            return true;
    }
    return false;
}

bool DemoValueTaken::showsToday(const QString &text)
{
    return showsDay(text, QDate::currentDate());
}

bool DemoValueTaken::mayBeAbsent(const QString &form)
{
    // "optional" is matched as a prefix because more words follow it; the other forms must match
    // exactly.
    return form.startsWith(QLatin1String("optional")) || form == QLatin1String("presence") || form == QLatin1String("raw")
           || form == QLatin1String("shown");
}

QStringList DemoValueTaken::faults(const QString &member, const QString &form, const QJsonValue &healthy,
                                   const DemoMemberChange &change, const DemoFlowOutput &read, const DemoFlowOutput &taken)
{
    QStringList faults;
    const bool absent = change.removesValue();
    // This comes before the early returns below, so a missing required member is reported even
    // where its healthy value could not be searched for.
    if (absent && !mayBeAbsent(form))
        faults << QStringLiteral("the answer had no %1, which the program reads as %2, and nothing said that it could not be read")
                      .arg(member, form);
    // A shifted time may be written in another form at each place, so it is compared as day and
    // time of day instead of by the text matching below.
    if (change.way() == DemoMemberChange::DaylightGap)
        return faults + timeFaults(healthy, change, read, taken);
    // Without a healthy value that can be found there are no places to compare, so only the
    // finding above, if there was one, is returned.
    if (!DemoFlowOutput::findable(healthy))
        return faults;
    const std::optional<double> healthyNumber = DemoFlowOutput::numberOf(healthy);
    // Counts texts, not occurrences: a text that shows the value twice counts once. A healthy
    // value that reads as a number is matched as a number, any other as text.
    const auto showingHealthy = [&](const QStringList &texts) {
        return std::count_if(texts.cbegin(), texts.cend(), [&](const QString &text) {
            return healthyNumber ? DemoFlowOutput::textShowsNumber(text, *healthyNumber)
                                 : DemoFlowOutput::textShowsText(text, healthy.toString());
        });
    };
    // Only places that showed the healthy value are judged; a place that appears in the changed
    // run alone is not visited.
    for (const QString &place : read.placesShowing(healthy)) {
        const QStringList was = read.textsAt(place);
        const QStringList now = taken.textsAt(place);
        const QString shownNow = now.isEmpty() ? QStringLiteral("nothing")
                                               : QStringLiteral("\"%1\"").arg(now.join(QStringLiteral("\", \"")).left(160));
        const bool sent = place.startsWith(QLatin1String("sent "));
        if (change.keepsMeaning()) {
            // The value means the same in both runs, so it must show at least as often: two texts
            // before and one now is a fault, three now is not.
            if (showingHealthy(now) < showingHealthy(was))
                faults << QStringLiteral("%1 shows %2 where the service sent the value it showed as \"%3\" as a %4")
                              .arg(place, shownNow, was.join(QStringLiteral("\", \"")).left(160),
                                   change.value().isString() ? QStringLiteral("text") : QStringLiteral("number"));
        } else if (sent) {
            // Tests one sent member against the change: nothing carried where the value was left
            // out, else the equal number, else the identical text. A change with neither a number
            // nor a text to compare is accepted as it is.
            const auto carriesAsSent = [&](const QString &at) {
                const QJsonValue carried = taken.sentAt(at);
                const std::optional<double> carriedNumber = DemoFlowOutput::numberOf(carried);
                const bool nothingCarried = carried.isUndefined() || carried.isNull() || (carried.isString() && carried.toString().isEmpty());
                return absent                          ? nothingCarried
                       : change.shownNumber()          ? carriedNumber && *carriedNumber == *change.shownNumber()
                       : !change.shownText().isEmpty() ? carried.isString() && carried.toString() == change.shownText()
                                                       : true;
            };
            // The records of a list sent may go in another order than they came (settings sent
            // in the order of their names, one of which changed): the same member of another
            // record of that list, in the same thing sent, carrying the value as sent carries it.
            const QStringList carriedElsewhere = absent ? QStringList() : taken.placesShowing(change.value());
            // placesShowing only proposes candidates; each must also be the same member of another
            // record and pass the exact comparison, so a look-alike elsewhere does not excuse this
            // place.
            const bool asSent = carriesAsSent(place) || std::any_of(carriedElsewhere.cbegin(), carriedElsewhere.cend(), [&](const QString &at) {
                                    return sameMemberOfAnotherRecord(place, at) && carriesAsSent(at);
                                });
            // QJsonDocument holds only an array or object, so the value is wrapped to print it: 42
            // becomes "[42]", and mid and chopped cut that back to "42".
            if (!asSent)
                faults << QStringLiteral("%1 carries %2 where the service sent %3")
                              .arg(place, shownNow,
                                   absent ? QStringLiteral("no value")
                                          : QString::fromUtf8(QJsonDocument(QJsonArray{change.value()}).toJson(QJsonDocument::Compact))
                                                .mid(1).chopped(1));
        } else if (change.keepsType()) {
            // Wherever the healthy value no longer shows, the value shows as it was sent: every
            // character, every digit. A report is read back from its page, where a text that
            // grew may break over lines of its cell.
            const std::optional<double> number = change.shownNumber();
            // Only as many texts as lost the healthy value must show the new one: with 3 before
            // and 1 now, 2 are needed. If none was lost, nothing is asked, as the place may draw
            // on other records with the same value.
            const int lost = showingHealthy(was) - showingHealthy(now);
            const bool printed = place == QLatin1String("report");
            const int shownAsSent = std::count_if(now.cbegin(), now.cend(), [&](const QString &text) {
                if (number)
                    return DemoFlowOutput::textShowsNumberWhole(text, *number);
                return printed ? PrintedText(text).containsAcrossCells(change.shownText())
                               : DemoFlowOutput::textShowsText(text, change.shownText());
            });
            if (shownAsSent < lost)
                faults << QStringLiteral("%1 shows %2 where the service sent %3")
                              .arg(place, shownNow,
                                   QString::fromUtf8(QJsonDocument(QJsonArray{change.value()}).toJson(QJsonDocument::Compact))
                                       .mid(1).chopped(1));
        } else if (absent && place.startsWith(QLatin1String("view: "))) {
            // With no value sent, a view may go blank, but a date of today that was not among its
            // texts before suggests a default was filled in. A text already there in the healthy
            // run is not held against it.
            for (const QString &text : now)
                if (!was.contains(text) && showsToday(text))
                    faults << QStringLiteral("%1 shows \"%2\" where the service sent no value").arg(place, text.left(120));
        }
    }
    return faults;
}

QStringList DemoValueTaken::timeFaults(const QJsonValue &healthy, const DemoMemberChange &change, const DemoFlowOutput &read,
                                       const DemoFlowOutput &taken)
{
    const DemoWallTime was(healthy.toString());
    const QString sentText = change.value().toString();
    // Without a healthy time to start from no place can be chosen, so this one finding stands for
    // the whole comparison.
    if (!was.isValid())
        return {QStringLiteral("the service's healthy value \"%1\" is no time of a form the read test knows").arg(healthy.toString())};
    const DemoWallTime sent(sentText);
    const auto showsHealthyDay = [&was](const QString &text) { return DemoWallTime::showsDay(text, was.day()); };
    // Both parts must agree, but the written form may differ, so a time sent on in another layout
    // still counts as carried.
    const auto carriesTime = [](const QString &text, const DemoWallTime &time) {
        const DemoWallTime carried(text);
        return carried.isValid() && carried.day() == time.day() && carried.timeOfDay() == time.timeOfDay();
    };
    QStringList faults;
    // A place is visited if it shows the healthy day in some form or holds the healthy time
    // itself; the steps below then ask more of the two kinds separately.
    for (const QString &place : read.placesWhere([&](const QString &text) { return showsHealthyDay(text) || carriesTime(text, was); })) {
        const QStringList before = read.textsAt(place);
        const QStringList now = taken.textsAt(place);
        const QString shownNow = now.isEmpty() ? QStringLiteral("nothing")
                                               : QStringLiteral("\"%1\"").arg(now.join(QStringLiteral("\", \"")).left(160));
        if (place.startsWith(QLatin1String("sent "))) {
            // A sent member is judged by its first text, and only if it carried the full healthy
            // time before. One that merely held the day is passed over.
            if (carriesTime(before.value(0), was) && !carriesTime(now.value(0), sent))
                faults << QStringLiteral("%1 carries %2 where the service sent \"%3\"").arg(place, shownNow, sentText);
            continue;
        }
        // The time of day is looked for where it showed beside the day.
        const bool timeShown = std::any_of(before.cbegin(), before.cend(), [&](const QString &text) {
            return showsHealthyDay(text) && DemoWallTime::showsTimeOfDay(text, was.timeOfDay());
        });
        // Counts as in faults: if the healthy day stood in 4 texts and still stands in 1, at least
        // 3 must now show the day sent, with its time of day where one was shown.
        const int lost = int(std::count_if(before.cbegin(), before.cend(), showsHealthyDay))
                         - int(std::count_if(now.cbegin(), now.cend(), showsHealthyDay));
        const int shownAsSent = int(std::count_if(now.cbegin(), now.cend(), [&](const QString &text) {
            return DemoWallTime::showsDay(text, sent.day()) && (!timeShown || DemoWallTime::showsTimeOfDay(text, sent.timeOfDay()));
        }));
        if (shownAsSent < lost)
            faults << QStringLiteral("%1 shows %2 where the service sent \"%3\"").arg(place, shownNow, sentText);
    }
    return faults;
}

QMap<QString, ShownData> DemoValueTaken::withoutValueShown(QMap<QString, ShownData> shown,
                                                          const DemoMemberChange &change, const QString &form)
{
    const bool absent = change.removesValue();
    const std::optional<double> number = change.shownNumber();
    const QString text = change.shownText();
    // The map was taken by value, so the caller's data stays whole. Only texts are removed; row
    // counts, marks and filters remain, so missing rows can still be noticed afterwards.
    for (ShownData &window : shown)
        for (QStringList &texts : window.places)
            texts.erase(std::remove_if(texts.begin(), texts.end(),
                                       [&](const QString &shownText) {
                                           // The empty check matters because an empty shownText
                                           // means there is no text to match. Blanks and figures
                                           // of zero or less go only if the value was left out and
                                           // the form allows that; for a required member they stay
                                           // and can be reported.
                                           return (number && DemoFlowOutput::textShowsNumber(shownText, *number))
                                                  || (!text.isEmpty() && DemoFlowOutput::textShowsText(shownText, text))
                                                  || (absent && mayBeAbsent(form)
                                                      && (shownText.isEmpty() || holdsNothingFigure(shownText)));
                                       }),
                        texts.end());
    return shown;
}

