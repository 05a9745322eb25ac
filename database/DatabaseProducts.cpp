// Product versions of the current venue and the order date-time update.
#include "Database.h"

#include "DatabaseText.h"
#include "DatabaseTransaction.h"
#include "HeadOfficeWrite.h"
#include "IdOut.h"
#include "ReadBackWrite.h"
#include "SqlHelpers.h"
#include "StoredInt.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

// Each row of this table is one version of a product, and active marks the version in use. The
// product list reads the active rows of one venue, while an edit copies a row into a new one and
// switches the old one off. A row id therefore names a version: after an edit the same product is
// found under a new id.
const QString kProductTable = QStringLiteral("Product");

// A text as a bound value that is never NULL: the driver binds a null QString as NULL, and
// an edited product's empty name, colour or wristband text is stored as an empty text.
QVariant storedText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

// Leaves one placeholder open, the venue id, which the caller binds before running the query. The
// column order is a contract with productDetailsFromRow, which reads by position from 0
// (venueProductDbId) to 15 (extraTextForWristband). A column put in the middle shifts every later
// index there. The names row and column are quoted because SQL uses these words itself.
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

// Reads the row the query currently stands on, so next() must have succeeded first. The positions
// follow the column list of prepareCurrentProductsQuery and must change together with it.
ProductDetails Database::productDetailsFromRow(const QSqlQuery &query)
{
    ProductDetails product;
    product.venueProductDbId = query.value(0).toLongLong();
    product.name = query.value(1).toString();
    product.numberOfPeople = Kalvex::StoredInt::of(query, 2);
    product.price = query.value(3).toDouble();
    product.numberOfWristbands = Kalvex::StoredInt::of(query, 4);
    product.priceCanBeEdited = query.value(5).toBool();
    product.colourCode = query.value(6).toString();
    product.shape = query.value(7).toString();
    product.visible = query.value(8).toBool();
    product.priceShouldBeNegative = query.value(9).toBool();
    product.row = Kalvex::StoredInt::of(query, 10);
    product.column = Kalvex::StoredInt::of(query, 11);
    product.rowspan = Kalvex::StoredInt::of(query, 12);
    product.colspan = Kalvex::StoredInt::of(query, 13);
    product.partyItemStatus = query.value(14).toString();
    product.extraTextForWristband = query.value(15).toString();
    return product;
}

