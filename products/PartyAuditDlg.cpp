/*
 * Asks the bookings web site for the party bookings of the given venues over a date range and
 * shows a row per venue with its counts by state, plus totals in labels laid along the columns.
 * The constructor and a click in either calendar lead to updatePartyAudit, which sets start and
 * end, fetches the sites through queryBookingsSite, refills the model and writes the totals. The
 * totals labels also record whether the figures were read: printing checks them first and takes
 * its totals from their texts. View and report both read through the proxy, so the filter applies
 * to both.
 */
#include "PartyAuditDlg.h"
#include "ui_PartyAuditDlg.h"

#include "BookingsSite.h"
#include "ClockHelpers.h"
#include "CountTotal.h"
#include "CustomFormatDelegate.h"
#include "PartyAuditReportPrinter.h"
#include "ProxyModelWithHeaderModels.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "ReportPdfOutput.h"
#include "TARNHtmlReportFormatter.h"
#include "WindowSettings.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QJsonObject>
#include <QStandardItemModel>

namespace {

const char *const SettingsGroup = "PartyAuditDlg";
// Table column 0 holds the venue key, 1 the venue name and 2 to 7 the six counts. LastCountColumn
// - 1 is 6, the number of counts, and serves below as array size and as highest label number, so a
// new count column means changing arrays, labels and titles together.
const int FirstCountColumn = 2;
const int LastCountColumn = 7;
const int ResultColumns = 8;


} // namespace

// The first query runs inside the constructor, so the host, the model and the proxy have to be set
// up before updatePartyAudit is called. The showBusyScreen signals of that first query reach no
// outside receiver, since nobody can have connected to the dialog yet.
PartyAuditDlg::PartyAuditDlg(Database *db, const QDate &from, const QDate &to,
                             const QString &venueCondition, const QMap<int, VenueRecord> &venues,
                             const QString &country, QWidget *parent)
    : QDialog(parent),
      db(db),
      venueCondition(venueCondition),
      venues(venues),
      country(country),
      ui(new Ui::PartyAuditDlg),
      model(new QStandardItemModel(this)),
      proxy(new ProxyModelWithHeaderModels(this)),
      countDelegate(new Kalvex::CustomFormatDelegate(Kalvex::CustomFormatDelegate::Integer, this))
{
    ui->setupUi(this);
    for (int column = FirstCountColumn; column <= LastCountColumn; ++column)
        ui->tableViewResults->setItemDelegateForColumn(column, countDelegate);

    // Setting the dates here starts no query: QCalendarWidget emits clicked for mouse clicks, not
    // for setSelectedDate.
    ui->calendarWidgetFrom->setSelectedDate(from);
    ui->calendarWidgetTo->setSelectedDate(to);
    connect(ui->calendarWidgetFrom, &QCalendarWidget::clicked, this, &PartyAuditDlg::updatePartyAudit);
    connect(ui->calendarWidgetTo, &QCalendarWidget::clicked, this, &PartyAuditDlg::updatePartyAudit);

    proxy->setSourceModel(model);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // -1 makes the filter look in all columns, so a count or a site's error text finds a row as
    // well as the venue name does.
    proxy->setFilterKeyColumn(-1);
    ui->tableViewResults->setModel(proxy);
    ui->tableViewResults->horizontalHeader()->setStretchLastSection(true);

    // Resizing a column shifts those to its right, so their totals labels have to follow.
    connect(ui->tableViewResults->horizontalHeader(), &QHeaderView::sectionResized, this,
            &PartyAuditDlg::placeTotalsLabels);
    for (int column = 1; column <= LastCountColumn - 1; ++column) {
        QLabel *label = totalsLabel(column);
        label->raise();
        // The strip's 16 pixels are less than some fonts need: a total must read whole.
        label->resize(label->width(), qMax(label->height(), label->sizeHint().height()));
    }

    // A failure to find the host does not stop the dialog from opening: the text is kept, and
    // queryBookingsSite shows it in place of sending a request.
    bookingHost = BookingsSite::hostForCountry(country, &bookingHostError);

    Kalvex::WindowSettings settings{QString::fromLatin1(SettingsGroup)};
    settings.restoreWindowGeometry(this);
    settings.restoreColumnWidths(ui->tableViewResults);

    updatePartyAudit();
    setWindowTitle(QStringLiteral("%1 - %2").arg(windowTitle(), country));
}

