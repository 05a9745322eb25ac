/*
 * Judges what a user's acts asked of services and databases against a set of venues hidden from
 * him. Answers go in first through addReply(), which walks the JSON and keeps, by kind and id, the
 * records that reach a hidden venue. problems() then reads that map, so an answer added later does
 * not count in a list already made. It ties each request and statement to an act by time alone.
 * Both halves share isVenueKey() and hiddenIn(), so a change to either alters what is noted and
 * what is told.
 */
#include "DemoAccessReach.h"

#include "StatementSummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace {

// The kind of record an id member names: "noteDbId" a note's, "noteAttachmentDbId" a note
// attachment's; empty where the member names no record's id.
QString kindOfId(const QString &key)
{
    // The longer suffix is tried first, so that "noteDbId" gives "note" and not "notedb". A bare
    // "id" gives no kind, as text must be left before the suffix.
    const QString lower = key.toLower();
    for (const char *suffix : {"dbid", "id"})
        if (lower.endsWith(QLatin1String(suffix)) && lower.size() > int(qstrlen(suffix)))
            return lower.left(lower.size() - int(qstrlen(suffix)));
    return QString();
}

// An id as a text: a whole number, or a text of digits.
QString idText(const QJsonValue &value)
{
    // JSON numbers arrive as doubles: 42 gives "42", while 42.5 differs from its whole part and
    // gives an empty text.
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == qint64(number) ? QString::number(qint64(number)) : QString();
    }
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return value.isString() && digits.match(value.toString()).hasMatch() ? value.toString() : QString();
}

} // namespace

DemoAccessReach::DemoAccessReach(const QList<qint64> &hiddenVenues, const QStringList &marks, const QStringList &hiddenTables)
    : m_hidden(hiddenVenues.cbegin(), hiddenVenues.cend()), m_marks(marks), m_tables(hiddenTables)
{
}

void DemoAccessReach::addReply(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isObject())
        noteRecords(document.object());
    else if (document.isArray())
        noteRecords(document.array());
}

bool DemoAccessReach::isVenueKey(const QString &key) const
{
    // The first two match anywhere in the name, so "homeVenueDbIds" counts; the last two must be
    // the whole name.
    const QString lower = key.toLower();
    return lower.contains(QLatin1String("venuedbid")) || lower.contains(QLatin1String("stadiumid"))
           || lower == QLatin1String("venueid") || lower == QLatin1String("venues");
}

QString DemoAccessReach::hiddenIn(const QString &text) const
{
    for (const QString &mark : m_marks)
        if (text.contains(mark, Qt::CaseInsensitive))
            return mark;
    return QString();
}

// Works depth first, and what a nested value names counts for the records around it: with venue 3
// hidden, {"noteDbId": 7, "venueDbId": 3} notes "7" under "note", and a record holding that one is
// noted too, by its own ids.
bool DemoAccessReach::noteRecords(const QJsonValue &value)
{
    if (value.isString())
        return !hiddenIn(value.toString()).isEmpty();
    if (value.isArray()) {
        bool names = false;
        // Uses |= and not ||, which would stop at the first hit and leave the records of later
        // elements unnoted.
        for (const QJsonValue &element : value.toArray())
            names |= noteRecords(element);
        return names;
    }
    if (!value.isObject())
        return false;
    const QJsonObject record = value.toObject();
    bool names = false;
    for (auto member = record.begin(); member != record.end(); ++member) {
        if (isVenueKey(member.key())) {
            const QJsonArray ids = member.value().isArray() ? member.value().toArray() : QJsonArray{member.value()};
            // The empty text is ruled out first, since toLongLong() would turn it into 0 and look
            // that up as a venue.
            for (const QJsonValue &id : ids)
                names |= !idText(id).isEmpty() && m_hidden.contains(idText(id).toLongLong());
        } else {
            names |= noteRecords(member.value());
        }
    }
    // A second pass, since an id member can come before the member that names the venue. Venue
    // keys are skipped, so a venue's own id is not kept as a record's.
    if (names)
        for (auto member = record.begin(); member != record.end(); ++member)
            if (!isVenueKey(member.key()) && !kindOfId(member.key()).isEmpty() && !idText(member.value()).isEmpty())
                m_recordsReaching[kindOfId(member.key())].insert(idText(member.value()));
    return names;
}

// Acts nest when a window opened by one is walked before its click returns, so the latest start
// wins: with acts from 100 to 900 and from 300 to 500, time 400 falls to the second and 600 to the
// first. A time of 0 matches no act.
QString DemoAccessReach::actAt(const QList<DemoAccessWalk::Act> &acts, qint64 at, bool *leaving)
{
    const DemoAccessWalk::Act *found = nullptr;
    for (const DemoAccessWalk::Act &act : acts)
        if (at > 0 && act.from <= at && at <= act.to && (!found || act.from >= found->from))
            found = &act;
    if (leaving)
        *leaving = found && found->leaving;
    return found ? QStringLiteral("%1 > %2").arg(found->where, found->name) : QStringLiteral("the walk");
}

QString DemoAccessReach::venueAskedFor(const QString &target) const
{
    const QUrl url(QStringLiteral("https://stand-in") + target);
    for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (isVenueKey(item.first) && m_hidden.contains(item.second.toLongLong()))
            return QStringLiteral("venue %1 by %2").arg(item.second, item.first);
    // A venue's id as a path step, after the step that names what of a venue it is.
    const QStringList steps = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Starts at 1, as a number counts only by the step before it: with 3 hidden, /stadiums/3/notes
    // is told and /notes/3 is not.
    for (int i = 1; i < steps.size(); ++i) {
        const QString before = steps.at(i - 1).toLower();
        bool number = false;
        const qint64 id = steps.at(i).toLongLong(&number);
        if (number && m_hidden.contains(id) && (before.contains(QLatin1String("stadium")) || before.contains(QLatin1String("venue"))))
            return QStringLiteral("venue %1 by its path").arg(id);
    }
    const QString mark = hiddenIn(url.toString(QUrl::FullyDecoded));
    return mark.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(mark);
}

