/*
 * Turns a venue form into a RecordWrite: a table, a key column, an ordered list of column and
 * value pairs, and the texts to report. Both public methods open the connection first, let
 * venueColumns pair the form's values with their column names, and return the outcome of
 * RecordWrite::run unchanged. They differ over the password: a new venue stores a digest text even
 * for an empty one, while an edit then leaves the column out of the list. The UPDATE text put
 * together for an edit goes into the error message only.
 */
#include "Database.h"

#include "PasswordHash.h"
#include "RecordWrite.h"
#include "WriteAttemptTable.h"

#include <QCoreApplication>

// Adding a venue and writing an edited venue's settings, both with the venue order's
// columns, each as one repeatable write of its form.

namespace {

// The lower-case hexadecimal digest; the empty (not NULL) text for an empty password.
QString hexDigestText(const QCA::SecureArray &password)
{
    // Qt binds a null QString as SQL NULL, and fromUtf8() of a null byte array gives a null
    // QString. The check that follows swaps it for a text that is empty but not null, so the
    // column receives '' instead.
    const QString digest = QString::fromUtf8(hashPassword(password, true).toByteArray());
    return digest.isEmpty() ? QStringLiteral("") : digest;
}

} // namespace

// Each typed value becomes a QVariant on its way into venueColumns, so two neighbours of like
// type, such as country and region, can change places in a call without a compiler error. The
// caller's attempt goes to RecordWrite::run as it came.
WriteOutcome Database::createVenue(const QString &name, double taxRate, int numberOfCourts,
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
                                  bool enablePassport, int targetNumPartiesSat,
                                  int targetNumPartiesSun, bool allowInvoiceLater,
                                  bool allowUnder21SetupInspectors, WriteAttempt *attempt)
{
    // Comes before the hashing and the building of the record: without a connection the method
    // ends here, and the outcome carries the reason from lastError.
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

    // An empty password gives an empty digest, stored as the empty text.
    const QString passwordDigest = hexDigestText(password);
    // Unlike updateVenue, this leaves key and newRow as the Record sets them up, since a venue
    // that is still to be added has no id to give.
    RecordWrite::Record venue;
    venue.table = QStringLiteral("Venue");
    // The column templates have a place for a table prefix; filled with an empty text,
    // "%1venueDbId" becomes the bare "venueDbId".
    venue.keyColumn = QStringLiteral("%1venueDbId").arg(QString());
    // The address of the digest is passed even when the digest is empty, so a new venue's list has
    // all 30 columns, password included.
    venue.columns = venueColumns(
        name, taxRate, numberOfCourts, secureArrayText(userId), &passwordDigest, defaultMessage,
        country, region, address, sessionDurationMinutes, xeroCustomerId, bookingsURL,
        stadiumEmailAddress, licenseeEmailAddress, gmtOffsetHours, bookingSiteUniqueId,
        maxFailedUploadAttemptsBeforeWarning, syncIntervalMinutes, debugKeywords, siteNameForXero,
        siteCommissionRate, nonComplianceNotificationEmails, nonComplianceNotificationPhones,
        publicSiteURL, senderId, enablePassport, targetNumPartiesSat, targetNumPartiesSun,
        allowInvoiceLater, allowUnder21SetupInspectors);
    // Kept apart from the form's columns because the second halves are SQL expressions: bound as a
    // value, UTC_TIMESTAMP() would reach the server as plain text instead of being worked out
    // there.
    venue.insertOnly = {{QStringLiteral("%1createdDateTimeUTC").arg(QString()),
                         QStringLiteral("UTC_TIMESTAMP()")},
                        {QStringLiteral("%1enabled").arg(QString()), QStringLiteral("true")}};
    RecordWrite::Texts texts;
    texts.request = QStringLiteral("new venue");
    // The name is filled in after the translation, because the lookup goes by the source text with
    // its %1 still in place.
    texts.alreadyDone = QCoreApplication::translate(
        "Database", "The venue %1 was already created by an earlier try, whose answer was lost: "
                    "it is stored once.").arg(name);
    texts.corrected = QCoreApplication::translate(
        "Database", "The venue was already created by an earlier try, whose answer was lost: "
                    "it now holds this form, and is stored once.");
    // The two-argument arg() fills both places in one pass and does not look at the inserted texts
    // again. The "%1" given for the second place therefore survives, and the text ends in "Error
    // is %1.", with one place open for the reason.
    texts.failure = QStringLiteral("%1\nError adding venue.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::createVenue"), __LINE__),
                             QStringLiteral("%1"));
    // The lambda gives the write access to withoutConnectionValues, so that error texts can have
    // the connection's values removed. It captures this, which outlives the write: the write is a
    // local of this call.
    RecordWrite write(database, lastError,
                      [this](const QString &text) { return withoutConnectionValues(text); },
                      QLatin1String(WriteAttemptTable::HeadOfficeSchemaFile), venue, texts);
    return write.run(attempt);
}

