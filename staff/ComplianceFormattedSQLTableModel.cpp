/*
 * Lists compliance submissions through an SQL query model. The constructor builds the fixed parts
 * of the statement, which are the selected columns with their join and the venue condition;
 * setSubmissionFilter adds an optional time range and the sort order, runs the statement and hands
 * the result to the model. data() rewrites values for the display role alone, so the edit role
 * still gives what the query returned. Header titles are tied to column positions, so the select
 * list and setColumnHeaders have to change together.
 */
#include "ComplianceFormattedSQLTableModel.h"

#include "ClockHelpers.h"
#include "ComplianceHelpers.h"
#include "Database.h"
#include "QueryModelRows.h"
#include "VisibleVenues.h"
#include "WallClock.h"

#include <QSqlError>

namespace {

// Venue has a venueDbId as well, so the bare column name would be ambiguous in the joined
// statement.
QString submissionColumn(const QString &column)
{
    return QStringLiteral("ComplianceSubmission.") + column;
}

} // namespace

ComplianceFormattedSQLTableModel::ComplianceFormattedSQLTableModel(QObject *parent, Database *db,
                                                                   int venueId,
                                                                   const VisibleVenues &visible)
    : QSqlQueryModel(parent), db(db), query(db->database)
{
    // The first arg call fills %1 to %9 and the second %10 to %15. Counted from zero,
    // managerOnDuty is column 3 and Venue.name column 10. The left join keeps a submission whose
    // venue has no row, with a null name.
    baseQuery =
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11 FROM %12 LEFT JOIN %13 "
                       "ON %14=%15 ")
            .arg(submissionColumn(QStringLiteral("complianceSubmissionDbId")),
                 submissionColumn(QStringLiteral("externalComplianceSubmissionDbId")),
                 submissionColumn(QStringLiteral("venueDbId")),
                 submissionColumn(QStringLiteral("managerOnDuty")),
                 QStringLiteral("operationStartDateTimeUTC"),
                 QStringLiteral("operationEndDateTimeUTC"),
                 submissionColumn(QStringLiteral("additionalComments")),
                 submissionColumn(QStringLiteral("updatedDateTimeUTC")),
                 submissionColumn(QStringLiteral("submittedDateTimeUTC")))
            .arg(submissionColumn(QStringLiteral("synchronisedToDateTimeUTC")),
                 QStringLiteral("Venue.name"), QStringLiteral("ComplianceSubmission"),
                 QStringLiteral("Venue"), submissionColumn(QStringLiteral("venueDbId")),
                 QStringLiteral("Venue.venueDbId"));
    // Only integer ids are written into the statement.
    if (venueId != -1) {
        // A submission without a submitted time is left out here; the other branch tests the venue
        // alone.
        venueCondition = QStringLiteral("%1=%2 AND %3 IS NOT NULL")
                             .arg(submissionColumn(QStringLiteral("venueDbId")))
                             .arg(venueId)
                             .arg(submissionColumn(QStringLiteral("submittedDateTimeUTC")));
    } else {
        venueCondition = visible.idCondition(submissionColumn(QStringLiteral("venueDbId")));
    }
    // The dialog that shows the model sets its filter at once and tells a failed read; this
    // first read only gives the model its columns.
    static_cast<void>(setSubmissionFilter(QDateTime(), QDateTime()));
}

void ComplianceFormattedSQLTableModel::setColumnHeaders()
{
    // Columns 0, 1, 2 and 9, the three ids and the synchronisation time, get no title here and
    // keep their names from the query.
    const QList<QPair<int, QString>> headers{{3, tr("Manager On Duty")},
                                             {4, tr("Opening Time")},
                                             {5, tr("Closing Time")},
                                             {6, tr("Additional Comments")},
                                             {7, tr("Updated Date Time")},
                                             {8, tr("Submitted Date Time")},
                                             {10, tr("Venue Name")}};
    for (const auto &header : headers)
        setHeaderData(header.first, Qt::Horizontal, header.second, Qt::EditRole);
}

bool ComplianceFormattedSQLTableModel::setSubmissionFilter(const QDateTime &fromUtc,
                                                           const QDateTime &toUtc)
{
    QString where;
    if (!venueCondition.isEmpty())
        where = QStringLiteral(" WHERE %1 ").arg(venueCondition);
    // One valid end alone sets no range: the list then runs as if both were invalid.
    const bool ranged = fromUtc.isValid() && toUtc.isValid();
    if (ranged) {
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += QStringLiteral(" %1 BETWEEN ? AND ? ")
                     .arg(submissionColumn(QStringLiteral("submittedDateTimeUTC")));
    }
    const QString statement =
        baseQuery + where
        + QStringLiteral(" ORDER BY %1 DESC ").arg(submissionColumn(QStringLiteral("submittedDateTimeUTC")));

    errorText.clear();
    // A list that was not read loses its rows; its columns and headers stay for the next read.
    if (!db->ensureDbOpen()) {
        errorText = db->lastError;
        Kalvex::dropQueryModelRows(this);
        return false;
    }
    // Made anew after the open check, so that it runs on the connection as it now stands and
    // carries no values bound by an earlier filter.
    query = QSqlQuery(db->database);
    bool ran = query.prepare(statement);
    // The same flag adds the two placeholders to the text and binds their values, start first; if
    // the two went apart, the statement would not match its bindings.
    if (ranged) {
        query.addBindValue(fromUtc);
        query.addBindValue(toUtc);
    }
    ran = ran && query.exec();
    if (!ran) {
        errorText = db->driverErrorText(query);
        Kalvex::dropQueryModelRows(this);
        return false;
    }
    setQuery(query);
    // The headers hold once there are columns: the first read may have failed.
    setColumnHeaders();
    return true;
}

QVariant ComplianceFormattedSQLTableModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlQueryModel::data(index, role);
    if (!index.isValid() || role != Qt::DisplayRole)
        return value;
    // The times are the UTC ones stored, a time this computer's clock skips included.
    const QDateTime dateTime = Kalvex::WallClock::stored(value, Kalvex::WallClock::Utc);
    // The first test that fits decides: a date-time is formatted, with 14:05 local time reading
    // "2:05 PM", then rich text is flattened, and whatever is left goes out unchanged with its own
    // type.
    if (dateTime.isValid()) {
        return toLocalDateTime(dateTime).toString(tr("ddd dd MMM yyyy, h:mm AP"));
    }
    const QString text = value.toString();
    if (isStoredRichText(text))
        return htmlToPlainText(text);
    return value;
}
