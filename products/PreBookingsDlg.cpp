/*
 * Lists pre-booked orders in a tree view and lets the user edit an order's guest list, finalise
 * it, move it to another time or remove it. populateUpcomingEntries reads the orders and rebuilds
 * the model; it runs again when the date choice changes and after an attempt to finalise, move or
 * remove. Each order takes two rows, a caption and a detail row, and both hold its id in a hidden
 * column. Selection, titles and ids all rely on that pairing. The view-only form shows a date
 * range and plain texts in place of the buttons.
 */
#include "PreBookingsDlg.h"
#include "ui_PreBookingsDlg.h"

#include "AutoToolTipDelegate.h"
#include "ClockHelpers.h"
#include "Database.h"
#include "DateTimeSelector.h"
#include "DialogErrorMail.h"
#include "EditGuestListDlg.h"
#include "FittedMessageBox.h"
#include "HeaderToolTips.h"
#include "IdIn.h"
#include "IdOut.h"
#include "OrderSummary.h"
#include "PushButtonDelegate.h"
#include "ReadFailure.h"
#include "WallClock.h"
#include "WristbandPrinting.h"

#include <QStandardItemModel>

namespace {

// The values are the model's column numbers. The headings and widths in showColumns are listed in
// this same order and have to change with it.
enum Column {
    NumberColumn,
    OrderIdColumn,
    DateTimeColumn,
    PartyStartedColumn,
    SettleColumn,
    GuestsColumn,
    WristbandsColumn,
    PeopleColumn,
    ColumnCount
};

// Between the running number and the message in an order's caption row.
const QString CaptionGap(20, QLatin1Char(' '));

} // namespace

PreBookingsDlg::PreBookingsDlg(Database *db, Kalvex::SendgridInterface *errorMailer,
                               QWidget *parent)
    : PreBookingsDlg(db, errorMailer, parent, FirstListing::Today)
{
}

// Starts without a listing because setViewOnly makes one itself. Listing in the constructor too
// would read the orders twice, the first time with button texts and today's range. The dialog has
// no parent; the caller owns it through the returned pointer.
std::unique_ptr<PreBookingsDlg> PreBookingsDlg::viewOnlyDialog(Database *db,
                                                               Kalvex::SendgridInterface *errorMailer,
                                                               const QString &venueName)
{
    std::unique_ptr<PreBookingsDlg> dialog(new PreBookingsDlg(db, errorMailer, nullptr, FirstListing::None));
    dialog->setViewOnly(venueName);
    return dialog;
}

PreBookingsDlg::PreBookingsDlg(Database *db, Kalvex::SendgridInterface *errorMailer,
                               QWidget *parent, FirstListing firstListing)
    : QDialog(parent),
      db(db),
      errorMailer(errorMailer),
      model(new QStandardItemModel(this)),
      guestListDelegate(new Kalvex::PushButtonDelegate(50, 1, this)),
      finaliseDelegate(new Kalvex::PushButtonDelegate(50, 1, this)),
      ui(new Ui::PreBookingsDlg)
{
    ui->setupUi(this);
    // At least 120 by 40, but never narrower than their texts: a fixed minimum alone lets
    // the layout squeeze them below what they say.
    for (QPushButton *button : {ui->pushButtonRemoveSelectedOrder,
                                ui->pushButtonEditDateTimeOfSelected, ui->pushButtonClose})
        button->setMinimumSize(button->sizeHint().expandedTo(QSize(120, 40)));
    ui->treeViewUpcomingEntries->setModel(model);
    // The columns keep their set widths; a name or a booking time they cut comes whole as a
    // tool tip.
    Kalvex::HeaderToolTips::install(ui->treeViewUpcomingEntries->header());
    ui->treeViewUpcomingEntries->setItemDelegate(
        new Kalvex::AutoToolTipDelegate(ui->treeViewUpcomingEntries, true));
    // These two columns show buttons in the detail rows. Their clicks arrive with the index of the
    // row, from which the slots look up order and title.
    ui->treeViewUpcomingEntries->setItemDelegateForColumn(GuestsColumn, guestListDelegate);
    ui->treeViewUpcomingEntries->setItemDelegateForColumn(SettleColumn, finaliseDelegate);
    connect(guestListDelegate, &Kalvex::PushButtonDelegate::buttonClicked, this,
            &PreBookingsDlg::editGuestList);
    connect(finaliseDelegate, &Kalvex::PushButtonDelegate::buttonClicked, this,
            &PreBookingsDlg::finaliseGuestList);
    connect(ui->radioButtonShowTodaysBookings, &QRadioButton::clicked, this,
            &PreBookingsDlg::populateUpcomingEntries);
    connect(ui->radioButtonShowAllBookings, &QRadioButton::clicked, this,
            &PreBookingsDlg::populateUpcomingEntries);
    connect(ui->calendarWidgetFrom, &QCalendarWidget::clicked, this,
            &PreBookingsDlg::populateUpcomingEntries);
    connect(ui->calendarWidgetTo, &QCalendarWidget::clicked, this,
            &PreBookingsDlg::populateUpcomingEntries);
    connect(ui->treeViewUpcomingEntries, &QTreeView::clicked, this,
            &PreBookingsDlg::updateSelection);
    // Has to come before the first listing: populateUpcomingEntries takes its dates from the
    // calendars as soon as this box is not hidden.
    ui->groupBoxSelectDateRange->hide();
    if (firstListing == FirstListing::Today)
        populateUpcomingEntries();
}

