// The console queries of TARNConsoleDB_Public for views outside the console administration:
// staff sign-on counts and the time of a venue's last equipment log.
#include "TARNConsoleDB_Public.h"

#include "ConsoleTableResolver.h"
#include "DatabaseStatement.h"
#include "RecordedConsoles.h"
#include "ReplyReader.h"
#include "SignedScriptCalls.h"
#include "SqlHelpers.h"
#include "StoredInt.h"
#include "VenueUnionBuilder.h"

#include <QDebug>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const int LastLogTimeoutMs = 10000;
}

// Joins one SELECT per venue into a single statement through VenueUnionBuilder, then folds its
// rows into one record per venue. A venue that cannot be read stops the whole read, so a partial
// map is not returned.
QMap<int, StaffSignonCounts> TARNConsoleDB_Public::getStaffSignonCounts(
    const QList<int> &stadiumIds, const QDateTime &from, const QDateTime &to, QString *errorText,
    const QMap<int, VenueRecord> &venueNames)
{
    // lastError belongs to the equipment queries: a caller may still want to read theirs, so
    // this read only writes its failures to the debug stream.
    QMap<int, StaffSignonCounts> result;
    if (!db.isOpen()) {
        const QString error = lastError.isEmpty()
                                  ? QStringLiteral("The console database is not open.")
                                  : QStringLiteral("The console database is not open.\n%1").arg(lastError);
        qDebug() << "error";
        qDebug().noquote() << error;
        if (errorText)
            *errorText = error;
        return result;
    }

    // Always the suffixed per-venue names.
    const QString type = QLatin1String(MySQLServer);
    const QString signon = VenueUnionBuilder::placeholderTable(type, QStringLiteral("StaffSignon"));
    const QString staff = VenueUnionBuilder::placeholderTable(type, QStringLiteral("Staff"));
    // The LEFT JOINs keep sign-ons whose staff row or staff type is missing; they come back with a
    // null type and match no counter below. BETWEEN includes both from and to. One arg() call
    // takes at most nine strings, so %10 and %11 are left to the second.
    const QString venueStatement =
        QStringLiteral("SELECT <stadiumId> AS theStadiumId, %1, COUNT(*) FROM %2 LEFT JOIN %3 ON "
                       "%4=%5 LEFT JOIN %6 ON %7=%8 WHERE %9 BETWEEN ? AND ? GROUP BY %10, %11")
            .arg(QStringLiteral("StaffType.staffType"), signon, staff,
                 signon + QStringLiteral(".staffDbId"), staff + QStringLiteral(".staffDbId"),
                 QStringLiteral("StaffType"), staff + QStringLiteral(".staffTypeDbId"),
                 QStringLiteral("StaffType.staffTypeDbId"), QStringLiteral("dateTimeSystem"))
            .arg(signon + QStringLiteral(".stadiumId"), QStringLiteral("StaffType.staffTypeDbId"));

    const ConsoleTableResolver resolver(db, type);
    // Reads VenueData over this same connection, so that a venue without a console can be told
    // from one whose tables are missing.
    const RecordedConsoles consoles(*this);
    VenueUnionBuilder builder(resolver, consoles, type, venueStatement,
                              {QStringLiteral("StaffSignon"), QStringLiteral("Staff")});
    // Each venue brings its own pair of values for the two placeholders of its SELECT.
    for (int id : stadiumIds)
        builder.addVenue(id, {from, to});
    // Counts without a venue that could not be read would pass for a venue nobody signed on at.
    if (!builder.unreadVenues().isEmpty()) {
        const QString error = builder.unreadVenues().reason(venueNames);
        qDebug().noquote() << error;
        if (errorText)
            *errorText = error;
        return result;
    }
    // No venue to read is not an error: the map is empty and *errorText stays as it was.
    if (builder.isEmpty())
        return result;

    QSqlQuery query = DatabaseStatement::on(db);
    // The fold below needs all rows of a venue next to each other, hence the ORDER BY over the
    // whole union.
    query.prepare(builder.statement() + QStringLiteral(" ORDER BY theStadiumId"));
    const QVariantList values = builder.boundValues();
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        const QString error = withoutConnectionValues(query.lastError().text());
        qDebug() << "error";
        qDebug().noquote() << executedQueryText(query);
        qDebug().noquote() << error;
        // Where one venue's sign-ons cannot be read the failure names that venue.
        if (errorText)
            *errorText = builder.noteVenuesFailingAlone(*this, query.lastError())
                             ? builder.unreadVenues().reason(venueNames)
                             : error;
        return result;
    }

    // Rows (3, Setup Staff, 4), (3, Floor Staff, 2) and (5, Duty Manager, 1) give venue 3 four
    // setup and two floor sign-ons and venue 5 one duty manager sign-on. A record is stored when
    // the venue id changes, and types without a row stay 0.
    bool haveVenue = false;
    int currentId = 0;
    StaffSignonCounts counts;
    while (query.next()) {
        const int rowId = Kalvex::StoredInt::of(query, 0);
        // haveVenue marks the first row, so no id has to be reserved to mean "none yet".
        if (!haveVenue || rowId != currentId) {
            if (haveVenue)
                result.insert(currentId, counts);
            haveVenue = true;
            currentId = rowId;
            counts = StaffSignonCounts();
        }
        const QString staffType = query.value(1).toString();
        const qint64 count = query.value(2).toLongLong();
        if (staffType == QLatin1String("Setup Staff"))
            counts.setupStaff = count;
        else if (staffType == QLatin1String("Floor Staff"))
            counts.floorStaff = count;
        else if (staffType == QLatin1String("Reception Staff"))
            counts.receptionStaff = count;
        else if (staffType == QLatin1String("Duty Manager"))
            counts.dutyManager = count;
    }
    // The last venue has no following row to store it; with no rows at all nothing is stored.
    if (haveVenue)
        result.insert(currentId, counts);
    return result;
}

