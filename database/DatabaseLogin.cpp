#include "Database.h"

#include "PasswordHash.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>

// The administrator login: the check in the current digest form, the legacy form as its
// fall-back with the move to the current form, and the clock offset measured on the way.

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("Database", text);
}

QString digestText(const QCA::SecureArray &password, bool hexadecimal)
{
    return QString::fromUtf8(hashPassword(password, hexadecimal).toByteArray());
}

} // namespace

bool Database::verifyAdminCredentials(const QCA::SecureArray &userName,
                                      const QCA::SecureArray &password, QString *emailAddress,
                                      QString *errorText)
{
    if (!ensureDbOpen()) {
        if (errorText)
            *errorText = translated("Error - couldn't connect to database.\n%1")
                             .arg(withoutConnectionValues(database.lastError().text()));
        return false;
    }

    const QString user = secureArrayText(userName);
    const QString hexDigest = digestText(password, true);
    // An empty password has an empty digest; it never signs anyone in, whatever a row holds.
    if (!hexDigest.isEmpty()) {
        const int found = runLoginQuery(user, hexDigest, DigestForm::Hexadecimal,
                                        QStringLiteral("Database::verifyAdminCredentials"),
                                        errorText);
        if (found < 0)
            return false;
        if (found > 0) {
            if (emailAddress)
                *emailAddress = adminUser.emailAddress;
            return true;
        }
    }

    // Only an account that was looked up and not found is a wrong name or password: a check
    // that could not be made says so, and nothing of the account changes.
    const int legacyFound = checkLegacyCredentials(userName, password, errorText);
    if (legacyFound <= 0) {
        if (legacyFound == 0 && errorText)
            *errorText = translated("Username / Password combination not found (2).");
        return false;
    }
    if (errorText)
        errorText->clear();
    migrateLegacyPassword(user, hexDigest, digestText(password, false));
    return true;
}

bool Database::verifyAdminCredentialsOld(const QCA::SecureArray &userName,
                                         const QCA::SecureArray &password, QString *errorText)
{
    return checkLegacyCredentials(userName, password, errorText) > 0;
}

int Database::checkLegacyCredentials(const QCA::SecureArray &userName,
                                     const QCA::SecureArray &password, QString *errorText)
{
    if (!ensureDbOpen()) {
        if (errorText)
            *errorText = translated("Error - couldn't connect to database.\n%1")
                             .arg(withoutConnectionValues(database.lastError().text()));
        return -1;
    }

    // A legacy digest is empty for an empty password and for every password whose digest
    // begins with a zero byte; an empty digest would match any row that stores one, so it
    // never matches.
    const QString legacyDigest = digestText(password, false);
    if (!legacyDigest.isEmpty()) {
        const int found = runLoginQuery(secureArrayText(userName), legacyDigest,
                                        DigestForm::Legacy,
                                        QStringLiteral("Database::verifyAdminCredentialsOld"),
                                        errorText);
        if (found != 0)
            return found;
    }
    if (errorText)
        *errorText = translated("Username / Password combination not found (3).");
    return 0;
}

int Database::runLoginQuery(const QString &userName, const QString &digest, DigestForm form,
                            const QString &contextMethod, QString *errorText)
{
    const QStringList columns = AdminUserRecord::columns();
    QString statement = QStringLiteral(
        "SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, "
        "TIME_TO_SEC(TIMEDIFF (UTC_TIMESTAMP(), ?)) AS secOffsetFromUTC FROM %16 WHERE %17=? "
        "AND %18=?");
    for (const QString &column : columns)
        statement = statement.arg(column);
    statement = statement.arg(QStringLiteral("AdminUser"), QStringLiteral("userName"),
                              form == DigestForm::Hexadecimal ? QStringLiteral("passwordHash")
                                                              : QStringLiteral("password"));

    QSqlQuery query(database);
    query.prepare(statement);
    // Whole seconds: with a fraction the server answers the offset as a decimal that the
    // driver cannot fetch, and the matching row would be lost.
    const QDateTime now = QDateTime::currentDateTime();
    query.addBindValue(now.addMSecs(-now.time().msec()));
    query.addBindValue(userName);
    query.addBindValue(digest);
    if (!query.exec()) {
        if (errorText)
            *errorText = translated("Error checking username/password.\n%1")
                             .arg(driverErrorText(query));
        return -1;
    }
    if (!query.next())
        return 0;

    adminUser = AdminUserRecord::fromRow(query);

    // The server may give fractions of a second; the offset counts whole seconds.
    storeClockOffset(static_cast<int>(query.value(15).toDouble()), contextMethod, __LINE__);
    return 1;
}

void Database::migrateLegacyPassword(const QString &userName, const QString &hexDigest,
                                     const QString &legacyDigest)
{
    // Never leave a row with an empty current digest: it could not be told from a row
    // that matches an empty password.
    if (hexDigest.isEmpty() || legacyDigest.isEmpty())
        return;

    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE %1 SET %2=?, %3='not used' WHERE %4=? AND (%5=? OR %6 IS NULL) ")
                      .arg(QStringLiteral("AdminUser"), QStringLiteral("passwordHash"),
                           QStringLiteral("password"), QStringLiteral("userName"),
                           QStringLiteral("password"), QStringLiteral("passwordHash")));
    query.addBindValue(hexDigest);
    query.addBindValue(userName);
    query.addBindValue(legacyDigest);
    if (!query.exec()) {
        // The statement as prepared: its bound values are digests.
        qDebug() << "Update error calling:";
        qDebug().noquote() << query.lastQuery();
        qDebug().noquote() << driverErrorText(query);
    }
}

int Database::roundedClockOffset(int seconds)
{
    const int magnitude = ((qAbs(seconds) + 300) / 600) * 600;
    return seconds < 0 ? -magnitude : magnitude;
}

void Database::storeClockOffset(int seconds, const QString &contextMethod, int line)
{
    if (seconds != 0) {
        settings.setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), roundedClockOffset(seconds));
        settings.sync();
        return;
    }
    // A measured difference of exactly 0 has been seen when the server misread the bound
    // time; the stored offset is kept and head office is told.
    sendNotice(QStringLiteral("Error getting UTC Offset (TARN Admin) for %1 in %2")
                   .arg(getVenueName(), errorContext(contextMethod, line)),
               QStringLiteral("Called <b>SELECT TIME_TO_SEC(TIMEDIFF (UTC_TIMESTAMP(), ?))</b> "
                              "and it came back with 0.<BR/>This is what happened when I tried "
                              "using MariaDB and I never could explain it.<BR/>I'm not changing "
                              "the offset for this stadium.<BR/>"));
}

AdminUserRecord Database::currentAdminUser() const
{
    return adminUser;
}
