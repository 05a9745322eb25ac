#pragma once

#include "BookingsSite.h"
#include "ConsoleTestDatabase.h"
#include "ConsoleVenueTables.h"
#include "DeploymentConfig.h"
#include "SalesTestFixture.h"
#include "VenueRecord.h"

#include <QMap>

#include <functional>

// The audit report tests' sources: the sales of tests/sales/data/sales.sql in the head office
// (10 March 2024), a console database whose venues 1 and 2 have sign-on tables (venue 4 has
// empty ones), and two fake bookings sites as the Australian and New Zealand hosts.
class AuditTestFixture : public SalesTestFixture
{
public:
    static constexpr const char *QueryTag = "TAGTAG12";
    static constexpr const char *DetailsTag = "DETAILSTAG12345";

    bool setUpAudit(QString *reason)
    {
        if (!setUp(reason))
            return false;
        if (!console.isAvailable()) {
            *reason = console.unavailableReason();
            return false;
        }
        {
            TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
            for (int venue : {1, 2, 4}) {
                ConsoleVenueTables::Failure failure;
                if (!ConsoleVenueTables::create(admin, venue, true, &failure)) {
                    *reason = failure.errorText;
                    return false;
                }
            }
        }
        const QString signons = QStringLiteral(R"(
INSERT INTO StaffType VALUES (1,'Setup Staff'), (2,'Reception Staff'), (3,'Floor Staff'), (4,'Duty Manager');
INSERT INTO Staff_1 (staffDbId, stadiumId, staffTypeDbId, dataFileType) VALUES (1,1,1,0), (2,1,2,0), (3,1,4,0);
INSERT INTO StaffSignon_1 (staffDbId, stadiumId, dateTimeSystem, dataFileType)
  VALUES (1,1,'2024-03-10 08:00:00',0), (2,1,'2024-03-10 09:00:00',0), (2,1,'2024-03-10 13:00:00',0),
  (3,1,'2024-03-10 09:30:00',0), (1,1,'2024-03-11 08:00:00',0);
INSERT INTO Staff_2 (staffDbId, stadiumId, staffTypeDbId, dataFileType) VALUES (1,2,3,0);
INSERT INTO StaffSignon_2 (staffDbId, stadiumId, dateTimeSystem, dataFileType)
  VALUES (1,2,'2024-03-10 10:00:00',0);
)");
        if (!console.execute(signons, reason))
            return false;
        configure();
        return true;
    }

    // Every deployment value of the audit report, pointed at the test's sources.
    void configure()
    {
        resetServer();
        console.configureConsoleDeployment();
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue(QLatin1String(BookingsSite::AustraliaHostKey), australia.hostAndPort());
        config.setValue(QLatin1String(BookingsSite::NewZealandHostKey), newZealand.hostAndPort());
        config.setValue(QLatin1String(BookingsSite::QueryTagKey), QLatin1String(QueryTag));
        config.setValue(QLatin1String(BookingsSite::DetailsTagKey), QLatin1String(DetailsTag));
        australia.reset();
        newZealand.reset();
        // Every venue's site is there: a site the reply leaves out is not read.
        australia.setDefaultReply(FakeReply::json(sitesReply()));
        newZealand.setDefaultReply(FakeReply::json(sitesReply()));
    }

    // The Australian bookings site answers the deposit check's detail windows by handler;
    // its count of parties per site (the audit's Booking System column) stays sitesReply().
    void answerBookingDetails(const std::function<FakeReply(const FakeRequest &)> &details)
    {
        australia.setHandler([details](const FakeRequest &request) {
            if (request.path == QLatin1String("/bookings-query"))
                return FakeReply::json(sitesReply());
            return details(request);
        });
    }

    // A bookings-query reply: site 101 with remarks, 102 with an error, 104 paid in full.
    static QByteArray sitesReply()
    {
        return R"({"sites": {
    "101": {"name": "Jump site", "Confirmed": 12, "Deposit Paid": 3, "Unknown": 1, "Requested": 2},
    "102": {"name": "Bravo site", "Error": "Site <closed>", "Confirmed": 5},
    "104": {"name": "Level site", "Confirmed": 1, "Paid In Full": 4, "Unknown": 0}}})";
    }

    // Venue records as the main window hands them over: id and booking-site id.
    static QMap<int, VenueRecord> venues(const QList<QPair<int, int>> &idsAndSites)
    {
        QMap<int, VenueRecord> map;
        for (const auto &idAndSite : idsAndSites) {
            VenueRecord venue;
            venue.venueDbId = idAndSite.first;
            venue.name = QStringLiteral("Venue %1").arg(idAndSite.first);
            venue.country = QStringLiteral("Australia");
            venue.bookingSiteUniqueId = idAndSite.second;
            map.insert(idAndSite.first, venue);
        }
        return map;
    }

    // The Australian venues of sales.sql, venues 1 and 6 sharing booking site 101.
    static QMap<int, VenueRecord> australianVenues()
    {
        return venues({{1, 101}, {2, 102}, {4, 104}, {6, 101}});
    }

    ConsoleTestDatabase console;
    FakeHttpServer australia;
    FakeHttpServer newZealand;
};
