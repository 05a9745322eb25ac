// Product versions of the current venue and the order date-time update.
#include "Database.h"

#include "DatabaseText.h"
#include "DatabaseTransaction.h"
#include "SqlHelpers.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

const QString kProductTable = QStringLiteral("Product");

// A text as a bound value that is never NULL: the driver binds a null QString as NULL, and
// an edited product's empty name, colour or wristband text is stored as an empty text.
QVariant storedText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

QSqlQuery Database::prepareCurrentProductsQuery(QSqlDatabase &connection)
{
    return prepareSelectQuery(
        connection,
        DatabaseText::columns(
            {QStringLiteral("%1venueProductDbId"), QStringLiteral("%1name"),
             QStringLiteral("%1numberOfPeople"), QStringLiteral("%1price"),
             QStringLiteral("%1numberOfWristbands"), QStringLiteral("%1priceCanBeEdited"),
             QStringLiteral("%1colourCode"), QStringLiteral("%1shape"), QStringLiteral("%1visible"),
             QStringLiteral("%1priceShouldBeNegative"), QStringLiteral("%1`row`"),
             QStringLiteral("%1`column`"), QStringLiteral("%1rowspan"), QStringLiteral("%1colspan"),
             QStringLiteral("%1partyItemStatus"), QStringLiteral("%1extraTextForWristband")}),
        {kProductTable},
        {QStringLiteral("%1=true").arg(column(QStringLiteral("%1active"))),
         QStringLiteral("%1=?").arg(column(QStringLiteral("%1venueDbId")))},
        {column(QStringLiteral("%1sortOrder"))});
}

ProductDetails Database::productDetailsFromRow(const QSqlQuery &query)
{
    ProductDetails product;
    product.venueProductDbId = query.value(0).toLongLong();
    product.name = query.value(1).toString();
    product.numberOfPeople = query.value(2).toInt();
    product.price = query.value(3).toDouble();
    product.numberOfWristbands = query.value(4).toInt();
    product.priceCanBeEdited = query.value(5).toBool();
    product.colourCode = query.value(6).toString();
    product.shape = query.value(7).toString();
    product.visible = query.value(8).toBool();
    product.priceShouldBeNegative = query.value(9).toBool();
    product.row = query.value(10).toInt();
    product.column = query.value(11).toInt();
    product.rowspan = query.value(12).toInt();
    product.colspan = query.value(13).toInt();
    product.partyItemStatus = query.value(14).toString();
    product.extraTextForWristband = query.value(15).toString();
    return product;
}

bool Database::getCurentProducts(QMap<qint64, ProductDetails> *products)
{
    if (!ensureDbOpen())
        return false;

    QSqlQuery query = prepareCurrentProductsQuery(database);
    query.addBindValue(venueId);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Products.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getCurentProducts"), 1967),
                             driverErrorText(query));
        return false;
    }
    while (query.next()) {
        const ProductDetails product = productDetailsFromRow(query);
        products->insert(product.venueProductDbId, product);
    }
    return true;
}

