#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

// Gives an object that a probe is about to lose a name and a block of bytes that only it
// points to, so that the leak report holds more than the object and its private part.
inline void markPlantedLeak(QObject *lost, const QString &name)
{
    lost->setObjectName(name);
    auto *lostBytes = new QByteArray(64, 'x');
    lost->setProperty("planted bytes", QVariant::fromValue(static_cast<void *>(lostBytes)));
}
