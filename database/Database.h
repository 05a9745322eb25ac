#pragma once

#include "AdminUserRecord.h"
#include "ComplianceQuestionRecord.h"
#include "ComplianceSubmissionRecord.h"
#include "GuestListData.h"
#include "OrderProductDetails.h"
#include "OrderSummary.h"
#include "ProductDetails.h"
#include "ProductEditValues.h"
#include "ReadBackWrite.h"
#include "UrlMaker.h"
#include "VenueRecord.h"
#include "WriteOutcome.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QtCrypto>

#include <functional>
#include <memory>

class DatabaseTransaction;
class VisibleVenues;
class WriteAttempt;

namespace Kalvex {
class SendgridInterface;
}

// The one object through which the program reads and writes the head-office MySQL database.
// A plain class: the main window makes one at start-up (on a worker thread) and keeps it;
// dialogs borrow the pointer. Every operation first makes sure the connection is open,
// returns a success flag or an empty result, and leaves its error text in lastError.
//
// The methods are split over several sources by family; each family has its own block
// below, named after its source file. Add a new family as a new block.
class Database
{
public:
    // ---------------------------------------------------------------------------------
    // Connection, shared helpers and error texts (Database.cpp)
    // ---------------------------------------------------------------------------------

    // Connects with the head-office account (all values read as UTF-8 text up to their
    // first zero byte) and enters admin mode when host is the primary server. Success is
    // an empty lastError.
    Database(const QCA::SecureArray &user, const QCA::SecureArray &password,
             const QCA::SecureArray &host, const QCA::SecureArray &port,
             const QCA::SecureArray &databaseName, Kalvex::SendgridInterface *mailer);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Makes the object from the deployment values database/user, password, host, port and
    // name (then check lastError). Null, with errorText naming the key, when one is missing.
    [[nodiscard]] static std::unique_ptr<Database> fromDeployment(Kalvex::SendgridInterface *mailer,
                                                    QString *errorText);

    // True when the connection answers, reopens, or reopens on the host that the server
    // lookup names (then a notice e-mail goes out). Otherwise false with lastError set.
    [[nodiscard]] bool ensureDbOpen();
    // True when the connection is open and "SELECT 1" executes on it.
    static bool isDbAlive(QSqlDatabase &connection);

    // A query on connection, prepared (not executed, prepare not checked) with the text of
    // buildSelectStatement; the caller binds and executes.
    static QSqlQuery prepareSelectQuery(QSqlDatabase &connection, const QStringList &columns,
                                        const QStringList &tables, const QStringList &conditions,
                                        const QStringList &orderings);
    static QSqlQuery prepareSelectQuery(QSqlDatabase &connection, const QStringList &columns,
                                        const QStringList &tables, const QStringList &conditions,
                                        const QStringList &groupings,
                                        const QStringList &orderings);

    // A date-time of this computer's clock turned into UTC with the offset measured at
    // login (TimeDiff_Sec_From_UTC); invalid stays invalid.
    static QDateTime localToUtc(const QDateTime &localDateTime);

    // The context that begins every error text: "Database::method->line".
    static QString errorContext(const QString &qualifiedMethod, int line);
    // The bytes of a secure array up to its first zero byte, read as UTF-8.
    static QString secureArrayText(const QCA::SecureArray &value);
    // text with every connection value (host, port, user, password, database name, primary
    // host) replaced by "(hidden)": driver errors may quote them, and they never reach a
    // log, a message box or an e-mail.
    QString withoutConnectionValues(const QString &text) const;
    // The driver's error text of a failed statement, connection values hidden.
    QString driverErrorText(const QSqlQuery &query) const;

    // The head-office connection (driver QMYSQL); queries are made on it.
    QSqlDatabase database;
    // Error text of the last failed operation; read by callers after a false/empty result.
    QString lastError;
    // The venueId that stands for no current venue.
    static constexpr int NoVenue = -1000;
    // Id (venueDbId) of the current venue; NoVenue when there is none.
    int venueId = NoVenue;
    // The signed-in administrator, filled by the login check.
    AdminUserRecord adminUser;
    // Condition that every order-based report adds last to its WHERE list.
    QString orderCondition = QStringLiteral("true");
    // True once connected to the primary head-office host.
    bool adminMode = false;

    // ---------------------------------------------------------------------------------
    // Current venue (DatabaseCurrentVenue.cpp)
    // ---------------------------------------------------------------------------------

    // Reads the venue's row into a new current record (venueId unchanged). False, with the
    // reason in lastError, when the venue has no row or the statement fails.
    [[nodiscard]] bool setThisVenue(int id);
    // Makes the venue the current venue. When it cannot be loaded no venue is current
    // (venueId is NoVenue and the accessors give their fall-back values), never the one
    // current before, and lastError says why.
    [[nodiscard]] bool setVenueId(int id);
    // The current record (loaded on first use), or a fresh record when none loads.
    VenueRecord getVenue();
    QString getVenueCountry();
    QStringList getVenueDebugKeywords();
    QString getVenueEmailAddress();
    double getVenueGmtOffset();
    QString getVenueName();
    QString getVenuePublicSiteURL();
    int getVenueSessionDurationMinutes();

