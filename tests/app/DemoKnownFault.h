#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A row of a demo walk that fails today: its fault, and words that each problem showing the
// fault holds. The row is held to exactly those problems: any other fails it as ever, and a
// word that no problem holds any more fails it as mended, so that its entry is mended or
// leaves the list; the problems of the fault itself are an expected failure.
struct DemoKnownFault
{
    const char *row;
    const char *fault;
    QStringList shows;

    // The entry of the row among faults, or null.
    static const DemoKnownFault *of(const std::vector<DemoKnownFault> &faults, const QString &row);
    // The rows the entries name.
    static QStringList rows(const std::vector<DemoKnownFault> &faults);

    // Takes the problems that show the fault (each holding one of its words) out of problems
    // and returns them; each word that no problem holds is added to missing.
    QStringList takeFrom(QStringList *problems, QStringList *missing) const;
    // The check at the end of a row: it fails on each problem that the row's known fault (in
    // faults) does not show, and on a word of that fault that no problem holds; the problems of
    // the fault fail as expected. told makes a failure's message of the problems it names.
    static void verifyRow(const std::vector<DemoKnownFault> &faults, const QString &row, QStringList problems,
                          const std::function<QString(const QStringList &)> &told);

private:
    // The failure of a row whose known fault no longer shows as its words say.
    QString noLongerShown(const QStringList &missing) const;
};
