// Administrator accounts of the AdminUser table: adding, listing and the password change.
#include "Database.h"

#include "DatabaseText.h"
#include "PasswordHash.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

const QString kAdminUserTable = QStringLiteral("AdminUser");

// The ten permission flag columns, in the order of AdminUserRecord.
const QStringList kFlagColumnTemplates = {
    QStringLiteral("%1canInvoice"),           QStringLiteral("%1canAddNewVenues"),
    QStringLiteral("%1canEditVenues"),        QStringLiteral("%1canEditProducts"),
    QStringLiteral("%1canAddEditAdminUsers"), QStringLiteral("%1canViewAUSalesSummary"),
    QStringLiteral("%1canViewNZSalesSummary"), QStringLiteral("%1canManageConsoleStuff"),
    QStringLiteral("%1canUnblockBookingSystem"), QStringLiteral("%1canEditPartyDetails")};

// The fifteen columns of AdminUserRecord in its order: id, name, e-mail, flags, filters.
QStringList adminUserRecordColumns()
{
    return DatabaseText::columns(QStringList{QStringLiteral("%1adminUserDbId"),
                                             QStringLiteral("%1userName"),
                                             QStringLiteral("%1emailAddress")}
                                 + kFlagColumnTemplates
                                 + QStringList{QStringLiteral("%1venueCountryFilterString"),
                                               QStringLiteral("%1venueFilterString")});
}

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

    const QStringList assignedColumns =
        DatabaseText::columns(QStringList{QStringLiteral("%1userName"), QStringLiteral("%1password"),
                                          QStringLiteral("%1emailAddress")}
                              + kFlagColumnTemplates
                              + QStringList{QStringLiteral("%1venueCountryFilterString"),
                                            QStringLiteral("%1venueFilterString")});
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
                        .arg(errorContext(QStringLiteral("Database::addAdminUser"), __LINE__), withoutConnectionValues(query.lastError().text()));
        return false;
    }
    return true;
}

bool Database::changeAdminPassword(const QCA::SecureArray &oldPassword,
                                   const QCA::SecureArray &newPassword)
{
    if (!ensureDbOpen())
        return false;

    // An empty digest never signs in, so an empty new password would lock the account.
    const QCA::SecureArray newDigest = hashPassword(newPassword, true);
    if (newDigest.isEmpty()) {
        lastError = QStringLiteral("%1\nError changing password.\nThe new password must not be empty.")
                        .arg(errorContext(QStringLiteral("Database::changeAdminPassword"), __LINE__));
        return false;
    }

    QSqlQuery query(database);
    query.prepare(fillTemplate(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=? AND %4=?"),
                               {kAdminUserTable, column(QStringLiteral("%1passwordHash")),
                                column(QStringLiteral("%1adminUserDbId")),
                                column(QStringLiteral("%1passwordHash"))}));
    query.addBindValue(secureArrayText(newDigest));
    query.addBindValue(adminUser.adminUserDbId);
    query.addBindValue(secureArrayText(hashPassword(oldPassword, true)));
    if (!query.exec()) {
        qDebug() << "Database::changeAdminPassword:" << withoutConnectionValues(query.lastError().text());
        return false;
    }
    return query.numRowsAffected() == 1;
}

bool Database::getAdminUsers(QMap<int, AdminUserRecord> &users)
{
    if (!ensureDbOpen())
        return false;

    QSqlQuery query(database);
    query.prepare(fillTemplate(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, "
                                              "%12, %13, %14, %15 FROM %16 "),
                               adminUserRecordColumns() + QStringList{kAdminUserTable}));
    if (!query.exec()) {
        lastError = QCoreApplication::translate("Database", "Error getting Admin Users.\n%1")
                        .arg(withoutConnectionValues(query.lastError().text()));
        return false;
    }
    while (query.next()) {
        AdminUserRecord user;
        user.adminUserDbId = query.value(0).toInt();
        user.userName = query.value(1).toString();
        user.emailAddress = query.value(2).toString();
        user.canInvoice = query.value(3).toBool();
        user.canAddNewVenues = query.value(4).toBool();
        user.canEditVenues = query.value(5).toBool();
        user.canEditProducts = query.value(6).toBool();
        user.canAddEditAdminUsers = query.value(7).toBool();
        user.canViewAUSalesSummary = query.value(8).toBool();
        user.canViewNZSalesSummary = query.value(9).toBool();
        user.canManageConsoleStuff = query.value(10).toBool();
        user.canUnblockBookingSystem = query.value(11).toBool();
        user.canEditPartyDetails = query.value(12).toBool();
        user.venueCountryFilterString = query.value(13).toString();
        user.venueFilterString = query.value(14).toString();
        users.insert(user.adminUserDbId, user);
    }
    return true;
}

bool Database::selectUnhashedAdminUserCount(const QCA::SecureArray &userName)
{
    // No ensureDbOpen: the login check that calls this has just used the connection.
    QSqlQuery query(database);
    query.prepare(fillTemplate(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 IS NULL"),
                               {kAdminUserTable, column(QStringLiteral("%1userName")),
                                column(QStringLiteral("%1passwordHash"))}));
    query.addBindValue(secureArrayText(userName));
    return query.exec() && query.next() && query.value(0).toLongLong() == 1;
}