    // ---------------------------------------------------------------------------------
    // Venue list and venue writes (DatabaseVenues.cpp, DatabaseVenueWrites.cpp)
    // ---------------------------------------------------------------------------------

    // Adds the venues the signed-in administrator may see (map keyed by venueDbId; not
    // emptied first). True also when none matched.
    [[nodiscard]] bool getVenues(QMap<int, VenueRecord> &venues);
    // Every column of the venue's row under its name; empty when it cannot be read.
    [[nodiscard]] QSqlRecord getVenueRecord(int id);

    // "SET name=?, ... allowUnder21SetupInspectors=? " in the venue order; the password
    // assignment only withPassword.
    static QString venueUpdateSetClause(bool withPassword);
    // Inserts a venue (password stored as its hexadecimal digest, '' when empty), created
    // now and enabled, as one try of the user's attempt: a try of an attempt whose earlier try
    // was stored after all adds no second venue (AlreadyDone, or Corrected to this try's
    // values). The text of a failure is appended to lastError.
    [[nodiscard]] WriteOutcome createVenue(const QString &name, double taxRate, int numberOfCourts,
                     const QCA::SecureArray &userId, const QCA::SecureArray &password,
                     const QString &defaultMessage, const QString &country,
                     const QString &region, const QString &address,
                     int sessionDurationMinutes, const QString &xeroCustomerId,
                     const QString &bookingsURL, const QString &stadiumEmailAddress,
                     const QString &licenseeEmailAddress, double gmtOffsetHours,
                     int bookingSiteUniqueId, int maxFailedUploadAttemptsBeforeWarning,
                     int syncIntervalMinutes, const QString &debugKeywords,
                     const QString &siteNameForXero, double siteCommissionRate,
                     const QString &nonComplianceNotificationEmails,
                     const QString &nonComplianceNotificationPhones,
                     const QString &publicSiteURL, const QString &senderId,
                     bool enablePassport, int targetNumPartiesSat, int targetNumPartiesSun,
                     bool allowInvoiceLater, bool allowUnder21SetupInspectors,
                     WriteAttempt *attempt);
    // Writes the venue's settings; an empty password leaves the stored digest unchanged. Each
    // value is bound as it comes, so a value read from the row (no value, a fraction in a
    // whole-number column) is written back exactly. One try of the user's attempt, as for
    // createVenue; a venue no longer there is left as it is.
    [[nodiscard]] WriteOutcome updateVenue(int venueDbId, const QVariant &name, const QVariant &taxRate,
                     const QVariant &numberOfCourts, const QVariant &userId,
                     const QCA::SecureArray &password, const QVariant &defaultMessage,
                     const QVariant &country, const QVariant &region, const QVariant &address,
                     const QVariant &sessionDurationMinutes, const QVariant &xeroCustomerId,
                     const QVariant &bookingsURL, const QVariant &stadiumEmailAddress,
                     const QVariant &licenseeEmailAddress, const QVariant &gmtOffsetHours,
                     const QVariant &bookingSiteUniqueId,
                     const QVariant &maxFailedUploadAttemptsBeforeWarning,
                     const QVariant &syncIntervalMinutes, const QVariant &debugKeywords,
                     const QVariant &siteNameForXero, const QVariant &siteCommissionRate,
                     const QVariant &nonComplianceNotificationEmails,
                     const QVariant &nonComplianceNotificationPhones,
                     const QVariant &publicSiteURL, const QVariant &senderId,
                     const QVariant &enablePassport, const QVariant &targetNumPartiesSat,
                     const QVariant &targetNumPartiesSun, const QVariant &allowInvoiceLater,
                     const QVariant &allowUnder21SetupInspectors, WriteAttempt *attempt);