// Adds the venue's active products to the map under their version id. The map is not cleared
// first: other entries stay, and one with the same id is overwritten. Both failure returns come
// before the first insert, so a false result leaves the map as it was.
bool Database::getCurentProducts(QMap<qint64, ProductDetails> *products)
{
    if (!ensureDbOpen())
        return false;

    QSqlQuery query = prepareCurrentProductsQuery(database);
    query.addBindValue(venueId);
    if (!query.exec()) {
        // Replaces the earlier error text, where the steps of a product edit append to theirs.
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

namespace {

const QString kEditMethod = QStringLiteral("Database::updateProductDetails");

// The values an edit gives a product, and the product it edits.
struct ProductEdit
{
    qint64 venueProductDbId;
    // An invalid value means that the user left this one alone. It is not the same as an empty
    // text, which is an edit and gets stored.
    ProductEditValues values;
};

// The edited columns, each with the value the edit gives it (invalid: the stored one kept), in
// the order name, colour, price, people, wristbands, wristband text.
QList<QPair<QString, QVariant>> editedColumns(const ProductEditValues &values)
{
    // A text the user emptied is stored as an empty text, never as no value.
    const auto text = [](const QVariant &value) {
        // A valid value holding a null text comes out as an empty text, but an invalid one must
        // pass through unchanged. Turned into an empty text, it would wipe a column that the user
        // never touched.
        return value.isValid() ? storedText(value.toString()) : value;
    };
    // write, holdsTheseValues and correct all take their columns from this list, so what is saved,
    // compared and corrected stays the same set. A new editable column belongs here, and also
    // among the columns that write inserts.
    return {{column(QStringLiteral("%1name")), text(values.name)},
            {column(QStringLiteral("%1colourCode")), text(values.colourCode)},
            {column(QStringLiteral("%1price")), values.price},
            {column(QStringLiteral("%1numberOfPeople")), values.numberOfPeople},
            {column(QStringLiteral("%1numberOfWristbands")), values.numberOfWristbands},
            {column(QStringLiteral("%1extraTextForWristband")), text(values.extraTextForWristband)}};
}

// An edited product saved as a new active version that names the old one, with the old one
// switched off, as one change. The tries of one attempt save it once; a try with other
// values after an unknown outcome puts them into the version that the earlier try saved.
class ProductEditWrite : public HeadOfficeWrite
{
public:
    // The edit is copied into the object. The overrides below supply the product's part of the
    // work; the inherited run, started by updateProductDetails, is the way in.
    ProductEditWrite(Database &db, const ProductEdit &edit)
        : HeadOfficeWrite(db), edit(edit)
    {
    }

protected:
    // Names the product but not the new values, so a second try with a different price gives the
    // same text, such as "edit of product 42".
    QString request() const override
    {
        return QStringLiteral("edit of product %1").arg(edit.venueProductDbId);
    }

    bool lock(DatabaseTransaction &transaction) override
    {
        // The lock holds off any other edit of this version until this one has ended; what
        // is read then is what was stored last.
        QSqlQuery version = rowLock(kProductTable, column(QStringLiteral("%1venueProductDbId")),
                                    edit.venueProductDbId);
        // Only success of the statement is checked here. If no such row exists this still passes,
        // and write then stops because its copy adds no row.
        return readStep(transaction, version, __LINE__);
    }

    // Copies the old row with a single INSERT ... SELECT, in which each selected item is either a
    // column name (keep the stored value) or a placeholder (take the edited one), and then
    // switches the old row off. False means that lastError has the reason. storedId may already be
    // set by then, so only a true result makes it meaningful.
    bool write(DatabaseTransaction &transaction, qint64 &storedId) override
    {
        // Carried over unchanged from the old version.
        const QStringList keptColumns = DatabaseText::columns(
            {QStringLiteral("%1shape"), QStringLiteral("%1priceCanBeEdited"),
             QStringLiteral("%1priceShouldBeNegative"), QStringLiteral("%1visible"),
             QStringLiteral("%1`row`"), QStringLiteral("%1`column`"), QStringLiteral("%1rowspan"),
             QStringLiteral("%1colspan"), QStringLiteral("%1partyItemStatus"),
             QStringLiteral("%1productCommissionRate")});
        // The values list built below must match this one position by position: ten columns here,
        // the ten kept ones, then the wristband text, 21 in all. A mismatch in order would put
        // values into the wrong columns without necessarily failing.
        const QStringList insertColumns
            = DatabaseText::columns(
                  {QStringLiteral("%1venueDbId"), QStringLiteral("%1name"),
                   QStringLiteral("%1sortOrder"), QStringLiteral("%1numberOfPeople"),
                   QStringLiteral("%1numberOfWristbands"), QStringLiteral("%1price"),
                   QStringLiteral("%1dateTimeUTCAdded"), QStringLiteral("%1active"),
                   QStringLiteral("%1oldVenueProductDbId"), QStringLiteral("%1colourCode")})
            + keptColumns + QStringList{column(QStringLiteral("%1extraTextForWristband"))};

        // The new version takes each value the edit gives, and every other column as the old
        // version holds it: a value the user left alone is stored exactly as it was.
        QMap<QString, QVariant> given;
        // Values left alone are entered too, as invalid ones. A lookup therefore gives an invalid
        // value both for them and for columns that no edit covers, such as sortOrder, and both
        // cases mean "copy the old value".
        for (const auto &edited : editedColumns(edit.values))
            given.insert(edited.first, edited.second);
        // The first six insert columns, in the same order. venueDbId and sortOrder are never
        // edited, so they are always copied.
        const QStringList selected = {column(QStringLiteral("%1venueDbId")), column(QStringLiteral("%1name")),
                                      column(QStringLiteral("%1sortOrder")), column(QStringLiteral("%1numberOfPeople")),
                                      column(QStringLiteral("%1numberOfWristbands")), column(QStringLiteral("%1price"))};
        QStringList values;
        QVariantList bound;
        // Adds one item to the select list, and its bound value only if the item is a placeholder,
        // which keeps the two lists in step. With only the price edited to 12.5 on product 42, the
        // first six items are venueDbId, name, sortOrder, numberOfPeople, numberOfWristbands and
        // "?", and bound ends up as 12.5, 42, 42.
        const auto take = [&](const QString &name) {
            const QVariant value = given.value(name);
            if (!value.isValid()) {
                values << name;
                return;
            }
            values << QStringLiteral("?");
            bound << value;
        };
        for (const QString &name : selected)
            take(name);
        // These fill dateTimeUTCAdded, active and oldVenueProductDbId. The time comes from the
        // database server's clock, and the placeholder links the new version to the old one.
        values << QStringLiteral("UTC_TIMESTAMP()") << QStringLiteral("true") << QStringLiteral("?");
        // Must be bound before colourCode is taken: placeholders are filled by position, and this
        // one stands ahead of a possible colour value.
        bound << edit.venueProductDbId;
        take(column(QStringLiteral("%1colourCode")));
        values << keptColumns;
        take(column(QStringLiteral("%1extraTextForWristband")));
        // The same id a second time, for the WHERE clause. It comes last because that placeholder
        // follows the whole select list.
        bound << edit.venueProductDbId;

        QSqlQuery query(connection);
        // The copy has to run before the old version is switched off: it selects only an active
        // row, so in the opposite order it would find nothing to copy.
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) (SELECT %3 FROM %1 WHERE %4=true AND %5=?)")
                          .arg(kProductTable, insertColumns.join(QStringLiteral(", ")),
                               values.join(QStringLiteral(", ")), column(QStringLiteral("%1active")),
                               column(QStringLiteral("%1venueProductDbId"))));
        for (const QVariant &value : qAsConst(bound))
            query.addBindValue(value);
        qDebug().noquote() << executedQueryText(query);
        if (!writeStep(transaction, query, QStringLiteral("Error copying product."), 7196))
            return false;
        // Only an active product is copied: one replaced or switched off meanwhile (by
        // another session's edit, say) copies nothing, and the edit would be lost unnoticed.
        if (query.numRowsAffected() != 1) {
            db.lastError += QStringLiteral("%1\nError copying product: it is no longer a current "
                                           "product (it may have been edited elsewhere). COPY "
                                           "ABORTED\n%2\n")
                                .arg(Database::errorContext(kEditMethod, __LINE__),
                                     executedQueryText(query));
            return false;
        }
        // Read before the query object is prepared again for the UPDATE, since the id belongs to
        // the insert it has just run.
        storedId = query.lastInsertId().toLongLong();

        // The insert above has just found this row active, so switching it off should change
        // exactly one row.
        query.prepare(fillTemplate(QStringLiteral("UPDATE %1 SET %2=false WHERE %3=?"),
                                   {kProductTable, column(QStringLiteral("%1active")),
                                    column(QStringLiteral("%1venueProductDbId"))}));
        query.addBindValue(edit.venueProductDbId);
        if (!writeStep(transaction, query, QStringLiteral("Error disabling product."), 7210))
            return false;
        // The old version must go out of use, or the product would have two active versions.
        if (query.numRowsAffected() != 1) {
            db.lastError += QStringLiteral("%1\nError disabling product: %3 rows changed instead "
                                           "of 1. COPY ABORTED\n%2\n")
                                .arg(Database::errorContext(kEditMethod, __LINE__),
                                     executedQueryText(query),
                                     QString::number(query.numRowsAffected()));
            return false;
        }
        return true;
    }

    // Lets the database do the comparing and reads back one row: column 0 says whether all edited
    // values match, column 1 whether the version is still active. The return value tells only
    // whether the question could be answered. The answer is in same, which is left untouched when
    // false is returned.
    bool holdsTheseValues(DatabaseTransaction &transaction, qint64 storedId, bool &same) override
    {
        // The values the edit gives, compared as stored (texts byte for byte).
        QStringList comparisons;
        QSqlQuery stored(connection);
        QVariantList bound;
        for (const auto &edited : editedColumns(edit.values)) {
            if (!edited.second.isValid())
                continue;
            // The operator <=> treats NULL as a comparable value: a stored NULL against 5 gives 0,
            // where = would give NULL. BINARY is needed for texts because a case-insensitive
            // collation takes "Adult" and "adult" as equal, and a corrected capital letter would
            // then count as already saved.
            comparisons << (edited.second.userType() == QMetaType::QString
                                ? QStringLiteral("BINARY %1<=>BINARY ?").arg(edited.first)
                                : QStringLiteral("%1<=>?").arg(edited.first));
            bound << edited.second;
        }
        // An edit that gives no values has nothing to compare. The constant keeps the SELECT valid
        // and makes such an edit count as already stored.
        if (comparisons.isEmpty())
            comparisons << QStringLiteral("true");
        // FOR UPDATE keeps the row locked until the transaction ends, so no other session can
        // change it after the comparison. For a price edit this reads "SELECT price<=>?, active
        // ...", with the price bound first and the id last, because the comparisons stand ahead of
        // the WHERE clause.
        stored.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4=? FOR UPDATE")
                           .arg(comparisons.join(QStringLiteral(" AND ")), column(QStringLiteral("%1active")),
                                kProductTable, column(QStringLiteral("%1venueProductDbId"))));
        for (const QVariant &value : qAsConst(bound))
            stored.addBindValue(value);
        stored.addBindValue(storedId);
        if (!readStep(transaction, stored, __LINE__))
            return false;
        // The order of the two tests matters: active can only be read once next() has reached a
        // row.
        if (!stored.next() || !stored.value(1).toBool()) {
            // Its version was replaced by yet another edit, or is gone: correcting it now
            // would undo that edit.
            db.lastError += QStringLiteral("%1\nThe earlier try of this product edit was saved "
                                           "(as product %2), which has been edited elsewhere "
                                           "since: nothing was changed.\n")
                                .arg(Database::errorContext(kEditMethod, __LINE__))
                                .arg(storedId);
            return false;
        }
        same = stored.value(0).toBool();
        return true;
    }

    // Changes the saved version in place instead of adding another, so its id stays valid. It does
    // not test whether the version is still active; that test is in holdsTheseValues and has to
    // come first. Values left alone are skipped, so they stay as stored.
    bool correct(DatabaseTransaction &transaction, qint64 storedId) override
    {
        // The version keeps its id; the venue's consoles fetch it again.
        QStringList assignments;
        QVariantList bound;
        for (const auto &edited : editedColumns(edit.values)) {
            if (!edited.second.isValid())
                continue;
            assignments << QStringLiteral("%1=?").arg(edited.first);
            bound << edited.second;
        }
        // Being added unconditionally, this also keeps the SET list from ever being empty, even
        // for an edit that gives no values.
        assignments << QStringLiteral("%1=NULL").arg(column(QStringLiteral("%1synchronisedToDateTimeUTC")));
        QSqlQuery update(connection);
        update.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                           .arg(kProductTable, assignments.join(QStringLiteral(", ")),
                                column(QStringLiteral("%1venueProductDbId"))));
        for (const QVariant &value : qAsConst(bound))
            update.addBindValue(value);
        // Bound last, after the assigned values, because the WHERE placeholder comes after the SET
        // list.
        update.addBindValue(storedId);
        return writeStep(transaction, update, QStringLiteral("Error correcting product."), __LINE__);
    }

    // For a repeated try whose values the saved version already holds. The id in the text is that
    // of the new version, not of the one the user opened.
    QString alreadyDoneText(qint64 storedId) const override
    {
        return QStringLiteral("%1\nThis product edit was already saved (as product %2): nothing "
                              "was changed.\n")
            .arg(Database::errorContext(kEditMethod, __LINE__))
            .arg(storedId);
    }

    // For a repeated try with other values, once correct has put them into the version saved
    // earlier.
    QString correctedText(qint64 storedId) const override
    {
        return QStringLiteral("%1\nThe earlier try of this product edit had been saved after all "
                              "(as product %2). It now holds these values; nothing was added.\n")
            .arg(Database::errorContext(kEditMethod, __LINE__))
            .arg(storedId);
    }

    // Returns its text, where readStep and writeStep append theirs to lastError themselves.
    // forStep picks the one of the three sentences that fits the step.
    QString stepFailureText(Step step, const QString &reason) const override
    {
        const QString what = forStep(step, QStringLiteral("Error copying product. COPY ABORTED"),
                                     QStringLiteral("Error reading the product to edit."),
                                     QStringLiteral("Error saving the product. COPY ABORTED"));
        return QStringLiteral("%1\n%2\n%3\n")
            .arg(Database::errorContext(kEditMethod, __LINE__), what, reason);
    }

