/*
 * Brings a database session to utf8mb4 in two steps: it sets the character set through the client
 * library, then asks the server what the session really uses. open() does this for a closed
 * connection by way of applyTo(), which also serves one that is already open. Every failure writes
 * to errorText without a null test, so callers must pass a valid pointer.
 */
#include "DatabaseCharacterSet.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <mysql.h>

namespace {

const char *const CharacterSet = "utf8mb4";

QString refusal(const QString &reason)
{
    return QStringLiteral("The database session could not be set to %1, the character set that "
                          "keeps every character as it is: %2")
        .arg(QLatin1String(CharacterSet), reason);
}

} // namespace

bool DatabaseCharacterSet::applyTo(QSqlDatabase &connection, QString *errorText)
{
    const QVariant handle = connection.isOpen() ? connection.driver()->handle() : QVariant();
    // The type name is tested first because the data may be read as a MYSQL pointer only if the
    // variant holds one. A closed connection gives an invalid variant and ends here too.
    if (qstrcmp(handle.typeName(), "MYSQL*") != 0 || !*static_cast<MYSQL *const *>(handle.constData())) {
        *errorText = refusal(QStringLiteral("the connection is not an open MariaDB connection"));
        return false;
    }
    MYSQL *mysql = *static_cast<MYSQL *const *>(handle.constData());
    // Set on the client library's handle rather than by a statement: the library sets it
    // again on a session it opens after a lost connection.
    if (mysql_set_character_set(mysql, CharacterSet) != 0) {
        *errorText = refusal(QString::fromUtf8(mysql_error(mysql)));
        return false;
    }
    QSqlQuery check(connection);
    if (!check.exec(QStringLiteral("SELECT @@character_set_client, @@character_set_connection, "
                                   "@@character_set_results"))) {
        *errorText = refusal(check.lastError().text());
        return false;
    }
    if (!check.next()) {
        *errorText = refusal(QStringLiteral("the server did not tell the session's character sets"));
        return false;
    }
    // The names stand in the order of the SELECT's columns, as the loop pairs them by index.
    const QStringList names{QStringLiteral("client"), QStringLiteral("connection"), QStringLiteral("results")};
    QStringList others;
    for (int i = 0; i < names.size(); ++i) {
        // NULL reads as an empty text and is reported as "none". With utf8mb4, utf8mb3 and NULL
        // the message ends in "it speaks utf8mb3 of the connection, none of the results".
        const QString spoken = check.value(i).toString();
        if (spoken != QLatin1String(CharacterSet))
            others << QStringLiteral("%1 of the %2").arg(spoken.isEmpty() ? QStringLiteral("none") : spoken,
                                                           names.at(i));
    }
    if (others.isEmpty())
        return true;
    *errorText = refusal(QStringLiteral("it speaks %1").arg(others.join(QStringLiteral(", "))));
    return false;
}

bool DatabaseCharacterSet::open(QSqlDatabase &connection, QString *errorText)
{
    if (!connection.open()) {
        *errorText = connection.lastError().text();
        return false;
    }
    if (applyTo(connection, errorText))
        return true;
    // applyTo leaves a refused connection open; closing it here keeps statements from running in
    // the wrong character set.
    connection.close();
    return false;
}