    // Shift gmtOffsetHours of every venue of the countries (regions) by hours, relative to
    // what it was. An empty list changes nothing and succeeds.
    [[nodiscard]] bool adjustGmtOffsetForCountries(const QStringList &countries, int hours);
    [[nodiscard]] bool adjustGmtOffsetForRegions(const QStringList &regions, int hours);
    // Which of the two shifts of a daylight-saving change went wrong.
    enum class GmtShiftStep { None, Regions, Countries };
    // Every venue's time-zone offset by venue id (venues without one left out): what a
    // daylight-saving change is measured against.
    [[nodiscard]] bool getVenueGmtOffsets(QMap<int, double> &offsets);
    // The daylight-saving change: the venues of the regions and those of the countries, as far
    // as they are within the visible venues, shifted by hours in one transaction, so a failure leaves every offset as it was.
    // Each venue moves only from the offset it had in offsetsSeen (read before the first
    // attempt), so the change is never applied twice: a venue already moved is left alone,
    // every venue already moved is AlreadyDone, and a venue whose offset is neither (or that
    // offsetsSeen lacks) refuses the whole change (Refused).
    // failedStep names the shift that failed (a failure before the shifts counts against the
    // first one that would run, a failed commit against the last); empty lists run nothing,
    // not even the connection check. lastError holds the outcome's text. A venue of the areas
    // whose offset is NULL has nothing to move and is left as it is: venuesWithoutOffset gets
    // their names (those the plan found; empty when it could not be made). venuesOutOfSight
    // gets how many venues of the areas lie outside within and were left as they are, unnamed.
    [[nodiscard]] WriteOutcome adjustGmtOffsetForRegionsAndCountries(const QStringList &regions,
                                               const QStringList &countries, int hours,
                                               const QMap<int, double> &offsetsSeen,
                                               const VisibleVenues &within,
                                               GmtShiftStep *failedStep = nullptr,
                                               QStringList *venuesWithoutOffset = nullptr,
                                               int *venuesOutOfSight = nullptr);
    // Stamps invoiceLastGeneratedDateTimeUTC (UTC, to the whole second the column holds) of
    // the venues; an empty list does nothing and is done. A stamp whose answer was lost is read
    // back: done, not made, or (unreadable) unknown. lastError is set where it is not done.
    WriteOutcome setLastInvoiceDateTimeUTC(const QList<int> &venueIds, const QDateTime &dateTime);

    // ---------------------------------------------------------------------------------
    // Administrator users (DatabaseAdminUsers.cpp)
    // ---------------------------------------------------------------------------------

    // Adds an account in the legacy password form (moved to the hexadecimal form at its
    // first login), as one try of the user's attempt: a try of an attempt whose earlier try
    // was stored after all adds no second account (AlreadyDone, or Corrected to this try's
    // values). Refused for an unusable password; lastError (emptied first) holds the
    // outcome's text.
    [[nodiscard]] WriteOutcome addAdminUser(const QString &userName, const QCA::SecureArray &password,
                      const QString &emailAddress, bool canInvoice, bool canAddNewVenues,
                      bool canEditVenues, bool canEditProducts, bool canAddEditAdminUsers,
                      bool canViewAUSalesSummary, bool canViewNZSalesSummary,
                      bool canManageConsoleStuff, bool canUnblockBookingSystem,
                      bool canEditPartyDetails, const QString &venueCountryFilterString,
                      const QString &venueFilterString, WriteAttempt *attempt);
    // The signed-in administrator's new password (hexadecimal form): Done when exactly one
    // row changed; Refused for a wrong old password or an empty new one; Failed when the
    // statement failed (the outcome's text gives the server's reason; lastError is left
    // alone). When the answer to the change was lost, the account is read back once the
    // session that sent the change runs it no more: Done when it holds the new password,
    // Failed when it holds the old one, Unknown when it cannot be read (the text says what to
    // try).
    [[nodiscard]] WriteOutcome changeAdminPassword(const QCA::SecureArray &oldPassword,
                                                   const QCA::SecureArray &newPassword);
    // Every administrator, stored under its id (entries of other ids stay).
    [[nodiscard]] bool getAdminUsers(QMap<int, AdminUserRecord> &users);
    // True when exactly one row of this user name still waits for the hexadecimal form.
    // Opens nothing: the login check that calls it has just used the connection.
    bool selectUnhashedAdminUserCount(const QCA::SecureArray &userName);

    // ---------------------------------------------------------------------------------
    // Copying between venues (DatabaseCopies.cpp)
    // ---------------------------------------------------------------------------------

    // The target's rows are switched off and the source's live rows copied to it as fresh
    // rows, in one transaction. Success is an empty lastError; a copy onto the source itself
    // or onto no venue (a negative id) is refused. Each call is a request of its own: asked
    // for again, the copy is made again.
    void copyVenueProducts(int sourceVenueId, int targetVenueId);
    void copyVenueCompliance(int sourceVenueId, int targetVenueId);
    // The same as one try of the user's attempt: a try of an attempt already stored (its
    // answer lost) changes nothing and is AlreadyDone. lastError holds the outcome's text.
    [[nodiscard]] WriteOutcome copyVenueProducts(int sourceVenueId, int targetVenueId, WriteAttempt *attempt);
    WriteOutcome copyVenueCompliance(int sourceVenueId, int targetVenueId, WriteAttempt *attempt);

    // ---------------------------------------------------------------------------------
    // Compliance checklist (DatabaseCompliance.cpp)
    // ---------------------------------------------------------------------------------

