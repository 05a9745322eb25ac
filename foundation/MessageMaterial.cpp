#include "MessageMaterial.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

// "https://host/path?query", "ftp://...", the storage's "https://(hidden)/bucket/key".
const QRegularExpression &addressPattern()
{
    // Punctuation that ends a sentence or closes a bracket after an address is not part of it.
    static const QRegularExpression pattern(
        QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://\\S*[^\\s).,;:'\"\\]]"));
    return pattern;
}

// The request runner's "request was: ..." and lines that give a request, a query or a
// statement under its own label.
const QRegularExpression &requestLinePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:request|query|statement|sql)(?:\\s+(?:was|is))?\\s*:"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// "Database::getVenues->49" with the separator that follows it.
const QRegularExpression &placePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w:])[A-Za-z_~][\\w~]*(?:::[A-Za-z_~][\\w~]*)+->\\d+(?:\\s*[:-](?!\\w))?\\s*"));
    return pattern;
}

// The start of an SQL statement. Keywords count in capitals only, and only as statements
// begin: a server's "SELECT command denied to user ..." is a reason, not a statement.
const QRegularExpression &statementPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\b(?:SELECT\\b.*\\bFROM\\b|INSERT\\s+(?:IGNORE\\s+)?INTO\\b|REPLACE\\s+INTO\\b"
        "|UPDATE\\s+\\S+\\s+SET\\b|DELETE\\s+FROM\\b"
        "|(?:CREATE|ALTER|DROP|TRUNCATE)\\s+(?:TEMPORARY\\s+)?(?:TABLE|INDEX|VIEW|DATABASE)\\b)"));
    return pattern;
}

// How far a line opens brackets that later lines close.
int openBrackets(const QString &line)
{
    return line.count(QLatin1Char('(')) - line.count(QLatin1Char(')'));
}

bool hasWords(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// A line's own words with the places and addresses it names taken out; empty where nothing
// readable is left.
QString withoutMaterial(QString line)
{
    line.remove(placePattern());
    QString bare = line;
    bare.remove(addressPattern());
    if (!hasWords(bare))
        return QString();
    line.replace(addressPattern(),
                 QCoreApplication::translate("Kalvex::MessageMaterial", "(address in the details)"));
    return line.trimmed();
}

// Blank lines at either end go, and a run of them within becomes one.
QString tidied(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        const bool blank = line.trimmed().isEmpty();
        if (blank && (kept.isEmpty() || kept.last().trimmed().isEmpty()))
            continue;
        kept << line;
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    return kept.join(QLatin1Char('\n'));
}

} // namespace

namespace Kalvex {

MessageMaterial MessageMaterial::split(const QString &message)
{
    QStringList readable;
    QStringList material;
    // Brackets a statement has opened: its lines go on until they are closed.
    int statementDepth = 0;
    // A line of words that introduces material taken out whole ("run this statement:") says
    // where it went.
    const auto pointToDetails = [&readable] {
        for (int i = readable.size() - 1; i >= 0; --i) {
            const QString line = readable.at(i).trimmed();
            if (line.isEmpty())
                continue;
            if (line.endsWith(QLatin1Char(':')))
                readable[i] = line + QLatin1Char(' ')
                              + QCoreApplication::translate("Kalvex::MessageMaterial", "(in the details)");
            return;
        }
    };
    // Words left of a line whose material was taken out: what closes or ends a sentence of the
    // line before goes on that line.
    const auto keepWords = [&readable](const QString &words) {
        static const QString closing = QStringLiteral(")]}.,;:");
        if (closing.contains(words.at(0)) && !readable.isEmpty() && !readable.last().trimmed().isEmpty())
            readable.last() += words;
        else
            readable << words;
    };
    for (const QString &line : message.split(QLatin1Char('\n'))) {
        if (statementDepth > 0) {
            material << line;
            statementDepth += openBrackets(line);
            continue;
        }
        if (requestLinePattern().match(line).hasMatch()) {
            material << line;
            QString words = line;
            words.remove(requestLinePattern());
            words.remove(addressPattern());
            words = words.trimmed();
            if (hasWords(words))
                keepWords(words);
            else
                pointToDetails();
            continue;
        }
        if (statementPattern().match(line).hasMatch()) {
            material << line;
            statementDepth = openBrackets(line);
            pointToDetails();
            continue;
        }
        if (!placePattern().match(line).hasMatch() && !addressPattern().match(line).hasMatch()) {
            readable << line;
            continue;
        }
        material << line;
        const QString words = withoutMaterial(line);
        if (!words.isEmpty())
            keepWords(words);
        else if (addressPattern().match(line).hasMatch())
            pointToDetails();
    }
    if (material.isEmpty())
        return {message, QString()};
    return {tidied(readable), material.join(QLatin1Char('\n'))};
}

} // namespace Kalvex