PreBookingsDlg::~PreBookingsDlg() = default;

QString PreBookingsDlg::notFinalisedText()
{
    return tr("Open");
}

// The listing comes last, since it depends on both the shown date box and the viewOnly flag.
void PreBookingsDlg::setViewOnly(const QString &venueName)
{
    ui->groupBoxSelectDateRange->show();
    ui->radioButtonShowTodaysBookings->hide();
    ui->radioButtonShowAllBookings->hide();
    ui->pushButtonRemoveSelectedOrder->setEnabled(false);
    ui->pushButtonEditDateTimeOfSelected->setEnabled(false);
    setWindowTitle(QStringLiteral("%1 - %2").arg(windowTitle(), venueName));
    viewOnly = true;
    // A null delegate hands the column back to the view's general delegate, so the plain texts
    // written in view-only mode are shown as they are.
    ui->treeViewUpcomingEntries->setItemDelegateForColumn(GuestsColumn, nullptr);
    ui->treeViewUpcomingEntries->setItemDelegateForColumn(SettleColumn, nullptr);
    populateUpcomingEntries();
}

// The mark on the view is the only record of a failed read: a failure sets it and the next read
// that works clears it.
bool PreBookingsDlg::lastListingFailed() const
{
    return TARNCommon::isNotRead(ui->treeViewUpcomingEntries);
}

// Moves only times within four minutes of a full hour: 14:03 becomes 14:00 and 14:57 becomes
// 15:00, while 14:05, 14:30 and 14:55 stay. Seconds are kept. The result is for display; the time
// kept for editing is not rounded.
QDateTime PreBookingsDlg::roundToNearestHour(const QDateTime &dateTime)
{
    const int minute = dateTime.time().minute();
    if (minute >= 1 && minute <= 4)
        return dateTime.addSecs(-60 * minute);
    if (minute >= 56)
        return dateTime.addSecs(60 * (60 - minute));
    return dateTime;
}

