#pragma once

#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ManageConsoleDlgTestAccess.h"
#include "TestEnvironment.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QUrl>

#include <memory>

// What the console dialog tests share: one fake server as API server and legacy script host,
// a catalogue and inventory to load, two venues, and the script requests read back.
namespace ConsoleDialogFixture {

inline const char *equipmentPath() { return "/api/Equipment/allEquipment"; }
inline const char *inventoryPath() { return "/api/Inventory/getStadiumInventoryAndInspectionInfo"; }

inline QByteArray envelope(const QJsonValue &resource)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"resource", resource}}).toJson();
}

inline QJsonArray equipment()
{
    return {QJsonObject{{"equipmentCode", "CASTLE-A"}, {"equipmentName", "Castle A"}, {"equipmentType", "Castle"}},
            QJsonObject{{"equipmentCode", "BLOWER"}, {"equipmentName", "Blower"}, {"equipmentType", "Blower"}}};
}

inline QJsonObject item(const QString &serial, const QString &venue)
{
    const QString recent = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    return {{"equipmentCode", "CASTLE-A"}, {"equipmentName", "Castle A"}, {"serialNumber", serial},
            {"stadiumName", venue},        {"dateDeployedToStadium", recent},
            {"lastInspectionDateTime", recent}, {"lastAnnualInspectionDateTime", recent},
            {"equipmentType", "Castle"}};
}

inline QJsonArray inventory()
{
    // The inventory names an item's venue by its name alone.
    return {item("S-1", "Tarn"), item("S-2", "Tarn"), item("S-3", "Tarn North"), item("S-4", "")};
}

inline QMap<int, VenueRecord> venues()
{
    QMap<int, VenueRecord> map;
    const QList<QPair<int, QString>> list = {{12, "Tarn"}, {13, "Tarn North"}};
    for (const auto &entry : list) {
        VenueRecord record;
        record.venueDbId = entry.first;
        record.name = entry.second;
        record.country = QStringLiteral("Australia");
        record.region = QStringLiteral("Victoria");
        record.userId = QStringLiteral("u%1").arg(entry.first);
        map.insert(entry.first, record);
    }
    return map;
}

// Points the API server and the legacy script host at the fake server.
inline void configure(const FakeHttpServer &server)
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("console-test-key"));
    config.setValue(QStringLiteral("legacy/apiHost"), server.hostAndPort());
    config.setValue(QStringLiteral("legacy/scriptsKey"), QStringLiteral("0123456789abcdef0123456789abcdef"));
}

// The catalogue and inventory load, no admin users, questions, staff types or training
// documents, and success from every other script.
inline void answerLoads(FakeHttpServer &server)
{
    server.reset();
    server.setDefaultReply(FakeReply::json(R"({"success": true})"));
    server.setRoute("/getAllStaffTypes.php", FakeReply::json(R"({"success": true, "staffTypes": []})"));
    server.setRoute("/api/TrainingDocuments/getTrainingDocuments", FakeReply::json(R"({"success": true, "resource": []})"));
    server.setRoute("/getAdminUsers.php", FakeReply::json(R"({"success": true, "adminUsers": []})"));
    server.setRoute("/getEquipmentQuestions.php",
                    FakeReply::json(R"({"success": true, "equipmentQuestions": [], "equipmentQuestionMappings": []})"));
    server.setRoute(equipmentPath(), FakeReply::json(envelope(equipment())));
    server.setRoute(inventoryPath(), FakeReply::json(envelope(inventory())));
}

// One script request: its name and its "data" object (absent: isNull).
struct ScriptRequest
{
    QString script;
    QJsonObject data;
    bool hasData = false;
};

inline QList<ScriptRequest> scriptRequests(const FakeHttpServer &server)
{
    QList<ScriptRequest> found;
    for (const FakeRequest &request : server.requests()) {
        if (!request.path.endsWith(QLatin1String(".php")))
            continue;
        ScriptRequest script;
        script.script = request.path.mid(1);
        const QUrlQuery form = request.form();
        script.hasData = form.hasQueryItem(QStringLiteral("data"));
        script.data = QJsonDocument::fromJson(
                          form.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8())
                          .object();
        found.append(script);
    }
    return found;
}

inline QStringList scriptNames(const FakeHttpServer &server)
{
    QStringList names;
    for (const ScriptRequest &request : scriptRequests(server))
        names << request.script;
    return names;
}

inline int requestsTo(const FakeHttpServer &server, const QString &path)
{
    int count = 0;
    for (const FakeRequest &request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// Selects (or toggles) the row whose column holds text, as a click does, and returns its index.
inline QModelIndex selectRow(QTreeView *tree, int column, const QString &text,
                             QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect)
{
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, column), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return {};
    tree->selectionModel()->select(found.first(), flags | QItemSelectionModel::Rows);
    return found.first();
}

} // namespace ConsoleDialogFixture
