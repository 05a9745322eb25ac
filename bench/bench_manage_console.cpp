// Times the opening of the console management dialog against a local fake API server and
// legacy script host: the catalogue, N inventory items (first argument, default 2000) and
// the questions, training documents and administrator users of the other tabs.
//
//   bench_manage_console [items]
//
// Prints "manage_console_load: <ms> ms", the time from construction to a loaded dialog.

#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ManageConsoleDlg.h"
#include "TARNAdminApp.h"
#include "TestEnvironment.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtCrypto>

#include <cstdio>

namespace {

QByteArray envelope(const QJsonArray &resource)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"resource", resource}}).toJson(QJsonDocument::Compact);
}

// The catalogue: codes CODE-0 to CODE-119, twenty of each type. inventory() and the question
// mappings in main() take their numbers modulo the same 120, so a change of this count has to be
// made in all three places.
QByteArray equipment()
{
    QJsonArray kinds;
    const QStringList types = {"Castle", "Castle-Addon", "Blower", "Cooler", "Comms", "Other"};
    for (int i = 0; i < 120; ++i)
        kinds.append(QJsonObject{{"equipmentCode", QStringLiteral("CODE-%1").arg(i)},
                                 {"equipmentName", QStringLiteral("Equipment %1").arg(i)},
                                 {"equipmentType", types.at(i % types.size())},
                                 {"numSuppDocs", i % 4}, {"numTrainingDocs", i % 3}});
    return envelope(kinds);
}

// Items share the catalogue's codes, but their type cycles through seven names instead of six, so
// the two can differ: item 3 is CODE-3 with type "Venue", while the catalogue calls CODE-3 a
// "Cooler". A count of zero or less gives an empty list.
QByteArray inventory(int items)
{
    QJsonArray rows;
    const QStringList types = {"Castle", "Castle-Addon", "Blower", "Venue", "Cooler", "Comms", "Other"};
    // Read once, so all rows count back from the same day even if midnight passes. Relative dates
    // keep the ages equal from run to run: up to 699 days since deployment, 39 since the last
    // inspection and 399 since the annual one. Items 0, 9, 18 and so on carry the year 0001 date
    // instead of an annual inspection.
    const QDate today = QDate::currentDate();
    for (int i = 0; i < items; ++i)
        rows.append(QJsonObject{{"equipmentCode", QStringLiteral("CODE-%1").arg(i % 120)},
                                {"equipmentName", QStringLiteral("Equipment %1").arg(i % 120)},
                                {"serialNumber", QStringLiteral("SER-%1").arg(i, 6, 10, QLatin1Char('0'))},
                                {"stadiumName", QStringLiteral("Venue %1 (v%1)").arg(i % 60)},
                                {"dateDeployedToStadium", today.addDays(-(i % 700)).toString(Qt::ISODate)},
                                {"lastInspectionDateTime", today.addDays(-(i % 40)).toString(Qt::ISODate)},
                                {"lastAnnualInspectionDateTime", i % 9 ? today.addDays(-(i % 400)).toString(Qt::ISODate)
                                                                       : QStringLiteral("0001-01-01T00:00:00")},
                                {"numSuppDocs", "1(2)"}, {"equipmentType", types.at(i % types.size())},
                                {"numTrainingDocs", i % 5}});
    return envelope(rows);
}

// Like envelope(), but the caller names the member that holds the rows.
QByteArray scriptReply(const char *member, const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{"success", true}, {member, rows}}).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char *argv[])
{
    // The preparation comes in two halves, one before the application object exists and one after
    // it; keep them on their own sides of the constructor.
    TestEnvironment::prepareProcess();
    QCA::Initializer cryptoInit;
    TARNAdminApp app(argc, argv);
    TestEnvironment::prepareApplication();
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;

    // Declared before the dialog, so it is destroyed after it and can answer for the dialog's
    // whole life.
    FakeHttpServer server;
    // An empty but successful list, for requests that have no data of their own below.
    server.setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));
    server.setRoute("/api/Equipment/allEquipment", FakeReply::json(equipment()));
    server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo", FakeReply::json(inventory(items)));
    QJsonArray questions;
    QJsonArray mappings;
    // One mapping for each question, so CODE-0 to CODE-79 have one question each and the other
    // forty codes have none.
    for (int i = 0; i < 80; ++i) {
        questions.append(QJsonObject{{"equipmentQuestionDbId", i}, {"questionText", QStringLiteral("Question %1").arg(i)}});
        mappings.append(QJsonObject{{"equipmentCode", QStringLiteral("CODE-%1").arg(i % 120)}, {"equipmentQuestionDbId", i}});
    }
    // Built by hand because this reply carries two lists, and scriptReply() takes one.
    QByteArray questionReply = QJsonDocument(QJsonObject{{"success", true}, {"equipmentQuestions", questions},
                                                         {"equipmentQuestionMappings", mappings}})
                                   .toJson(QJsonDocument::Compact);
    server.setRoute("/getEquipmentQuestions.php", FakeReply::json(questionReply));
    QJsonArray documents;
    // Documents 0, 3, 6 and so on are not current, 67 of the 200, so both states occur.
    for (int i = 0; i < 200; ++i)
        documents.append(QJsonObject{{"trainingDocumentDbId", i}, {"docName", QStringLiteral("Doc %1").arg(i)},
                                     {"current", i % 3 != 0}});
    server.setRoute("/api/TrainingDocuments/getTrainingDocuments", FakeReply::json(envelope(documents)));
    QJsonArray users;
    for (int i = 0; i < 30; ++i)
        users.append(QJsonObject{{"adminUserDbId", i}, {"name", QStringLiteral("User %1").arg(i)}});
    server.setRoute("/getAdminUsers.php", FakeReply::json(scriptReply("adminUsers", users)));

    // The settings have to be in place before the dialog is constructed. Both hosts are the one
    // fake server, which tells the two kinds of request apart by path.
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("bench-key"));
    config.setValue(QStringLiteral("legacy/apiHost"), server.hostAndPort());
    config.setValue(QStringLiteral("legacy/scriptsKey"), QStringLiteral("0123456789abcdef0123456789abcdef"));

    QElapsedTimer timer;
    // All replies are already encoded at this point, so the figure leaves out the making of the
    // test data.
    timer.start();
    ManageConsoleDlg dialog({}, QString(), nullptr);
    const qint64 elapsed = timer.elapsed();
    // Checked straight after construction with no event loop run here, so the loading has to be
    // complete when the constructor returns. A failed load prints no figure and exits with 1, so a
    // partial load cannot pass for a fast one.
    if (!dialog.loaded) {
        std::fprintf(stderr, "The dialog did not load.\n");
        return 1;
    }
    std::printf("manage_console_load: %lld ms\n", static_cast<long long>(elapsed));
    return 0;
}
