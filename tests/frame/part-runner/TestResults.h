#pragma once

#include "TestRow.h"

#include <QList>
#include <QSet>
#include <QString>

// What a Qt Test program's XML log (-o file,xml) says of the rows it ran: which passed, which
// ran at all (passed, failed or skipped), and why initTestCase skipped the whole program.
class TestResults
{
public:
    explicit TestResults(const QString &xmlPath);

    // Why the log could not be read; empty when it was.
    QString error() const { return m_error; }
    const QSet<TestRow> &passed() const { return m_passed; }
    // In the order they ran, each once.
    const QList<TestRow> &ran() const { return m_ran; }
    // The reason initTestCase gave for skipping every row; empty when it did not.
    QString wholeProgramSkip() const { return m_wholeProgramSkip; }

private:
    QSet<TestRow> m_passed;
    QList<TestRow> m_ran;
    QString m_wholeProgramSkip;
    QString m_error;
};
