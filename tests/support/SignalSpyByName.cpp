/*
 * Builds a QSignalSpy from a signal's text and, when the base class could not connect to it,
 * records a test failure at the caller's file and line.
 */
#include "SignalSpyByName.h"

#include <QMetaObject>
#include <QtTest>

SignalSpyByName::SignalSpyByName(const char *file, int line, const QObject *object,
                                 const char *signal)
    : QSignalSpy(object, signal)
{
    if (isValid())
        return;
    // SIGNAL() puts a code before the signature.
    const QString signature = QString::fromLatin1(signal && *signal ? signal + 1 : "");
    const QString message =
        object ? QStringLiteral("%1 \"%2\" has no signal %3")
                     .arg(QString::fromLatin1(object->metaObject()->className()),
                          object->objectName(), signature)
               : QStringLiteral("no object to spy on for the signal %1").arg(signature);
    // qFail does not itself return from the test function.
    QTest::qFail(qPrintable(message), file, line);
}
