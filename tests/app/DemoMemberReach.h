#pragma once

#include <QString>
#include <QStringList>

// Where a member of a reply stands beyond the first record of the first answer, as the read
// test reaches it: in a list's second record, in a record nested in another, or in the second
// answer to a read made twice in one window. A client that reads the first record right may
// still read the others wrong (an index kept from the first, a nested record read as its
// parent's default, a refresh that keeps the first answer's value).
class DemoMemberReach
{
public:
    // The reaches, as the table and the rows' counts name them.
    static QString secondRecord();
    static QString nestedRecord();
    static QString secondRead();
    static QStringList reaches();

    // Whether a member stands in the record after the one where the first stands, in one of
    // the lists on its way ("resource[1].staff[0].name" and "resource[0].staff[1].name" of
    // "resource[0].staff[0].name"): the places are alike but for one list's index, one more.
    static bool isInNextRecord(const QString &first, const QString &member);
    // Whether a member stands in a record inside another record: its place passes through two
    // records or more below the reply itself ("resource[0].staff[0].name", "sites.101.Confirmed",
    // "response.lists[0].id"; not "resource[0].name").
    static bool isNested(const QString &member);
};
