#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The exemptions the access walk keeps, held to what the walk found: each must name something
// the walk meets, and nothing may be both walked and exempt. Each check gives what fails it.
class DemoAccessExemptions
{
public:
    // The endings let off as acts that the walk never met (met: how often each was).
    static QStringList unmetEndings(const QStringList &endings, const QMap<QString, int> &met);
    // The commands left out as not his that the main window does not have, or offers him.
    static QStringList leftOutCommands(const QStringList &leftOut, const QStringList &mainWindowHas,
                                       const QStringList &offered);
    // A list let off holding data that holds some; empty where it holds none.
    static QString listLetOff(const QString &list, int dataItems);
    // The known faults (by their row) of rows that the walk does not walk.
    static QStringList staleKnownFaults(const QStringList &faultRows, const QStringList &rowsWalked);
};