    // Stores a submission of the current venue with its answers in one transaction and
    // hands out the new id; lastError is emptied first. Each call is a submission of its own.
    [[nodiscard]] bool submitCompliance(const ComplianceSubmissionRecord &submission,
                          int &complianceSubmissionDbId);
    // The same as one try of the user's attempt (the outcome's storedId is the submission).
    // A try of an attempt already stored changes nothing (AlreadyDone) when it carries the
    // same values, and otherwise puts its values, answers included, into the submission the
    // earlier try stored (Corrected). lastError holds the outcome's text.
    [[nodiscard]] WriteOutcome submitCompliance(const ComplianceSubmissionRecord &submission,
                                  WriteAttempt *attempt);
    // Today's manager on duty and the morning and afternoon playground supervisors of the
    // current venue. False, names unchanged and lastError set, when they cannot be read.
    [[nodiscard]] bool lookupPlaygroundSupervisors(QString &managerOnDuty, QString &morningSupervisor,
                                     QString &afternoonSupervisor);
    // The current venue's checklist questions with the answers of one submission: the one
    // named, or with -1 today's latest by updatedDateTimeUTC. Without a submission of today,
    // the venue's current questions and the record untouched; a named submission that is not
    // the current venue's (or not there at all) is a failed read.
    [[nodiscard]] bool getComplianceQuestions(QList<ComplianceQuestionRecord> *questions,
                                int complianceSubmissionDbId,
                                ComplianceSubmissionRecord *submission);

    // ---------------------------------------------------------------------------------
    // Products and orders (DatabaseProducts.cpp)
    // ---------------------------------------------------------------------------------

    // The current venue's active products, stored under their ids (entries of other ids
    // stay).
    [[nodiscard]] bool getCurentProducts(QMap<qint64, ProductDetails> *products);
    // Saves an edited product as a new active version that names the old one, and switches
    // the old one off, in one transaction. An old version replaced already is refused as
    // edited elsewhere.
    [[nodiscard]] bool updateProductDetails(qint64 venueProductDbId, const QString &name,
                              const QString &colourCode, double price, int numberOfPeople,
                              int numberOfWristbands, const QString &extraTextForWristband);
    // The same as one try of the user's attempt (the outcome's storedId is the new version).
    // A try of an attempt already stored changes nothing (AlreadyDone) when it carries the
    // same values, and otherwise puts them into the version the earlier try made, while that
    // is still the current one (Corrected). lastError holds the outcome's text.
    [[nodiscard]] WriteOutcome updateProductDetails(qint64 venueProductDbId, const QString &name,
                                      const QString &colourCode, double price,
                                      int numberOfPeople, int numberOfWristbands,
                                      const QString &extraTextForWristband,
                                      WriteAttempt *attempt);
    // The same with the values the user gave: a value left invalid keeps the product's stored
    // one, exactly, in the new version.
    [[nodiscard]] WriteOutcome updateProductDetails(qint64 venueProductDbId, const ProductEditValues &values,
                                                    WriteAttempt *attempt);
    // Moves an order of the current venue to a date-time given on this computer's clock.
    // Done when the update ran; when its answer was lost, the order is read back once the
    // statement can run no more: Done or Failed as it stands, Unknown when it cannot be read.
    // lastError holds the outcome's text.
    [[nodiscard]] WriteOutcome updateOrder(Kalvex::ReadId orderDbId, const QDateTime &newDateTimeLocal);

    // ---------------------------------------------------------------------------------
    // Administrator login (DatabaseLogin.cpp)
    // ---------------------------------------------------------------------------------

    // Signs the administrator in (current digest form, else the legacy form, which is then
    // migrated), fills adminUser and stores the server clock offset. An empty password
    // never signs anyone in.
    [[nodiscard]] bool verifyAdminCredentials(const QCA::SecureArray &userName,
                                const QCA::SecureArray &password, QString *emailAddress,
                                QString *errorText);
    [[nodiscard]] bool verifyAdminCredentialsOld(const QCA::SecureArray &userName,
                                   const QCA::SecureArray &password, QString *errorText);
    // A copy of the signed-in administrator's record.
    AdminUserRecord currentAdminUser() const;
    // The offset to store for a measured server-minus-local difference of seconds: the
    // nearest multiple of 600, halves away from zero.
    static int roundedClockOffset(int seconds);

    // ---------------------------------------------------------------------------------
    // Sales report queries (database/reports/DatabaseReportFragments.cpp,
    // DatabaseDailySalesQuery.cpp, DatabaseAllVenueDailySales.cpp,
    // DatabaseAuditSummaryQuery.cpp, DatabaseDailySalesComparisonQuery.cpp)
    //
    // A venue condition (venueCondition, venueWhereClause) is SQL on Venue columns that is
    // written into the statements as it stands: callers build it only from fixed constants
    // and venue ids (the country conditions of the main window, kept to the venues the
    // administrator may see), never from typed or received text.
    // Everything else travels as bound values. Each method replaces the caller's queries
    // with fresh ones on the connection, runs them, and returns a copy of lastError
    // (empty on success).
    // ---------------------------------------------------------------------------------

