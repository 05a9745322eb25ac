// Administrator accounts of the AdminUser table: adding, listing and the password change.
#include "Database.h"

#include "DatabaseText.h"
#include "PasswordHash.h"
#include "ReadBackWrite.h"
#include "RecordWrite.h"
#include "WriteAttemptTable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

const QString kAdminUserTable = QStringLiteral("AdminUser");

} // namespace

WriteOutcome Database::addAdminUser(const QString &userName, const QCA::SecureArray &password,
                                   const QString &emailAddress, bool canInvoice,
                                   bool canAddNewVenues, bool canEditVenues, bool canEditProducts,
                                   bool canAddEditAdminUsers, bool canViewAUSalesSummary,
                                   bool canViewNZSalesSummary, bool canManageConsoleStuff,
                                   bool canUnblockBookingSystem, bool canEditPartyDetails,
                                   const QString &venueCountryFilterString,
                                   const QString &venueFilterString, WriteAttempt *attempt)
{
    lastError.clear();
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

    // A new account is stored in the legacy form and moves to the hexadecimal form at its
    // first login. An empty legacy digest can never sign in, so an empty password (or the
    // rare one whose digest begins with a zero byte) is refused instead of making a dead
    // account.
    WriteOutcome refused;
    refused.result = WriteOutcome::Result::Refused;
    if (secureArrayText(password).isEmpty()) {
        lastError = QStringLiteral("%1\nError adding Admin User.\nThe password must not be empty.")
                        .arg(errorContext(QStringLiteral("Database::addAdminUser"), __LINE__));
        refused.text = lastError;
        return refused;
    }
    const QCA::SecureArray legacyDigest = hashPassword(password, false);
    if (legacyDigest.isEmpty()) {
        lastError = QStringLiteral("%1\nError adding Admin User.\n"
                                   "This password cannot be stored. Please choose another one.")
                        .arg(errorContext(QStringLiteral("Database::addAdminUser"), __LINE__));
        refused.text = lastError;
        return refused;
    }

    // The record's columns with the password after the user name and without the id.
    const QStringList recordColumns = AdminUserRecord::columns();
    const QStringList assignedColumns
        = QStringList{recordColumns.at(1), column(QStringLiteral("%1password")),
                      recordColumns.at(2)}
        + recordColumns.mid(3);
    QVariantList values{userName, secureArrayText(legacyDigest), emailAddress};
    for (bool flag : {canInvoice, canAddNewVenues, canEditVenues, canEditProducts,
                      canAddEditAdminUsers, canViewAUSalesSummary, canViewNZSalesSummary,
                      canManageConsoleStuff, canUnblockBookingSystem, canEditPartyDetails})
        values << flag;
    values << venueCountryFilterString << venueFilterString;
    RecordWrite::Record account;
    account.table = kAdminUserTable;
    account.keyColumn = recordColumns.at(0);
    for (int i = 0; i < assignedColumns.size(); ++i)
        account.columns.append({assignedColumns.at(i), values.value(i)});

    RecordWrite::Texts texts;
    texts.request = QStringLiteral("new administrator");
    texts.alreadyDone = QCoreApplication::translate(
        "Database", "The administrator %1 was already added by an earlier try, whose answer "
                    "was lost: the account is stored once.").arg(userName);
    texts.corrected = QCoreApplication::translate(
        "Database", "The administrator was already added by an earlier try, whose answer was "
                    "lost: the account now holds this form, and is stored once.");
    // The statement carries a password digest, so only the driver's text is reported.
    texts.failure = QStringLiteral("%1\nError adding Admin User.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::addAdminUser"), __LINE__),
                             QStringLiteral("%1"));
    RecordWrite write(database, lastError,
                      [this](const QString &text) { return withoutConnectionValues(text); },
                      QLatin1String(WriteAttemptTable::HeadOfficeSchemaFile), account, texts);
    return write.run(attempt);
}

