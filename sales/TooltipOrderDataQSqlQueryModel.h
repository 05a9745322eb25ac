#pragma once

#include "StoredTimesSqlQueryModel.h"

#include <QSqlQueryModel>
#include <QStringList>

class Database;

// The transaction history's query model: one row per order, whose tool tip lists the order's
// product lines. The lines are read once, with the rows (readOrderLines), so that resting on a
// row asks the database nothing. Its times are shown as stored.
class TooltipOrderDataQSqlQueryModel : public Kalvex::StoredTimesSqlQueryModel
{
    Q_OBJECT
public:
    TooltipOrderDataQSqlQueryModel(Database *database, QObject *parent = nullptr);
    ~TooltipOrderDataQSqlQueryModel() override;

    // Reads the product lines of every order of the query set last, its rows fetched whole
    // first. False, with the database's reason in *errorText, when they could not be read;
    // every tool tip then says that its order's lines were not read.
    [[nodiscard]] bool readOrderLines(QString *errorText);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    // A new query drops the tool tips of the orders before it.
    void queryChange() override;

private:
    Database *database;
    // The tool tip of each row, in row order; empty until the lines have been read.
    QStringList toolTips;
    bool linesRead = false;
};