bool Database::updateProductDetails(qint64 venueProductDbId, const QString &name,
                                    const QString &colourCode, double price, int numberOfPeople,
                                    int numberOfWristbands, const QString &extraTextForWristband)
{
    lastError.clear();
    writeAlreadyDone = false;
    if (!ensureDbOpen())
        return false;

    // The new version and the switch-off of the old one are one change: a failure takes
    // both back, so a product never has two active versions.
    DatabaseTransaction transaction(database);
    if (!transaction.isActive()) {
        lastError
            += QStringLiteral("%1\nError copying product. COPY ABORTED\n%2\n")
                   .arg(errorContext(QStringLiteral("Database::updateProductDetails"), __LINE__),
                        withoutConnectionValues(transaction.driverErrorText()));
        return false;
    }

    if (!checkProductStillCurrent(transaction, venueProductDbId, name, colourCode, price,
                                  numberOfPeople, numberOfWristbands, extraTextForWristband))
        return false;

    // Carried over unchanged from the old version.
    const QStringList keptColumns = DatabaseText::columns(
        {QStringLiteral("%1shape"), QStringLiteral("%1priceCanBeEdited"),
         QStringLiteral("%1priceShouldBeNegative"), QStringLiteral("%1visible"),
         QStringLiteral("%1`row`"), QStringLiteral("%1`column`"), QStringLiteral("%1rowspan"),
         QStringLiteral("%1colspan"), QStringLiteral("%1partyItemStatus"),
         QStringLiteral("%1productCommissionRate")});
    const QStringList insertColumns
        = DatabaseText::columns({QStringLiteral("%1venueDbId"), QStringLiteral("%1name"),
                                 QStringLiteral("%1sortOrder"), QStringLiteral("%1numberOfPeople"),
                                 QStringLiteral("%1numberOfWristbands"), QStringLiteral("%1price"),
                                 QStringLiteral("%1dateTimeUTCAdded"), QStringLiteral("%1active"),
                                 QStringLiteral("%1oldVenueProductDbId"),
                                 QStringLiteral("%1colourCode")})
        + keptColumns + QStringList{column(QStringLiteral("%1extraTextForWristband"))};

    QSqlQuery query(database);
    query.prepare(fillTemplate(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, "
                       "%15, %16, %17, %18, %19, %20, %21, %22) (SELECT %23, ?, %24, ?, ?, ?, "
                       "UTC_TIMESTAMP(), true, ?, ?, %25, %26, %27, %28, %29, %30, %31, %32, %33, "
                       "%34, ? FROM %35 WHERE %36=true AND %37=?)"),
        QStringList{kProductTable} + insertColumns
            + QStringList{column(QStringLiteral("%1venueDbId")),
                          column(QStringLiteral("%1sortOrder"))}
            + keptColumns
            + QStringList{kProductTable, column(QStringLiteral("%1active")),
                          column(QStringLiteral("%1venueProductDbId"))}));
    query.addBindValue(storedText(name));
    query.addBindValue(numberOfPeople);
    query.addBindValue(numberOfWristbands);
    query.addBindValue(price);
    query.addBindValue(venueProductDbId);
    query.addBindValue(storedText(colourCode));
    query.addBindValue(storedText(extraTextForWristband));
    query.addBindValue(venueProductDbId);
    qDebug().noquote() << executedQueryText(query);
    if (!transaction.exec(query)) {
        lastError += QStringLiteral("%1\nError copying product. COPY ABORTED\n%2\n")
                         .arg(errorContext(QStringLiteral("Database::updateProductDetails"), 7196),
                              executedQueryText(query));
        if (transaction.connectionLost())
            lastError += withoutConnectionValues(transaction.failureText(query)) + QLatin1Char('\n');
        return false;
    }
    // Only an active product is copied: one replaced or switched off meanwhile (by another
    // session's edit, say) copies nothing, and the edit would be lost unnoticed.
    if (query.numRowsAffected() != 1) {
        lastError += QStringLiteral("%1\nError copying product: it is no longer a current "
                                    "product (it may have been edited elsewhere). COPY "
                                    "ABORTED\n%2\n")
                         .arg(errorContext(QStringLiteral("Database::updateProductDetails"),
                                           __LINE__),
                              executedQueryText(query));
        return false;
    }

    query.prepare(fillTemplate(QStringLiteral("UPDATE %1 SET %2=false WHERE %3=?"),
                               {kProductTable, column(QStringLiteral("%1active")),
                                column(QStringLiteral("%1venueProductDbId"))}));
    query.addBindValue(venueProductDbId);
    if (!transaction.exec(query)) {
        lastError += QStringLiteral("%1\nError disabling product. COPY ABORTED\n%2\n")
                         .arg(errorContext(QStringLiteral("Database::updateProductDetails"), 7210),
                              executedQueryText(query));
        if (transaction.connectionLost())
            lastError += withoutConnectionValues(transaction.failureText(query)) + QLatin1Char('\n');
        return false;
    }
    // The old version must go out of use, or the product would have two active versions.
    if (query.numRowsAffected() != 1) {
        lastError += QStringLiteral("%1\nError disabling product: %3 rows changed instead of "
                                    "1. COPY ABORTED\n%2\n")
                         .arg(errorContext(QStringLiteral("Database::updateProductDetails"),
                                           __LINE__),
                              executedQueryText(query),
                              QString::number(query.numRowsAffected()));
        return false;
    }

    if (!transaction.commit()) {
        lastError
            += QStringLiteral("%1\nError saving the product. COPY ABORTED\n%2\n")
                   .arg(errorContext(QStringLiteral("Database::updateProductDetails"), __LINE__),
                        withoutConnectionValues(transaction.driverErrorText()));
        return false;
    }
    return true;
}

