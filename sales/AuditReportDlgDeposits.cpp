// The audit report's deposit check: the bookings site's bookings with a deposit over fixed
// windows of days, matched against the head office's OrdersToAdd rows; each booking that the
// head office lacks is offered for adding through the scripts host's addOrder.php link.

#include "AuditReportDlg.h"

#include "BookingsSite.h"
#include "Database.h"
#include "DatabaseStatement.h"
#include "DeploymentConfig.h"
#include "DesktopOpener.h"
#include "FittedMessageBox.h"
#include "NumberText.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "SignedScriptCalls.h"
#include "SqlHelpers.h"
#include "WallClock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cmath>
#include <iterator>

const char *const AuditReportDlg::DepositLogFolderKey = "audit/depositLogFolder";

namespace {

// The windows of days the check asks the bookings site for; neighbours share their boundary
// day, so a booking on it can come back twice (the matching offers it once).
const char *const Windows[][2] = {
    {"28/10/2016", "10/11/2016"}, {"10/11/2016", "25/11/2016"}, {"25/11/2016", "05/12/2016"},
    {"05/12/2016", "19/12/2016"}, {"19/12/2016", "31/12/2016"}, {"31/12/2016", "15/01/2017"},
    {"15/01/2017", "31/01/2017"}, {"31/01/2017", "15/02/2017"}, {"15/02/2017", "28/02/2017"}};

const char *const AddOrderScript = "addOrder.php";
const double MinimumDeposit = 0.001;
const double AmountTolerance = 0.00001;

// The offset from UTC of the venue whose booking-site id is siteKey: a party's time is that
// venue's wall clock. A site of none of the venues is left out of the check.
int siteOffsetSeconds(const QMap<int, VenueRecord> &venues, const QString &siteKey)
{
    for (const VenueRecord &venue : venues) {
        if (QString::number(venue.bookingSiteUniqueId) == siteKey)
            return Kalvex::WallClock::offsetOfHours(venue.gmtOffsetHours);
    }
    return Kalvex::WallClock::Utc;
}

bool sameBooking(const DepositBooking &a, const DepositBooking &b)
{
    return a.refId == b.refId && a.ref == b.ref && std::fabs(a.amount - b.amount) < AmountTolerance;
}

// The text of a message box of the check can be selected and copied; it is plain, as it holds
// references from the bookings site.
void makeSelectablePlainText(QMessageBox *box)
{
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
}

// A message box of the check: its summary, and long material (windows, replies) in its details.
int showCheckBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                 const QString &summary, const QString &details = QString())
{
    Kalvex::FittedMessageBox box(icon, title, summary, details, QMessageBox::Ok, parent);
    makeSelectablePlainText(&box);
    return box.exec();
}

// Each value an encoded query item, so no value can add a parameter, turn into a blank or cut
// the link short.
Kalvex::UrlMaker addOrderCall(const QString &siteKey, const DepositBooking &booking)
{
    const QString format = QStringLiteral("yyyyMMddhhmm");
    return Kalvex::UrlMaker(AddOrderScript)
        .query(QStringLiteral("bookingSiteUniqueId"), siteKey)
        .query(QStringLiteral("bookingReferenceId"), booking.refId)
        .query(QStringLiteral("bookingReferenceText"), booking.ref)
        .query(QStringLiteral("dateTimeForBooking"), booking.partyDate.toString(format))
        .query(QStringLiteral("price"), Kalvex::numberText(booking.amount))
        .query(QStringLiteral("details"), QStringLiteral(""))
        .query(QStringLiteral("dateTimeDepositReceivedUTC"), booking.lastUpdateDate.toString(format));
}

} // namespace

