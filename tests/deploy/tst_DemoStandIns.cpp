#include "BackupsDlg.h"
#include "CampaignExportReader.h"
#include "CampaignRecipient.h"
#include "ConsoleScriptCall.h"
#include "DemoConsoleDatabase.h"
#include "DemoRoutes.h"
#include "DemoServices.h"
#include "LogCapture.h"
#include "RequestDescription.h"
#include "ReplyMutation.h"
#include "RequestFailurePlan.h"
#include "SendgridCampaignCall.h"
#include "SentRecorder.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

// QTest keeps the values of a data row as QVariants, so a type used with addColumn and QFETCH must
// be known to the meta-type system. The declaration has to stand at global scope and before the
// first such use, hence its place ahead of the unnamed namespace.
Q_DECLARE_METATYPE(FakeRequest)

namespace {

// Begins and ends with a slash, because it is joined to the source directory before it and a file
// name after it with nothing added: service "api" becomes
// <source>/deploy/demo-services/routes/api.json.
const QString RoutesDir = QStringLiteral("/deploy/demo-services/routes/");

// A request to a stand-in, as the program sends it.
struct ServiceRequest
{
    // A plain C string because QTest::newRow takes one; it labels the row in the test's output and
    // plays no part in choosing a route.
    const char *name;
    // The base name of the service's routes file, such as "invoicing-sandbox". routesOf loads by
    // it, and everyStatementIsTried compares it with the names of the files it finds.
    QString service;
    FakeRequest request;
};

// Path and query are kept apart and the path is given decoded, so "New Zealand" stands in it with
// its space. Fields not set here, such as headers and body, stay at their defaults.
FakeRequest get(const QString &path, const QUrlQuery &query = {})
{
    FakeRequest request;
    request.method = "GET";
    request.path = path;
    request.query = query;
    return request;
}

// The setup photos of some venues on one day, asked as the program asks.
FakeRequest setupPhotos(const QList<int> &venues, const QDate &day)
{
    // QUrlQuery allows a key to occur more than once and keeps the items in the order added.
    // Venues 6 and 7 therefore give stadiumIds=6&stadiumIds=7, not one joined value.
    QUrlQuery query;
    for (int venue : venues)
        query.addQueryItem(QStringLiteral("stadiumIds"), QString::number(venue));
    // Zeros are no format letters for QDate, so they are copied as they are: 17 October 2026
    // becomes 202610170000. The same text serves as both ends of the range, which is how one
    // single day is asked for.
    const QString dayText = day.toString(QStringLiteral("yyyyMMdd0000"));
    query.addQueryItem(QStringLiteral("fromDateAsYYYYMMDDHHMM"), dayText);
    query.addQueryItem(QStringLiteral("toDateAsYYYYMMDDHHMM"), dayText);
    query.addQueryItem(QStringLiteral("scaleWidth"), QStringLiteral("150"));
    return get(QStringLiteral("/api/StadiumEquipment/getStadiumEquipmentPhotoPreviews"), query);
}

// The values travel in the body as a form, not in request.query. They are written fully encoded
// and the content type names that form.
FakeRequest post(const QString &path, const QUrlQuery &form)
{
    FakeRequest request;
    request.method = "POST";
    request.path = path;
    request.headers.insert("content-type", "application/x-www-form-urlencoded");
    request.body = form.toString(QUrl::FullyEncoded).toUtf8();
    return request;
}

// A console script's form, as the program posts it.
FakeRequest scriptPost(const QString &path, const QJsonObject &data = QJsonObject())
{
    // An object without members is passed on as a null pointer, so a script called without data
    // and one called with an empty object give the same form. The pointer refers to this
    // function's argument and must not be kept beyond the call.
    return post(path, ConsoleScriptCall::form(data.isEmpty() ? nullptr : &data));
}

// A commission run's draft invoices, posted as JSON as the program posts them: one per customer
// "XERO-<i>".
FakeRequest invoicesPost(int count)
{
    // A count of 2 gives the customers XERO-0 and XERO-1, in that order.
    // invoicingAnswersEachInvoice relies on this numbering when it looks for customer XERO-<i> at
    // place i of the answer.
    QJsonArray sent;
    for (int i = 0; i < count; ++i)
        sent.append(QJsonObject{{QStringLiteral("customerId"), QStringLiteral("XERO-%1").arg(i)}});
    FakeRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/Invoices/createNewDraftCustomerInvoices");
    request.headers.insert("content-type", "application/json");
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("invoices"), sent}}).toJson();
    return request;
}

// One request for each route of the stand-ins that runs a statement, as the program asks it.
QList<ServiceRequest> statementRequests()
{
    // The ranges below are counted from the day of the run, so they move along with it. Run on 17
    // October 2026, the sixty days of bookings begin at 18/08/2026. The routes take their days in
    // three forms: yyyyMMdd, dd/MM/yyyy and ISO.
    const QDate today = QDate::currentDate();
    const QString ymd = QStringLiteral("yyyyMMdd");
    const QString dmy = QStringLiteral("dd/MM/yyyy");
    // One range for the two bookings routes that read it, with a comma-separated list of sites in
    // "i" and the days in "f" and "t". Both days are put in by one arg() call, each at its own
    // numbered place.
    const QUrlQuery sitesAndDays(QStringLiteral("i=101,102,201,901&f=%1&t=%2")
                                     .arg(today.addDays(-60).toString(dmy), today.toString(dmy)));
    // The contacts go into the form through the program's own SendgridCampaignCall, so the route
    // is tried with the data field the program would make and not with a copy of it written for
    // the test.
    QUrlQuery contacts;
    Kalvex::SendgridCampaignCall::addDataField(
        contacts, QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("email"), QStringLiteral("ann.smith@example.invalid")}}}));
    contacts.addQueryItem(QStringLiteral("action"), QStringLiteral("addRecipients"));
    // Each route with an "sql" member in any routes file needs an entry here that the route itself
    // answers; everyStatementIsTried fails otherwise. Whoever adds such a route adds its request
    // here, under the name of its routes file, and everyStatementRuns then runs it too.
    return {
        {"a venue's orders", "api",
         get(QStringLiteral("/api/Sales/detailedOrders/1"),
             QUrlQuery(QStringLiteral("fromDateTimeUtc=%1 00:00:00&toDateTimeUtc=%2 23:59:59")
                           .arg(today.addDays(-30).toString(Qt::ISODate), today.toString(Qt::ISODate))))},
        {"a venue's first order", "api", get(QStringLiteral("/api/Sales/firstOrderDateUtc/6"))},
        {"a country's product orders", "api",
         get(QStringLiteral("/api/Orders/ordersForCountry/New Zealand"),
             QUrlQuery(QStringLiteral("fromDateyyyyMMdd=%1&toDateyyyyMMdd=%2")
                           .arg(today.addDays(-30).toString(ymd), today.toString(ymd))))},
        {"a product order", "api", get(QStringLiteral("/api/Orders/orderDetails/6003"))},
        {"the equipment", "api", get(QStringLiteral("/api/Equipment/allEquipment"), QUrlQuery(QStringLiteral("includeNumSuppDocs=true")))},
        {"a country's inventory", "api",
         get(QStringLiteral("/api/Inventory/getStadiumInventoryAndInspectionInfo"), QUrlQuery(QStringLiteral("country=Australia")))},
        {"the training documents", "api", get(QStringLiteral("/api/TrainingDocuments/getTrainingDocuments"))},
        {"a training document", "api", get(QStringLiteral("/api/TrainingDocuments/getTrainingDocument/1"))},
        {"an item's training documents", "api",
         get(QStringLiteral("/api/TrainingDocuments/getTrainingDocumentsForEquipmentCode"),
             QUrlQuery(QStringLiteral("equipmentCode=BLW")))},
        {"an item's training documents", "api",
         get(QStringLiteral("/api/TrainingDocuments/getTrainingDocumentsForSerialNumber"),
             QUrlQuery(QStringLiteral("serialNumber=TRN-06-002")))},
        {"an item's data records", "api", get(QStringLiteral("/api/DataRecords"), QUrlQuery(QStringLiteral("serialNumber=TRN-06-002")))},
        {"an item's annual inspections", "api", get(QStringLiteral("/api/Inventory/annualInspectionDates/TRN-06-002"))},
        {"a day's setup photos", "api", setupPhotos({6, 7}, today)},
        {"bookings in days", "bookings", get(QStringLiteral("/bookings-query"), sitesAndDays)},
        {"deposits in days", "bookings", get(QStringLiteral("/bookings-details"), sitesAndDays)},
        {"a year's party bookers", "bookings",
         post(QStringLiteral("/admin-export"),
              QUrlQuery(QStringLiteral("id=101&ds=%1&de=%2&s=31,32,33,34,35")
                            .arg(today.addYears(-1).toString(Qt::ISODate), today.addYears(-1).addDays(30).toString(Qt::ISODate))))},
        {"contacts added", "gateway", post(QStringLiteral("/Gateway_Utils/sendgrid/email_campaign_support.php"), contacts)},
        {"draft invoices", "invoicing", invoicesPost(2)},
        {"draft invoices of the test organisation", "invoicing-sandbox", invoicesPost(2)},
        {"staff types", "legacy", scriptPost(QStringLiteral("/getAllStaffTypes.php"))},
        {"equipment questions", "legacy", scriptPost(QStringLiteral("/getEquipmentQuestions.php"))},
        {"a venue's console items", "legacy", scriptPost(QStringLiteral("/getStadiumInventory.php"), {{"stadiumId", 6}})},
        // The storage is asked at its endpoint's root, the bucket named by the signature only.
        {"the backups", "storage", get(QStringLiteral("/"))},
        {"a backup", "storage",
         get(QStringLiteral("/tarn_auckland_") + QDateTime::currentDateTimeUtc().date().toString(ymd)
             + QStringLiteral("0300"))},
    };
}

} // namespace