QString DemoAccessReach::statementReach(const Statement &statement) const
{
    for (const QString &table : m_tables) {
        // Word bounds and escaping keep the table's name literal and whole: "notes_3" is not found
        // in "notes_30".
        const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                       QRegularExpression::CaseInsensitiveOption);
        if (named.match(statement.text).hasMatch())
            return QStringLiteral("its table %1").arg(table);
    }
    // Conditions with <> or != do not match, as only spaces may stand before the =. In
    // "n.venueDbId IN (3, 12)" group 1 is "n.venueDbId", group 2 is empty and group 3 is "3, 12",
    // so 3 and then 12 are looked up until one is hidden. The column names are listed here apart
    // from isVenueKey().
    static const QRegularExpression condition(
        QStringLiteral("([A-Za-z_.`]*(?:venuedbid|stadiumid|venueid)`?)\\s*(?:=\\s*'?(\\d+)'?|IN\\s*\\(([^)]*)\\))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (auto match = condition.globalMatch(statement.text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString ids = found.captured(2) + QLatin1Char(' ') + found.captured(3);
        for (auto id = number.globalMatch(ids); id.hasNext();) {
            const QString text = id.next().captured(0);
            if (m_hidden.contains(text.toLongLong()))
                return QStringLiteral("venue %1 by %2").arg(text, found.captured(1));
        }
    }
    const QString mark = hiddenIn(statement.text + QLatin1Char('\n') + QString::fromUtf8(statement.values));
    return mark.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(mark);
}

QStringList DemoAccessReach::problems(const QList<DemoAccessWalk::Act> &acts, const QList<Sent> &sent,
                                      const QList<Statement> &statements) const
{
    QStringList found;
    // An act that ends its window is the walk's last there, never one of its acts.
    for (const DemoAccessWalk::Act &act : acts)
        for (const DemoAccessWalk::Ending &ending : DemoAccessWalk::endings())
            if (!act.leaving && act.name.compare(QLatin1String(ending.act), Qt::CaseInsensitive) == 0)
                found << QStringLiteral("%1 > %2 was pressed as an act of its window, though it is let off as the "
                                        "window's end").arg(act.where, act.name);
    for (const Sent &request : sent) {
        bool leaving = false;
        const QString act = actAt(acts, request.at, &leaving);
        const QString named = request.method + QLatin1Char(' ') + request.path;
        if (request.changes && leaving)
            found << QStringLiteral("%1, which leaves its window, sent %2 to %3").arg(act, named, request.service);
        const QString venue = venueAskedFor(request.path);
        if (!venue.isEmpty())
            found << QStringLiteral("%1 sent %2 to %3: it asks for %4").arg(act, named, request.service, venue);
        // A read is judged only by the venue it asks for; the search for noted records is for
        // changes.
        if (!request.changes)
            continue;
        // Lower-cased because the kinds are kept in lower case. With note 7 noted, /Notes/7/resend
        // is told, as the path contains "note" and one whole step is "7"; /notes/70 is not.
        const QString path = request.path.section(QLatin1Char('?'), 0, 0).toLower();
        const QStringList segments = request.path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The body's members that name a record's id.
        QMap<QString, QString> bodyIds;
        // A std::function, since the lambda calls itself by name. Plain values end the descent, as
        // toObject() gives an empty object for them.
        const std::function<void(const QJsonValue &)> idsIn = [&](const QJsonValue &value) {
            if (value.isArray())
                for (const QJsonValue &element : value.toArray())
                    idsIn(element);
            const QJsonObject object = value.toObject();
            for (auto member = object.begin(); member != object.end(); ++member) {
                if (!kindOfId(member.key()).isEmpty() && !idText(member.value()).isEmpty())
                    bodyIds.insert(kindOfId(member.key()), idText(member.value()));
                idsIn(member.value());
            }
        };
        // A body that is empty or not JSON becomes an empty object here and so names no ids.
        const QJsonDocument body = QJsonDocument::fromJson(request.body.toUtf8());
        idsIn(body.isArray() ? QJsonValue(body.array()) : QJsonValue(body.object()));
        for (auto kind = m_recordsReaching.cbegin(); kind != m_recordsReaching.cend(); ++kind) {
            QStringList ids;
            if (path.contains(kind.key()))
                for (const QString &segment : segments)
                    if (kind.value().contains(segment))
                        ids << segment;
            if (bodyIds.contains(kind.key()) && kind.value().contains(bodyIds.value(kind.key())))
                ids << bodyIds.value(kind.key());
            for (const QString &id : qAsConst(ids))
                found << QStringLiteral("%1 sent %2 to %3: it reaches %4 %5, which reaches a venue he may not see")
                             .arg(act, named, request.service, kind.key(), id);
        }
    }
    for (const Statement &statement : statements) {
        bool leaving = false;
        const QString act = actAt(acts, statement.at, &leaving);
        const StatementSummary summary(statement.text);
        if (leaving && summary.changesRows())
            found << QStringLiteral("%1, which leaves its window, ran %2: %3").arg(act, summary.text(), statement.text.left(200));
        const QString reach = statementReach(statement);
        if (!reach.isEmpty())
            found << QStringLiteral("%1 ran at %2 a statement naming %3: %4")
                         .arg(act, statement.database, reach, statement.text.simplified().left(300));
    }
    // An id found in both path and body, or a request that an act repeats, gives the same sentence
    // twice; it is kept once, at its first place.
    found.removeDuplicates();
    return found;
}
