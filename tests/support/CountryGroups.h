#pragma once

#include <QStringList>

// The venue editor's seven country groups, in the order its country list shows them, and the
// same without the Test group (what an administrator without the right to the Test venues sees).
namespace CountryGroups {

inline QStringList all()
{
    return {"0 New Stadiums", "Test", "Australia", "New Zealand", "Z AU Unallocated",
            "Z NZ Unallocated", "Archived"};
}

inline QStringList withoutTest()
{
    QStringList groups = all();
    groups.removeAll(QStringLiteral("Test"));
    return groups;
}

} // namespace CountryGroups
