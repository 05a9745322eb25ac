#pragma once

#include <QObject>

// Calls a slot or invokable method of an object by its name, as the tests reach the private
// slots of the program's dialogs. Where QMetaObject::invokeMethod alone only warns and does
// nothing, a name that the object's class does not have (a slot renamed since), arguments that
// do not match or a missing object fail the running test, naming the class and the member.
class CallByName
{
public:
    // Made through TARN_CALL_BY_NAME, which gives the place of the call; false once the
    // failure is recorded there.
    [[nodiscard]] static bool call(const char *file, int line, QObject *object, const char *member,
                                   Qt::ConnectionType type, QGenericArgument val0 = QGenericArgument(),
                                   QGenericArgument val1 = QGenericArgument(),
                                   QGenericArgument val2 = QGenericArgument(),
                                   QGenericArgument val3 = QGenericArgument());
    [[nodiscard]] static bool call(const char *file, int line, QObject *object, const char *member,
                                   QGenericArgument val0 = QGenericArgument(),
                                   QGenericArgument val1 = QGenericArgument(),
                                   QGenericArgument val2 = QGenericArgument(),
                                   QGenericArgument val3 = QGenericArgument());
};

// TARN_CALL_BY_NAME(object, "member" [, Qt::ConnectionType] [, Q_ARG(...)...]): calls the member
// as QMetaObject::invokeMethod does; when it cannot be called, the test fails at this line and
// the function that made the call returns.
#define TARN_CALL_BY_NAME(...)                                                                     \
    do {                                                                                           \
        if (!CallByName::call(__FILE__, __LINE__, __VA_ARGS__))                                    \
            return;                                                                                \
    } while (false)
