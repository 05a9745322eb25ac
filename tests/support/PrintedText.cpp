/*
 * Holds a page's text twice, as read and with its white space dropped. Phrase searches strip the
 * phrase likewise and run on the second form, so line breaks cannot hide a match; only the word
 * check needs the first, where word boundaries survive.
 */
#include "PrintedText.h"

#include <QRegularExpression>
#include <QStringList>

PrintedText::PrintedText(const QString &text) : m_text(text), m_joined(withoutWhiteSpace(text))
{
}

bool PrintedText::contains(const QString &phrase) const
{
    return indexOf(phrase) >= 0;
}

int PrintedText::indexOf(const QString &phrase, int from) const
{
    const QString joined = withoutWhiteSpace(phrase);
    // An empty phrase would otherwise match at once, making contains() true for nothing.
    return joined.isEmpty() ? -1 : m_joined.indexOf(joined, from);
}

bool PrintedText::containsAcrossCells(const QString &phrase) const
{
    static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=-)|[\\x{10000}-\\x{10FFFF}]"));
    static const QRegularExpression hyphenAtEnd(QStringLiteral("-$"));
    QStringList parts = phrase.split(breaks, Qt::SkipEmptyParts);
    // "follow-up visit" splits after its hyphen into "follow-", "up", "visit"; the first then
    // loses its hyphen, and a lone "-" becomes empty.
    parts.replaceInStrings(hyphenAtEnd, QString());
    parts.removeAll(QString());
    int from = 0;
    for (const QString &part : qAsConst(parts)) {
        from = m_joined.indexOf(part, from);
        if (from < 0)
            return false;
        // Moving past the match keeps parts in order and not overlapping.
        from += part.size();
    }
    return !parts.isEmpty();
}

bool PrintedText::containsInAWord(const QString &part) const
{
    const QStringList words = m_text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : words)
        if (word.contains(part))
            return true;
    return false;
}

QString PrintedText::withoutWhiteSpace(const QString &text)
{
    QString joined;
    joined.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            joined.append(c);
    return joined;
}
