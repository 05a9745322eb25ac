// A source the members-by-name check must judge: every way a test names a signal, a slot or a
// method by text outside the checked ways, each on a line that ends "// named", which the check
// must report, beside the checked ways and calls by member pointer, on lines that end
// "// passes", which it must let pass. It is compiled by the check only, never built into a
// program.
#include "CallByName.h"
#include "SignalSpyByName.h"

#include <QMetaObject>
#include <QObject>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

#define PLANTED_CALL(object) QMetaObject::invokeMethod(object, "deleteLater")

void plantedSpiesByName(QTimer *timer)
{
    QSignalSpy bySignal(timer, SIGNAL(timeout())); // named
    QSignalSpy byText(timer, "2timeout()"); // named
    auto *made = new QSignalSpy(timer, "2timeout()"); // named
    QSignalSpy braced{timer, "2timeout()"}; // named
    std::unique_ptr<QSignalSpy> owned(new QSignalSpy(timer, "2timeout()")); // named
    auto madeUnique = std::make_unique<QSignalSpy>(timer, "2timeout()"); // named
    auto madeShared = std::make_shared<QSignalSpy>(timer, SIGNAL(timeout())); // named
    const char *signature = "2timeout()";
    QSignalSpy fromVariable(timer, signature); // named
    auto checked = TARN_SPY_BY_NAME(timer, SIGNAL(timeout())); QSignalSpy beside(timer, signature); // named
    auto onlyChecked = TARN_SPY_BY_NAME(timer, SIGNAL(timeout())); // passes
    QSignalSpy byPointer(timer, &QTimer::timeout); // passes
    delete made;
}

void plantedConnectionsByName(QTimer *timer, QObject *object)
{
    QObject::connect(timer, "2timeout()", object, "1deleteLater()"); // named
    QObject::connect(timer, SIGNAL(timeout()), object, SLOT(deleteLater())); // named
    object->connect(timer, SIGNAL(timeout()), SLOT(deleteLater())); // named
    QObject::disconnect(timer, SIGNAL(timeout()), object, SLOT(deleteLater())); // named
    timer->disconnect(SIGNAL(timeout())); // named
    timer->disconnect(object, SLOT(deleteLater())); // named
    QTimer::singleShot(0, object, SLOT(deleteLater())); // named
    QTimer::singleShot(0, Qt::PreciseTimer, object, SLOT(deleteLater())); // named
    QObject::connect(timer, &QTimer::timeout, object, &QObject::deleteLater); // passes
    QObject::disconnect(timer, &QTimer::timeout, object, &QObject::deleteLater); // passes
    QObject::disconnect(timer, nullptr, object, nullptr); // passes
    QObject::disconnect(timer, nullptr, nullptr, nullptr); // passes
    timer->disconnect(object); // passes
    timer->disconnect(); // passes
    QTimer::singleShot(0, object, &QObject::deleteLater); // passes
}

void plantedCallsByName(QObject *object)
{
    QString name;
    QMetaObject::invokeMethod(object, "deleteLater"); // named
    QMetaObject::invokeMethod(object, "deleteLater", Qt::QueuedConnection); // named
    QMetaObject::invokeMethod(object, "objectName", Q_RETURN_ARG(QString, name)); // named
    QMetaObject::invokeMethod(object, "objectName", Qt::DirectConnection, Q_RETURN_ARG(QString, name)); // named
    PLANTED_CALL(object); // named
    QMetaObject::invokeMethod(object, [object] { object->deleteLater(); }); // passes
    TARN_CALL_BY_NAME(object, "deleteLater"); // passes
}