// Empties and refills the list. The range comes from the calendars when their box is shown, else
// from the radio buttons.
void PreBookingsDlg::populateUpcomingEntries()
{
    emit showBusyScreen(true);
    model->clear();

    QDateTime from;
    QDateTime to;
    // isHidden() rather than a test for visibility, because the first listing runs in the
    // constructor: nothing is visible before the dialog is shown, but only a widget hidden on
    // purpose reports isHidden() then.
    if (ui->groupBoxSelectDateRange->isHidden()) {
        const QDate today = QDate::currentDate();
        from = QDateTime(today, QTime(0, 0, 0));
        // For all bookings, to stays an invalid date and time, so no end is set; the start is
        // still today at midnight.
        if (ui->radioButtonShowTodaysBookings->isChecked())
            to = QDateTime(today, QTime(23, 59, 59));
    } else {
        from = QDateTime(ui->calendarWidgetFrom->selectedDate(), QTime(0, 0, 0));
        to = QDateTime(ui->calendarWidgetTo->selectedDate(), QTime(23, 59, 59));
    }

    QList<OrderSummary> orders;
    // On failure the headings are put back over the emptied list, and the busy screen is taken
    // down before the message comes up.
    if (!db->getPreBookedOrders(toUtcDateTime(from), toUtcDateTime(to), &orders)) {
        showColumns();
        emit showBusyScreen(false);
        TARNCommon::showReadFailure(this, tr("TARN Error"), tr("The pre-booked orders"),
                                    TARNCommon::databaseLookupFailureReason(db->lastError),
                                    {ui->treeViewUpcomingEntries});
        TARNCommon::mailDialogError(errorMailer, QStringLiteral("PreBookingsDlg::populateUpcomingEntries"),
                                    167, db->lastError);
        return;
    }
    // An empty list of a failed read is no day without bookings; a read that works says so no
    // more.
    TARNCommon::clearNotReadMark(ui->treeViewUpcomingEntries);

    const QIcon started(QStringLiteral(":/TARNCommon/Check"));
    // Taken once, so all orders are compared with the same moment.
    const qint64 now = QDateTime::currentDateTime().toSecsSinceEpoch();
    for (int n = 0; n < orders.size(); ++n) {
        const OrderSummary &order = orders.at(n);
        const QString orderId = Kalvex::IdOut::text(order.orderDbId);
        // Order n has rows 2n and 2n + 1: the first order rows 0 and 1, the fourth rows 6 and 7. A
        // caption is thus always on an even row, which titleOfRow and updateSelection count on.
        const int captionRow = 2 * n;
        const int detailRow = captionRow + 1;

        // The running number and the message share one cell, split by CaptionGap; titleOfRow takes
        // the message out again by looking for that gap.
        model->setItem(captionRow, NumberColumn,
                       new QStandardItem(QStringLiteral("%1%2%3").arg(n + 1).arg(CaptionGap, order.message)));
        model->setItem(captionRow, OrderIdColumn, new QStandardItem(orderId));

        model->setItem(detailRow, OrderIdColumn, new QStandardItem(orderId));
        model->setItem(detailRow, DateTimeColumn,
                       new QStandardItem(QLocale().toString(roundToNearestHour(order.dateTimeLocal),
                                                            QStringLiteral("ddd dd MMM, h:mm AP"))));
        auto *startedItem = new QStandardItem();
        // Compares the booked time, not the rounded one on show: a party booked for 15:57 reads as
        // 4:00 PM but has its check mark from just after 15:57.
        if (now > order.dateTimeLocal.toSecsSinceEpoch())
            startedItem->setIcon(started);
        model->setItem(detailRow, PartyStartedColumn, startedItem);

        QString settle;
        QString guests;
        // The button columns hold id, caption and an enabled flag, joined by two semicolons. An
        // open order 812 gets 812;;Edit Guest List;;1 and a finalised one 812;;FINALISED;;0.
        // View-only rows carry the plain text, as no button delegate is set there.
        if (!viewOnly) {
            const QString enabled = order.preBookedIsFinalised ? QStringLiteral("0") : QStringLiteral("1");
            settle = QStringLiteral("%1;;%2;;%3").arg(orderId, order.preBookedIsFinalised ? QStringLiteral("PARTY") : QStringLiteral("Finalise Party"), enabled);
            guests = QStringLiteral("%1;;%2;;%3").arg(orderId, order.preBookedIsFinalised ? QStringLiteral("FINALISED") : QStringLiteral("Edit Guest List"), enabled);
        } else if (order.preBookedIsFinalised) {
            settle = tr("Party");
            guests = tr("Finalised");
        } else {
            settle = tr("Not yet");
            guests = notFinalisedText();
        }
        auto *settleItem = new QStandardItem(settle);
        auto *guestsItem = new QStandardItem(guests);
        if (order.preBookedIsFinalised) {
            settleItem->setForeground(QBrush(Qt::red));
            guestsItem->setForeground(QBrush(Qt::red));
        }
        model->setItem(detailRow, SettleColumn, settleItem);
        model->setItem(detailRow, GuestsColumn, guestsItem);
        model->setItem(detailRow, WristbandsColumn,
                       new QStandardItem(QString::number(order.numberOfWristbands)));
        model->setItem(detailRow, PeopleColumn,
                       new QStandardItem(QString::number(order.numberOfPeople)));

        // The row has to be in the model before it can be spanned. The caption then covers the
        // full width, while the id beside it stays in the model for the lookups.
        ui->treeViewUpcomingEntries->setFirstColumnSpanned(captionRow, QModelIndex(), true);
        // Keeps the time as read, to the minute, as the starting point of the date and time
        // selector. A later listing replaces the entry of the same order.
        orderDateTimes.insert(order.orderDbId, order.dateTimeLocal);
    }

    showColumns();
    emit showBusyScreen(false);
}

