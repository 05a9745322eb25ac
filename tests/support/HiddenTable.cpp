/*
 * Renames a table away, Venue to Venue_hidden for example, and back again on restore() or
 * destruction.
 */
#include "HiddenTable.h"

#include "TestDatabase.h"

#include <QtGlobal>

HiddenTable::HiddenTable(TestDatabase &database, const QString &table)
    : m_database(database), m_table(table)
{
    m_hidden = m_database.execute(QStringLiteral("RENAME TABLE `%1` TO `%1_hidden`").arg(m_table),
                                  &m_error);
}

HiddenTable::~HiddenTable()
{
    if (!restore())
        qWarning("The table %s could not be put back: %s", qPrintable(m_table), qPrintable(m_error));
}

bool HiddenTable::restore()
{
    // After a failed rename m_hidden stays true, so a later call tries again; if the table was
    // never hidden, this reports success without a statement.
    if (m_hidden
        && m_database.execute(QStringLiteral("RENAME TABLE `%1_hidden` TO `%1`").arg(m_table), &m_error))
        m_hidden = false;
    return !m_hidden;
}
