#pragma once

#include <QString>
#include <QStringList>

class QSqlQuery;

namespace Kalvex {

// Reads a whole number of 32 bits out of a statement's current row: the one way the program
// does (a check of the suite names any other). On the head-office and console servers a
// column's width comes with its value, and a 64-bit one (a BIGINT id, a COUNT) read this way
// is the program's fault: it is logged, naming the column and the statement, and kept for the
// tests to name. The number read is what QVariant::toInt gives, as before.
class StoredInt
{
public:
    static int of(const QSqlQuery &query, int column);

    // The 64-bit columns read into 32 bits in this process since the last take, each once.
    static QStringList takeFaults();

private:
    static void checkWidth(const QSqlQuery &query, int column);
};

} // namespace Kalvex
