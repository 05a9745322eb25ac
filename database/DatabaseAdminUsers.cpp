// Administrator accounts of the AdminUser table: adding, listing and the password change.
#include "Database.h"

#include "DatabaseText.h"
#include "DatabaseTransaction.h"
#include "PasswordHash.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

const QString kAdminUserTable = QStringLiteral("AdminUser");

} // namespace

bool Database::addAdminUser(const QString &userName, const QCA::SecureArray &password,
                            const QString &emailAddress, bool canInvoice, bool canAddNewVenues,
                            bool canEditVenues, bool canEditProducts, bool canAddEditAdminUsers,
                            bool canViewAUSalesSummary, bool canViewNZSalesSummary,
                            bool canManageConsoleStuff, bool canUnblockBookingSystem,
                            bool canEditPartyDetails, const QString &venueCountryFilterString,
                            const QString &venueFilterString)
{
    lastError.clear();
    if (!ensureDbOpen())
        return false;

    // A new account is stored in the legacy form and moves to the hexadecimal form at its
    // first login. An empty legacy digest can never sign in, so an empty password (or the
    // rare one whose digest begins with a zero byte) is refused instead of making a dead
    // account.
    if (secureArrayText(password).isEmpty()) {
        lastError = QStringLiteral("%1\nError adding Admin User.\nThe password must not be empty.")
                        .arg(errorContext(QStringLiteral("Database::addAdminUser"), __LINE__));
        return false;
    }
    const QCA::SecureArray legacyDigest = hashPassword(password, false);
    if (legacyDigest.isEmpty()) {
        lastError = QStringLiteral("%1\nError adding Admin User.\n"
                                   "This password cannot be stored. Please choose another one.")
                        .arg(errorContext(QStringLiteral("Database::addAdminUser"), __LINE__));
        return false;
    }

    // The record's columns with the password after the user name and without the id.
    const QStringList recordColumns = AdminUserRecord::columns();
    const QStringList assignedColumns
        = QStringList{recordColumns.at(1), column(QStringLiteral("%1password")),
                      recordColumns.at(2)}
        + recordColumns.mid(3);
    QSqlQuery query(database);
    query.prepare(fillTemplate(QStringLiteral("INSERT INTO %1 SET %2=?, %3=?, %4=?, %5=?, %6=?, "
                                              "%7=?, %8=?, %9=?, %10=?, %11=?, %12=?, %13=?, "
                                              "%14=?, %15=?, %16=?"),
                               QStringList{kAdminUserTable} + assignedColumns));
    query.addBindValue(userName);
    query.addBindValue(secureArrayText(legacyDigest));
    query.addBindValue(emailAddress);
    for (bool flag : {canInvoice, canAddNewVenues, canEditVenues, canEditProducts,
                      canAddEditAdminUsers, canViewAUSalesSummary, canViewNZSalesSummary,
                      canManageConsoleStuff, canUnblockBookingSystem, canEditPartyDetails})
        query.addBindValue(flag);
    query.addBindValue(venueCountryFilterString);
    query.addBindValue(venueFilterString);

    if (!query.exec()) {
        // The statement carries a password digest, so only the driver's text is reported.
        lastError = QStringLiteral("%1\nError adding Admin User.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::addAdminUser"), __LINE__),
                             driverErrorText(query));
        return false;
    }
    return true;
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
    if (!query.exec()) {
        qDebug() << "Database::changeAdminPassword:" << driverErrorText(query);
        // The server may have made the change before its answer was lost: the account says.
        if (DatabaseTransaction::isLostConnection(query.lastError().nativeErrorCode()))
            return passwordChangeReadBack(oldText, newText);
        // The statement carries password digests: only the driver's text tells why.
        return WriteOutcome::failed(
            QStringLiteral("%1\nError changing password.\n%2")
                .arg(errorContext(QStringLiteral("Database::changeAdminPassword"), __LINE__),
                     driverErrorText(query)));
    }
    if (query.numRowsAffected() == 1) {
        outcome.result = WriteOutcome::Result::Done;
        return outcome;
    }
    // The account holds another password than the old one given (or is no longer there).
    outcome.result = WriteOutcome::Result::Refused;
    outcome.text = QCoreApplication::translate("Database",
                                               "The old password given is not your current password.");
    return outcome;
}

WriteOutcome Database::passwordChangeReadBack(const QString &oldDigest, const QString &newDigest)
{
    WriteOutcome outcome;
    if (ensureDbOpen()) {
        QSqlQuery stored(database);
        stored.prepare(fillTemplate(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?"),
                                    {column(QStringLiteral("%1passwordHash")), kAdminUserTable,
                                     column(QStringLiteral("%1adminUserDbId"))}));
        stored.addBindValue(adminUser.adminUserDbId);
        if (stored.exec() && stored.next()) {
            const QString holds = stored.value(0).toString();
            if (holds == newDigest) {
                outcome.result = WriteOutcome::Result::Done;
                return outcome;
            }
            if (holds == oldDigest)
                return WriteOutcome::failed(QString());
        }
    }
    outcome.result = WriteOutcome::Result::Unknown;
    outcome.text = QCoreApplication::translate(
        "Database", "The connection to the database was lost while the password was being "
                    "changed, and the account could not be read back: the new password may be "
                    "in force. Sign in with the new password; if it is refused, the old one is "
                    "still in force.");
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
