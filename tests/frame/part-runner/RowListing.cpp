/*
 * Asks the program for its rows, keeps them in the order printed and deals them out by position.
 * The constructor does all the reading; repeated and dealt only look at the finished list, and
 * dealt relies on its caller for 1 <= part <= parts.
 */
#include "RowListing.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

RowListing::RowListing(const QString &program)
{
    QProcess listing;
    listing.start(program, {QStringLiteral("-datatags")});
    if (!listing.waitForFinished(-1) || listing.exitStatus() != QProcess::NormalExit
        || listing.exitCode() != 0) {
        m_error = QStringLiteral("%1 -datatags failed (%2): %3")
                      .arg(program, listing.errorString(),
                           QString::fromLocal8Bit(listing.readAllStandardError()));
        return;
    }
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QList<QByteArray> lines = listing.readAllStandardOutput().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the first two spaces split a line: "Class f two words" gives function f and tag
        // "two words". Without a space indexOf gives -1, so the start is 0 and the line is passed
        // over.
        const int functionStart = line.indexOf(' ') + 1;
        if (functionStart == 0)
            continue;
        const int functionEnd = line.indexOf(' ', functionStart);
        TestRow row;
        row.function = line.mid(functionStart, functionEnd < 0 ? -1 : functionEnd - functionStart);
        if (!identifier.match(QString::fromLatin1(row.function)).hasMatch())
            continue;
        if (functionEnd >= 0) {
            row.tag = line.mid(functionEnd + 1);
            row.hasTag = true;
        }
        m_rows << row;
    }
    if (m_rows.isEmpty())
        m_error = QStringLiteral("%1 lists no rows").arg(program);
}

QList<TestRow> RowListing::repeated() const
{
    QSet<TestRow> seen;
    QList<TestRow> again;
    for (const TestRow &row : m_rows) {
        if (seen.contains(row) && !again.contains(row))
            again << row;
        seen.insert(row);
    }
    return again;
}

QList<TestRow> RowListing::dealt(int part, int parts, Dealing dealing) const
{
    if (dealing == Dealing::InBlocks) {
        // With 10 rows and 3 parts the blocks are indices 0-2, 3-5 and 6-9. Each end is the next
        // part's first, so no row is lost or dealt twice.
        const int first = (part - 1) * m_rows.size() / parts;
        const int end = part * m_rows.size() / parts;
        return m_rows.mid(first, end - first);
    }
    QList<TestRow> rows;
    for (int i = part - 1; i < m_rows.size(); i += parts)
        rows << m_rows.at(i);
    return rows;
}
