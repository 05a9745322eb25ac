#pragma once

#include <QStringList>

// Collects every message written to Qt's debug stream, from any thread, while it exists (only
// one at a time); messages still go on to the handler that was installed before.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &line) const { return lines().contains(line); }
    void clear();
};