private:
    // Runs the query without fetching, so a caller that needs the row calls next() itself. No rows
    // is not a failure here.
    [[nodiscard]] bool readStep(DatabaseTransaction &transaction, QSqlQuery &query, int line)
    {
        if (transaction.exec(query))
            return true;
        db.lastError += QStringLiteral("%1\nError reading the product to edit.\n%2\n")
                            .arg(Database::errorContext(kEditMethod, line),
                                 hidden(transaction.failureText(query)));
        return false;
    }

    // A failed write names the statement, and the lost connection where that was the cause.
    [[nodiscard]] bool writeStep(DatabaseTransaction &transaction, QSqlQuery &query, const QString &what,
                   int line)
    {
        // Success means only that the statement ran, not that it changed a row. Where the number
        // matters, as in write, the caller checks numRowsAffected afterwards.
        if (transaction.exec(query))
            return true;
        // Appended, so that text already in lastError is kept. updateProductDetails clears it at
        // the start of each call.
        db.lastError += QStringLiteral("%1\n%2 COPY ABORTED\n%3\n")
                            .arg(Database::errorContext(kEditMethod, line), what,
                                 executedQueryText(query));
        if (transaction.connectionLost())
            db.lastError += hidden(transaction.failureText(query)) + QLatin1Char('\n');
        return false;
    }

    // Constant for the life of the object, so locking, saving, comparing and correcting all work
    // with the same id and values.
    const ProductEdit edit;
};

} // namespace

