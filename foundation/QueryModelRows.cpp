#include "QueryModelRows.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

namespace {

// A result that has the columns of a record and no row: it was never run, so it asks no
// driver and fetches nothing.
class ColumnsOnlyResult : public QSqlResult
{
public:
    explicit ColumnsOnlyResult(const QSqlRecord &columns) : QSqlResult(nullptr), columns(columns)
    {
        setSelect(true);
    }

    QSqlRecord record() const override { return columns; }

protected:
    QVariant data(int) override { return QVariant(); }
    bool isNull(int) override { return true; }
    bool reset(const QString &) override { return false; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return 0; }
    int numRowsAffected() override { return 0; }

private:
    QSqlRecord columns;
};

} // namespace

namespace Kalvex {

void dropQueryModelRows(QSqlQueryModel *model)
{
    // The record of every row shown lists the columns, their values left empty.
    QSqlRecord columns = model->record();
    columns.clearValues();
    // The query owns its result.
    model->setQuery(QSqlQuery(new ColumnsOnlyResult(columns)));
}

} // namespace Kalvex
