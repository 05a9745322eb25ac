/*
 * Points TMPDIR at a folder under the test home, then restores the earlier value before deleting
 * that folder with its contents.
 */
#include "MovedTemporaryFolder.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

MovedTemporaryFolder::MovedTemporaryFolder(const QString &name)
    : m_previous(qgetenv("TMPDIR")), m_path(TestEnvironment::home() + QLatin1Char('/') + name)
{
    QDir().mkpath(m_path);
    qputenv("TMPDIR", QFile::encodeName(m_path));
}

MovedTemporaryFolder::~MovedTemporaryFolder()
{
    qputenv("TMPDIR", m_previous);
    QDir(m_path).removeRecursively();
}
