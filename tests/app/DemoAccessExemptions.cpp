/*
 * Checks the access walk's lists of exemptions against what the walk found. The checks share no
 * state and can run in any order. Those that compare names do so exactly, case included, and an
 * empty result means that the check passed.
 */
#include "DemoAccessExemptions.h"

QStringList DemoAccessExemptions::unmetEndings(const QStringList &endings, const QMap<QString, int> &met)
{
    QStringList unmet;
    // An ending absent from met reads as 0, and so is told like one counted 0 times.
    for (const QString &ending : endings)
        if (met.value(ending) == 0)
            unmet << QStringLiteral("the walk met no window that it leaves, or ends, by %1").arg(ending);
    return unmet;
}

QStringList DemoAccessExemptions::leftOutCommands(const QStringList &leftOut, const QStringList &mainWindowHas,
                                                  const QStringList &offered)
{
    QStringList trouble;
    // A command the main window lacks is told only as that; whether it is offered is asked only of
    // one it has.
    for (const QString &command : leftOut) {
        if (!mainWindowHas.contains(command))
            trouble << command + QStringLiteral(" is left out as not his, but the main window has no such command");
        else if (offered.contains(command))
            trouble << command + QStringLiteral(" is offered to him, but its row says it is not his");
    }
    return trouble;
}

QString DemoAccessExemptions::listLetOff(const QString &list, int dataItems)
{
    return dataItems > 0 ? QStringLiteral("%1 holds data, though its row in MustReach lets it off holding any").arg(list)
                         : QString();
}

QStringList DemoAccessExemptions::staleKnownFaults(const QStringList &faultRows, const QStringList &rowsWalked)
{
    QStringList stale;
    for (const QString &row : faultRows)
        if (!rowsWalked.contains(row))
            stale << QStringLiteral("the known fault of %1 names a row the walk does not walk").arg(row);
    return stale;
}