// The widgets still exist here, as ui is destroyed after this body has run.
PartyAuditDlg::~PartyAuditDlg()
{
    Kalvex::WindowSettings settings{QString::fromLatin1(SettingsGroup)};
    settings.saveWindowGeometry(this);
    settings.saveColumnWidths(ui->tableViewResults);
}

// Takes 1 to 6: 1 gives labelTotal, 6 gives labelUnknown. Any other number gives a null pointer,
// because QList::value returns a default for an index out of range, and the callers use the result
// unchecked.
QLabel *PartyAuditDlg::totalsLabel(int column) const
{
    // Column c of the result model carries the total of table column c + 1.
    const QList<QLabel *> labels{ui->labelTotal,       ui->labelRequested, ui->labelConfirmed,
                                 ui->labelDepositPaid, ui->labelCancelled, ui->labelUnknown};
    return labels.value(column - 1);
}

// Needs start and end to be set already. Just their days are sent, so the time of day in end does
// not narrow the query. On failure the user has been told and the totals are marked before it
// returns.
bool PartyAuditDlg::queryBookingsSite(const QString &ids, QJsonObject *sites)
{
    QString errorText = bookingHostError;
    QString tag;
    // errorText links the steps: each runs only while it is empty, so the first failure skips the
    // rest and is the one shown. It starts as the host's error, so without a host no tag is
    // fetched and nothing is sent.
    if (errorText.isEmpty())
        tag = BookingsSite::queryTag(&errorText);
    if (errorText.isEmpty()) {
        const QString fromText = start.toString(QStringLiteral("dd/MM/yyyy"));
        const QString toText = end.toString(QStringLiteral("dd/MM/yyyy"));
        const QByteArray reply =
            BookingsSite::postSignedRequest(bookingHost, QStringLiteral("bookings-query"), tag,
                                            ids, fromText, toText, requestTimeoutMs, &errorText);
        if (errorText.isEmpty())
            *sites = BookingsSite::sitesOf(reply, &errorText);
    }
    if (!errorText.isEmpty()) {
        TARNCommon::showReadFailure(this, tr("Error Getting Party Data"), tr("The party bookings"),
                                    errorText, totalsLabels());
        return false;
    }
    // Marks of an earlier failure go before the caller writes new totals; it can still mark the
    // labels again when single venues could not be read.
    for (QWidget *label : totalsLabels())
        TARNCommon::clearNotReadMark(label);
    return true;
}

QList<QWidget *> PartyAuditDlg::totalsLabels() const
{
    QList<QWidget *> labels;
    for (int column = 1; column <= LastCountColumn - 1; ++column)
        labels << totalsLabel(column);
    return labels;
}

