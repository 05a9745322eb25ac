/*
 * Moves the rows matching a key into a side table and deletes them from their own. restore()
 * copies them back and drops the side table; the destructor calls it too, which does nothing once
 * the rows are back.
 */
#include "HiddenRow.h"

#include "TestDatabase.h"

#include <QtGlobal>

HiddenRow::HiddenRow(TestDatabase &database, const QString &table, const QString &keyColumn, int key)
    : m_database(database), m_table(table),
      m_keptTable(QStringLiteral("%1_kept_%2").arg(table).arg(key))
{
    // For table Venue and key 7 the copy is named Venue_kept_7.
    const QString condition = QStringLiteral("`%1` = %2").arg(keyColumn).arg(key);
    if (!m_database.execute(QStringLiteral("CREATE TABLE `%1` AS SELECT * FROM `%2` WHERE %3")
                                .arg(m_keptTable, m_table, condition),
                            &m_error))
        return;
    m_hidden = m_database.execute(QStringLiteral("DELETE FROM `%1` WHERE %2").arg(m_table, condition), &m_error);
    // The rows are still in place, so the copy is dropped; left behind, it would make the next
    // attempt on this key fail at CREATE TABLE.
    if (!m_hidden) {
        QString dropError;
        if (!m_database.execute(QStringLiteral("DROP TABLE `%1`").arg(m_keptTable), &dropError))
            qWarning("The kept copy %s could not be dropped: %s", qPrintable(m_keptTable), qPrintable(dropError));
    }
}

HiddenRow::~HiddenRow()
{
    if (!restore())
        qWarning("The row of %s could not be put back: %s", qPrintable(m_table), qPrintable(m_error));
}

bool HiddenRow::restore()
{
    if (m_hidden
        && m_database.execute(QStringLiteral("INSERT INTO `%1` SELECT * FROM `%2`").arg(m_table, m_keptTable), &m_error)) {
        // Cleared before the drop, so that a failed drop cannot cause a second insert.
        m_hidden = false;
        if (!m_database.execute(QStringLiteral("DROP TABLE `%1`").arg(m_keptTable), &m_error))
            qWarning("The kept copy %s could not be dropped: %s", qPrintable(m_keptTable), qPrintable(m_error));
    }
    return !m_hidden;
}