// The demo's stand-ins answer in the forms and with the data the program expects: what the
// demo shows depends on it, and the program itself cannot tell a stand-in's fault from its own.
class TestDemoStandIns : public QObject
{
    Q_OBJECT

private:
    // Both pointers are null until initTestCase creates the databases and are freed in
    // cleanupTestCase. The functions below follow them without a check, so they may be called only
    // once the database concerned exists.
    TestDatabase *headOffice = nullptr;
    TestDatabase *console = nullptr;

    // The values are matched to the Connection's fields by position, so their order here must stay
    // that of the struct.
    RemoteQueryService::Connection connection() const
    {
        return {headOffice->host(), headOffice->port(), headOffice->user(), headOffice->password(),
                headOffice->databaseName()};
    }

    // initTestCase calls this while the console database is still empty, to tell
    // DemoConsoleDatabase::prepare which database to work on. From then on the routes use it under
    // the name "console".
    RemoteQueryService::Connection consoleConnection() const
    {
        return {console->host(), console->port(), console->user(), console->password(), console->databaseName()};
    }

    // The service's routes, as the demo starts them.
    std::unique_ptr<DemoRoutes> routesOf(const QString &service)
    {
        // Each call builds and loads a new set of routes, so nothing held in a DemoRoutes passes
        // from one call of answer() to the next; only the databases are shared. The map's keys are
        // the names by which a service's routes can refer to a database.
        auto routes = std::make_unique<DemoRoutes>(
            service, QMap<QString, RemoteQueryService::Connection>{{QStringLiteral("headoffice"), connection()},
                                                                   {QStringLiteral("console"), consoleConnection()}},
            nullptr);
        // A routes file that does not load ends the whole test program through qFatal. QVERIFY
        // cannot be used here: it leaves the function with a bare return, which a function
        // returning a value does not allow. The error is passed through "%s" so that a percent
        // sign in it is not read as a format.
        QString error;
        if (!routes->load(TestEnvironment::sourceDir() + RoutesDir + service + QStringLiteral(".json"), &error))
            qFatal("%s", qPrintable(error));
        return routes;
    }

    // The answer of the service's routes to one request.
    FakeReply answer(const QString &service, const FakeRequest &request) { return routesOf(service)->answer(request); }

    // The condition is put into the statement as it stands, so it must be complete SQL with its
    // own quotes, like country = 'Australia'. The default "1" is true for every row and gives all
    // the venues.
    QStringList venueNames(const QString &condition = QStringLiteral("1"))
    {
        QSqlQuery query(headOffice->connection());
        QStringList names;
        // A statement that fails leaves the list empty, just as a condition without a match does.
        // A caller that loops over the names should first check that there are some, or it passes
        // without testing anything.
        if (query.exec(QStringLiteral("SELECT name FROM Venue WHERE %1 ORDER BY venueDbId").arg(condition)))
            while (query.next())
                names << query.value(0).toString();
        return names;
    }

private slots:
    // The head office database comes first because preparing the console database takes a
    // connection to it as well.
    void initTestCase()
    {
        // The schema is listed before the data, whose rows need its tables.
        headOffice = new TestDatabase({QStringLiteral("database/schema/headoffice.sql"),
                                       QStringLiteral("deploy/demo-data.sql")});
        TARN_REQUIRE_DATABASE(*headOffice);
        // The console database as the stand-ins make it at the demo's start.
        console = new TestDatabase(QStringList());
        TARN_REQUIRE_DATABASE(*console);
        const QString source = TestEnvironment::sourceDir();
        QString error;
        // The console's scripts are listed with the schema first, since the other two work on its
        // tables. A failure here fails initTestCase, and QTest then runs none of the tests, which
        // would otherwise all complain about the same cause.
        QVERIFY2(DemoConsoleDatabase::prepare(consoleConnection(), connection(),
                                              {source + QStringLiteral("/database/schema/console.sql"),
                                               source + QStringLiteral("/deploy/demo-services/console-demo-data.sql"),
                                               source + QStringLiteral("/deploy/demo-services/console-demo-venue.sql")},
                                              &error),
                 qPrintable(error));
    }

    // QTest calls this even when initTestCase gave up early. A database that was not reached then
    // is still a null pointer, and deleting null does nothing.
    void cleanupTestCase()
    {
        delete console;
        delete headOffice;
    }

    // Every statement of the stand-ins runs on the demo's server: one it refuses would leave
    // a command of the demo failing as if the real service did.
    void everyStatementRuns_data()
    {
        // The names and types given here must be those the QFETCH lines of the test ask for, and
        // each row must supply its values in this order. The same holds for every pair of a _data
        // function and its test below.
        QTest::addColumn<QString>("service");
        QTest::addColumn<FakeRequest>("request");
        for (const ServiceRequest &request : statementRequests())
            QTest::newRow(request.name) << request.service << request.request;
    }

    void everyStatementRuns()
    {
        QFETCH(QString, service);
        QFETCH(FakeRequest, request);
        const std::unique_ptr<DemoRoutes> routes = routesOf(service);
        // The request must land on a route that has a statement. If it fell on another route, one
        // with a fixed text say, the checks below could pass without a statement having been run.
        QVERIFY2(routes->routeFor(request).contains(QStringLiteral("sql")),
                 qPrintable(QStringLiteral("no route of %1 with a statement answers %2").arg(service, request.path)));
        // Capturing starts after the routes were loaded and matched, so the lines looked at are
        // those written while the request is answered.
        LogCapture log;
        const FakeReply reply = routes->answer(request);
        const QStringList complaints = log.lines().filter(QStringLiteral("stand-in"));
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
        QCOMPARE(reply.status, 200);
        QVERIFY2(!reply.body.isEmpty(), qPrintable(request.path));
        // Some answers here are no JSON object, such as the storage's XML listing. They parse to
        // an empty object, whose "success" is undefined and so differs from false. Only an answer
        // that says "success": false outright fails this check.
        const QJsonObject envelope = QJsonDocument::fromJson(reply.body).object();
        QVERIFY2(envelope.value(QStringLiteral("success")) != QJsonValue(false), reply.body.left(500).constData());
    }

