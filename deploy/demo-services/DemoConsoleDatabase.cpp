/*
 * Builds the demo console database in steps that depend on each other: shared tables first, then a
 * set of tables for each venue listed in the head office database, then the demo data if the
 * Equipment table is still empty. File contents and generated statements alike go through one
 * helper that fills in placeholders and runs them one by one. The first failure ends the whole
 * preparation with its reason in errorText. The table statements run on every call, before the
 * check for existing data, so they have to succeed on a database that already has the tables.
 */
#include "DemoConsoleDatabase.h"

#include "ConsoleVenueTables.h"
#include "TestDatabase.h"

#include <QFile>
#include <QJsonObject>
#include <QMap>

#include <algorithm>

namespace {

using Connection = RemoteQueryService::Connection;

// Stops at the first statement that fails and adds its text to the error; the statements before it
// stay done. Each statement is a copy, so filling the placeholders leaves the caller's list
// unchanged. The replacement is plain text and also reaches into quoted strings and longer names.
[[nodiscard]] bool runStatements(const Connection &connection, const QStringList &statements,
                   const QMap<QString, QString> &placeholders, QString *errorText)
{
    for (QString statement : statements) {
        for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it)
            statement.replace(it.key(), it.value());
        const RemoteQueryService::Result result = RemoteQueryService::execute(connection, statement, {});
        if (!result.ok) {
            *errorText = QStringLiteral("%1\n%2").arg(result.error, statement);
            return false;
        }
    }
    return true;
}

[[nodiscard]] bool runFile(const Connection &connection, const QString &path,
             const QMap<QString, QString> &placeholders, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *errorText = QStringLiteral("Cannot read %1").arg(path);
        return false;
    }
    // The file is split before the placeholders are filled, so a filled-in value cannot change
    // where one statement ends.
    if (runStatements(connection, TestDatabase::splitStatements(QString::fromUtf8(file.readAll())),
                      placeholders, errorText))
        return true;
    *errorText = path + QStringLiteral(": ") + *errorText;
    return false;
}

// A JSON object keeps its keys sorted, so "first" means the first column by name; use it for
// statements with a single column. The value must arrive as text, and no row or a text that is no
// number gives 0.
int firstNumber(const RemoteQueryService::Result &result)
{
    const QJsonObject row = result.rows.isEmpty() ? QJsonObject() : result.rows.first().toObject();
    return row.isEmpty() ? 0 : row.begin()->toString().toInt();
}

} // namespace

bool DemoConsoleDatabase::prepare(const Connection &console, const Connection &headOffice,
                                  const Files &files, QString *errorText)
{
    if (!runFile(console, files.schema, {}, errorText))
        return false;
    const RemoteQueryService::Result venues =
        RemoteQueryService::execute(headOffice, QStringLiteral("SELECT venueDbId FROM Venue"), {});
    if (!venues.ok) {
        *errorText = venues.error;
        return false;
    }
    QList<int> stadiumIds;
    // The id is read as text and then converted.
    for (const QJsonValue &row : venues.rows)
        stadiumIds << row.toObject().value(QStringLiteral("venueDbId")).toString().toInt();

    // Each venue's tables as the program makes them; the demo's account owns the whole
    // database, so the grants to the consoles' own account are left out.
    for (int stadiumId : qAsConst(stadiumIds)) {
        QStringList statements = ConsoleVenueTables::statements(stadiumId, true, QStringLiteral("demo"));
        // Trimming and ignoring case also catches a statement that starts with a line break or is
        // written "grant".
        statements.erase(std::remove_if(statements.begin(), statements.end(),
                                        [](const QString &statement) {
                                            return statement.trimmed().startsWith(QLatin1String("GRANT"),
                                                                                  Qt::CaseInsensitive);
                                        }),
                         statements.end());
        // For venue 7, a table written with the suffix "_xx" becomes one ending in "_7".
        if (!runStatements(console, statements, {{QStringLiteral("_xx"), QStringLiteral("_%1").arg(stadiumId)}},
                           errorText))
            return false;
    }

    // The demo data goes in once; later starts find it there.
    const RemoteQueryService::Result loaded =
        RemoteQueryService::execute(console, QStringLiteral("SELECT COUNT(*) FROM Equipment"), {});
    if (!loaded.ok) {
        *errorText = loaded.error;
        return false;
    }
    // One row in Equipment is enough to count the demo data as loaded.
    if (firstNumber(loaded) > 0)
        return true;
    // Quoted with backticks so that a database name with a character such as a hyphen still works
    // inside a statement.
    const QString headOfficeName = QStringLiteral("`%1`").arg(headOffice.databaseName);
    if (!runFile(console, files.sharedData, {{QStringLiteral("{headoffice}"), headOfficeName}}, errorText))
        return false;
    // The venue data goes in after the shared data, once per venue, with the venue's suffix and
    // number filled in.
    for (int stadiumId : qAsConst(stadiumIds)) {
        const QMap<QString, QString> placeholders = {
            {QStringLiteral("_xx"), QStringLiteral("_%1").arg(stadiumId)},
            {QStringLiteral("{stadiumId}"), QString::number(stadiumId)},
            {QStringLiteral("{headoffice}"), headOfficeName}};
        if (!runFile(console, files.venueData, placeholders, errorText))
            return false;
    }
    return true;
}
