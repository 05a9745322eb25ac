/*
 * Looks through a summary for technical text and returns a phrase naming the first kind found with
 * an excerpt, or an empty string when nothing matches. machineTalk tries its patterns in list
 * order, and valuesLine is asked only after all of them have failed.
 */
#include "SummaryMaterial.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>

namespace {

// A line of values without a word: the dates and ids a statement was given.
QString valuesLine(const QString &summary)
{
    for (const QString &line : summary.split(QLatin1Char('\n'))) {
        // A line counts when it has no letter and at least four digits: "7, 1250" has five and is
        // returned, "12 %" has two and is not. A single letter rules the line out.
        int digits = 0;
        bool letters = false;
        for (const QChar c : line) {
            digits += c.isDigit() ? 1 : 0;
            letters = letters || c.isLetter();
        }
        if (!letters && digits >= 4)
            return line;
    }
    return QString();
}

} // namespace

QString machineTalk(const QString &summary)
{
    // The order decides the label: an address that contains "/api/" is reported as an address, not
    // as a request. The statement pattern heeds case, so "select a table from the list" in plain
    // prose does not match.
    static const QList<QPair<QString, QRegularExpression>> kinds = {
        {QStringLiteral("an address"), QRegularExpression(QStringLiteral("\\b[A-Za-z][A-Za-z0-9+.-]*://\\S*"))},
        {QStringLiteral("a request"),
         QRegularExpression(QStringLiteral("\\b(GET|POST|PUT|PATCH|DELETE)\\s+/\\S|/api/\\S|\\b\\w+\\.php\\b|\\?\\w+=|"
                                           "\\brequest was:.*"),
                            QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("a statement"),
         QRegularExpression(QStringLiteral("\\bSELECT\\b[\\s\\S]*\\bFROM\\b|\\bINSERT\\s+INTO\\b|\\bUPDATE\\s+\\S+\\s+SET\\b|"
                                           "\\bDELETE\\s+FROM\\b|\\bREPLACE\\s+INTO\\b|\\bCREATE\\s+TABLE\\b|"
                                           "^\\s*(AND|OR|WHERE|FROM|ON|GROUP BY|ORDER BY)\\s+\\S+\\s*(=|IS\\s+(NOT\\s+)?NULL\\b)"),
                            QRegularExpression::MultilineOption)},
        {QStringLiteral("a server's quote of a statement"),
         QRegularExpression(QStringLiteral("\\bnear\\s+'[\\s\\S]*'\\s+at line\\s+\\d+|\\bat line \\d+\\b"))},
        {QStringLiteral("a place in the code"),
         QRegularExpression(QStringLiteral("\\b[A-Za-z_]\\w*(::[A-Za-z_~]\\w*)+(\\s*->\\s*\\d+)?|"
                                           "\\b\\w+\\.(cpp|h|hpp|py|js):\\d+"))},
        {QStringLiteral("a label with nothing after it"),
         QRegularExpression(QStringLiteral("\\bError( from server)?:[ \\t]*$"),
                            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
    };
    for (const auto &kind : kinds) {
        const QRegularExpressionMatch match = kind.second.match(summary);
        // The excerpt is trimmed and cut to 80 characters, since a match can span many lines.
        if (match.hasMatch())
            return QStringLiteral("%1 (\"%2\")").arg(kind.first, match.captured().trimmed().left(80));
    }
    const QString values = valuesLine(summary);
    if (!values.isEmpty())
        return QStringLiteral("the values of a statement (\"%1\")").arg(values.trimmed().left(80));
    return QString();
}