// Needed after each clear(), which removes columns and headings. It also runs when the read
// failed, so that an empty list still shows its headings.
void PreBookingsDlg::showColumns()
{
    model->setColumnCount(ColumnCount);
    model->setHorizontalHeaderLabels({tr("Number"), tr("Order Id"), tr("Date / Time of Booking"),
                                      tr("Party Started"), tr("Settle Account"), tr("Edit Guests"),
                                      tr("Num Wristbands"), tr("Num People on Booking")});
    const int widths[ColumnCount] = {80, 0, 150, 100, 100, 100, 140, 140};
    for (int column = 0; column < ColumnCount; ++column)
        ui->treeViewUpcomingEntries->setColumnWidth(column, widths[column]);
    // A view keeps a minimum section width; the id column is there for the code only.
    ui->treeViewUpcomingEntries->setColumnHidden(OrderIdColumn, true);
}

// Goes by the row alone, so an index from any column of either row of the order will do.
Kalvex::ReadId PreBookingsDlg::orderIdOfRow(const QModelIndex &index) const
{
    return Kalvex::IdIn::fromData(model->index(index.row(), OrderIdColumn).data());
}

// Expects an index in a detail row, where the buttons are, and reads the caption one row above:
// row 5 looks in row 4. The first gap is the right one, since the number before it has no spaces;
// a message with spaces of its own stays whole. Without a gap the title is empty.
QString PreBookingsDlg::titleOfRow(const QModelIndex &index) const
{
    const QString caption = model->index(index.row() - 1, NumberColumn).data().toString();
    const int gap = caption.indexOf(CaptionGap);
    return gap < 0 ? QString() : caption.mid(gap + CaptionGap.size());
}

void PreBookingsDlg::editGuestList(QModelIndex index, Kalvex::ReadId orderId)
{
    // The order is the row's, whose id the row keeps as it was read.
    Q_UNUSED(orderId)
    const QString title = titleOfRow(index);
    // Opened in guest-list mode (false). Wristbands are printed only after it was accepted, for
    // the number of guests the dialog reports as added in this run.
    EditGuestListDlg guests(db, errorMailer, orderIdOfRow(index), title, false);
    if (guests.exec() == QDialog::Accepted)
        TARNCommon::printWristbands(guests.numberToPrint(), title, QString());
}

void PreBookingsDlg::finaliseGuestList(QModelIndex index, Kalvex::ReadId orderId)
{
    Q_UNUSED(orderId)
    EditGuestListDlg guests(db, errorMailer, orderIdOfRow(index), titleOfRow(index), true);
    guests.exec();
    // Read again whatever exec() returned, so the row shows the order's state in the database even
    // after a cancel.
    populateUpcomingEntries();
}

