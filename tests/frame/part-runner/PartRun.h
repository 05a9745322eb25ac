#pragma once

#include "TestRow.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Runs the given rows of a Qt Test program: its plain-text log goes to the runner's output as
// it comes, its XML log to xmlPath, and what it writes to its error output is passed on and
// kept (Qt Test tells there of rows it was asked for and does not have).
class PartRun
{
public:
    PartRun(const QString &program, const QList<TestRow> &rows, const QString &xmlPath);

    // Why the program did not end with status 0; empty when it did.
    QString failure() const { return m_failure; }
    QByteArray errorOutput() const { return m_errorOutput; }

private:
    QString m_failure;
    QByteArray m_errorOutput;
};
