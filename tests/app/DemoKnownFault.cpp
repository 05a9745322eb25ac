/*
 * Sorts the problems a row reported into those its known fault explains and the rest, then ends
 * the row accordingly. The check looks up the row's entry, lets it take its problems out of the
 * list, and fails on what remains, then on words nothing matched. Only when both are clear does it
 * reach the expected failure.
 */
#include "DemoKnownFault.h"

#include <QtTest>

const DemoKnownFault *DemoKnownFault::of(const std::vector<DemoKnownFault> &faults, const QString &row)
{
    // The pointer returned points into faults, so it holds only while that vector stays unchanged.
    for (const DemoKnownFault &fault : faults)
        if (row == QLatin1String(fault.row))
            return &fault;
    return nullptr;
}

QStringList DemoKnownFault::rows(const std::vector<DemoKnownFault> &faults)
{
    QStringList names;
    for (const DemoKnownFault &fault : faults)
        names << QLatin1String(fault.row);
    return names;
}

QStringList DemoKnownFault::takeFrom(QStringList *problems, QStringList *missing) const
{
    QStringList shown;
    for (const QString &words : shows) {
        const QStringList showing = problems->filter(words);
        // A problem holding two of the words is taken by the first, so the second is also looked
        // for in shown before it counts as missing.
        if (showing.isEmpty() && shown.filter(words).isEmpty())
            *missing << words;
        shown += showing;
        for (const QString &problem : showing)
            problems->removeAll(problem);
    }
    return shown;
}

QString DemoKnownFault::noLongerShown(const QStringList &missing) const
{
    return QStringLiteral("the known fault of this row (%1) no longer shows as its entry says: no problem says \"%2\"; "
                          "mend the entry, or take it out once the fault is mended")
        .arg(QLatin1String(fault), missing.join(QStringLiteral("\", \"")));
}

void DemoKnownFault::verifyRow(const std::vector<DemoKnownFault> &faults, const QString &row, QStringList problems,
                               const std::function<QString(const QStringList &)> &told)
{
    const DemoKnownFault *known = of(faults, row);
    QStringList notShown;
    const QStringList ofTheFault = known ? known->takeFrom(&problems, &notShown) : QStringList();
    // QFAIL returns from this function, so a problem the fault does not explain is told before any
    // missing word.
    if (!problems.isEmpty())
        QFAIL(qPrintable(told(problems)));
    if (!notShown.isEmpty())
        QFAIL(qPrintable(known->noLongerShown(notShown) + QLatin1Char('\n') + told(ofTheFault)));
    if (!known)
        return;
    qInfo("as known: %s", qPrintable(ofTheFault.join(QStringLiteral("; "))));
    // Must stand before the check it applies to; if ofTheFault were empty, that check would pass
    // unexpectedly and fail the row.
    QEXPECT_FAIL("", known->fault, Abort);
    QVERIFY2(ofTheFault.isEmpty(), qPrintable(told(ofTheFault)));
}
