#pragma once

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

class QObject;

// The objects counted include those of Qt WebEngine, whose classes are built without run-time
// type information: the sanitizer's check of the dynamic type of an object that a member is
// called on cannot read their vtables and would take each for a broken object. Only the
// functions that call members of any object counted leave that check out (Qt's inline
// members keep it, so these call none).
#define TARN_OBJECTS_OF_ANY_LIBRARY __attribute__((no_sanitize("vptr")))

// Counts the QObjects alive in the test process by class, through Qt's object hooks: a test
// compares the counts before and after some work to see that the work left nothing behind.
// Objects made on any thread are counted.
class LiveQObjects
{
public:
    // From now on new objects are counted; call it before the baseline is taken.
    static void startCounting();
#ifdef __SANITIZE_ADDRESS__
    // Stops counting and forgets the objects counted: the leak check would take every object
    // in the count for reachable, a lost one too. Call it once no count is asked for.
    static void stopCounting();
#endif
    // The number of counted objects that inherit each of the given classes.
    static QMap<QString, int> countsOf(const QStringList &classNames);
    // The counted objects on this thread that inherit className.
    static QList<QObject *> objectsOf(const char *className);
    // Calls visit with each counted object, on any thread, that inherits className, while no
    // counted object can end (its destruction waits at Qt's hook): visit makes and ends no
    // QObject.
    static void visitOnAnyThread(const char *className,
                                 const std::function<void(QObject *)> &visit);
};