    // The table above tries every route that runs a statement, in every routes file.
    void everyStatementIsTried()
    {
        const QList<ServiceRequest> requests = statementRequests();
        const QDir dir(TestEnvironment::sourceDir() + RoutesDir);
        const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
        // With a wrong directory the list would be empty and the loop below would find nothing
        // untried, so an empty list is a failure of its own.
        QVERIFY(!files.isEmpty());
        QStringList untried;
        for (const QString &file : files) {
            // Only the last suffix is taken off, which turns invoicing-sandbox.json into the
            // service name invoicing-sandbox that routesOf expects.
            const QString service = QFileInfo(file).completeBaseName();
            const std::unique_ptr<DemoRoutes> routes = routesOf(service);
            QFile routesFile(dir.filePath(file));
            QVERIFY(routesFile.open(QIODevice::ReadOnly));
            // The file is read a second time as plain JSON to go through all its routes, since
            // routeFor gives only the route that matches one request. The two are then compared as
            // whole objects.
            for (const QJsonValue &value : QJsonDocument::fromJson(routesFile.readAll()).array()) {
                const QJsonObject route = value.toObject();
                if (!route.contains(QStringLiteral("sql")))
                    continue;
                bool tried = false;
                // A route counts as tried only if it is the one chosen for a request of its own
                // service. A route hidden behind another that matches the same request first is
                // therefore reported, even if its path would fit.
                for (const ServiceRequest &request : requests)
                    tried |= request.service == service && routes->routeFor(request.request) == route;
                // The untried routes are collected across all files and reported together, each as
                // service and path, so one run shows every entry that statementRequests lacks.
                if (!tried)
                    untried << service + QLatin1Char(' ') + route.value(QStringLiteral("path")).toString();
            }
        }
        QVERIFY2(untried.isEmpty(), qPrintable(QStringLiteral("no request tries ") + untried.join(QStringLiteral(", "))));
    }