// Widens a click on one row to both rows of the order: row 4 pairs with 5, and row 5 with 4. The
// lower row comes first in the range, whichever was clicked.
void PreBookingsDlg::updateSelection(QModelIndex index)
{
    const int row = index.row();
    const int partner = row % 2 == 0 ? row + 1 : row - 1;
    const QItemSelection pair(model->index(qMin(row, partner), 0),
                              model->index(qMax(row, partner), model->columnCount() - 1));
    ui->treeViewUpcomingEntries->selectionModel()->select(
        pair, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives -1 when nothing is selected. Both rows of an order carry the same id, so it does not
// matter which of them is read last.
Kalvex::ReadId PreBookingsDlg::selectedOrderId() const
{
    Kalvex::ReadId orderId = -1;
    // Asks the selection model, not the view: the view's own selectedIndexes() leaves out hidden
    // columns, and the id column is hidden.
    const QModelIndexList selected = ui->treeViewUpcomingEntries->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.column() == OrderIdColumn)
            orderId = Kalvex::IdIn::fromData(index.data());
    }
    return orderId;
}

void PreBookingsDlg::on_pushButtonEditDateTimeOfSelected_clicked()
{
    const Kalvex::ReadId orderId = selectedOrderId();
    if (orderId == -1)
        return;
    // Starts from the order's unrounded time, so merely opening the selector does not shift a
    // party booked for 14:57 to 15:00.
    DateTimeSelector selector(orderId, orderDateTimes.value(orderId));
    if (selector.exec() != QDialog::Accepted)
        return;
    // Update without another day or time chosen moves the party nowhere: nothing is written.
    if (!selector.isChanged())
        return;
    // The outcome has three cases: unknown, known but not stored, and stored. Unknown is tested
    // first, because telling the user that the order was not updated would be wrong when the
    // change may have gone through.
    const WriteOutcome outcome = db->updateOrder(orderId, selector.getSelectedDateTime());
    // The list read again below shows where the order stands.
    if (!outcome.isKnown())
        Kalvex::FittedMessageBox::showBox(
            nullptr, QMessageBox::Warning, tr("Order Change Not Confirmed"),
            tr("The order may have been moved: the answer of the database was lost.  Check the "
               "list before moving it again."),
            outcome.text);
    else if (!outcome.isStored())
        Kalvex::FittedMessageBox::critical(nullptr, tr("Order Not Updated"),
                                           tr("Your order could not be updated.\n%1").arg(outcome.text));
    populateUpcomingEntries();
}

void PreBookingsDlg::on_pushButtonRemoveSelectedOrder_clicked()
{
    const Kalvex::ReadId orderId = selectedOrderId();
    if (orderId == -1)
        return;
    // No is the preset button, so a hasty Enter removes nothing.
    if (Kalvex::FittedMessageBox::question(
            nullptr, tr("Remove Order?"),
            tr("Are you sure you want to remove this order from your system?\n"
               "All components of it will be removed."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The reason stored with the removal carries the time in UTC, converted from the local clock.
    const QString reason = QStringLiteral("Removed by customer UTC Date Time %1")
                               .arg(Kalvex::WallClock::textDate(toUtcDateTime(QDateTime::currentDateTime())));
    // As with a move, a lost answer is kept apart from a refusal, so that the user looks at the
    // list before trying again.
    const WriteOutcome outcome = db->removeOrder(orderId, reason);
    if (!outcome.isKnown())
        Kalvex::FittedMessageBox::showBox(
            nullptr, QMessageBox::Warning, tr("Order Removal Not Confirmed"),
            tr("The order may have been removed: the answer of the database was lost.  Check the "
               "list before removing it again."),
            outcome.text);
    else if (!outcome.isStored())
        Kalvex::FittedMessageBox::critical(nullptr, tr("Order Not Removed"),
                                           tr("Your order could not be removed.\n%1").arg(outcome.text));
    // Runs after success, refusal and lost answer alike; in the last case the new list is what
    // tells whether the order is gone.
    populateUpcomingEntries();
}
