#pragma once

class QSqlQueryModel;

namespace Kalvex {

// Empties a query model of its rows while it keeps its columns: their names, the headers set
// on it and its views' set-up of them (hidden columns, widths, sort) stay as they were, so the
// next query of the same columns shows as the first one did. Setting an empty QSqlQuery, by
// contrast, takes the columns away with the rows, and a view forgets what it knew of them.
void dropQueryModelRows(QSqlQueryModel *model);

} // namespace Kalvex