    // Each backup the storage lists is served with the size the listing gives it, so the
    // backups browser's sizes read as the listing's; a name not listed is no object.
    void backupsAreServedWithTheirListedSizes()
    {
        const std::unique_ptr<DemoRoutes> storage = routesOf(QStringLiteral("storage"));
        const FakeReply listing = storage->answer(get(QStringLiteral("/")));
        QCOMPARE(listing.status, 200);
        // Filled from the listing as key to size in bytes. Being a map, it holds a key once even
        // if the listing should repeat it.
        QMap<QString, qint64> sizes;
        QXmlStreamReader xml(listing.body);
        QString key;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // The size is stored under the key read last, so this relies on Key standing before
            // Size in each entry of the listing. With the opposite order each size would go to the
            // key of the entry before it.
            if (xml.name() == QLatin1String("Key"))
                key = xml.readElementText();
            else if (xml.name() == QLatin1String("Size"))
                sizes.insert(key, xml.readElementText().toLongLong());
        }
        // atEnd() is true after an error as well, so a listing broken off in the middle ends the
        // loop quietly. Without this check the entries read up to there would pass for the whole
        // listing.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Keeps the loop below from passing on an empty or nearly empty listing.
        QVERIFY(sizes.size() >= 9);
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
            // Text that is no number becomes 0 in toLongLong, so an entry with an unreadable size
            // is caught here as well as one that is too small.
            QVERIFY2(it.value() > 10000, qPrintable(it.key()));
            const FakeReply object = storage->answer(get(QStringLiteral("/") + it.key()));
            QCOMPARE(object.status, 200);
            // QCOMPARE wants the same type on both sides, hence the cast of the body's size to the
            // qint64 kept in the map.
            QCOMPARE(qint64(object.body.size()), it.value());
        }
        QCOMPARE(storage->answer(get(QStringLiteral("/tarn_nowhere_202001010300"))).status, 404);
    }

    // Every venue has backups, found by the key the backups browser looks for, each with a
    // time the browser can read.
    void backupsAreListedUnderTheVenuesNames()
    {
        const FakeReply listing = answer(QStringLiteral("storage"), get(QStringLiteral("/")));
        QCOMPARE(listing.status, 200);
        QStringList keys;
        QXmlStreamReader xml(listing.body);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Key"))
                keys << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        const QStringList venues = venueNames();
        // venueNames also returns an empty list when its statement fails. The loop would then have
        // nothing to check and the test would pass.
        QVERIFY(!venues.isEmpty());
        for (const QString &venue : venues) {
            int backups = 0;
            for (const QString &key : qAsConst(keys)) {
                // Both sides go through the backups browser's own functions, so a venue's name and
                // a storage key are matched exactly as the browser matches them. A changed rule
                // for either key is followed here without a change to the test.
                if (BackupsDlg::backupKey(key) != BackupsDlg::venueKey(venue))
                    continue;
                QVERIFY2(BackupsDlg::backupTime(key).isValid(), qPrintable(key));
                ++backups;
            }
            // The message carries the first five keys at most, enough to see how the listing's
            // names differ from the venue's without printing all of them.
            QVERIFY2(backups > 0, qPrintable(venue + QStringLiteral(" has none of ") + keys.mid(0, 5).join(QLatin1Char(' ')) + QStringLiteral("...")));
        }
    }

    // The stand-ins name each request for whoever watches them, and tell reads from changes:
    // numbers in the path (ids, days) as "#", the fixed form values its route matches on, a
    // remote query's statement at a glance; never a value the request carried itself.
    void requestsAreNamed_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<FakeRequest>("request");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reads");
        // The value DEMOSECRET is planted in several requests below as something a name must not
        // show. The names are compared in full, so a name that let it through would fail.
        QUrlQuery keyed(QStringLiteral("apikey=DEMOSECRET&fromDateAsYYYYMMDD=20261101"));
        QTest::newRow("a list got, by a venue and a day")
            << "api" << get(QStringLiteral("/api/Staff/getStadiumStaffDetails/12"), keyed)
            << "GET /api/Staff/getStadiumStaffDetails/#" << true;
        // Sent with POST and yet expected to count as a read: the method alone does not tell a
        // change from a question. The campaigns' list and the remote SELECT below make the same
        // point.
        QTest::newRow("a list asked for by a form") << "legacy" << scriptPost(QStringLiteral("/getAdminUsers.php"))
                                                    << "POST /getAdminUsers.php" << true;
        QTest::newRow("a change asked for by a form")
            << "legacy" << scriptPost(QStringLiteral("/updateAdminUser.php"), {{"adminUserId", "DEMOSECRET"}})
            << "POST /updateAdminUser.php" << false;
        QUrlQuery campaigns;
        campaigns.addQueryItem(QStringLiteral("apikey"), QStringLiteral("DEMOSECRET"));
        campaigns.addQueryItem(QStringLiteral("action"), QStringLiteral("getAllCampaigns"));
        // The action is removed from the copy before the new one is added. addQueryItem does not
        // replace an item of the same key, so the form would otherwise carry both actions.
        QUrlQuery sending = campaigns;
        sending.removeAllQueryItems(QStringLiteral("action"));
        sending.addQueryItem(QStringLiteral("action"), QStringLiteral("sendCampaign"));
        const QString campaignPath = QStringLiteral("/Gateway_Utils/sendgrid/email_campaign_support.php");
        // The two campaign requests have the same path and differ in the action alone. The action
        // appears in the name and decides whether the request reads; the apikey beside it stays
        // out.
        QTest::newRow("the campaigns listed") << "gateway" << post(campaignPath, campaigns)
                                              << "POST " + campaignPath + " action=getAllCampaigns" << true;
        QTest::newRow("a campaign sent") << "gateway" << post(campaignPath, sending)
                                         << "POST " + campaignPath + " action=sendCampaign" << false;
        QTest::newRow("a note stored") << "api" << post(QStringLiteral("/api/Notes"), keyed) << "POST /api/Notes" << false;
        // Of the statement, the name keeps the verb and the tables after FROM and JOIN, here
        // StaffSignon_3 and Staff_3. Columns, aliases, the condition and the parameters are left
        // out.
        QTest::newRow("a remote query that reads")
            << "scripts"
            << scriptPost(QStringLiteral("/runDatabaseQuery.php"),
                          {{"queryString", "SELECT s.name FROM StaffSignon_3 s JOIN Staff_3 t ON 1 WHERE s.id = ?"},
                           {"queryParams", QJsonArray{"DEMOSECRET"}}})
            << "POST /runDatabaseQuery.php SELECT FROM StaffSignon_3, Staff_3" << true;
        // The same path as the query above, but the statement begins with UPDATE, so this one is a
        // change.
        QTest::newRow("a remote query that changes")
            << "scripts" << scriptPost(QStringLiteral("/runDatabaseQuery.php"), {{"queryString", "UPDATE Staff_3 SET name = ?"}})
            << "POST /runDatabaseQuery.php UPDATE Staff_3" << false;
    }

    void requestsAreNamed()
    {
        QFETCH(QString, service);
        QFETCH(FakeRequest, request);
        QFETCH(QString, name);
        QFETCH(bool, reads);
        // The name is made from the request together with the route it matches, which is why the
        // service's routes are loaded first. They are gone at the end of this statement, so the
        // description must not depend on them afterwards.
        const RequestDescription description(request, routesOf(service)->routeFor(request));
        QCOMPARE(description.text(), name);
        QCOMPARE(description.reads(), reads);
    }

    // A planned failure answers the request it names, the occurrence-th of those so named
    // since the plan took its contents, and no other (with a failure, a changed answer, or a
    // dropped connection in place of the answer); a plan of new contents counts afresh, and
    // without the file nothing fails.
    void plannedFailureAnswersItsRequest()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("failed-request.json"));
        // Writes a complete plan in place of the last one. The members of "answer" are inserted
        // after the defaults and replace those of the same name: {"status", 302} takes the place
        // of 500, and "member" is simply added. The plan's number differs in each call, which
        // makes the contents new even where the rest is the same. It returns whether all was
        // written, so that the caller can check it with QVERIFY.
        const auto plan = [&file](int number, const char *request, int occurrence, const QJsonObject &answer = {}) {
            // QSaveFile writes to a temporary file and puts it in place on commit, so whoever
            // reads the plan finds the former contents or the new ones, but not half a file.
            QSaveFile saved(file);
            QJsonObject json{{"plan", number}, {"service", "api"}, {"request", request},
                             {"occurrence", occurrence}, {"status", 500}, {"text", "The demo made this service fail."}};
            for (auto value = answer.begin(); value != answer.end(); ++value)
                json.insert(value.key(), value.value());
            return saved.open(QIODevice::WriteOnly) && saved.write(QJsonDocument(json).toJson()) > 0 && saved.commit();
        };
        // The plan is made while the file does not exist yet, and this one object is used to the
        // end of the test. Each plan written later must be noticed by failsNow itself.
        RequestFailurePlan failures(file);
        FakeReply reply;
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
        // With occurrence 2 the calls below run as follows: the named request counts as the first,
        // the other request and the other service do not count, the named request comes again as
        // the second and fails, and a third one gets through.
        QVERIFY(plan(1, "GET /api/Notes/getNoteTypes", 2));
        // The first of the named requests, another request, the same request at another service.
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getAllNotesSummary"), &reply));
        QVERIFY(!failures.failsNow(QStringLiteral("legacy"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
        QVERIFY(failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.body, QByteArray("The demo made this service fail."));
        // The occurrence means that one request alone, not all from there on: after the second has
        // failed, the third is answered normally.
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
        // The same request planned again, the first of them: counted afresh.
        QVERIFY(plan(2, "GET /api/Notes/getNoteTypes", 1));
        QVERIFY(failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
        // A redirect: its status, an empty body and where it sends the request.
        QVERIFY(plan(3, "GET /api/Notes/getNoteTypes", 1, {{"status", 302}, {"text", ""}, {"headers", QJsonObject{{"Location", "/login"}}}}));
        // The reply is reused from call to call. Cleared here, it cannot pass the checks below
        // with a status, body or header left from the plan before.
        reply = FakeReply();
        QVERIFY(failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
        QCOMPARE(reply.status, 302);
        QVERIFY(reply.body.isEmpty());
        QVERIFY(reply.headers.contains(qMakePair(QByteArray("Location"), QByteArray("/login"))));
        // A member of the healthy answer changed: the request is the plan's, the change is the
        // answer's.
        QVERIFY(plan(4, "GET /api/Notes/getNoteTypes", 1, {{"member", "resource[0].id"}, {"remove", true}}));
        ReplyMutation mutation;
        // The result is true although the request is not to fail: true means that the plan applies
        // to this request. What is to be done is told by the mutation, which names a member of the
        // answer, so a caller has to look at it before it sends the reply.
        QVERIFY(failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply, &mutation));
        QCOMPARE(mutation.member(), QStringLiteral("resource[0].id"));
        QVERIFY(!mutation.ofEveryAnswer());
        QVERIFY(!failures.recordsReplies());
        // Every answer of the request, from the first on.
        QVERIFY(plan(5, "GET /api/Notes/getNoteTypes", 0, {{"member", "resource[0].id"}, {"remove", true}}));
        // Occurrence 0 stands for every request of that name. The mutation is emptied before each
        // call, so that each of the three has to fill it anew.
        for (int i = 0; i < 3; ++i) {
            mutation = ReplyMutation();
            QVERIFY(failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply, &mutation));
            QVERIFY(mutation.ofEveryAnswer());
        }
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getAllNotesSummary"), &reply, &mutation));
        // A change done and its answer lost: the connection drops in place of the answer.
        QVERIFY(plan(6, "POST /api/Notes", 1, {{"dropAnswer", true}}));
        reply = FakeReply();
        mutation = ReplyMutation();
        // The plan names the POST, so a GET beginning with the same path must pass and must not
        // use up the single occurrence.
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply, &mutation));
        QVERIFY(failures.failsNow(QStringLiteral("api"), QStringLiteral("POST /api/Notes"), &reply, &mutation));
        // A dropped connection is carried by the reply's kind and not by a mutation; the change
        // itself is not altered, only its answer withheld.
        QVERIFY(mutation.isEmpty());
        QCOMPARE(reply.kind, FakeReply::DropConnection);
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("POST /api/Notes"), &reply, &mutation));
        // Answers told, nothing failed.
        QSaveFile recording(file);
        // This file names no request at all, only that replies are to be recorded. The request
        // must pass and the mutation stay empty, while recordsReplies(), false under the fourth
        // plan, now turns true.
        QVERIFY(recording.open(QIODevice::WriteOnly) && recording.write("{\"recordReplies\": true}") > 0 && recording.commit());
        mutation = ReplyMutation();
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply, &mutation));
        QVERIFY(mutation.isEmpty());
        QVERIFY(failures.recordsReplies());
        // Taking the file away has to end its effect as well, for the same object that read it a
        // moment ago.
        QVERIFY(QFile::remove(file));
        QVERIFY(!failures.failsNow(QStringLiteral("api"), QStringLiteral("GET /api/Notes/getNoteTypes"), &reply));
    }

    // A planned change of an answer changes the one member it names, wherever it stands, and
    // leaves the rest of the answer as it was.
    void answerMemberChanged_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonObject>("plan");
        QTest::addColumn<QByteArray>("changed");
        // The common starting point of most rows. It has two records so that a change meant for
        // the first can be seen to leave the second alone.
        const QByteArray records = R"({"success": true, "resource": [{"id": 201, "name": "A"}, {"id": 202, "name": "B"}]})";
        QTest::newRow("a member of the first record removed")
            << records << QJsonObject{{"member", "resource[0].id"}, {"remove", true}}
            << QByteArray(R"({"success": true, "resource": [{"name": "A"}, {"id": 202, "name": "B"}]})");
        // A value of null is not the same as "remove": the member stays in the record and holds
        // null, whereas the row above takes it out altogether.
        QTest::newRow("null") << records << QJsonObject{{"member", "resource[0].name"}, {"value", QJsonValue::Null}}
                              << QByteArray(R"({"success": true, "resource": [{"id": 201, "name": null}, {"id": 202, "name": "B"}]})");
        QTest::newRow("a number as a text") << records << QJsonObject{{"member", "resource[0].id"}, {"value", "201"}}
                                            << QByteArray(R"({"success": true, "resource": [{"id": "201", "name": "A"}, {"id": 202, "name": "B"}]})");
        // 4294967497 is 2^32 + 201. Cut to 32 bits it would be 201 again, the id already there,
        // and the change would be lost. It is written as a double because that holds the number
        // exactly and an int does not.
        QTest::newRow("beyond 32 bits") << records << QJsonObject{{"member", "resource[0].id"}, {"value", 4294967497.0}}
                                        << QByteArray(R"({"success": true, "resource": [{"id": 4294967497, "name": "A"}, {"id": 202, "name": "B"}]})");
        // The whole list is replaced, so the second record goes with it: the planned value takes
        // the member's place and is not merged into what was there.
        QTest::newRow("a list as an object")
            << records << QJsonObject{{"member", "resource"}, {"value", QJsonObject{{"0", QJsonObject{{"id", 201}}}}}}
            << QByteArray(R"({"success": true, "resource": {"0": {"id": 201}}})");
        QTest::newRow("nested, of an object") << QByteArray(R"({"response": {"lists": [{"id": 201}], "errors": []}})")
                                              << QJsonObject{{"member", "response.lists[0].id"}, {"value", -201}}
                                              << QByteArray(R"({"response": {"lists": [{"id": -201}], "errors": []}})");
        // Where the answer itself is a list, the path starts with the index and has no name before
        // it.
        QTest::newRow("a top level list") << QByteArray(R"([{"name": "A"}, {"name": "B"}])")
                                          << QJsonObject{{"member", "[0].name"}, {"value", 7}} << QByteArray(R"([{"name": 7}, {"name": "B"}])");
    }

    void answerMemberChanged()
    {
        QFETCH(QByteArray, body);
        QFETCH(QJsonObject, plan);
        QFETCH(QByteArray, changed);
        const QString member = plan.value(QStringLiteral("member")).toString();
        // Makes sure that the member is there before the change. Otherwise the removal rows could
        // find it undefined afterwards without anything having been removed.
        QVERIFY(!ReplyMutation::valueAt(body, member).isUndefined());
        QString error;
        QVERIFY2(ReplyMutation::fromPlan(plan).apply(&body, &error), qPrintable(error));
        // Both texts are parsed before they are compared, so spaces and the order of members,
        // which may change when the answer is written again, do not matter.
        QCOMPARE(QJsonDocument::fromJson(body), QJsonDocument::fromJson(changed));
        // Reads the member back by the same path. After a removal it must be undefined, which is
        // not the same as null; in the other rows it must equal the planned value, type included,
        // so "201" does not pass for 201.
        QCOMPARE(ReplyMutation::valueAt(body, member),
                 plan.contains(QStringLiteral("remove")) ? QJsonValue(QJsonValue::Undefined) : plan.value(QStringLiteral("value")));
        // Ids beyond 32 bits stay whole in the text sent.
        if (changed.contains("4294967497"))
            QVERIFY2(body.contains("4294967497"), body.constData());
    }

    // A change whose member the answer does not hold is not made: the answer stays as it was,
    // and the reason names the member.
    void answerWithoutTheMemberStaysAsItWas_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("member");
        const QByteArray records = R"({"success": true, "resource": [{"id": 201}]})";
        QTest::newRow("no such member") << records << "resource[0].name";
        QTest::newRow("no such record") << records << "resource[1].id";
        // A name is applied to a list here and an index to an object in the next row. Neither step
        // fits what it meets, so the path leads nowhere although "resource" and its records exist.
        QTest::newRow("a member of a list") << records << "resource.id";
        QTest::newRow("an item of an object") << records << "[0]";
        QTest::newRow("no place at all") << records << "";
        QTest::newRow("a page, no JSON") << QByteArray("<html><body>Sign in</body></html>") << "resource";
    }

    void answerWithoutTheMemberStaysAsItWas()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, member);
        QByteArray changed = body;
        QString error;
        // valueAt and apply have to agree on what is missing: the first finds nothing and the
        // second then refuses.
        QVERIFY(ReplyMutation::valueAt(body, member).isUndefined());
        QVERIFY(!ReplyMutation::fromPlan({{"member", member}, {"remove", true}}).apply(&changed, &error));
        // The change works in place on a copy, so the bytes can be compared with the original.
        // Even a mere rewriting of the JSON, with other spacing, would fail here.
        QCOMPARE(changed, body);
        QVERIFY(!error.isEmpty());
    }

    // The bookings site's export names party bookers of the years before this one, as a
    // template campaign reads them (rows of the export's width, children young enough to be
    // reminded), and none of this year's, whom the campaign leaves out.
    void exportNamesEarlierYearsBookers_data()
    {
        QTest::addColumn<int>("yearsBack");
        // How many rows of the export the campaign reader should accept, not how many the export
        // holds.
        QTest::addColumn<int>("children");
        QTest::newRow("this year") << 0 << 0;
        QTest::newRow("last year") << 1 << 1;
        QTest::newRow("five years before") << 5 << 1;
    }

    void exportNamesEarlierYearsBookers()
    {
        QFETCH(int, yearsBack);
        QFETCH(int, children);
        // The year is taken from the clock and given to the reader below as its current year, so
        // both agree on which bookers are of earlier years. In 2026 the row with 5 asks for
        // 2021-01-01 to 2021-12-31.
        const int thisYear = QDate::currentDate().year();
        const QDate first(thisYear - yearsBack, 1, 1);
        const QDate last(thisYear - yearsBack, 12, 31);
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("id"), QStringLiteral("101"));
        form.addQueryItem(QStringLiteral("ds"), first.toString(Qt::ISODate));
        form.addQueryItem(QStringLiteral("de"), last.toString(Qt::ISODate));
        const FakeReply reply = answer(QStringLiteral("bookings"), post(QStringLiteral("/admin-export"), form));
        QCOMPARE(reply.status, 200);
        CampaignExportReader reader;
        reader.setCurrentYear(thisYear);
        int rows = 0;
        int accepted = 0;
        for (const QString &line : CampaignExportReader::lines(reply.body)) {
            // Lines of another width are skipped before rows is touched, because || stops at the
            // first true side. The first line of the right width then finds rows at 0, is skipped
            // as the header, and still raises the count. A header with two bookers ends with rows
            // at 3 and two lines read.
            const QStringList fields = CampaignExportReader::splitCsvLine(line);
            // The first row of the export's width is its header.
            if (fields.size() != CampaignExportReader::FieldCount || rows++ == 0)
                continue;
            QJsonObject recipient;
            CampaignRecipient record;
            QString logLine;
            // The reader's verdict alone is counted; the recipient, the record and the log line
            // are filled only because readRow asks for them.
            if (reader.readRow(fields, line, &recipient, &record, &logLine) == CampaignExportReader::Accepted)
                ++accepted;
        }
        // At least the header must have come. For this year no row is to be accepted, and without
        // this check an empty or failed export would satisfy that just as well.
        QVERIFY2(rows > 0, reply.body.constData());
        QVERIFY2(accepted == children, reply.body.constData());
    }

    // The gateway stores each contact and gives its id; the same address gets the same id.
    void gatewayGivesOneIdPerContact_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("distinctIds");
        QTest::newRow("one") << QStringList{"ann.smith@example.invalid"} << 1;
        QTest::newRow("three") << QStringList{"ann.smith@example.invalid", "ben.jones@example.invalid",
                                              "cat.wong@example.invalid"}
                               << 3;
        // Addresses that differ only in their letter case belong to one contact, so two are sent
        // and one distinct id is expected.
        QTest::newRow("one address twice, in other letter case")
            << QStringList{"ann.smith@example.invalid", "Ann.Smith@example.invalid"} << 1;
    }

    void gatewayGivesOneIdPerContact()
    {
        QFETCH(QStringList, addresses);
        QFETCH(int, distinctIds);
        QJsonArray contacts;
        for (const QString &address : qAsConst(addresses))
            contacts.append(QJsonObject{{QStringLiteral("email"), address},
                                        {QStringLiteral("first_name"), QStringLiteral("Pat")}});
        // The form as the program's gateway client makes it.
        QUrlQuery form;
        Kalvex::SendgridCampaignCall::addDataField(form, QJsonDocument(contacts));
        form.addQueryItem(QStringLiteral("action"), QStringLiteral("addRecipients"));
        const FakeReply reply =
            answer(QStringLiteral("gateway"), post(QStringLiteral("/Gateway_Utils/sendgrid/email_campaign_support.php"), form));
        // Each missing level gives an empty object or list instead of an error, so an answer of
        // another form arrives here as no ids and fails at the size check.
        const QJsonArray ids = QJsonDocument::fromJson(reply.body)
                                   .object()
                                   .value(QStringLiteral("response"))
                                   .toObject()
                                   .value(QStringLiteral("persisted_recipients"))
                                   .toArray();
        // One id comes back for each address sent, repeated ones included. For the address sent
        // twice the list holds two entries and the set below only one.
        QCOMPARE(ids.size(), addresses.size());
        QSet<QString> distinct;
        for (const QJsonValue &id : ids) {
            QVERIFY2(!id.toString().isEmpty(), reply.body.constData());
            distinct.insert(id.toString());
        }
        QCOMPARE(distinct.size(), distinctIds);
    }

    // The setup photos come for each venue asked, under its name, each a picture; a day before
    // the demo's inspections has none.
    void setupPhotosOfEachVenueAsked_data()
    {
        QTest::addColumn<QList<int>>("venues");
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("photos");
        // The expected names must be listed in alphabetical order, because the test sorts the
        // names it was given before it compares them.
        QTest::newRow("one venue, today") << QList<int>{6} << 0 << QStringList{"Auckland"} << true;
        QTest::newRow("three venues, last week") << QList<int>{6, 7, 8} << 7
                                                 << QStringList{"Auckland", "Christchurch", "Wellington"} << true;
        // A day without photos still lists the venues asked, each with an empty list of items, so
        // the names are expected here too.
        QTest::newRow("a year ago") << QList<int>{1, 2} << 365 << QStringList{"Parramatta", "Penrith"} << false;
    }

    void setupPhotosOfEachVenueAsked()
    {
        QFETCH(QList<int>, venues);
        QFETCH(int, daysBack);
        QFETCH(QStringList, names);
        QFETCH(bool, photos);
        const FakeReply reply = answer(QStringLiteral("api"), setupPhotos(venues, QDate::currentDate().addDays(-daysBack)));
        const QJsonArray shown = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("resource")).toArray();
        QStringList shownNames;
        for (const QJsonValue &value : shown) {
            const QJsonObject venue = value.toObject();
            shownNames << venue.value(QStringLiteral("stadiumName")).toString();
            const QJsonArray items = venue.value(QStringLiteral("itemsAndPhotos")).toArray();
            // Holds in both directions: a venue must have items when photos are expected and none
            // when they are not.
            QCOMPARE(!items.isEmpty(), photos);
            for (const QJsonValue &item : items) {
                const QByteArray image = QByteArray::fromBase64(
                    item.toObject().value(QStringLiteral("imageAsBase64")).toString().toLatin1());
                // QImage::fromData gives a null image for bytes it cannot read, so this tells a
                // real picture from Base64 text that merely decodes to something.
                QVERIFY2(!QImage::fromData(image).isNull(), reply.body.left(300).constData());
                QVERIFY(item.toObject().value(QStringLiteral("serialNumber")).toString().startsWith(QStringLiteral("TRN-")));
            }
        }
        // Sorted because the order of the venues in the answer is not part of what is tested. The
        // comparison also fails when no venue came at all, in which case the loop above checked
        // nothing.
        shownNames.sort();
        QCOMPARE(shownNames, names);
    }

    // A change or a link is answered in the one form the program takes for done: an empty
    // body where an empty body means sent or logged, the new record's id, a web address.
    void changesAreAnsweredAsDone_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<FakeRequest>("request");
        // "empty", "member:name" (a whole number above 0 or a text in the resource), "link",
        // "text" (the resource is a text that says what was done).
        QTest::addColumn<QString>("done");
        // Built with get() and then turned into a POST with a JSON body. The requests for the
        // template, the document and the checklist are copies of it, so they take over method and
        // body unless they set their own.
        FakeRequest testEmail = get(QStringLiteral("/api/BookingEmail/SendPartyReminderEmail"));
        testEmail.method = "POST";
        testEmail.body = R"({"toEmail":"guest@example.invalid"})";
        QTest::newRow("a test e-mail sent") << "api" << testEmail << "empty";
        // The underscore at the end is needed because "template" is a keyword of C++.
        FakeRequest template_ = testEmail;
        template_.path = QStringLiteral("/api/BookingEmail/CreateTemplate");
        QTest::newRow("a template made") << "api" << template_ << "member:templateId";
        FakeRequest document = testEmail;
        document.path = QStringLiteral("/api/SupplementaryDocuments");
        QTest::newRow("a document stored") << "api" << document << "member:supplementaryDocumentDbId";
        QTest::newRow("a document's link") << "api"
                                           << get(QStringLiteral("/api/SupplementaryDocuments/getSupplementaryDocumentSAS/901"))
                                           << "link";
        QTest::newRow("a training document's link")
            << "api" << get(QStringLiteral("/api/TrainingDocuments/getTrainingDocumentSAS/2")) << "link";
        FakeRequest checklist = testEmail;
        checklist.path = QStringLiteral("/api/Equipment/AddFacilitySafety/6");
        checklist.body = R"({"astring":"Parramatta"})";
        QTest::newRow("a venue's safety checklist") << "api" << checklist << "text";
        // The data value %7B%7D is an encoded "{}", an empty object.
        QTest::newRow("a campaign logged") << "scripts"
                                           << post(QStringLiteral("/db_campaign_support.php"),
                                                   QUrlQuery(QStringLiteral("data=%7B%7D&action=logCampaign")))
                                           << "empty";
    }

    void changesAreAnsweredAsDone()
    {
        QFETCH(QString, service);
        QFETCH(FakeRequest, request);
        QFETCH(QString, done);
        LogCapture log;
        const FakeReply reply = answer(service, request);
        QVERIFY2(log.lines().filter(QStringLiteral("stand-in")).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
        QCOMPARE(reply.status, 200);
        // An empty body parses to an empty object and leaves the resource undefined. That does no
        // harm: the "empty" case looks at the body alone, and each of the others fails on an
        // undefined resource.
        const QJsonObject envelope = QJsonDocument::fromJson(reply.body).object();
        const QJsonValue resource = envelope.value(QStringLiteral("resource"));
        if (done == QLatin1String("empty")) {
            QVERIFY2(reply.body.isEmpty(), reply.body.constData());
        } else if (done == QLatin1String("text")) {
            QVERIFY2(resource.isString() && !resource.toString().trimmed().isEmpty(), reply.body.constData());
        } else if (done == QLatin1String("link")) {
            // toString() gives an empty text for anything but a string, so a resource of another
            // type fails here as well.
            QVERIFY2(resource.toString().startsWith(QStringLiteral("https://")), reply.body.constData());
        } else {
            // Takes what follows the colon: "member:templateId" gives templateId. A misspelt kind
            // in a row also ends in this branch, finds no colon and therefore no member, and
            // fails.
            const QJsonValue member = resource.toObject().value(done.section(QLatin1Char(':'), 1));
            // toInt() is 0 for a text and toString() is empty for a number, so each side of the
            // condition tries one of the two forms an id may have.
            QVERIFY2(member.toInt() > 0 || !member.toString().isEmpty(), reply.body.constData());
        }
    }

    // The reports the server makes of an item come as PDF files, Base64 in the resource.
    void itemReportsArePdfFiles_data()
    {
        QTest::addColumn<FakeRequest>("request");
        QTest::newRow("an annual inspection")
            << get(QStringLiteral("/api/Inventory/annualInspection/TRN-06-002/2026-10-17 08:00:00"));
        QTest::newRow("a data record") << get(QStringLiteral("/api/Inventory/dataRecord/1"));
        QTest::newRow("a logbook waited for") << get(QStringLiteral("/api/Inventory/logbook/TRN-06-002"));
    }

    void itemReportsArePdfFiles()
    {
        QFETCH(FakeRequest, request);
        const FakeReply reply = answer(QStringLiteral("api"), request);
        QCOMPARE(reply.status, 200);
        const QJsonObject resource =
            QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("resource")).toObject();
        const QByteArray pdf = QByteArray::fromBase64(resource.value(QStringLiteral("base64")).toString().toLatin1());
        // A PDF file opens with %PDF- and closes with %%EOF, often followed by a line end, which
        // is why the bytes are trimmed first. A missing member decodes to nothing and fails at the
        // first condition.
        QVERIFY2(pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF"), reply.body.left(200).constData());
    }

    // Product orders come for the asked country and days only.
    void productOrdersWithinTheAskedDates_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("some");
        const QDate today = QDate::currentDate();
        QTest::newRow("the last five weeks") << "Australia" << today.addDays(-35) << today << true;
        // From 380 to 352 days back are 28 days, a year before the present ones, so the demo's
        // orders must reach back that far and not only fill the last weeks.
        QTest::newRow("four weeks a year ago") << "New Zealand" << today.addDays(-380) << today.addDays(-352) << true;
        QTest::newRow("long before the demo") << "Australia" << QDate(2001, 1, 1) << QDate(2001, 12, 31) << false;
        // A range the wrong way round is no error: the answer still has to report success, with an
        // empty list.
        QTest::newRow("from after to") << "Australia" << today << today.addDays(-35) << false;
    }

    void productOrdersWithinTheAskedDates()
    {
        QFETCH(QString, country);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, some);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("fromDateyyyyMMdd"), from.toString(QStringLiteral("yyyyMMdd")));
        query.addQueryItem(QStringLiteral("toDateyyyyMMdd"), to.toString(QStringLiteral("yyyyMMdd")));
        const FakeReply reply = answer(QStringLiteral("api"), get(QStringLiteral("/api/Orders/ordersForCountry/") + country, query));
        const QJsonObject envelope = QJsonDocument::fromJson(reply.body).object();
        // Checked for the rows without orders too. A failed answer has no orders either and would
        // otherwise look like a range that holds none.
        QVERIFY2(envelope.value(QStringLiteral("success")).toBool(), reply.body.constData());
        const QJsonArray orders = envelope.value(QStringLiteral("resource")).toArray();
        QCOMPARE(!orders.isEmpty(), some);
        // The country's venues are read from the database itself, so the orders are held against
        // the data and not against a list kept in the test.
        const QStringList venues = venueNames(QStringLiteral("country = '%1'").arg(country));
        for (const QJsonValue &value : orders) {
            const QJsonObject order = value.toObject();
            // The time is read as ISO text and only its date is used. A text that cannot be read
            // gives an invalid date, which counts as earlier than any valid one and so fails the
            // check below.
            const QDate day = QDateTime::fromString(order.value(QStringLiteral("orderedDateTimeUtc")).toString(),
                                                    Qt::ISODate)
                                  .date();
            // Both ends belong to the range: an order of the first or of the last day is accepted.
            QVERIFY2(day >= from && day <= to, qPrintable(QJsonDocument(order).toJson()));
            QVERIFY2(venues.contains(order.value(QStringLiteral("venueName")).toString()),
                     qPrintable(QJsonDocument(order).toJson()));
        }
    }

    // A live invoice run and a test run go to different hosts: the program tells a test run
    // by its host.
    // What was sent is kept with its path decoded and as it came, each segment as the program
    // encoded it: a value sent as one segment holding a "/" is told from two segments.
    void sentKeepsThePathAsItCame_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("encodedPath");
        // The decoded path is the same in this row and the next, so it cannot tell them apart;
        // only the encoded one shows whether the slash belonged to a value.
        QTest::newRow("a segment holding an encoded /")
            << QByteArray("/BookingEmail/tmpl-%2Fparty") << "/BookingEmail/tmpl-/party" << "/BookingEmail/tmpl-%2Fparty";
        QTest::newRow("two segments") << QByteArray("/BookingEmail/tmpl-/party") << "/BookingEmail/tmpl-/party"
                                      << "/BookingEmail/tmpl-/party";
        // The encoded path ends where the query begins, so the key does not get into it.
        QTest::newRow("a query after the path")
            << QByteArray("/api/Notes/Resend/4294967297?key=%3F") << "/api/Notes/Resend/4294967297"
            << "/api/Notes/Resend/4294967297";
    }

    void sentKeepsThePathAsItCame()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, path);
        QFETCH(QString, encodedPath);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("sent.jsonl"));
        FakeRequest request;
        request.method = "DELETE";
        request.path = path;
        // The target is what stood on the request line, query included, while the path is its
        // decoded form. The recorder is given both.
        request.target = target;
        // The recorder is a temporary and is gone at the end of this statement, before the file is
        // opened for reading.
        SentRecorder(file).record(QStringLiteral("email"), request);
        QFile sent(file);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        // The file holds one JSON object on each line, so the first line is the whole entry of
        // this request.
        const QJsonObject entry = QJsonDocument::fromJson(sent.readLine()).object();
        QCOMPARE(entry.value(QStringLiteral("path")).toString(), path);
        QCOMPARE(entry.value(QStringLiteral("encodedPath")).toString(), encodedPath);
    }

    // Starts the real set of services, unlike the tests that ask the routes directly, because the
    // hosts come from deploymentValues() of services that are running.
    void liveAndTestInvoicingAreApart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString caDir = dir.filePath(QStringLiteral("ca"));
        // The script makes the certificate and key named in the options below, so it has to run
        // before the start. execute() gives the script's exit code, or a negative number if it
        // could not be started or crashed, so 0 means that it ran to its end.
        QCOMPARE(QProcess::execute(TestEnvironment::sourceDir() + QStringLiteral("/deploy/demo-services/make-demo-ca.sh"),
                                   {caDir}),
                 0);
        // Declared after the temporary directory and therefore destroyed before it, so the
        // certificate, the key and the file of sent requests are there for as long as the services
        // are.
        DemoServices services;
        DemoServices::Options options;
        options.certificateFile = caDir + QStringLiteral("/server.crt");
        options.keyFile = caDir + QStringLiteral("/server.key");
        options.routesDir = TestEnvironment::sourceDir() + QStringLiteral("/deploy/demo-services/routes");
        options.sentFile = dir.filePath(QStringLiteral("sent.jsonl"));
        options.databases = {{QStringLiteral("headoffice"), connection()}, {QStringLiteral("console"), connection()}};
        QString error;
        QVERIFY2(services.start(options, &error), qPrintable(error));
        const QMap<QString, QString> values = services.deploymentValues();
        const QString sandbox = values.value(QStringLiteral("invoicing/sandboxHost"));
        // An empty sandbox host would differ from every live host and let the comparisons below
        // pass, so it is ruled out first.
        QVERIFY(!sandbox.isEmpty());
        // Each live host is compared with the sandbox only; whether the two live hosts differ from
        // each other is not tested.
        for (const char *live : {"invoicing/australiaHost", "invoicing/newZealandHost"}) {
            QVERIFY(!values.value(QLatin1String(live)).isEmpty());
            QVERIFY2(values.value(QLatin1String(live)) != sandbox, live);
        }
    }

    // The invoicing interface answers with one invoice for each it was sent, each with its own
    // number, as the program checks; the test organisation answers the same way.
    void invoicingAnswersEachInvoice_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("invoices");
        QTest::newRow("live, one") << "invoicing" << 1;
        QTest::newRow("live, three") << "invoicing" << 3;
        QTest::newRow("test organisation, two") << "invoicing-sandbox" << 2;
    }

    void invoicingAnswersEachInvoice()
    {
        QFETCH(QString, service);
        QFETCH(int, invoices);
        const FakeReply reply = answer(service, invoicesPost(invoices));
        QCOMPARE(reply.status, 200);
        const QJsonArray answered = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("invoices")).toArray();
        // Comes before the loop, which reads by index. It also catches invoices beyond those sent,
        // which the loop would not look at.
        QCOMPARE(answered.size(), invoices);
        QSet<QString> numbers;
        for (int i = 0; i < invoices; ++i) {
            const QJsonObject invoice = answered.at(i).toObject();
            // The answer must keep the order in which the invoices were sent, since place i is
            // compared with customer XERO-<i>.
            QCOMPARE(invoice.value(QStringLiteral("customerId")).toString(), QStringLiteral("XERO-%1").arg(i));
            const QString number = invoice.value(QStringLiteral("invoiceNumber")).toString();
            QVERIFY2(!number.trimmed().isEmpty(), reply.body.constData());
            numbers.insert(number);
        }
        // A number given twice makes the set smaller than the count: three invoices with one
        // repeated number leave two entries.
        QCOMPARE(numbers.size(), invoices);
    }

    // A venue's inventory comes as the console script sends it: one member per equipment type
    // of the catalogue (an empty list where the venue has none of it), each item a record with
    // its serial number; the blowers are those of that venue alone.
    void venueInventoryByEquipmentType()
    {
        const FakeReply reply =
            answer(QStringLiteral("legacy"), scriptPost(QStringLiteral("/getStadiumInventory.php"), {{"stadiumId", 6}}));
        QCOMPARE(reply.status, 200);
        const QJsonValue inventory = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("inventory"));
        QVERIFY2(inventory.isObject(), reply.body.left(500).constData());
        // The types are read from the console database, which the route takes its inventory from,
        // through a connection of its own name.
        QSqlQuery types(console->connection(QStringLiteral("tarn-test-console")));
        QVERIFY(types.exec(QStringLiteral("SELECT DISTINCT equipmentType FROM Equipment ORDER BY equipmentType")));
        QStringList catalogue;
        while (types.next())
            catalogue << types.value(0).toString();
        // Makes sure that the catalogue was read and holds the type looked at further down.
        QVERIFY(catalogue.contains(QStringLiteral("Blower")));
        QStringList answered = inventory.toObject().keys();
        answered.sort();
        QCOMPARE(answered, catalogue);
        // An empty list passes here, but null or a missing member does not: a type the venue has
        // none of must still be a list.
        for (const QString &type : qAsConst(catalogue))
            QVERIFY2(inventory[type].isArray(), qPrintable(type));
        const QJsonArray blowers = inventory[QStringLiteral("Blower")].toArray();
        QVERIFY2(!blowers.isEmpty(), reply.body.left(500).constData());
        for (const QJsonValue &blower : blowers) {
            QVERIFY2(blower[QStringLiteral("serialNumber")].isString(), reply.body.left(500).constData());
            // The number in the serial is the venue's: the request asks for venue 6, so a blower
            // of another venue shows by its prefix.
            QVERIFY2(blower[QStringLiteral("serialNumber")].toString().startsWith(QStringLiteral("TRN-06-")),
                     reply.body.left(500).constData());
            QCOMPARE(blower[QStringLiteral("equipmentCode")].toString(), QStringLiteral("BLOWER-1"));
        }
    }

    // The consoles' administrators come with the members the admin users' list shows and its
    // form edits, each a text but the id.
    void adminUsersCarryWhatTheListShows()
    {
        const FakeReply reply = answer(QStringLiteral("legacy"), scriptPost(QStringLiteral("/getAdminUsers.php")));
        QCOMPARE(reply.status, 200);
        const QJsonArray users = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("adminUsers")).toArray();
        QVERIFY2(!users.isEmpty(), reply.body.constData());
        for (const QJsonValue &user : users) {
            // toInt() is 0 for a text or a missing member, so the id has to be a whole number
            // above 0.
            QVERIFY2(user[QStringLiteral("adminUserDbId")].toInt() > 0, reply.body.constData());
            // The name of the member doubles as the message, so a failure tells which of the four
            // is missing or no text.
            for (const char *member : {"name", "userId", "email", "qualifications"})
                QVERIFY2(user[QLatin1String(member)].isString(), member);
        }
    }

    // A routes file changed while the stand-ins run answers from the next request on.
    void changedRoutesAnswerAtOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("status.json"));
        // The file is replaced in one step on commit, so the routes are not read from a
        // half-written file. Each call puts a whole new list of routes in place of the old one.
        const auto write = [&file](const QByteArray &routes) {
            QSaveFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(routes);
            QVERIFY(out.commit());
        };
        write(R"([{"path": "/cleanFloodTable.php", "text": ""}])");
        // No databases are given, because neither list of routes in this test has a statement to
        // run.
        DemoRoutes routes(QStringLiteral("status"), {}, nullptr);
        QString error;
        QVERIFY2(routes.load(file, &error), qPrintable(error));
        QCOMPARE(routes.answer(get(QStringLiteral("/cleanFloodTable.php"))).status, 200);
        // The new list is only written, with no second load(), and the same DemoRoutes object has
        // to notice it by itself. "*" answers whatever path is asked, so the request made before
        // now gets the new status and text.
        write(R"([{"path": "*", "status": 500, "text": "failing"}])");
        const FakeReply failing = routes.answer(get(QStringLiteral("/cleanFloodTable.php")));
        QCOMPARE(failing.status, 500);
        QCOMPARE(failing.body, QByteArray("failing"));
    }
};

// The class stands in a .cpp file and has Q_OBJECT, so the code moc makes for it has to be
// included after the class; without it the slots could not be found and the program would not
// link.
TARN_TEST_MAIN(TestDemoStandIns)

#include "tst_DemoStandIns.moc"
