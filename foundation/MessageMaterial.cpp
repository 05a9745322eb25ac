#include "MessageMaterial.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Kalvex::MessageMaterial", text);
}

// "https://host/path?query", "ftp://...", the storage's "https://(hidden)/bucket/key"; a
// request's method and path ("POST /api/Inventory/logbook/5"), and a path that can only be a
// request: one on the services' "/api/" or "/scripts/", or one with a query. (A file's path,
// where a report went, is for the user to read.)
const QRegularExpression &addressPattern()
{
    // Punctuation that ends a sentence or closes a bracket after an address is not part of it.
    static const QRegularExpression pattern(QStringLiteral(
        "[A-Za-z][A-Za-z0-9+.-]*://\\S*[^\\s).,;:'\"\\]]"
        "|\\b(?:GET|POST|PUT|PATCH|DELETE|HEAD)\\s+/[\\w.%~?=&+/-]*"
        "|(?<![\\w/.:~-])/(?:api|scripts)/[\\w.%~?=&+/-]*[\\w%~=/-]"
        "|(?<![\\w/.:~-])/(?:[\\w.%~-]+/)*[\\w.%~-]+\\?[\\w.%~-]+=[\\w.%~?=&+/-]*"));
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

// "request was: ..." after words of a sentence: the rest of the line is the request.
const QRegularExpression &requestWithinLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\s*\\brequest\\s+was\\s*:.*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A place in the program: a qualified name ("Database::getVenues", with "()" or the line
// number that "->" joins to it) or a source file ("file.php", "file.php:41", "x.cpp on line
// 9"), with the separator that follows it.
const QRegularExpression &placePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?:(?<![\\w:])[A-Za-z_~][\\w~]*(?:::[A-Za-z_~][\\w~]*)+(?:\\(\\))?(?:->\\d+)?"
        "|(?:\\b(?:in|at)\\s+)?(?<![\\w.-])[\\w/.-]*\\w\\.(?:php|cpp|cc|cxx|hpp|h|c|py|js|rb|java)\\b(?::\\d+|\\s+on\\s+line\\s+\\d+)?)"
        "(?:\\s*[:-](?!\\w))?\\s*"));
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

// Words that only label the statement after them ("Query is", "SQL:").
const QRegularExpression &statementLabelPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:query|statement|sql)(?:\\s+(?:was|is))?\\s*:?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A SELECT whose columns go on over the lines that follow ("SELECT a,").
const QRegularExpression &openSelectPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\bSELECT\\s+(?:DISTINCT\\s+)?[\\w`(*].*$"));
    return pattern;
}

// A line that goes on with a statement: one that begins with a clause of it.
const QRegularExpression &clausePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(?:\\)|(?:FROM|WHERE|AND|OR|ON|SET|VALUES|HAVING|LIMIT|OFFSET|UNION|SELECT"
        "|(?:LEFT|RIGHT|INNER|OUTER|CROSS|STRAIGHT)(?:\\s+OUTER)?\\s+JOIN|JOIN|GROUP\\s+BY|ORDER\\s+BY)\\b)"));
    return pattern;
}

// A clause of a statement standing without its beginning (a server quotes one where a
// statement failed): a clause that ends in a condition, a column or a bracket, not in words.
const QRegularExpression &clauseFragmentPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(?:FROM|WHERE|AND|OR|ON|HAVING|(?:LEFT|RIGHT|INNER)\\s+JOIN|JOIN|GROUP\\s+BY|ORDER\\s+BY)\\s+"
        "\\S*?\\s*(?:[=<>()?`]|\\bIS\\s+(?:NOT\\s+)?NULL\\b|\\w\\.\\w|\\bIN\\s*\\(|\\bBETWEEN\\b)"));
    return pattern;
}

// The server's quote of where a statement stopped making sense: "near '...' at line 13",
// the quote going on over lines.
const QRegularExpression &nearQuoteStartPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\s*\\bnear\\s+'"));
    return pattern;
}

const QRegularExpression &nearQuoteEndPattern()
{
    static const QRegularExpression pattern(QStringLiteral("'\\s+at\\s+line\\s+\\d+"));
    return pattern;
}

