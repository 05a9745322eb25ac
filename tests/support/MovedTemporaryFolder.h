#pragma once

#include <QByteArray>
#include <QString>

// While it lives, the process's temporary folder (TMPDIR) is a new folder of the given name
// in the test home, so that paths built from it can be tried with unusual names; the folder
// before it comes back afterwards.
class MovedTemporaryFolder
{
public:
    explicit MovedTemporaryFolder(const QString &name);
    ~MovedTemporaryFolder();
    MovedTemporaryFolder(const MovedTemporaryFolder &) = delete;
    MovedTemporaryFolder &operator=(const MovedTemporaryFolder &) = delete;

    QString path() const { return m_path; }

private:
    QByteArray m_previous;
    QString m_path;
};