// Writes the whole set of settings, not just the edited ones: each value given here goes into the
// column list, so the caller must pass the present value of a field that was left alone. A null
// QVariant stands for SQL NULL. The password is the exception, as an empty one is left out.
WriteOutcome Database::updateVenue(int venueDbId, const QVariant &name, const QVariant &taxRate,
                                  const QVariant &numberOfCourts, const QVariant &userId,
                                  const QCA::SecureArray &password, const QVariant &defaultMessage,
                                  const QVariant &country, const QVariant &region,
                                  const QVariant &address, const QVariant &sessionDurationMinutes,
                                  const QVariant &xeroCustomerId, const QVariant &bookingsURL,
                                  const QVariant &stadiumEmailAddress,
                                  const QVariant &licenseeEmailAddress,
                                  const QVariant &gmtOffsetHours,
                                  const QVariant &bookingSiteUniqueId,
                                  const QVariant &maxFailedUploadAttemptsBeforeWarning,
                                  const QVariant &syncIntervalMinutes,
                                  const QVariant &debugKeywords, const QVariant &siteNameForXero,
                                  const QVariant &siteCommissionRate,
                                  const QVariant &nonComplianceNotificationEmails,
                                  const QVariant &nonComplianceNotificationPhones,
                                  const QVariant &publicSiteURL, const QVariant &senderId,
                                  const QVariant &enablePassport,
                                  const QVariant &targetNumPartiesSat,
                                  const QVariant &targetNumPartiesSun,
                                  const QVariant &allowInvoiceLater,
                                  const QVariant &allowUnder21SetupInspectors,
                                  WriteAttempt *attempt)
{
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

    // An empty password keeps the stored digest.
    const bool withPassword = !secureArrayText(password).isEmpty();
    // Without a password this text stays unused, since venueColumns then receives a null pointer.
    // Handing over the digest of an empty password instead would replace the stored digest with
    // the empty text.
    const QString passwordDigest = withPassword ? hexDigestText(password) : QString();

    RecordWrite::Record venue;
    venue.table = QStringLiteral("Venue");
    venue.keyColumn = QStringLiteral("%1venueDbId").arg(QString());
    // The id and the cleared newRow flag belong together: they make this a write of a row that
    // exists, found by its key column.
    venue.key = venueDbId;
    venue.newRow = false;
    // The list has 30 columns with a password and 29 without, and the others keep their order in
    // both cases.
    venue.columns = venueColumns(
        name, taxRate, numberOfCourts, userId, withPassword ? &passwordDigest : nullptr,
        defaultMessage, country, region, address, sessionDurationMinutes, xeroCustomerId,
        bookingsURL, stadiumEmailAddress, licenseeEmailAddress, gmtOffsetHours,
        bookingSiteUniqueId, maxFailedUploadAttemptsBeforeWarning, syncIntervalMinutes,
        debugKeywords, siteNameForXero, siteCommissionRate, nonComplianceNotificationEmails,
        nonComplianceNotificationPhones, publicSiteURL, senderId, enablePassport,
        targetNumPartiesSat, targetNumPartiesSun, allowInvoiceLater, allowUnder21SetupInspectors);
    QStringList assigned;
    // Built from the same list as the write, so the message shows the columns that were really
    // meant: "name=?, taxRate=?, ...", with "password=?" among them only when a password was
    // given.
    for (const RecordWrite::Column &column : qAsConst(venue.columns))
        assigned << QStringLiteral("%1=?").arg(column.first);
    RecordWrite::Texts texts;
    // The id is part of the request's name, so the settings of venue 7 and of venue 8 are told
    // apart as "venue 7 settings" and "venue 8 settings".
    texts.request = QStringLiteral("venue %1 settings").arg(venueDbId);
    texts.alreadyDone = QCoreApplication::translate(
        "Database", "The venue was already updated by an earlier try, whose answer was lost.");
    texts.corrected = QCoreApplication::translate(
        "Database", "The venue was already updated by an earlier try, whose answer was lost: it "
                    "now holds this form.");
    // The statement as prepared, with its placeholders: no digest is part of the text.
    texts.failure = QStringLiteral("%1\nError updating venue.\nError is %2\nQuery is %3.")
                        .arg(errorContext(QStringLiteral("Database::updateVenue"), 5003),
                             QStringLiteral("%1"),
                             QStringLiteral("UPDATE Venue SET %1 WHERE %2=?")
                                 .arg(assigned.join(QStringLiteral(", ")), venue.keyColumn));
    RecordWrite write(database, lastError,
                      [this](const QString &text) { return withoutConnectionValues(text); },
                      QLatin1String(WriteAttemptTable::HeadOfficeSchemaFile), venue, texts);
    return write.run(attempt);
}