bool Database::updateProductDetails(qint64 venueProductDbId, const QString &name,
                                    const QString &colourCode, double price, int numberOfPeople,
                                    int numberOfWristbands, const QString &extraTextForWristband)
{
    // The null attempt selects the overload that returns a WriteOutcome. Anything but Done becomes
    // false here, an unknown outcome included, so false does not prove that nothing was saved. A
    // caller that must tell these apart uses the other overload.
    return updateProductDetails(venueProductDbId, name, colourCode, price, numberOfPeople,
                                numberOfWristbands, extraTextForWristband, nullptr)
               .result
        == WriteOutcome::Result::Done;
}

WriteOutcome Database::updateProductDetails(qint64 venueProductDbId, const QString &name,
                                            const QString &colourCode, double price,
                                            int numberOfPeople, int numberOfWristbands,
                                            const QString &extraTextForWristband,
                                            WriteAttempt *attempt)
{
    // All six values are set, so each column counts as edited and is written even if it equals the
    // stored one. A null text is still a valid value and is stored as empty. To leave columns
    // alone, call the overload taking ProductEditValues and keep those values invalid.
    ProductEditValues values;
    values.name = name;
    values.colourCode = colourCode;
    values.price = price;
    values.numberOfPeople = numberOfPeople;
    values.numberOfWristbands = numberOfWristbands;
    values.extraTextForWristband = extraTextForWristband;
    return updateProductDetails(venueProductDbId, values, attempt);
}