// Fills the table anew for the dates in the calendars. A failed query still lists the venues, with
// the not-read text in place of counts.
void PartyAuditDlg::updatePartyAudit()
{
    emit showBusyScreen(true);

    start = QDateTime(ui->calendarWidgetFrom->selectedDate(), QTime(0, 0));
    const QDate toDate = ui->calendarWidgetTo->selectedDate();
    // For today the range ends now, for another day at its last millisecond: today at 14:30 gives
    // 14:30, yesterday gives 23:59:59.999.
    end = toDate == QDate::currentDate() ? QDateTime::currentDateTime()
                                         : QDateTime(toDate, QTime(23, 59, 59, 999));

    // All venues go into one request as a comma-separated list, such as 12,15,31.
    QStringList siteIds;
    for (const VenueRecord &venue : qAsConst(venues))
        siteIds << QString::number(venue.bookingSiteUniqueId);
    QJsonObject sites;
    // Counts that were not read are no zeros: the rows and the totals say so, and there is
    // nothing to print.
    const bool read = queryBookingsSite(siteIds.join(QLatin1Char(',')), &sites);

    // clear() drops the columns and headings along with the rows, which is why column count,
    // headings, hidden column and widths are all set again further down.
    model->clear();
    // Each count is read whole in 64 bits; a sum over the statuses or the venues that passes
    // what 64 bits hold is not made (it would wrap round to a negative total).
    Kalvex::CountTotal totals[LastCountColumn - 1];
    // Venues whose counts the site did not give: totals without them would pass for all.
    QStringList unreadVenues;
    int row = 0;
    for (auto venue = venues.constBegin(); venue != venues.constEnd(); ++venue, ++row) {
        QCoreApplication::processEvents();
        model->setItem(row, 0, new QStandardItem(QString::number(venue.key())));
        model->setItem(row, 1, new QStandardItem(QStringLiteral("%1 (%2)").arg(venue->name, venue->userId)));

        // The whole query failed and has been reported, so the venue is not added to unreadVenues;
        // that would bring up a second message for the same failure.
        if (!read) {
            model->setItem(row, FirstCountColumn, new QStandardItem(TARNCommon::notReadText()));
            continue;
        }
        const QString siteKey = QString::number(venue->bookingSiteUniqueId);
        if (!sites.contains(siteKey)) {
            model->setItem(row, FirstCountColumn, new QStandardItem(TARNCommon::notReadText()));
            unreadVenues << tr("%1: the booking site gave nothing for its site %2.").arg(venue->name, siteKey);
            continue;
        }
        // The site's record as the booking site sends it: its error text, or its counts (a
        // status it leaves out has no bookings). Anything else is not read: a venue whose counts
        // are a text, or whose error is no text, never counts as a venue without bookings.
        const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(
            sites.value(siteKey), QStringLiteral("bookings-query"), QStringLiteral("sites.") + siteKey);
        const Kalvex::ReplyValue site = reader.root().object();
        const QString siteError = site[QStringLiteral("Error")].optionalText();
        // An error text of the site takes the place of the total in the row. The venue adds
        // nothing to the totals and goes on the list that marks them as unread.
        if (!siteError.isEmpty() && !reader.failed()) {
            model->setItem(row, FirstCountColumn, new QStandardItem(siteError));
            unreadVenues << QStringLiteral("%1: %2").arg(venue->name, siteError);
            continue;
        }
        const auto count = [&site](const char *key) {
            return site[QLatin1String(key)].optionalCount().value_or(0);
        };
        const qint64 requested = count("Requested");
        const qint64 confirmed = count("Confirmed");
        const qint64 depositPaid = count("Deposit Paid");
        // The venue's total covers live bookings, not cancelled or unknown ones: 3 requested, 5
        // confirmed, 2 with deposit paid and 4 cancelled give 10.
        const Kalvex::CountTotal booked = Kalvex::CountTotal().add(requested).add(confirmed).add(depositPaid);
        if (!booked.exact())
            reader.fail(Kalvex::CountTotal::overflowText(tr("The total of its requested, confirmed and deposit "
                                                            "paid bookings")));
        const qint64 counts[LastCountColumn - 1] = {
            booked.value(), requested, confirmed, depositPaid, count("Cancelled"), count("Unknown")};
        // This check has to stay below the counts array, as Cancelled and Unknown are first read
        // there. Up to this point nothing of the venue has entered the totals.
        if (reader.failed()) {
            model->setItem(row, FirstCountColumn, new QStandardItem(TARNCommon::notReadText()));
            unreadVenues << QStringLiteral("%1: %2").arg(venue->name, reader.failure());
            continue;
        }
        // Count i goes to table column 2 + i: the total (i = 0) is bold, and Cancelled and Unknown
        // (4 and 5, columns 6 and 7) are red.
        for (int i = 0; i < LastCountColumn - 1; ++i) {
            auto *item = new QStandardItem(QString::number(counts[i]));
            if (i == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            } else if (i >= 4) {
                item->setForeground(QBrush(Qt::red));
            }
            model->setItem(row, FirstCountColumn + i, item);
            totals[i].add(counts[i]);
        }
    }
    // Rows of unread venues fill just three columns, so without this a table made of them alone
    // would lack the rest.
    model->setColumnCount(ResultColumns);

    const QStringList columnTitles{tr("Total"), tr("Requested"), tr("Confirmed"), tr("Deposit Paid"),
                                   tr("Cancelled"), tr("Unknown")};
    QStringList totalsNotMade;
    QList<QWidget *> totalsNotShown;
    // After a failed query the loop does not run, which leaves the marks set by queryBookingsSite
    // on the labels.
    for (int column = 1; read && column <= LastCountColumn - 1; ++column) {
        const Kalvex::CountTotal &total = totals[column - 1];
        if (total.exact()) {
            totalsLabel(column)->setText(QString::number(total.value()));
            continue;
        }
        // A sum that overflowed is named and its own label marked later; the other totals stay as
        // written.
        totalsNotMade << Kalvex::CountTotal::overflowText(tr("The %1 over all venues").arg(columnTitles.at(column - 1)));
        totalsNotShown << totalsLabel(column);
    }

    model->setHorizontalHeaderLabels(QStringList{QString(), tr("Venue Name")} + columnTitles);
    ui->tableViewResults->hideColumn(0);
    // Venue names and column names read whole; widths the user saved still win below.
    ui->tableViewResults->resizeColumnsToContents();

    Kalvex::WindowSettings settings{QString::fromLatin1(SettingsGroup)};
    settings.restoreWindowGeometry(this);
    settings.restoreColumnWidths(ui->tableViewResults);

    emit showBusyScreen(false);
    // Comes after the busy screen is taken down. One unread venue marks all six totals, even
    // though sums of the other venues were just written to them. Overflowed sums are reported only
    // when every venue was read.
    if (!unreadVenues.isEmpty())
        TARNCommon::showReadFailure(this, tr("Error Getting Party Data"), tr("The party bookings"),
                                    tr("Not every venue could be read:\n%1").arg(unreadVenues.join(QLatin1Char('\n'))),
                                    totalsLabels());
    else if (!totalsNotMade.isEmpty())
        TARNCommon::showReadFailure(this, tr("Error Getting Party Data"), tr("The totals of the party bookings"),
                                    totalsNotMade.join(QLatin1Char('\n')), totalsNotShown);
}