    // The condition on the order time `Order`.dateTimeUTC for a UTC range: BETWEEN both ends,
    // after the start, before the end, or "true " when both are invalid. Appends the values
    // of its placeholders to boundValues.
    static QString getOrdersDateRangeCondition(const QDateTime &startUtc, const QDateTime &endUtc,
                                               QList<QVariant> &boundValues);
    // A scalar subquery, for a statement with a Venue row in scope: the wristbands the
    // venue's printer counted within a range (highest reading before the end minus highest
    // before the start, ten inches a wristband); no row without readings. Its placeholders
    // take start, end, start, end. readingsA and readingsB receive the two unions of
    // readings it is made of, for totals over several venues.
    static QString getPrintedBandsQuery(QString &readingsA, QString &readingsB);
    // The order filters: the date condition, not removed by the customer, not replaced.
    static QStringList getOrderFilters(const QString &dateCondition);
    // The counted-once order set, named `Order`: one order (the lowest id) per booking of
    // the bookings site however many orders share its ordersToAddDbId, and every other
    // order; limited by the filters, whose placeholders stand twice in it.
    static QString getCountedOnceOrdersSource(const QStringList &orderFilters);
    // The joins that read the counted-once orders of a range in time order, keep those of
    // the venues that exist and meet the venue condition, and add their lines: a FROM list
    // for buildSelectStatement.
    static QStringList getCountedVenueOrderLinesJoin(const QString &ordersSource,
                                                     const QString &venueCondition);
    // Lets the next statement (a CREATE ... SELECT of order lines) read committed rows without
    // locking them.
    void readNextStatementCommitted();
    // Binds the values times over, in order.
    static void addBindValues(QSqlQuery &query, const QList<QVariant> &values, int times);

    // Daily sales of the current venue over a UTC range (an invalid end leaves it open):
    // product lines and postponed-invoice lines; with fullReport also deposit and void
    // lines and the totals statement, which with includePrinterBands has the printer row.
    [[nodiscard]] QString getDailySalesQuery(const QDateTime &fromUtc, const QDateTime &toUtc, bool fullReport,
                               bool includePrinterBands, QSqlQuery *dataQuery,
                               QSqlQuery *totalsQuery);
    // Daily sales of every venue that venueCondition picks (empty: all venues) over a UTC
    // range that needs both ends; one row per venue and the totals statement. Without
    // allVenues it hands over to the one-venue form with fullReport and
    // includePrinterBands (firstFlag is not read).
    [[nodiscard]] QString getDailySalesQuery(const QDateTime &startUtc, const QDateTime &endUtc, bool firstFlag,
                               bool fullReport, bool allVenues, const QString &venueCondition,
                               bool includePrinterBands, QSqlQuery &dataQuery,
                               QSqlQuery &totalsQuery);
    // Per venue that venueWhereClause (not empty) picks, one row per audit category over a
    // closed UTC range: venue id, "Venue Name", category, count, value.
    [[nodiscard]] QString getAuditSummaryQuery(const QDateTime &fromUtc, const QDateTime &toUtc,
                                 const QString &venueWhereClause, QSqlQuery *query);
    // Wristbands and takings of two UTC ranges side by side: a row per venue name that
    // venueWhereClause picks (empty: all) and one totals row.
    [[nodiscard]] QString getDailySalesComparisonQuery(const QDateTime &fromUtc1, const QDateTime &toUtc1,
                                         const QDateTime &fromUtc2, const QDateTime &toUtc2,
                                         const QString &venueWhereClause, QSqlQuery *dataQuery,
                                         QSqlQuery *totalsQuery);

    // ---------------------------------------------------------------------------------
    // Orders, guest lists and party finalisation (DatabaseOrders.cpp); order and venue
    // read queries (reports/DatabaseOrderReads.cpp, DatabaseServerReads.cpp,
    // DatabaseGuestList.cpp, DatabaseSortedProducts.cpp, DatabaseVenueReads.cpp,
    // DatabaseTodayAtAGlance.cpp)
    // ---------------------------------------------------------------------------------

    // Marks an order of the current venue removed, with the reason and, unless -1, the
    // order that replaces it. Done when the update ran (also when no row matched); when its
    // answer was lost, read back as updateOrder is. lastError holds the outcome's text.
    [[nodiscard]] WriteOutcome removeOrder(Kalvex::ReadId orderDbId, const QString &reason,
                                           qint64 replacedByOrderDbId = -1);
    // Stores the guest counts of a parked order; returns the error text, empty on success.
    // A party finalised meanwhile is left as it was: finalisedAlready (when given) then
    // says so and the error text is empty; without it, that text is the error.
    [[nodiscard]] QString saveGuestListData(Kalvex::ReadId orderDbId, const GuestListData &guestList,
                              QString *finalisedAlready = nullptr);
    // Closes a pre-booked order in one transaction: a finalised replacement order with its
    // lines and allocated guests, the guest list moved to it, the old order marked replaced
    // and the no-shows recorded. Returns the error text, empty on success; on failure
    // nothing stays written and newOrderDbId is -1. The order is locked first, so an order
    // already finalised (replaced, or itself a finalised replacement) is refused as
    // "already finalised", also when another administrator finalises it at the same moment.
    [[nodiscard]] QString finaliseGuestListData(Kalvex::ReadId orderDbId, const GuestListData &guestList,
                                  int noShowCount, qint64 &newOrderDbId);
    // The same as one try of the user's attempt (the outcome's storedId is the replacement
    // order): a try of an attempt already stored changes nothing (AlreadyDone); an order
    // finalised otherwise is Refused. lastError holds the outcome's text.
    [[nodiscard]] WriteOutcome finaliseGuestListData(Kalvex::ReadId orderDbId, const GuestListData &guestList,
                                       int noShowCount, WriteAttempt *attempt);