// Pairs the form's values with their column names for both createVenue and updateVenue, so a
// setting cannot be written by one and forgotten by the other. Nearly all parameters are
// QVariants, which means the compiler will not notice two values in the wrong order: the calls
// must follow this parameter list exactly.
QList<QPair<QString, QVariant>> Database::venueColumns(const QVariant &name, const QVariant &taxRate,
                               const QVariant &numberOfCourts, const QVariant &userId,
                               const QString *passwordDigest, const QVariant &defaultMessage,
                               const QVariant &country, const QVariant &region,
                               const QVariant &address, const QVariant &sessionDurationMinutes,
                               const QVariant &xeroCustomerId, const QVariant &bookingsURL,
                               const QVariant &stadiumEmailAddress,
                               const QVariant &licenseeEmailAddress,
                               const QVariant &gmtOffsetHours, const QVariant &bookingSiteUniqueId,
                               const QVariant &maxFailedUploadAttemptsBeforeWarning,
                               const QVariant &syncIntervalMinutes, const QVariant &debugKeywords,
                               const QVariant &siteNameForXero,
                               const QVariant &siteCommissionRate,
                               const QVariant &nonComplianceNotificationEmails,
                               const QVariant &nonComplianceNotificationPhones,
                               const QVariant &publicSiteURL, const QVariant &senderId,
                               const QVariant &enablePassport,
                               const QVariant &targetNumPartiesSat,
                               const QVariant &targetNumPartiesSun,
                               const QVariant &allowInvoiceLater,
                               const QVariant &allowUnder21SetupInspectors)
{
    // In the order of venueUpdateSetClause.
    QList<QPair<QString, QVariant>> columns;
    // Column names go through QLatin1String, so they must stay plain ASCII. They are bare names
    // without the "%1" prefix place of the templates used elsewhere.
    const auto add = [&columns](const char *column, const QVariant &value) {
        columns.append({QLatin1String(column), value});
    };
    add("name", name);
    add("taxRate", taxRate);
    add("numberOfCourts", numberOfCourts);
    add("userId", userId);
    // The null pointer, not an empty digest, is what leaves the password out. A pointer to an
    // empty digest still adds the column, which createVenue relies on and which in an edit would
    // clear the stored digest.
    if (passwordDigest)
        add("password", *passwordDigest);
    add("defaultMessage", defaultMessage);
    add("country", country);
    add("region", region);
    add("address", address);
    add("sessionDurationMinutes", sessionDurationMinutes);
    add("xeroCustomerId", xeroCustomerId);
    add("bookingsURL", bookingsURL);
    add("stadiumEmailAddress", stadiumEmailAddress);
    add("licenseeEmailAddress", licenseeEmailAddress);
    // The form's offset replaces the stored one outright, whereas the daylight-saving shifts add
    // hours to whatever is stored.
    add("gmtOffsetHours", gmtOffsetHours);
    add("bookingSiteUniqueId", bookingSiteUniqueId);
    add("maxFailedUploadAttemptsBeforeWarning", maxFailedUploadAttemptsBeforeWarning);
    add("syncIntervalMinutes", syncIntervalMinutes);
    add("debugKeywords", debugKeywords);
    add("siteNameForXero", siteNameForXero);
    add("siteCommissionRate", siteCommissionRate);
    add("nonComplianceNotificationEmails", nonComplianceNotificationEmails);
    add("nonComplianceNotificationPhones", nonComplianceNotificationPhones);
    add("publicSiteURL", publicSiteURL);
    add("senderId", senderId);
    add("enablePassport", enablePassport);
    add("targetNumPartiesSat", targetNumPartiesSat);
    add("targetNumPartiesSun", targetNumPartiesSun);
    add("allowInvoiceLater", allowInvoiceLater);
    // A further setting needs its parameter here, an add() at its place in the order, and the
    // value at the same position in both callers.
    add("allowUnder21SetupInspectors", allowUnder21SetupInspectors);
    return columns;
}
