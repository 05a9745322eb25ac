// The current venue's active products in its sort order, for the product button panel.

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool Database::getSortedProducts(QList<ProductDetails> *products)
{
    if (!ensureDbOpen())
        return false;

    // The same statement as the current products; here the rows keep their sort order.
    QSqlQuery query = prepareCurrentProductsQuery(database);
    query.addBindValue(venueId);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Products.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getSortedProducts"), __LINE__),
                             withoutConnectionValues(query.lastError().text()));
        return false;
    }
    while (query.next())
        products->append(productDetailsFromRow(query));
    return true;
}