    // The current venue's orders within the UTC range (either end may be invalid), one row
    // per order, newest first, run into query. Returns the error text, empty on success.
    [[nodiscard]] QString getDailyTransactions(const QDateTime &startUtc, const QDateTime &endUtc,
                                 QSqlQuery *query);
    // The product lines of one order of the current venue, into products (emptied first; none
    // when the order has none). False, with lastError set, when they could not be read.
    [[nodiscard]] bool getOrderProducts(qint64 orderDbId, QList<OrderProductDetails> *products);
    // The same for many orders at once, by order id (an order without lines is left out), in
    // few statements: a list of orders reads all its lines without a statement per order.
    [[nodiscard]] bool getOrderProductsOfOrders(const QList<Kalvex::ReadId> &orderDbIds,
                                                QHash<Kalvex::ReadId, QList<OrderProductDetails>> *productsByOrder);
    // The current venue's orders within the UTC range from the API server, one summary per
    // order, appended to orders. False, with lastError set, when the reply carries an error.
    [[nodiscard]] bool getDetailedOrders(const QDateTime &startUtc, const QDateTime &endUtc,
                           QList<OrderSummary> &orders);
    // Fills guestList (which must come in at its defaults) for an order of the current
    // venue, creating its stored guest-list row on the first read. Returns the error text,
    // which also carries warnings (a party product found twice, say) about a record that was
    // nevertheless read in full; readInFull, when given, tells the two apart.
    [[nodiscard]] QString getGuestListData(Kalvex::ReadId orderDbId, GuestListData *guestList,
                             bool *readInFull = nullptr);
    // The current venue's pre-booked orders within the UTC range, oldest first, appended.
    [[nodiscard]] bool getPreBookedOrders(const QDateTime &startUtc, const QDateTime &endUtc,
                            QList<OrderSummary> *orders);
    // The current venue's active products in sort order, appended.
    [[nodiscard]] bool getSortedProducts(QList<ProductDetails> *products);
    // The UTC date of the current venue's first order, from the API server; null on failure.
    [[nodiscard]] QDate getFirstOrderDate();
    // When the venue's commission invoices were last generated (UTC as stored), into
    // lastInvoiced: null when never. False, with lastError set, when it could not be read (no
    // such venue among them); lastInvoiced is then left alone.
    [[nodiscard]] bool getLastInvoiceDateTimeFromServer(int venueDbId, QDateTime *lastInvoiced);
    // When the current venue last synchronised (UTC as stored); null when it never did, and
    // also when it could not be read (the venue's row among the reasons), lastError then
    // holding why after what it held before.
    [[nodiscard]] QDateTime getLastUpdatedFromVenueDateTime();
    // The local dates of the current venue's first and last compliance submission (null
    // without submissions). False, with lastError set, when they could not be read; the dates
    // are then left alone.
    [[nodiscard]] bool getMinMaxComplianceSubmissionDates(QDate &earliestDate, QDate &latestDate);
    // The today-at-a-glance figures of the current venue (all times UTC): entrants and
    // supervising adults today and now, entrants whose session ends between t0..t1,
    // t1..t2 and t2..t3, and voided wristband lines today. False when the database cannot
    // be reached or a query failed (its message appended to lastError); the figures of the
    // queries that ran are filled all the same.
    [[nodiscard]] bool getTodayAtAGlanceStatistics(const QDateTime &nowUtc, int &entrantsToday,
                                     int &supervisingAdultsToday, int &entrantsNow,
                                     int &supervisingAdultsNow, const QDateTime &t0,
                                     const QDateTime &t1, const QDateTime &t2,
                                     const QDateTime &t3, int &expiringByT1, int &expiringByT2,
                                     int &expiringByT3, int &voidsToday);

private:
    // The writes made through RepeatableWrite that run the steps below.
    friend class GmtShiftWrite;
    friend class PartyFinalisationWrite;

    // Why the deployment's connect options (TLS, time-out) cannot be used; empty when they can.
    QString connectOptionsError;