WriteOutcome Database::updateProductDetails(qint64 venueProductDbId, const ProductEditValues &values,
                                            WriteAttempt *attempt)
{
    // The steps of ProductEditWrite append to lastError, so text from an earlier call would
    // otherwise end up in this one's message.
    lastError.clear();
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);
    return ProductEditWrite(*this, {venueProductDbId, values}).run(attempt);
}

// Moves an order by changing its row in place; unlike a product edit, no new version is made. If
// the answer to the update is lost, the order is read back to find out whether the change was
// stored.
WriteOutcome Database::updateOrder(Kalvex::ReadId orderDbId, const QDateTime &newDateTimeLocal)
{
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

    // Converted once and used for both the update and the read-back, so the two cannot differ.
    const QDateTime newDateTimeUtc = localToUtc(newDateTimeLocal);
    QSqlQuery query(database);
    // The venue is part of the condition, so an order id belonging to another venue matches no
    // row.
    query.prepare(fillTemplate(QStringLiteral("UPDATE %1 SET %2=?, %3=? WHERE %4=? AND %5=?"),
                               {QStringLiteral("`Order`"), column(QStringLiteral("%1dateTimeUTC")),
                                column(QStringLiteral("%1lastUpdatedDateTimeUTC")),
                                column(QStringLiteral("%1orderDbId")),
                                column(QStringLiteral("%1venueDbId"))}));
    query.addBindValue(newDateTimeUtc);
    // Taken from this computer's clock, where a new product version gets its time from the
    // database server.
    query.addBindValue(localToUtc(QDateTime::currentDateTime()));
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    // After a lost answer: whether the order stands at the new time.
    WriteOutcome outcome = writeWithReadBack(query, [this, orderDbId, newDateTimeUtc]() {
        QSqlQuery stored(database);
        // The database compares the times and returns the result as the single selected value.
        // Only the order's own time is compared: lastUpdatedDateTimeUTC plays no part in deciding
        // whether the move was stored.
        stored.prepare(fillTemplate(QStringLiteral("SELECT %1=? FROM %2 WHERE %3=? AND %4=?"),
                                    {column(QStringLiteral("%1dateTimeUTC")),
                                     QStringLiteral("`Order`"),
                                     column(QStringLiteral("%1orderDbId")),
                                     column(QStringLiteral("%1venueDbId"))}));
        stored.addBindValue(newDateTimeUtc);
        stored.addBindValue(Kalvex::IdOut::variant(orderDbId));
        stored.addBindValue(venueId);
        return ReadBackWrite::holdsBy(stored);
    });
    if (outcome.result == WriteOutcome::Result::Done)
        return outcome;
    // An unknown outcome gets the cautious wording, since the order may already stand at the new
    // time. All four parts are filled in by one arg call, so a percent sign with a digit inside
    // the error or query text is not taken for a place marker.
    lastError = QStringLiteral("%1\n%2\nError is %3.\nQuery is %4.")
                    .arg(errorContext(QStringLiteral("Database::updateOrder"), 4481),
                         outcome.isKnown() ? QStringLiteral("Error updating Order.")
                                           : QStringLiteral("The order may have been moved."),
                         withoutConnectionValues(outcome.text), executedQueryText(query));
    // The caller's outcome and lastError carry the same full message, while outcome.result stays
    // as the write reported it.
    outcome.text = lastError;
    return outcome;
}
