/*
 * Reduces a SQL statement to its first keyword, the table it writes and the tables it reads. The
 * constructor does the whole job once: tokens() cuts the text into words, back-quoted names and
 * signs, so that a FROM inside a string or a comment is not mistaken for a clause. The kind is
 * found first, as it decides where the target stands. The sources come last because the target is
 * left out of them. The const methods then work from these stored results.
 */
#include "StatementSummary.h"

#include <QSet>
#include <QVector>

namespace {

// One token of a statement: a word (keyword or name), a quoted name, or a sign; string
// literals and comments are left out.
struct Token
{
    // As written in the statement, but without the back quotes of a quoted name.
    QString text;
    bool quotedName = false;
    bool isWord() const { return quotedName || (!text.isEmpty() && (text.at(0).isLetterOrNumber() || text.at(0) == QLatin1Char('_'))); }
    // Case is ignored, and a back-quoted name is no keyword: a table called `from` does not open a
    // clause.
    bool is(const char *keyword) const { return !quotedName && text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0; }
};

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QVector<Token> tokens(const QString &sql)
{
    QVector<Token> found;
    int i = 0;
    const int size = sql.size();
    while (i < size) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && sql.mid(i, 3) == QLatin1String("-- "))) {
            while (i < size && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // A comment that is not closed takes the rest of the text.
            i = end < 0 ? size : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A string: a backslash escapes the next character, a doubled quote stands for one.
            ++i;
            while (i < size) {
                if (sql.at(i) == QLatin1Char('\\')) {
                    // Steps over the escaped character as well, so the quote in 'it\'s' does not
                    // end the string. A backslash as the last character puts i past size, which
                    // ends both loops.
                    i += 2;
                } else if (sql.at(i) == c) {
                    ++i;
                    if (i < size && sql.at(i) == c)
                        ++i;
                    else
                        break;
                } else {
                    ++i;
                }
            }
        } else if (c == QLatin1Char('`')) {
            // Without a closing back quote the name runs to the end of the text.
            const int end = sql.indexOf(QLatin1Char('`'), i + 1);
            Token name;
            name.text = sql.mid(i + 1, (end < 0 ? size : end) - i - 1);
            name.quotedName = true;
            found.append(name);
            i = end < 0 ? size : end + 1;
        } else if (isNameCharacter(c)) {
            const int start = i;
            while (i < size && isNameCharacter(sql.at(i)))
                ++i;
            // Digits are name characters too, while a dot is a sign: 7.5 becomes three tokens, as
            // shop.Venue does.
            found.append({sql.mid(start, i - start)});
        } else {
            found.append({QString(c)});
            ++i;
        }
    }
    return found;
}

// Words after which "(" opens a statement or a list rather than a function's arguments.
bool opensStatement(const Token &before)
{
    static const QSet<QString> keywords{
        QStringLiteral("FROM"), QStringLiteral("JOIN"), QStringLiteral("IN"), QStringLiteral("EXISTS"),
        QStringLiteral("AS"), QStringLiteral("ON"), QStringLiteral("WHERE"), QStringLiteral("AND"),
        QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("SELECT"), QStringLiteral("UNION"),
        QStringLiteral("ALL"), QStringLiteral("ANY"), QStringLiteral("SOME"), QStringLiteral("WITH"),
        QStringLiteral("RECURSIVE"), QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("WHEN")};
    if (before.quotedName)
        return false;
    // A sign before the parenthesis, as in "= (SELECT ...", opens a statement. A word outside the
    // list, as in "COUNT(", is taken for a function's name.
    return !before.isWord() || keywords.contains(before.text.toUpper());
}

} // namespace