// A number a failure was given, standing on its own: Qt's code for a failed request.
const QRegularExpression &codeLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(?:error\\s+)?code\\s*:\\s*\\d+\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// What is left of a line once its place is taken out, when it says nothing of its own.
const QRegularExpression &fillerPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\W*(?:error|failed|failure)?\\W*$"),
                                            QRegularExpression::CaseInsensitiveOption);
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

bool hasDigits(const QString &text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

// Values without words: the dates and ids a statement was given.
bool isValuesLine(const QString &line)
{
    return !hasWords(line) && hasDigits(line);
}

// A statement line after which the statement goes on to the next.
bool endsOpen(const QString &line)
{
    static const QRegularExpression open(QStringLiteral("(?:[,=(<>+*/-]|\\b(?:AND|OR|ON|WHERE|FROM|SELECT|BY))\\s*$"));
    return open.match(line).hasMatch();
}

// A line's own words with the places and addresses it names taken out; empty where nothing
// readable is left.
QString withoutMaterial(QString line)
{
    // Addresses go first: the script an address names is no place of its own.
    const QString addressMark(QChar(0xFFFC));
    line.replace(addressPattern(), addressMark);
    line.remove(placePattern());
    // The brackets that held a place hold nothing now.
    static const QRegularExpression emptyBrackets(QStringLiteral("\\s*\\(\\s*\\)"));
    line.remove(emptyBrackets);
    QString bare = line;
    bare.remove(addressMark);
    if (!hasWords(bare) || fillerPattern().match(bare).hasMatch())
        return QString();
    line.replace(addressMark, tr("(address in the details)"));
    return line.trimmed();
}

// Blank lines at either end go, and a run of them within becomes one. A line said before is
// not said again: the same reason of two failed statements, once their statements are gone.
QString tidied(const QStringList &lines)
{
    QStringList kept;
    QStringList said;
    for (const QString &line : lines) {
        const bool blank = line.trimmed().isEmpty();
        if (blank && (kept.isEmpty() || kept.last().trimmed().isEmpty()))
            continue;
        if (!blank && said.contains(line.trimmed()))
            continue;
        if (!blank)
            said << line.trimmed();
        kept << line;
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    return kept.join(QLatin1Char('\n'));
}

// Goes through a message line by line, sorting each line into the words a user reads and the
// material behind them.
class Splitter
{
public:
    explicit Splitter(const QString &message) : m_lines(message.split(QLatin1Char('\n'))) {}

    Kalvex::MessageMaterial run();

private:
    void takeLine(int index);
    // Where a statement begins on the line; -1 where none does.
    int statementStart(int index) const;
    bool continuesStatement(int index) const;
    void pointToDetails();
    void keepWords(const QString &words);

    const QStringList m_lines;
    QStringList m_readable;
    QStringList m_material;
    // Brackets a statement has opened: its lines go on until they are closed.
    int m_statementDepth = 0;
    bool m_inStatement = false;
    bool m_inQuote = false;
};

Kalvex::MessageMaterial Splitter::run()
{
    // A message of values alone (a booking's reference, a count) is what the box has to say.
    if (!hasWords(m_lines.join(QLatin1Char('\n'))))
        return {m_lines.join(QLatin1Char('\n')), QString()};
    for (int i = 0; i < m_lines.size(); ++i)
        takeLine(i);
    if (m_material.isEmpty())
        return {m_lines.join(QLatin1Char('\n')), QString()};
    return {tidied(m_readable), m_material.join(QLatin1Char('\n'))};
}

int Splitter::statementStart(int index) const
{
    const QString &line = m_lines.at(index);
    const QRegularExpressionMatch whole = statementPattern().match(line);
    if (whole.hasMatch())
        return whole.capturedStart();
    const QRegularExpressionMatch open = openSelectPattern().match(line);
    if (!open.hasMatch())
        return -1;
    const bool goesOn = endsOpen(line)
                        || (index + 1 < m_lines.size() && clausePattern().match(m_lines.at(index + 1)).hasMatch());
    return goesOn ? open.capturedStart() : -1;
}

bool Splitter::continuesStatement(int index) const
{
    const QString &line = m_lines.at(index);
    if (line.trimmed().isEmpty())
        return false;
    return m_statementDepth > 0 || endsOpen(m_lines.at(index - 1))
           || clausePattern().match(line).hasMatch();
}

// A line of words that introduces material taken out whole ("run this statement:") says
// where it went.
void Splitter::pointToDetails()
{
    for (int i = m_readable.size() - 1; i >= 0; --i) {
        const QString line = m_readable.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (line.endsWith(QLatin1Char(':')))
            m_readable[i] = line + QLatin1Char(' ') + tr("(in the details)");
        return;
    }
}

// Words left of a line whose material was taken out: what closes or ends a sentence of the
// line before goes on that line.
void Splitter::keepWords(const QString &words)
{
    static const QString closing = QStringLiteral(")]}.,;:");
    if (words.isEmpty())
        return;
    if (closing.contains(words.at(0)) && !m_readable.isEmpty() && !m_readable.last().trimmed().isEmpty())
        m_readable.last() += words;
    else
        m_readable << words;
}

void Splitter::takeLine(int index)
{
    const QString &line = m_lines.at(index);
    if (m_inQuote) {
        // The server's quote of a statement ends at "' at line N"; its words go on after it.
        m_material << line;
        const QRegularExpressionMatch end = nearQuoteEndPattern().match(line);
        if (!end.hasMatch())
            return;
        m_inQuote = false;
        const QString after = line.mid(end.capturedEnd()).trimmed();
        if (hasWords(after))
            keepWords(after);
        return;
    }
    if (m_inStatement && continuesStatement(index)) {
        m_material << line;
        m_statementDepth = qMax(0, m_statementDepth + openBrackets(line));
        return;
    }
    m_inStatement = false;
    m_statementDepth = 0;
    if (requestLinePattern().match(line).hasMatch()) {
        m_material << line;
        QString words = line;
        words.remove(requestLinePattern());
        words.remove(addressPattern());
        words = words.trimmed();
        if (hasWords(words))
            keepWords(words);
        else
            pointToDetails();
        return;
    }
    const int statementAt = statementStart(index);
    if (statementAt >= 0) {
        m_material << line;
        m_inStatement = true;
        m_statementDepth = qMax(0, openBrackets(line));
        // Words before it that are more than its label stay ("Saving failed:").
        const QString before = line.left(statementAt);
        const QString words = statementLabelPattern().match(before).hasMatch() ? QString() : withoutMaterial(before);
        if (!words.isEmpty())
            keepWords(words);
        pointToDetails();
        return;
    }
    if (clauseFragmentPattern().match(line).hasMatch()) {
        m_material << line;
        m_inStatement = true;
        m_statementDepth = qMax(0, openBrackets(line));
        return;
    }
    const QRegularExpressionMatch quote = nearQuoteStartPattern().match(line);
    if (quote.hasMatch() || isValuesLine(line) || codeLinePattern().match(line).hasMatch()) {
        m_material << line;
        if (!quote.hasMatch())
            return;
        // The server's words before its quote stay: "You have an error in your SQL syntax".
        const QRegularExpressionMatch end = nearQuoteEndPattern().match(line, quote.capturedEnd());
        m_inQuote = !end.hasMatch();
        QString words = line.left(quote.capturedStart());
        if (end.hasMatch())
            words += line.mid(end.capturedEnd());
        words = withoutMaterial(words);
        if (!words.isEmpty())
            keepWords(words);
        return;
    }
    QString rest = line;
    const bool request = rest.contains(requestWithinLinePattern());
    rest.remove(requestWithinLinePattern());
    if (!request && !placePattern().match(rest).hasMatch() && !addressPattern().match(rest).hasMatch()) {
        m_readable << line;
        return;
    }
    m_material << line;
    const QString words = withoutMaterial(rest);
    if (!words.isEmpty())
        keepWords(words);
    if (request || addressPattern().match(rest).hasMatch())
        pointToDetails();
}

} // namespace

namespace Kalvex {

MessageMaterial MessageMaterial::split(const QString &message)
{
    return Splitter(message).run();
}

} // namespace Kalvex
