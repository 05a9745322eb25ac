#include "Database.h"
#include "DatabaseStatement.h"
#include "ReadFailure.h"

#include <QSqlError>

// The current venue: its id (venueId) and its record, loaded from Venue on first use.

bool Database::setThisVenue(int id)
{
    const QString statement =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
            .arg(VenueRecord::detailColumns().join(QStringLiteral(", ")),
                 QStringLiteral("Venue"), QStringLiteral("%1venueDbId").arg(QString()));
    QSqlQuery query = DatabaseStatement::on(database);
    query.prepare(statement);
    query.addBindValue(id);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Venue Details.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::setThisVenue"), __LINE__),
                             driverErrorText(query));
        return false;
    }
    if (!query.next()) {
        lastError = QStringLiteral("%1\n%2").arg(
            errorContext(QStringLiteral("Database::setThisVenue"), __LINE__),
            TARNCommon::notThereReason(QStringLiteral("The venue %1").arg(id)));
        return false;
    }

    auto record = std::make_unique<VenueRecord>();
    record->venueDbId = id;
    record->fillDetails(query, 0);
    thisVenue = std::move(record);
    return true;
}

bool Database::setVenueId(int id)
{
    // No venue is current until this one is: a venue that cannot be loaded leaves none, so the
    // reads that follow never take the venue chosen before for this one.
    venueId = NoVenue;
    thisVenue.reset();
    if (!setThisVenue(id))
        return false;
    venueId = id;
    return true;
}

const VenueRecord *Database::loadedVenue()
{
    // Without a current venue there is nothing to load, and nothing has failed.
    if (!thisVenue && venueId != NoVenue && !setThisVenue(venueId))
        return nullptr;
    return thisVenue.get();
}

VenueRecord Database::getVenue()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? *venue : VenueRecord();
}

QString Database::getVenueCountry()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? venue->country : QString();
}

QStringList Database::getVenueDebugKeywords()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? venue->debugKeywords : QStringList();
}

QString Database::getVenueEmailAddress()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? venue->stadiumEmailAddress : QString();
}

double Database::getVenueGmtOffset()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? venue->gmtOffsetHours : 0.0;
}

QString Database::getVenueName()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? venue->name : QString();
}

QString Database::getVenuePublicSiteURL()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? venue->publicSiteURL : QString();
}

int Database::getVenueSessionDurationMinutes()
{
    const VenueRecord *venue = loadedVenue();
    return venue ? venue->sessionDurationMinutes : 0;
}