StatementSummary::StatementSummary(const QString &statement)
{
    const QVector<Token> words = tokens(statement);
    int first = 0;
    // Parentheses around the first part, as in "(SELECT ...) UNION (SELECT ...)", would otherwise
    // hide the keyword. A text without tokens leaves the kind empty, and text() is then empty too.
    while (first < words.size() && words.at(first).text == QLatin1String("("))
        ++first;
    if (first < words.size())
        m_kind = words.at(first).text.toUpper();

    // The table named from a position on: a dotted name gives its last part, the database a
    // program names being of no matter, except for the server's own ("information_schema.TABLES");
    // a derived table ("(SELECT ...") none.
    const auto nameAt = [&words](int at) -> QString {
        if (at >= words.size() || !words.at(at).isWord())
            return QString();
        const QString first = words.at(at).text;
        QString name = first;
        // Moves on by a dot and a word at a time: shop.Venue gives Venue, and a name without a dot
        // stays as it is.
        while (at + 2 < words.size() && words.at(at + 1).text == QLatin1String(".") && words.at(at + 2).isWord()) {
            at += 2;
            name = words.at(at).text;
        }
        static const QStringList serverDatabases{QStringLiteral("information_schema"), QStringLiteral("mysql"),
                                                 QStringLiteral("performance_schema")};
        if (name != first && serverDatabases.contains(first.toLower()))
            return first.toLower() + QLatin1Char('.') + name;
        return name;
    };
    // Gives the position after the optional words. Another pass follows whenever one skipped
    // something, so their order does not matter: in "IGNORE LOW_PRIORITY Total" the first pass
    // takes IGNORE, the second LOW_PRIORITY, and the third finds nothing and stops at Total.
    const auto skipWords = [&words](int at, std::initializer_list<const char *> optional) {
        for (bool skipped = true; skipped && at < words.size();) {
            skipped = false;
            for (const char *word : optional)
                if (words.at(at).is(word)) {
                    ++at;
                    skipped = true;
                }
        }
        return at;
    };

    if (m_kind == QLatin1String("INSERT") || m_kind == QLatin1String("REPLACE")) {
        const int at = skipWords(first + 1, {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE", "INTO"});
        m_target = nameAt(at);
    } else if (m_kind == QLatin1String("UPDATE")) {
        // In "UPDATE Total JOIN Venue ..." the target is Total, and the JOIN adds Venue to the
        // sources below.
        m_target = nameAt(skipWords(first + 1, {"LOW_PRIORITY", "IGNORE"}));
    } else if (m_kind == QLatin1String("CREATE")) {
        int at = first + 1;
        if (at < words.size() && words.at(at).is("TEMPORARY")) {
            m_temporary = true;
            ++at;
        }
        // Other CREATE statements, such as CREATE INDEX, keep an empty target.
        if (at < words.size() && words.at(at).is("TABLE"))
            m_target = nameAt(skipWords(at + 1, {"IF", "NOT", "EXISTS"}));
    }

    // FROM inside a function's arguments (EXTRACT(YEAR FROM ...), TRIM(... FROM ...)) names no
    // table: each "(" is noted as a function's or a statement's.
    QVector<bool> inFunction{false};
    // The first FROM outside a function names the table a DELETE empties, later ones name tables
    // it reads: "DELETE FROM Total WHERE id IN (SELECT id FROM Venue)" has the target Total and
    // the source Venue.
    bool deleteTargetTaken = false;
    for (int i = first; i < words.size(); ++i) {
        const Token &word = words.at(i);
        if (word.text == QLatin1String("(")) {
            inFunction.append(i > 0 && !opensStatement(words.at(i - 1)));
            continue;
        }
        if (word.text == QLatin1String(")")) {
            // The bottom entry stands for the text outside all parentheses. It stays even after a
            // surplus ")", so last() below has an entry to read.
            if (inFunction.size() > 1)
                inFunction.removeLast();
            continue;
        }
        // The innermost parenthesis decides. In "COALESCE((SELECT id FROM Venue), 0)" the second
        // "(" follows a sign and opens a statement, so Venue is found although a function
        // surrounds it.
        if (inFunction.last() || !(word.is("FROM") || word.is("JOIN")))
            continue;
        const QString name = nameAt(i + 1);
        // A derived table has no name here. The loop goes on into its parentheses and meets the
        // FROM inside.
        if (name.isEmpty())
            continue;
        if (m_kind == QLatin1String("DELETE") && !deleteTargetTaken && word.is("FROM")) {
            m_target = name;
            deleteTargetTaken = true;
        } else if (name != m_target && !m_sources.contains(name)) {
            m_sources.append(name);
        }
    }
}

bool StatementSummary::isQuery() const
{
    return m_kind == QLatin1String("SELECT") || m_kind == QLatin1String("WITH") || m_kind == QLatin1String("SHOW")
           || m_kind == QLatin1String("DESCRIBE") || m_kind == QLatin1String("DESC") || m_kind == QLatin1String("EXPLAIN");
}

bool StatementSummary::changesRows() const
{
    return m_kind == QLatin1String("INSERT") || m_kind == QLatin1String("UPDATE") || m_kind == QLatin1String("DELETE")
           || m_kind == QLatin1String("REPLACE");
}

QString StatementSummary::text() const
{
    const QString from = m_sources.isEmpty() ? QString() : QStringLiteral("FROM ") + m_sources.join(QStringLiteral(", "));
    if (m_target.isEmpty()) {
        // A WITH statement reads as the SELECT it usually ends in; kind() still says WITH.
        const QString kind = m_kind == QLatin1String("WITH") ? QStringLiteral("SELECT") : m_kind;
        return from.isEmpty() ? kind : kind + QLatin1Char(' ') + from;
    }
    QString written;
    if (m_kind == QLatin1String("INSERT") || m_kind == QLatin1String("REPLACE"))
        written = m_kind + QStringLiteral(" INTO ") + m_target;
    else if (m_kind == QLatin1String("DELETE"))
        written = QStringLiteral("DELETE FROM ") + m_target;
    else if (m_kind == QLatin1String("CREATE"))
        written = (m_temporary ? QStringLiteral("CREATE TEMPORARY TABLE ") : QStringLiteral("CREATE TABLE ")) + m_target;
    else
        written = m_kind + QLatin1Char(' ') + m_target;
    // The sources follow as a SELECT whatever the kind: an UPDATE of Total that joins Venue gives
    // "UPDATE Total SELECT FROM Venue".
    return from.isEmpty() ? written : written + QStringLiteral(" SELECT ") + from;
}