bool AuditReportDlg::fetchBookingDetails(const QString &from, const QString &to,
                                         const QStringList &siteIds,
                                         QMultiMap<QString, DepositBooking> *serverBookings,
                                         QStringList *siteKeys, QString *errorText)
{
    QString failure;
    const QString tag = BookingsSite::detailsTag(&failure);
    QByteArray reply;
    if (failure.isEmpty() && bookingHost.isEmpty())
        failure = bookingHostError;
    if (failure.isEmpty())
        reply = BookingsSite::postSignedRequest(bookingHost, QStringLiteral("bookings-details"), tag,
                                                siteIds.join(QLatin1Char(',')), from, to,
                                                requestTimeoutMs, &failure);
    QJsonObject sites;
    if (failure.isEmpty())
        sites = BookingsSite::sitesOf(reply, &failure);
    if (!failure.isEmpty()) {
        if (errorText)
            *errorText = failure;
        return false;
    }

    // Each booking as the site sends it: a deposit that is no decimal number, or a date in
    // another form, makes the window not read; never a booking offered without its date, or a
    // deposit taken for none.
    QMultiMap<QString, DepositBooking> read;
    QStringList keys;
    for (auto site = sites.constBegin(); site != sites.constEnd(); ++site) {
        const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(
            site.value(), QStringLiteral("bookings-details"), QStringLiteral("sites.") + site.key());
        const Kalvex::ReplyValue bookings = reader.root()[QStringLiteral("bookings")];
        const QStringList bookingKeys = bookings.isPresent() ? bookings.keys() : QStringList();
        const int venueOffset = siteOffsetSeconds(venues, site.key());
        for (const QString &key : bookingKeys) {
            const Kalvex::ReplyValue booking = bookings[key];
            DepositBooking record;
            record.amount = booking[QStringLiteral("deposit")].number();
            // The party's time is the venue's clock; the last change is taken as the time the
            // deposit was received, in UTC, as the add link sends it on.
            record.partyDate = booking[QStringLiteral("datetime")].dateTime(QStringLiteral("yyyyMMddhhmm"), venueOffset);
            record.lastUpdateDate = booking[QStringLiteral("lastupdate")].dateTime(QStringLiteral("dd-MM-yyyy hh:mm:ss"),
                                                                                   Kalvex::WallClock::Utc);
            record.ref = booking[QStringLiteral("ref")].text();
            record.refId = site.key().left(2) + booking[QStringLiteral("refid")].textOrNumber();
            if (record.amount > MinimumDeposit)
                read.insert(site.key(), record);
            keys.append(site.key());
        }
        if (reader.failed()) {
            if (errorText)
                *errorText = reader.failure();
            return false;
        }
    }
    for (auto booking = read.constBegin(); booking != read.constEnd(); ++booking)
        serverBookings->insert(booking.key(), booking.value());
    siteKeys->append(keys);
    return true;
}

