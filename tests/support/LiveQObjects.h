#pragma once

#include <QList>
#include <QMap>
#include <QStringList>

class QObject;

// Counts the QObjects alive in the test process by class, through Qt's object hooks: a test
// compares the counts before and after some work to see that the work left nothing behind.
// Objects made on the GUI thread are counted, whatever thread they live on later.
class LiveQObjects
{
public:
    // From now on new objects are counted; call it before the baseline is taken.
    static void startCounting();
    // The number of counted objects that inherit each of the given classes.
    static QMap<QString, int> countsOf(const QStringList &classNames);
    // The counted objects on this thread that inherit className.
    static QList<QObject *> objectsOf(const char *className);
};
