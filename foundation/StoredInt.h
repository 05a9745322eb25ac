#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QModelIndex;
class QSqlQuery;

namespace Kalvex {

// Reads a whole number of 32 bits out of a statement's current row or out of a model's cell:
// the one way the program does (a check of the suite names any other). On the head-office and
// console servers a column's width comes with its value, and a 64-bit one (a BIGINT id, a
// COUNT) read this way is the program's fault: it is logged, naming the column and the
// statement, and kept for the tests to name. The number read is what QVariant::toInt gives, as
// before.
class StoredInt
{
public:
    static int of(const QSqlQuery &query, int column);
    // A cell of any model: where it shows, through proxies, a column of a query model's
    // statement, the column is judged as a row's is.
    static int ofCell(const QModelIndex &index, int role = Qt::DisplayRole);

    // The 64-bit columns read into 32 bits in this process since the last take, each once.
    static QStringList takeFaults();

private:
    static void checkWidth(const QSqlQuery &query, int column);
    static void checkCellWidth(const QModelIndex &index);
    static void recordFault(const QString &columnName, int column, const QString &statement);
};

} // namespace Kalvex