void AuditReportDlg::on_pushButtonVerifyDeposits_clicked()
{
    // Everything the check needs is named at once, before anything is asked.
    QStringList missing;
    QString error;
    BookingsSite::detailsTag(&error);
    if (!error.isEmpty())
        missing << error;
    if (!bookingHostError.isEmpty())
        missing << bookingHostError;
    error.clear();
    if (TARNCommon::scriptsHostUrl(AddOrderScript, &error).isEmpty())
        missing << error;
    error.clear();
    const QString logFolder =
        DeploymentConfig::instance().requireValue(QLatin1String(DepositLogFolderKey), &error);
    if (!error.isEmpty())
        missing << error;
    if (!missing.isEmpty()) {
        showCheckBox(QMessageBox::Critical, this, tr("Deposit Check"),
                     tr("The deposit check needs these deployment values:\n\n%1")
                         .arg(missing.join(QLatin1Char('\n'))));
        return;
    }

    QStringList siteIds;
    for (const VenueRecord &venue : qAsConst(venues))
        siteIds << QString::number(venue.bookingSiteUniqueId);

    QMultiMap<QString, DepositBooking> allServerBookings;
    QStringList siteKeys;
    QStringList failedWindows;
    for (const auto &window : Windows) {
        const QString first = QLatin1String(window[0]);
        const QString last = QLatin1String(window[1]);
        if (!fetchBookingDetails(first, last, siteIds, &allServerBookings, &siteKeys, &error))
            failedWindows << tr("%1 to %2: %3").arg(first, last, error);
    }
    // A check that read no window has nothing to compare: any count would be no finding.
    const int windowCount = int(std::size(Windows));
    if (failedWindows.size() == windowCount) {
        TARNCommon::showReadFailure(this, tr("Error Getting Booking Details"),
                                    tr("The bookings of all %1 windows of days").arg(windowCount),
                                    tr("No deposit was checked.\n\n%1").arg(failedWindows.join(QLatin1Char('\n'))));
        return;
    }
    qDebug().noquote() << "allServerBookings size is " + QString::number(allServerBookings.size());
    siteKeys.removeDuplicates();
    qDebug().noquote() << siteKeys.join(QLatin1Char(','));
    // A site key is a booking-site id; one that is no number names no venue and would be
    // bound as 0, so it and its bookings are left out of the check. A site that is none of the
    // report's venues (the venues the administrator may see) is not theirs to check: it is
    // left out too, without a word of it.
    QSet<qlonglong> reportSites;
    for (const VenueRecord &venue : qAsConst(venues))
        reportSites.insert(venue.bookingSiteUniqueId);
    QStringList unusableKeys;
    QStringList otherSites;
    for (const QString &key : qAsConst(siteKeys)) {
        bool isNumber = false;
        const qlonglong site = key.toLongLong(&isNumber);
        if (!isNumber)
            unusableKeys << key;
        else if (!reportSites.contains(site))
            otherSites << key;
    }
    for (const QString &key : unusableKeys + otherSites) {
        siteKeys.removeAll(key);
        allServerBookings.remove(key);
    }

    QMultiMap<QString, DepositBooking> allDatabaseBookings;
    // Without a site there is nothing to compare, and "IN ()" is no valid statement.
    if (!siteKeys.isEmpty() && database) {
        const auto column = [](const char *name) {
            return QStringLiteral("OrdersToAdd.%1").arg(QLatin1String(name));
        };
        const QString siteColumn = QStringLiteral("Venue.bookingSiteUniqueId");
        QStringList placeholders;
        for (int i = 0; i < siteKeys.size(); ++i)
            placeholders << QStringLiteral("?");
        const QStringList grouping{siteColumn, column("bookingReferenceId"),
                                   column("bookingReferenceText"), column("dateTimeOfOrderLocal"),
                                   column("dateTimeOrderReceivedUTC")};
        const QString statement = buildSelectStatement(
            grouping + QStringList{QStringLiteral("SUM(%1)").arg(column("price"))},
            {QStringLiteral("OrdersToAdd"), QStringLiteral("Venue"), column("venueDbId"),
             QStringLiteral("Venue.venueDbId")},
            {QStringLiteral("%1 IN (%2)").arg(siteColumn, placeholders.join(QLatin1Char(',')))},
            grouping, {});
        QSqlQuery query = DatabaseStatement::on(database->database);
        query.prepare(statement);
        for (const QString &key : qAsConst(siteKeys))
            query.addBindValue(key.toLongLong());
        if (!query.exec()) {
            // Going on would offer every booking as missing and add them all a second time.
            TARNCommon::showReadFailure(
                this, tr("Query Error"), tr("The head office's deposit orders"),
                QStringLiteral("%1\n%2").arg(database->withoutConnectionValues(query.lastError().text()),
                                             executedQueryText(query)));
            return;
        }
        while (query.next()) {
            DepositBooking booking;
            booking.refId = query.value(1).toString();
            booking.ref = query.value(2).toString();
            booking.partyDate = Kalvex::WallClock::stored(query.value(3),
                                                          siteOffsetSeconds(venues, query.value(0).toString()));
            booking.lastUpdateDate = Kalvex::WallClock::stored(query.value(4), Kalvex::WallClock::Utc);
            booking.amount = query.value(5).toDouble();
            allDatabaseBookings.insert(query.value(0).toString(), booking);
        }
    }
    qDebug().noquote() << "allDatabaseBookings size is " + QString::number(allDatabaseBookings.size());

    QMultiMap<QString, DepositBooking> missingBookings;
    const QStringList serverKeys = allServerBookings.uniqueKeys();
    for (const QString &key : serverKeys) {
        QList<DepositBooking> known = allDatabaseBookings.values(key);
        QList<DepositBooking> fromServer = allServerBookings.values(key);
        // values() gives the latest first; walk them in the order the site sent them.
        std::reverse(fromServer.begin(), fromServer.end());
        for (const DepositBooking &booking : qAsConst(fromServer)) {
            const bool found = std::any_of(known.cbegin(), known.cend(), [&](const DepositBooking &other) {
                return sameBooking(booking, other);
            });
            if (!found) {
                missingBookings.insert(key, booking);
                known.append(booking);
            }
        }
    }

    QFile log(QDir(logFolder).filePath(QStringLiteral("vornw_parties_log_%1.txt")
                                           .arg(QDateTime::currentDateTime().toString(
                                               QStringLiteral("yyyyMMddhhmmss")))));
    const bool logOpen = log.open(QIODevice::WriteOnly);

    if (!failedWindows.isEmpty())
        TARNCommon::showReadFailure(
            this, tr("Error Getting Booking Details"),
            tr("The bookings of %1 of the %2 windows of days")
                .arg(QString::number(failedWindows.size()), QString::number(windowCount)),
            tr("Only the bookings of the windows read are checked.\n\n%1")
                .arg(failedWindows.join(QLatin1Char('\n'))));
    if (!unusableKeys.isEmpty())
        showCheckBox(QMessageBox::Warning, this, tr("Unknown Sites"),
                     tr("The bookings site named sites whose keys are not numbers, so their "
                        "bookings are not checked:\n\n%1")
                         .arg(unusableKeys.join(QLatin1Char('\n'))));
    if (!logOpen)
        showCheckBox(QMessageBox::Warning, this, tr("Log File Error"),
                     tr("The log of added bookings cannot be written to %1: %2\n"
                        "Bookings you add now are not logged.")
                         .arg(QDir::toNativeSeparators(log.fileName()), log.errorString()));

    // Bookings of windows not read are neither found nor missing: the count says what it covers.
    const QString missingCount = QString::number(missingBookings.size());
    showCheckBox(QMessageBox::Information, nullptr, tr("Here"),
                 failedWindows.isEmpty()
                     ? tr("There are %1 bookings not in the database").arg(missingCount)
                     : tr("In the %1 of the %2 windows of days that could be read, there are %3 "
                          "bookings not in the database")
                           .arg(QString::number(windowCount - failedWindows.size()),
                                QString::number(windowCount), missingCount));

    const QStringList missingKeys = missingBookings.uniqueKeys();
    bool cancelled = false;
    for (const QString &key : missingKeys) {
        QList<DepositBooking> bookings = missingBookings.values(key);
        std::reverse(bookings.begin(), bookings.end());
        for (const DepositBooking &booking : qAsConst(bookings)) {
            const QString shownFormat = QStringLiteral("dd/MM/yyyy hh:mm");
            qDebug().noquote() << key + QStringLiteral(" ")
                                      + QStringLiteral("{ref:%1, refId:%2, partyDate:%3, lastUpdateDate:%4, amount:%5")
                                            .arg(booking.ref, booking.refId,
                                                 booking.partyDate.toString(shownFormat),
                                                 booking.lastUpdateDate.toString(shownFormat),
                                                 Kalvex::numberText(booking.amount));
            const QUrl link = TARNCommon::scriptsHostUrl(addOrderCall(key, booking), &error);
            const QString linkText = link.toString(QUrl::FullyEncoded);
            qDebug().noquote() << linkText;

            Kalvex::FittedMessageBox offer(QMessageBox::Question, QString(), booking.refId,
                                           QString(), QMessageBox::NoButton, this);
            makeSelectablePlainText(&offer);
            QPushButton *add = offer.addButton(tr("Add"), QMessageBox::AcceptRole);
            offer.addButton(tr("Do Not Add"), QMessageBox::RejectRole);
            QPushButton *cancel = offer.addButton(tr("Cancel"), QMessageBox::RejectRole);
            offer.exec();
            if (offer.clickedButton() == add) {
                if (logOpen) {
                    log.write((linkText + QStringLiteral("\r\n")).toUtf8());
                    log.flush();
                }
                Kalvex::DesktopOpener::open(link, this);
            } else if (offer.clickedButton() == cancel || !offer.clickedButton()) {
                cancelled = true;
                break;
            }
        }
        if (cancelled)
            break;
    }
    log.close();

    // The sites of the windows not read are unknown, so the numbers of sites say nothing.
    if (!failedWindows.isEmpty()) {
        showCheckBox(QMessageBox::Warning, nullptr, tr("Size Not Compared"),
                     tr("The numbers of sites are not compared, as %1 of the %2 windows of days "
                        "could not be read.")
                         .arg(QString::number(failedWindows.size()), QString::number(windowCount)));
        return;
    }
    const int databaseSites = allDatabaseBookings.uniqueKeys().size();
    const int serverSites = allServerBookings.uniqueKeys().size();
    if (databaseSites == serverSites)
        showCheckBox(QMessageBox::Information, nullptr, tr("Size OK"), tr("Good"));
    else
        showCheckBox(QMessageBox::Critical, nullptr, tr("Size Error"),
                     tr("allDatabaseBookings.keys().size() is %1, and allServerBookings.keys().size() is %2")
                         .arg(QString::number(databaseSites), QString::number(serverSites)));
}
