#pragma once

#include <QByteArray>
#include <QHash>

// One row of a Qt Test program: a test function, with the tag of one of its data rows where the
// function has data. Tags are compared byte for byte, as Qt Test compares them.
struct TestRow
{
    QByteArray function;
    QByteArray tag;
    bool hasTag = false;

    // How the program's command line names the row: "function:tag", or "function".
    QByteArray argument() const { return hasTag ? function + ':' + tag : function; }
    // How Qt Test's output names the row: "function(tag)", or "function()".
    QByteArray name() const { return function + '(' + tag + ')'; }

    bool operator==(const TestRow &other) const
    {
        return function == other.function && tag == other.tag && hasTag == other.hasTag;
    }
};

inline uint qHash(const TestRow &row, uint seed = 0)
{
    return qHash(row.argument(), seed) ^ uint(row.hasTag);
}