    // ---- connection (Database.cpp)
    void connectToDatabase(const QCA::SecureArray &user, const QCA::SecureArray &password,
                           const QCA::SecureArray &host, const QCA::SecureArray &port,
                           const QCA::SecureArray &databaseName);
    // Asks the server lookup for a host to fall back to; empty unless the answer is a
    // plausible host name ("name" or "name:port").
    [[nodiscard]] QString lookUpFallbackHost();
    static bool isPlausibleHost(const QString &text);

    // ---- order reads (reports/DatabaseOrderReads.cpp)
    // The order products of getOrderProducts and getOrderProductsOfOrders; an error text
    // begins with qualifiedName.
    bool readOrderProducts(const QString &qualifiedName, const QList<Kalvex::ReadId> &orderDbIds,
                           QHash<Kalvex::ReadId, QList<OrderProductDetails>> *productsByOrder);

    // ---- notices e-mailed to head office (DatabaseNotices.cpp)
    void sendFallbackNotice(const QString &triedHost, const QString &lookedUpHost);
    void sendNotice(const QString &subject, const QString &htmlBody);

    // ---- current venue (DatabaseCurrentVenue.cpp)
    // The current record, loading it first when needed; null when it cannot be loaded.
    [[nodiscard]] const VenueRecord *loadedVenue();

    // ---- connection (Database.cpp)
    // Gives the connection's session the program's wait bounds and, when it was just
    // opened, the table WriteAttempt; false with lastError set when the bounds cannot be set.
    [[nodiscard]] bool setUpSession(bool opened);

    // ---- login (DatabaseLogin.cpp)
    enum class DigestForm { Hexadecimal, Legacy };
    // Runs the login query against passwordHash or password; 1 matched, 0 no row, -1 the
    // statement failed (errorText set).
    [[nodiscard]] int runLoginQuery(const QString &userName, const QString &digest, DigestForm form,
                      const QString &contextMethod, QString *errorText);
    // The legacy-form check: 1 matched, 0 no row (errorText says so), -1 the connection or
    // the statement failed (errorText says why).
    [[nodiscard]] int checkLegacyCredentials(const QCA::SecureArray &userName,
                                             const QCA::SecureArray &password, QString *errorText);
    void migrateLegacyPassword(const QString &userName, const QString &hexDigest,
                               const QString &legacyDigest);
    void storeClockOffset(int seconds, const QString &contextMethod, int line);

    // ---- venues (DatabaseVenues.cpp, DatabaseVenueWrites.cpp)
    [[nodiscard]] bool adjustGmtOffset(const QString &columnTemplate, const QStringList &names, int hours);
    // The shift's one UPDATE on the open connection, as a step of the transaction when one is
    // given, limited to the venues of onlyVenues when given (lastError set on failure).
    [[nodiscard]] bool runGmtOffsetShift(const QString &columnTemplate, const QStringList &names, int hours,
                           DatabaseTransaction *transaction = nullptr,
                           const QList<int> *onlyVenues = nullptr);
    // Locks the venues of a daylight-saving change and sorts them by what the change would
    // do to each, measured against offsetsSeen; false (lastError set) when the read fails.
    struct GmtShiftPlan
    {
        QList<int> regionVenues;  // to move, picked by their region
        QList<int> countryVenues; // to move, picked by their country only
        QStringList alreadyMoved; // names of the venues moved already
        QStringList changed;      // names of the venues whose offset is neither
        QStringList withoutOffset; // names of the venues that have no offset to move
        int outOfSight = 0;        // venues of the areas that the administrator may not see
    };
    // Venues outside within are left out of the plan.
    [[nodiscard]] bool planGmtOffsetShift(DatabaseTransaction &transaction, const QStringList &regions,
                            const QStringList &countries, int hours,
                            const QMap<int, double> &offsetsSeen, const VisibleVenues &within,
                            GmtShiftPlan &plan);
    // The venue's columns and their values, in the order of venueUpdateSetClause (the
    // password's only when a digest is given).
    static QList<QPair<QString, QVariant>> venueColumns(const QVariant &name, const QVariant &taxRate,
                         const QVariant &numberOfCourts, const QVariant &userId,
                         const QString *passwordDigest, const QVariant &defaultMessage,
                         const QVariant &country, const QVariant &region, const QVariant &address,
                         const QVariant &sessionDurationMinutes, const QVariant &xeroCustomerId,
                         const QVariant &bookingsURL, const QVariant &stadiumEmailAddress,
                         const QVariant &licenseeEmailAddress, const QVariant &gmtOffsetHours,
                         const QVariant &bookingSiteUniqueId,
                         const QVariant &maxFailedUploadAttemptsBeforeWarning,
                         const QVariant &syncIntervalMinutes, const QVariant &debugKeywords,
                         const QVariant &siteNameForXero, const QVariant &siteCommissionRate,
                         const QVariant &nonComplianceNotificationEmails,
                         const QVariant &nonComplianceNotificationPhones,
                         const QVariant &publicSiteURL, const QVariant &senderId,
                         const QVariant &enablePassport, const QVariant &targetNumPartiesSat,
                         const QVariant &targetNumPartiesSun, const QVariant &allowInvoiceLater,
                         const QVariant &allowUnder21SetupInspectors);