// Moves the labels from the resized column on; those before it have not shifted. Label c sits 5
// pixels right of the left edge of table column c + 1, so resizing column 3 moves labels 3 to 6. A
// resize of column 0 starts at label 1, as there is no label 0.
void PartyAuditDlg::placeTotalsLabels(int logicalIndex)
{
    const QHeaderView *header = ui->tableViewResults->horizontalHeader();
    for (int column = qMax(1, logicalIndex); column <= LastCountColumn - 1; ++column) {
        QLabel *label = totalsLabel(column);
        // While the header has too few columns for that, the label falls back to its own column
        // number.
        const int anchor = column + 1 < header->count() ? column + 1 : column;
        label->setGeometry(header->sectionPosition(anchor) + 5, label->y(), 250, label->height());
    }
}

// Hides rows only: the totals labels keep the sums over all venues.
void PartyAuditDlg::on_lineEditFilter_textChanged(const QString &text)
{
    proxy->setFilterWildcard(text);
}

// The totals are read back from the label texts. toLongLong gives 0 for a text that is no number,
// so the check for unread labels has to come first.
void PartyAuditDlg::on_pushButtonPrintReport_clicked()
{
    if (TARNCommon::refuseUnreadReport(this, totalsLabels()))
        return;
    emit showBusyScreen(true);
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    PartyAuditReportPrinter printer(&formatter);
    const QString pdfPath = Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("AuditReport"));
    // Passing the proxy prints the rows as filtered, above totals of all venues. The range goes
    // out as UTC and the printer turns it back into local time.
    Kalvex::ReportPdfOutput::printAndOpen(pdfPath, [&](const std::string &fileName) {
        printer.printReport(toUtcDateTime(start), toUtcDateTime(end), proxy,
                            ui->labelTotal->text().toLongLong(),
                            ui->labelRequested->text().toLongLong(),
                            ui->labelConfirmed->text().toLongLong(),
                            ui->labelDepositPaid->text().toLongLong(),
                            ui->labelCancelled->text().toLongLong(),
                            ui->labelUnknown->text().toLongLong(),
                            fileName);
    });
    emit showBusyScreen(false);
}
