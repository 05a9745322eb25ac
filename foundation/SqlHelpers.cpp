/*
 * Builds SELECT statements from lists, renders executed queries as readable text and converts
 * date-times between Qt and stored form. buildSelectStatement pastes its entries in as they are,
 * without quoting or escaping, so callers must pass finished SQL fragments. executedQueryText
 * works on a copy of the query's text, first replacing named placeholders and then walking the
 * question marks from left to right. The functions share no state.
 */
#include "SqlHelpers.h"

#include <QDebug>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>

namespace {

void appendList(QString &text, const QString &head, const QStringList &entries)
{
    // The heading is written only when there are entries, as a bare GROUP BY or ORDER BY would be
    // a syntax error.
    if (entries.isEmpty())
        return;
    text += head;
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += QStringLiteral(" %1 ").arg(entries.at(i));
    }
}

} // namespace

QString buildSelectStatement(const QStringList &columns, const QStringList &tables,
                             const QStringList &conditions, const QStringList &groupings,
                             const QStringList &orderings)
{
    QString text;
    if (!columns.isEmpty())
        text += QStringLiteral(" SELECT %1 ").arg(columns.join(QStringLiteral(",\n     ")));

    if (!tables.isEmpty()) {
        // The first entry is the main table, and joins follow in threes from index 1. Four entries
        // give one join; with three, 1 + 2 is not below 3, so none is written.
        text += QStringLiteral("\n  FROM %1 ").arg(tables.at(0));
        const QString rightJoin = QLatin1String(KX_SQL_RIGHT_JOIN);
        // A trailing incomplete triple is left out: a join without its condition would
        // only make the statement fail later with a less useful message.
        for (int i = 1; i + 2 < tables.size(); i += 3) {
            const QString &joinTable = tables.at(i);
            // The marker and the one character after it are cut off, so the marker, a blank and
            // orders gives RIGHT JOIN orders. Entries without the marker become left joins.
            if (joinTable.startsWith(rightJoin))
                text += QStringLiteral(" RIGHT JOIN %1 ").arg(joinTable.mid(rightJoin.size() + 1));
            else
                text += QStringLiteral("\n    LEFT JOIN %1 ").arg(joinTable);
            text += QStringLiteral(" ON %1 ").arg(tables.at(i + 1));
            text += QStringLiteral(" = %1 ").arg(tables.at(i + 2));
        }
    }

    // Tracks the first condition actually written, not the first in the list, so a leading empty
    // entry still leaves WHERE in front of the next one.
    bool firstCondition = true;
    for (const QString &condition : conditions) {
        if (condition.isEmpty())
            continue;
        text += firstCondition ? QStringLiteral("\n  WHERE ") : QStringLiteral("\n    AND ");
        text += QStringLiteral(" %1 ").arg(condition);
        firstCondition = false;
    }

    appendList(text, QStringLiteral("\n  GROUP BY "), groupings);
    appendList(text, QStringLiteral("\n  ORDER BY "), orderings);
    return text;
}

QString executedQueryText(const QSqlQuery &query)
{
    QString text = query.lastQuery();

    const QMap<QString, QVariant> named = query.boundValues();
    // Positional values carry generated names (":0", ":1", ...); replacing those would garble
    // literals such as '10:00:00', and the walk below writes positional values in anyway.
    static const QRegularExpression generatedName(QStringLiteral("^:\\d+$"));
    // The map is sorted by name and walked backwards, so a longer name is replaced before one it
    // begins with. Going forwards, :id would also hit the start of :id2 and leave a stray 2 behind
    // its value.
    for (auto it = named.constEnd(); it != named.constBegin();) {
        --it;
        if (!generatedName.match(it.key()).hasMatch())
            text.replace(it.key(), it.value().toString(), Qt::CaseSensitive);
    }

    const int valueCount = named.size();
    const QSqlDriver *driver = query.driver();
    int position = 0;
    for (int i = 0; i < valueCount;) {
        const int questionMark = text.indexOf(QLatin1Char('?'), position);
        const int quote = text.indexOf(QLatin1Char('\''), position);
        if (questionMark < 1)
            break;
        // A question mark inside a quoted literal is not a placeholder, so the walk jumps behind
        // the closing quote without using up a value. A doubled quote, as in 'it''s', reads as two
        // literals side by side and is skipped the same way.
        if (quote >= 1 && quote < questionMark) {
            const int closingQuote = text.indexOf(QLatin1Char('\''), quote + 1);
            if (closingQuote < 0)
                break;
            position = closingQuote + 1;
            continue;
        }
        const QVariant value = query.boundValue(i);
        // The field carries the value's type, which tells the driver how to quote it. For a null
        // value it stays unset and is formatted as null.
        QSqlField field(QString(), value.type());
        if (!value.isNull())
            field.setValue(value);
        // A time is written with the date and time of day bound, as the server stores them,
        // without the zone the driver would add to a UTC time.
        const QDateTime moment = value.userType() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
        const QString formatted =
            moment.isValid() && moment.timeSpec() != Qt::LocalTime
                ? QStringLiteral("'%1'").arg(moment.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")))
            : driver ? driver->formatValue(field, false)
                     : value.toString();
        text.replace(questionMark, 1, formatted);
        // Continues behind the inserted value, so a question mark within it is not taken for the
        // next placeholder.
        position = questionMark + formatted.size();
        ++i;
    }

    // Newlines are dropped, not turned into blanks. Statements from buildSelectStatement stay
    // readable because it writes blanks after each newline.
    text.remove(QLatin1Char('\n'));
    return text;
}

namespace Kalvex {
namespace SQL {

QDateTime storedDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return value;
    QDateTime whole = value;
    // Cuts instead of rounding: 10:15:42.900 becomes 10:15:42. Date and time zone are kept.
    whole.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
    return whole;
}

QDateTime getDateTimeFromVariant(const QVariant &value)
{
    const QString text = value.toString();
    // A format must fit the whole text, so one with a T and milliseconds fails here and is taken
    // by the next attempt.
    QDateTime result = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (result.isValid())
        return result;
    result = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    if (result.isValid())
        return result;
    result = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzzzzzZ"));
    if (result.isValid())
        return result;
    qDebug().noquote() << QStringLiteral("Kalvex::SQL::getDateTimeFromVariant - %1 is not a "
                                         "MySQL formatted date - trying as Sqlite")
                                  .arg(text)
                       << ".  Not Sqlite - trying precise";
    qDebug().noquote() << "Kalvex::SQL::getDateTimeFromVariant - " + text
                              + " is not precise formatted either - don't know what to do now";
    return QDateTime();
}

} // namespace SQL
} // namespace Kalvex