QDateTime TARNConsoleDB_Public::getLastEquipmentLogSubmitDateTime(const QString &connectionType,
                                                                  int stadiumId, bool *ok)
{
    // Set first, so that each early return reports a failure.
    if (ok)
        *ok = false;
    // MAX without GROUP BY returns one row even when no log row matches, with a null time: a venue
    // without a submission is thus an answer and not an error. connectionType decides only the
    // table name.
    const QString statement = buildSelectStatement(
        {QStringLiteral("MAX(%1) AS lastSubmitDateTime").arg(QStringLiteral("submittedDateTimeUTC"))},
        {venueTableName(connectionType, QStringLiteral("StadiumEquipmentLog"), stadiumId)},
        {QStringLiteral("stadiumId=?")}, {}, {});

    QString errorText;
    const QJsonObject reply = TARNCommon::runDatabaseQuery(
        statement, QJsonArray{stadiumId}, QStringLiteral("tarnconsole"), &errorText,
        LastLogTimeoutMs);
    if (!errorText.isEmpty()) {
        qDebug().noquote() << errorText;
        return QDateTime();
    }
    // The time is the database's ("yyyy-MM-dd hh:mm:ss"), or null where no log was submitted;
    // a time of another form is not read as none.
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(reply, QStringLiteral("runDatabaseQuery"));
    const QVector<Kalvex::ReplyValue> results = reader.root()[QStringLiteral("results")].list();
    // An empty result list is read like a null time.
    const std::optional<QDateTime> last =
        results.isEmpty() ? std::nullopt
                          : results.first()[QStringLiteral("lastSubmitDateTime")].optionalDateTime(
                              QStringLiteral("yyyy-MM-dd hh:mm:ss"), Kalvex::WallClock::Utc);
    // Failures of the reads above are looked at only here, so last must not be used before this
    // check.
    if (reader.failed()) {
        qDebug().noquote() << reader.failure();
        return QDateTime();
    }
    if (ok)
        *ok = true;
    // With *ok true, an invalid time means that nothing was submitted.
    return last.value_or(QDateTime());
}
