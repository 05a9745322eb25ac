/*
 * Hands a call by name to QMetaObject::invokeMethod and turns a null object or a false result into
 * a test failure at the caller's file and line. The overload without a connection type passes on
 * to the full one with Qt::AutoConnection.
 */
#include "CallByName.h"

#include <QMetaObject>
#include <QStringList>
#include <QtTest>

namespace {

// "on_x_clicked(QModelIndex)": the member as it would have to be declared to take the arguments.
QByteArray signatureOf(const char *member, std::initializer_list<QGenericArgument> arguments)
{
    QList<QByteArray> types;
    for (const QGenericArgument &argument : arguments) {
        // An argument left at its default has a null name, so the first such one ends the list;
        // with none given the result is "member()".
        if (!argument.name())
            break;
        types.append(argument.name());
    }
    return QByteArray(member) + '(' + types.join(',') + ')';
}

} // namespace

bool CallByName::call(const char *file, int line, QObject *object, const char *member,
                      Qt::ConnectionType type, QGenericArgument val0, QGenericArgument val1,
                      QGenericArgument val2, QGenericArgument val3)
{
    const QByteArray signature = signatureOf(member, {val0, val1, val2, val3});
    if (!object) {
        QTest::qFail(qPrintable(QStringLiteral("no object to call %1 on")
                                    .arg(QString::fromLatin1(signature))),
                     file, line);
        // qFail records the failure but does not leave the function; false makes the macro return
        // from the calling test.
        return false;
    }
    if (QMetaObject::invokeMethod(object, member, type, val0, val1, val2, val3))
        return true;
    const QString message = QStringLiteral("%1 \"%2\" has no slot or invokable method %3")
                                .arg(QString::fromLatin1(object->metaObject()->className()),
                                     object->objectName(), QString::fromLatin1(signature));
    QTest::qFail(qPrintable(message), file, line);
    return false;
}

bool CallByName::call(const char *file, int line, QObject *object, const char *member,
                      QGenericArgument val0, QGenericArgument val1, QGenericArgument val2,
                      QGenericArgument val3)
{
    return call(file, line, object, member, Qt::AutoConnection, val0, val1, val2, val3);
}
