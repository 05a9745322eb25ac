#pragma once

#include "StadiumEquipmentRecord.h"
#include "StaffSignonCounts.h"
#include "VenueRecord.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QtCrypto>

// Access to the consoles' database: one named Qt SQL connection that dialogs run their own
// statements on, the per-venue table-name rule, and the ready-made console queries.
class TARNConsoleDB_Public : public QObject
{
    Q_OBJECT

public:
    // Connection types.
    static const char *const SQLiteLocal;        // "SQLite_Local"
    static const char *const MySQLServer;        // "MySQL_Server": synchronisation account
    static const char *const MySQLServerAdmin;   // "MySQL_Server_Admin": administration account

    // Deployment configuration keys of the console database.
    static const char *const HostKey;
    static const char *const PortKey;
    static const char *const SyncUserKey;
    static const char *const SyncPasswordKey;
    static const char *const AdminUserKey;
    static const char *const AdminPasswordKey;
    static const char *const DatabaseNameKey;

    // Opens (for the MySQL types) a connection with the given account values.
    TARNConsoleDB_Public(const QString &connectionType, const QCA::SecureArray &host,
                         const QCA::SecureArray &port, const QCA::SecureArray &user,
                         const QCA::SecureArray &password);
    // The same with the deployment's values: the synchronisation account for "MySQL_Server",
    // the administration account for "MySQL_Server_Admin". A missing host leaves the
    // connection closed and lastError naming the key.
    explicit TARNConsoleDB_Public(const QString &connectionType);
    ~TARNConsoleDB_Public() override;

    // The name of a per-venue table by the connection type's rule: the base name itself on
    // "SQLite_Local", "<base>_<stadiumId>" on the MySQL types. This is the name as created;
    // readers look it up through ConsoleTableResolver, which returns the server's spelling.
    static QString venueTableName(const QString &connectionType, const QString &baseName,
                                  int stadiumId);
    QString venueTableName(const QString &baseName, int stadiumId) const;

    // The user name of the console synchronisation account (the deployment value or its
    // default), to which the per-venue tables are granted.
    static QString syncUserName();

    // text with every connection value of this object (host, port, user, password,
    // database name) replaced by "(hidden)": driver errors quote some of them.
    QString withoutConnectionValues(const QString &text) const;

    // Items of one equipment type at the venue in stadiumId: those standing there on the day
    // (current and archived deployments), or every current one when the date is invalid,
    // with their log counts from the venue's equipment log (annualInspectionLog 0) or from
    // the annual inspections. A failure leaves lastError set and the list empty.
    QList<StadiumEquipmentRecord> getStadiumEquipment(const QString &equipmentType,
                                                      int annualInspectionLog, const QDate &date);
    QList<StadiumEquipmentRecord> getStadiumEquipmentForStadium(const QString &equipmentType,
                                                                int annualInspectionLog,
                                                                int stadiumId, const QDate &date);
    // The castles, each followed by its own add-ons ("<castle code>-A"); add-ons without their
    // castle are left out. lastError holds the error of either query (both when both fail).
    QList<StadiumEquipmentRecord> getCastlesWithAddons(int annualInspectionLog, const QDate &date);
    QList<StadiumEquipmentRecord> getCastlesWithAddonsForStadium(int annualInspectionLog,
                                                                 int stadiumId, const QDate &date);
    // The venues at which the item stands or stood; empty also on failure, when lastError says
    // why (and is empty otherwise).
    QSet<int> findEquipmentBySerialNumber(const QString &serialNumber);

    // Sign-ons per staff type at each of the venues between from and to (the consoles' own
    // clocks), keyed by stadium id; venues without a console or sign-ons have no entry. A
    // failure, a venue with a console but without its sign-on or staff table among them, gives
    // the empty map, debug lines and, in *errorText, why (each venue not read named from
    // venueNames, by its id where that has none); lastError is left as it was.
    QMap<int, StaffSignonCounts> getStaffSignonCounts(const QList<int> &stadiumIds,
                                                      const QDateTime &from, const QDateTime &to,
                                                      QString *errorText = nullptr,
                                                      const QMap<int, VenueRecord> &venueNames = {});
    // When the venue's console last submitted its equipment log, asked through the scripts
    // host's remote query; *ok tells whether the endpoint answered "OK". Invalid when the
    // venue never submitted or the call failed.
    static QDateTime getLastEquipmentLogSubmitDateTime(const QString &connectionType,
                                                       int stadiumId, bool *ok);

    QSqlDatabase db;
    // Error text of the last failed operation; also set when the connection did not open.
    QString lastError;
    int stadiumId = -1;
    QString connectionType;

private:
    // The venue's table as the server spells it, or the rule's name when the server has none
    // (a statement on it then fails and says which table is missing).
    QString serverVenueTable(const QString &baseName, int stadiumId) const;
    void openMySql(const QCA::SecureArray &host, const QCA::SecureArray &port,
                   const QCA::SecureArray &user, const QCA::SecureArray &password);

    QStringList m_connectionValues;
};
