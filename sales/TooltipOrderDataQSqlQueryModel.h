#pragma once

#include <QSqlQueryModel>

class Database;

// The transaction history's query model: one row per order, whose tool tip lists the order's
// product lines, read from the database when the tool tip is asked for.
class TooltipOrderDataQSqlQueryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    TooltipOrderDataQSqlQueryModel(Database *database, QObject *parent = nullptr);
    ~TooltipOrderDataQSqlQueryModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    Database *database;
};