bool Database::checkProductStillCurrent(DatabaseTransaction &transaction,
                                        qint64 venueProductDbId, const QString &name,
                                        const QString &colourCode, double price,
                                        int numberOfPeople, int numberOfWristbands,
                                        const QString &extraTextForWristband)
{
    // The lock holds off any other edit of this version until this one has ended; what is
    // read then is what was stored last.
    QSqlQuery version(database);
    version.prepare(fillTemplate(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? FOR UPDATE"),
                                 {column(QStringLiteral("%1active")), kProductTable,
                                  column(QStringLiteral("%1venueProductDbId"))}));
    version.addBindValue(venueProductDbId);
    if (!transaction.exec(version)) {
        lastError += QStringLiteral("%1\nError reading the product to edit.\n%2\n")
                         .arg(errorContext(QStringLiteral("Database::updateProductDetails"),
                                           __LINE__),
                              withoutConnectionValues(transaction.failureText(version)));
        return false;
    }
    // No such product: the copy finds nothing and says so.
    if (!version.next() || version.value(0).toBool())
        return true;

    // Replaced already: by this very edit (an earlier attempt whose answer was lost, or the
    // same edit made elsewhere at the same time), or by a different one.
    QSqlQuery successor(database);
    successor.prepare(fillTemplate(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %4=true AND BINARY %5<=>BINARY ? AND "
                       "BINARY %6<=>BINARY ? AND %7<=>? AND %8<=>? AND %9<=>? AND "
                       "BINARY %10<=>BINARY ? ORDER BY %1 LIMIT 1 FOR UPDATE"),
        {column(QStringLiteral("%1venueProductDbId")), kProductTable,
         column(QStringLiteral("%1oldVenueProductDbId")), column(QStringLiteral("%1active")),
         column(QStringLiteral("%1name")), column(QStringLiteral("%1colourCode")),
         column(QStringLiteral("%1price")), column(QStringLiteral("%1numberOfPeople")),
         column(QStringLiteral("%1numberOfWristbands")),
         column(QStringLiteral("%1extraTextForWristband"))}));
    successor.addBindValue(venueProductDbId);
    successor.addBindValue(storedText(name));
    successor.addBindValue(storedText(colourCode));
    successor.addBindValue(price);
    successor.addBindValue(numberOfPeople);
    successor.addBindValue(numberOfWristbands);
    successor.addBindValue(storedText(extraTextForWristband));
    if (!transaction.exec(successor)) {
        lastError += QStringLiteral("%1\nError reading the product to edit.\n%2\n")
                         .arg(errorContext(QStringLiteral("Database::updateProductDetails"),
                                           __LINE__),
                              withoutConnectionValues(transaction.failureText(successor)));
        return false;
    }
    if (successor.next()) {
        writeAlreadyDone = true;
        lastError += QStringLiteral("%1\nThis product edit was already saved (as product %2): "
                                    "nothing was changed.\n")
                         .arg(errorContext(QStringLiteral("Database::updateProductDetails"),
                                           __LINE__))
                         .arg(successor.value(0).toLongLong());
        return false;
    }
    // Replaced by a different version: the copy finds no current version and says so.
    return true;
}

bool Database::updateOrder(qint64 orderDbId, const QDateTime &newDateTimeLocal)
{
    if (!ensureDbOpen())
        return false;

    QSqlQuery query(database);
    query.prepare(fillTemplate(QStringLiteral("UPDATE %1 SET %2=?, %3=? WHERE %4=? AND %5=?"),
                               {QStringLiteral("`Order`"), column(QStringLiteral("%1dateTimeUTC")),
                                column(QStringLiteral("%1lastUpdatedDateTimeUTC")),
                                column(QStringLiteral("%1orderDbId")),
                                column(QStringLiteral("%1venueDbId"))}));
    query.addBindValue(localToUtc(newDateTimeLocal));
    query.addBindValue(localToUtc(QDateTime::currentDateTime()));
    query.addBindValue(orderDbId);
    query.addBindValue(venueId);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError updating Order.\nError is %2.\nQuery is %3.")
                        .arg(errorContext(QStringLiteral("Database::updateOrder"), 4481),
                             driverErrorText(query), executedQueryText(query));
        return false;
    }
    return true;
}
