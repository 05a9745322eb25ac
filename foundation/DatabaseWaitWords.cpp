#include "DatabaseWaitWords.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace Kalvex {

namespace {

// Until the database layer sets them: the program's defaults.
int lockWaitBound = 20;
int answerWaitBound = 300;

QString tr(const char *text)
{
    return QCoreApplication::translate("Kalvex::DatabaseWaitWords", text);
}

QString secondsText(int seconds)
{
    return seconds == 1 ? tr("1 second") : tr("%1 seconds").arg(seconds);
}

// The database's own words for a wait that ended a statement, with what the driver adds to
// them: the server's when its wait for a row's or a table's lock ran out, and the client
// library's when the server sent nothing for the read or write time-out (the same as for a
// connection that broke while a statement ran: the library cannot tell them apart).
const QRegularExpression &lockWaitPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:Error is\\s+)?Lock wait timeout exceeded(?:;\\s*try restarting transaction)?"
                       "(?:\\s+QMYSQL3?:\\s*Unable to [A-Za-z ]*[A-Za-z])?\\.?"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &answerWaitPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:Error is\\s+)?Lost connection to [^\\n]*?during query"
                       "(?:\\s+QMYSQL3?:\\s*Unable to [A-Za-z ]*[A-Za-z])?\\.?"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

void DatabaseWaitWords::setBounds(int lockWaitSeconds, int answerWaitSeconds)
{
    lockWaitBound = lockWaitSeconds;
    answerWaitBound = answerWaitSeconds;
}

QString DatabaseWaitWords::sentenceFor(const QString &line)
{
    if (line.contains(lockWaitPattern()))
        return tr("The database did not answer within %1: another user's change held the data "
                  "that this needs (a lock wait). Try again once the other change is done.")
            .arg(secondsText(lockWaitBound));
    if (line.contains(answerWaitPattern()))
        return tr("The database server did not answer within %1, or the connection to it broke "
                  "while it worked on a statement.")
            .arg(secondsText(answerWaitBound));
    return QString();
}

MessageMaterial DatabaseWaitWords::named(const MessageMaterial &parts, const QString &details)
{
    MessageMaterial result = parts;
    QStringList kept;
    QStringList told;
    QStringList serverLines;
    const QStringList readable = parts.readable.split(QLatin1Char('\n'));
    for (const QString &line : readable) {
        const QString sentence = sentenceFor(line);
        if (sentence.isEmpty()) {
            kept << line;
            continue;
        }
        serverLines << line.trimmed();
        // The database's words give way to the sentence (said once); the program's own words
        // around them stay, what follows a dash on a line of its own.
        const QRegularExpressionMatch words = line.contains(lockWaitPattern())
                                                  ? lockWaitPattern().match(line)
                                                  : answerWaitPattern().match(line);
        const QString before = line.left(words.capturedStart()).trimmed();
        QString after = line.mid(words.capturedEnd()).trimmed();
        if (after.startsWith(QLatin1Char('-')))
            after = after.mid(1).trimmed();
        const QString said = told.contains(sentence) ? QString() : sentence;
        told << sentence;
        const QString first = before.isEmpty() ? said : (said.isEmpty() ? before : before + QLatin1Char(' ') + said);
        if (!first.isEmpty())
            kept << first;
        if (!after.isEmpty())
            kept << after;
    }
    // The wait told only where the user does not look first.
    const QStringList elsewhere =
        (parts.material + QLatin1Char('\n') + details).split(QLatin1Char('\n'));
    for (const QString &line : elsewhere) {
        const QString sentence = sentenceFor(line);
        if (sentence.isEmpty() || told.contains(sentence))
            continue;
        kept << sentence;
        told << sentence;
    }
    if (told.isEmpty())
        return parts;
    result.readable = kept.join(QLatin1Char('\n'));
    for (const QString &line : qAsConst(serverLines)) {
        if (!result.material.contains(line) && !details.contains(line))
            result.material = result.material.isEmpty() ? line : result.material + QLatin1Char('\n') + line;
    }
    return result;
}

} // namespace Kalvex