    // ---- products (DatabaseProducts.cpp)
    // The current products statement: the sixteen ProductDetails columns of the active
    // products of one venue (bind the venue id), in sort order; and one row of it read.
    static QSqlQuery prepareCurrentProductsQuery(QSqlDatabase &connection);
    static ProductDetails productDetailsFromRow(const QSqlQuery &query);

    // ---- orders, guest lists and order reads (DatabaseOrders.cpp, reports/)
    // One statement that writes, on the connection (prepared and bound): its outcome read back
    // with readBack when its answer was lost (see ReadBackWrite), the connection reopened
    // first. The texts are the driver's, connection values not yet hidden.
    [[nodiscard]] WriteOutcome writeWithReadBack(QSqlQuery &statement,
                                                 const std::function<ReadBackWrite::Holds()> &readBack);
    // The removal update, prepared and bound; as a step of a transaction (lastError set on
    // failure); and the text of its failure.
    QSqlQuery orderRemoval(Kalvex::ReadId orderDbId, const QString &reason, qint64 replacedByOrderDbId);
    [[nodiscard]] bool markOrderRemoved(Kalvex::ReadId orderDbId, const QString &reason, qint64 replacedByOrderDbId,
                          DatabaseTransaction &transaction);
    QString removalFailureText(const QString &what, const QString &reason, const QSqlQuery &query,
                               int line) const;
    // The steps of finaliseGuestListData, run in its transaction; each appends its failure
    // to lastError. The first locks the order and says why one already finalised cannot be
    // finalised again (finalisedAlready, empty while it can).
    [[nodiscard]] bool lockOrderToFinalise(DatabaseTransaction &transaction, Kalvex::ReadId orderDbId,
                             QString &finalisedAlready);
    [[nodiscard]] bool insertReplacementOrder(DatabaseTransaction &transaction, Kalvex::ReadId orderDbId,
                                const GuestListData &guestList, qint64 &newOrderDbId);
    [[nodiscard]] bool copyOrderLinesToReplacement(DatabaseTransaction &transaction, Kalvex::ReadId orderDbId,
                                     const GuestListData &guestList, qint64 newOrderDbId);
    [[nodiscard]] bool insertAllocatedGuests(DatabaseTransaction &transaction, const GuestListData &guestList,
                               qint64 newOrderDbId);
    [[nodiscard]] bool moveGuestListToReplacement(DatabaseTransaction &transaction, Kalvex::ReadId orderDbId,
                                    const GuestListData &guestList, qint64 newOrderDbId);
    [[nodiscard]] bool insertNoShows(DatabaseTransaction &transaction, int noShowCount, qint64 newOrderDbId);
    // The steps of getGuestListData.
    [[nodiscard]] bool classifyGuestListLines(Kalvex::ReadId orderDbId, GuestListData *guestList,
                                QString *classification);
    // Whether the current venue has the order; false, with lastError set, when it has not
    // (it is not there) or that could not be read.
    [[nodiscard]] bool orderIsThere(Kalvex::ReadId orderDbId);
    void sendGuestListAnomaly(const QString &body, int line);
    [[nodiscard]] bool readDefaultGuestProducts(GuestListData *guestList, bool party);
    [[nodiscard]] bool readStoredGuestList(Kalvex::ReadId orderDbId, GuestListData *guestList, bool linesWereRead);
    // A GET on the API server's Sales resource for method. A failed call is logged to
    // "logfile.txt" on the desktop; a reply that carries an error (or, where a list is asked
    // for, whose resource is no list) sets lastError to "Error getting <whatFailed>." and
    // gives false.
    enum class SalesReply { AnyResource, List };
    [[nodiscard]] bool getFromSalesServer(const QString &method, const Kalvex::UrlMaker &endpoint, int timeoutMs,
                            const QString &debugHeading, const QString &whatFailed,
                            SalesReply shape, QByteArray *reply);

    // The current venue's record, owned; null while nothing is loaded.
    std::unique_ptr<VenueRecord> thisVenue;
    // The application's e-mail sender; not owned.
    Kalvex::SendgridInterface *mailer = nullptr;
    // The shared settings scope of the database layer (Vornholm / TARN).
    QSettings settings;
    // The connection values as given, kept only to hide them from error texts.
    QCA::SecureArray connectionUser;
    QCA::SecureArray connectionPassword;
    QCA::SecureArray connectionHost;
    QCA::SecureArray connectionPort;
    QCA::SecureArray connectionDatabaseName;
};

namespace TARNCommon {
// The host name of the primary head-office database server: the deployment value
// database/host.
QCA::SecureArray SERVER_DB_PRIMARYSERVERNAME();
} // namespace TARNCommon