WriteOutcome Database::changeAdminPassword(const QCA::SecureArray &oldPassword,
                                          const QCA::SecureArray &newPassword)
{
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

    // An empty digest never signs in, so an empty new password would lock the account.
    const QCA::SecureArray newDigest = hashPassword(newPassword, true);
    WriteOutcome outcome;
    if (newDigest.isEmpty()) {
        lastError
            = QStringLiteral("%1\nError changing password.\nThe new password must not be empty.")
                  .arg(errorContext(QStringLiteral("Database::changeAdminPassword"), __LINE__));
        outcome.result = WriteOutcome::Result::Refused;
        outcome.text = lastError;
        return outcome;
    }

    const QString newText = secureArrayText(newDigest);
    const QString oldText = secureArrayText(hashPassword(oldPassword, true));
    QSqlQuery query(database);
    query.prepare(fillTemplate(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=? AND %4=?"),
                               {kAdminUserTable, column(QStringLiteral("%1passwordHash")),
                                column(QStringLiteral("%1adminUserDbId")),
                                column(QStringLiteral("%1passwordHash"))}));
    query.addBindValue(newText);
    query.addBindValue(adminUser.adminUserDbId);
    query.addBindValue(oldText);
    // The server may have made the change before its answer was lost: the account says,
    // once nothing runs the change any more.
    const auto accountHolds = [this, &oldText, &newText]() {
        QSqlQuery stored(database);
        stored.prepare(fillTemplate(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?"),
                                    {column(QStringLiteral("%1passwordHash")), kAdminUserTable,
                                     column(QStringLiteral("%1adminUserDbId"))}));
        stored.addBindValue(adminUser.adminUserDbId);
        if (!stored.exec() || !stored.next())
            return ReadBackWrite::Holds::Unreadable;
        const QString holds = stored.value(0).toString();
        if (holds == newText)
            return ReadBackWrite::Holds::Made;
        return holds == oldText ? ReadBackWrite::Holds::NotMade : ReadBackWrite::Holds::Unreadable;
    };
    bool answered = false;
    outcome = ReadBackWrite::run(query, database, [this]() { return ensureDbOpen(); },
                                 accountHolds, &answered);
    if (answered) {
        if (query.numRowsAffected() != 1) {
            outcome.result = WriteOutcome::Result::Refused;
            outcome.text = QCoreApplication::translate(
                "Database", "The old password does not match the account's.");
        }
        return outcome;
    }
    // The statement carries the digests: only the driver's words are told, values hidden.
    outcome.text = withoutConnectionValues(outcome.text);
    if (outcome.result == WriteOutcome::Result::Unknown) {
        outcome.text = QCoreApplication::translate(
                           "Database",
                           "The connection to the database was lost while the password was "
                           "being changed, and the account could not be read back: the new "
                           "password may be in force. Sign in with the new password; if it is "
                           "refused, the old one is still in force.")
            + QStringLiteral("\n(") + outcome.text + QStringLiteral(")");
    }
    qDebug() << "Database::changeAdminPassword:" << outcome.text;
    return outcome;
}

bool Database::getAdminUsers(QMap<int, AdminUserRecord> &users)
{
    if (!ensureDbOpen())
        return false;

    QSqlQuery query(database);
    query.prepare(
        fillTemplate(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, "
                                    "%12, %13, %14, %15 FROM %16 "),
                     AdminUserRecord::columns() + QStringList{kAdminUserTable}));
    if (!query.exec()) {
        lastError = QCoreApplication::translate("Database", "Error getting Admin Users.\n%1")
                        .arg(driverErrorText(query));
        return false;
    }
    while (query.next()) {
        const AdminUserRecord user = AdminUserRecord::fromRow(query);
        users.insert(user.adminUserDbId, user);
    }
    return true;
}

bool Database::selectUnhashedAdminUserCount(const QCA::SecureArray &userName)
{
    // No ensureDbOpen: the login check that calls this has just used the connection.
    QSqlQuery query(database);
    query.prepare(
        fillTemplate(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 IS NULL"),
                     {kAdminUserTable, column(QStringLiteral("%1userName")),
                      column(QStringLiteral("%1passwordHash"))}));
    query.addBindValue(secureArrayText(userName));
    return query.exec() && query.next() && query.value(0).toLongLong() == 1;
}
