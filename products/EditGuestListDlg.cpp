/*
 * Lets staff change the guest counts of one order and then park or finalise it. The constructor
 * reads the order into guestList, and finaliseMode decides whether arriving guests are added one
 * by one or recorded guests are allocated to priced products. The add, remove, allocate and
 * unallocate handlers work in memory: they change guestList, set changed and call
 * updateGuestCounts to redraw the figures. The database is written by Park through
 * saveGuestListData and by Finalise through finaliseGuestListData. Once a read fails or the order
 * proves to be finalised already, refuseFurtherWrites hides the editing buttons and blocks both
 * writes.
 */
#include "EditGuestListDlg.h"
#include "ui_EditGuestListDlg.h"

#include "CustomFormatDelegate.h"
#include "Database.h"
#include "DialogErrorMail.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "ReceiptExtrasDlg.h"
#include "ReceiptPrinter.h"

#include <QCloseEvent>
#include <QSettings>

using Kalvex::FittedMessageBox;

namespace {

// The amounts this window shows are formatted here, so that rows, totals and deposits look alike.
QString money(double amount)
{
    return Kalvex::CustomFormatDelegate::formatCurrency(amount, true);
}

} // namespace

EditGuestListDlg::EditGuestListDlg(Database *db, Kalvex::SendgridInterface *errorMailer,
                                   Kalvex::ReadId orderDbId, QString orderTitle, bool finaliseMode,
                                   QWidget *parent)
    : QDialog(parent),
      db(db),
      errorMailer(errorMailer),
      orderDbId(orderDbId),
      ui(new Ui::EditGuestListDlg)
{
    // Creates the widgets behind the ui pointers, so it has to run before anything below touches
    // one.
    ui->setupUi(this);

    // One form serves two jobs. Finalising hides the controls for arriving guests and the
    // wristband count; adding guests hides the allocation pages, the Finalise button and the
    // receipt box. Park and Cancel are left alone here.
    if (finaliseMode) {
        // The casts give the braced list a single element type; a range-based for cannot deduce
        // one from a mix of button and label pointers.
        for (QWidget *widget : {static_cast<QWidget *>(ui->pushButtonAddGuestArrived),
                                static_cast<QWidget *>(ui->pushButtonRemoveUnallocatedGuest),
                                static_cast<QWidget *>(ui->labelGuestsArrived),
                                static_cast<QWidget *>(ui->labelAddInstructions),
                                static_cast<QWidget *>(ui->labelRemoveInstructions),
                                static_cast<QWidget *>(ui->labelMessageLabel),
                                static_cast<QWidget *>(ui->labelMessage),
                                static_cast<QWidget *>(ui->labelNumberOfBandsToPrintLabel),
                                static_cast<QWidget *>(ui->labelNumToPrint)})
            widget->hide();
    } else {
        ui->stackedWidgetAllocationPart->hide();
        ui->pushButtonFinaliseOrder->hide();
        ui->checkBoxPrintReceipt->hide();
    }

    // The flag and the returned text answer different questions. A text with readInFull true holds
    // warnings about a usable record, while readInFull false means guestList must not be edited or
    // stored, whatever the text says. It starts false, so a read counts as complete only when the
    // database call says so.
    bool readInFull = false;
    const QString readText = db->getGuestListData(orderDbId, &guestList, &readInFull);
    if (guestList.isParty())
        showPartyRows();
    else
        showSetValueBooking();
    // Has to follow showPartyRows, which may work out cateredPartyQuantity anew; the totals and
    // the guests left to allocate depend on that number.
    updateGuestCounts();
    // Set even when finaliseMode has hidden the label, because askForReceipt takes the order title
    // for the receipt dialog from this text.
    ui->labelMessage->setText(orderTitle);

    if (!readInFull)
        offerOnlyCancel(readText);
    else if (!readText.isEmpty())
        showReadWarnings(readText);
}

EditGuestListDlg::~EditGuestListDlg() = default;

// Fills the names and unit prices of a party's rows and hides the rows that do not apply. The
// quantities and row totals are left to updateGuestCounts, which runs afterwards and again on each
// change.
void EditGuestListDlg::showPartyRows()
{
    ui->stackedWidgetAllocationPart->setCurrentWidget(ui->pageProductItems);
    if (!guestList.partyProductName.isEmpty()) {
        ui->labelPartyProductText->setText(tr("%1 - includes %2 guests")
                                               .arg(guestList.partyProductName,
                                                    QString::number(guestList.partyGuestsIncluded)));
        ui->labelPartyProductCost->setText(money(guestList.partyProductPrice));
        ui->labelPartyProductTotalCost->setText(money(guestList.partyProductPrice));
    } else {
        for (QLabel *label : {ui->labelPartyProductText, ui->labelPartyProductCost,
                              ui->labelPartyProductNumber, ui->labelPartyProductTotalCost})
            label->hide();
    }

    // Expects the labels in the order text, unit cost, number, total, as it fills the first two by
    // index. A product id below 1 means the venue has no such product, and the whole row is
    // hidden.
    auto showProductRow = [](qint64 productDbId, const QString &name, double price,
                             const QList<QLabel *> &row) {
        if (productDbId < 1) {
            for (QLabel *label : row)
                label->hide();
            return;
        }
        row.at(0)->setText(name);
        row.at(1)->setText(money(price));
    };
    showProductRow(guestList.overAgeProductDbId, guestList.overAgeProductName,
                   guestList.overAgeProductPrice,
                   {ui->labelOverAgeProductText, ui->labelOverAgeProductCost,
                    ui->labelOverAgeNumber, ui->labelOverAgeProductTotalCost});
    showProductRow(guestList.underAgeProductDbId, guestList.underAgeProductName,
                   guestList.underAgeProductPrice,
                   {ui->labelUnderAgeProductText, ui->labelUnderAgeProductCost,
                    ui->labelUnderAgeNumber, ui->labelUnderAgeProductTotalCost});

    const QList<QLabel *> cateredRow{ui->labelCateredPartyProductText,
                                     ui->labelCateredPartyProductCost,
                                     ui->labelCateredPartyNumber,
                                     ui->labelCateredPartyProductTotalCost};
    // A catered row needs both a product and at least one catered guest; otherwise none of it is
    // shown.
    if (guestList.cateredPartyProductDbId < 1 || guestList.cateredPartyQuantity < 1) {
        for (QLabel *label : cateredRow)
            label->hide();
    } else {
        ui->labelCateredPartyProductText->setText(guestList.cateredPartyProductName);
        ui->labelCateredPartyProductCost->setText(money(guestList.cateredPartyProductPrice));
        // The price is a double, so anything under 0.01 is taken as no price. In this case the
        // catered quantity is derived instead of read: with 25 guests recorded and 10 included it
        // becomes 25 - 0 - 0 - 10 = 15, and allocated() then gives 25, leaving 0 to allocate. With
        // 8 recorded the difference of -2 is raised to 0.
        if (guestList.overAgeQuantity == 0 && guestList.underAgeQuantity == 0
            && guestList.partyProductPrice < 0.01) {
            // A catered-only party: every recorded guest beyond those the party includes is a
            // catered guest, so there is nothing to allocate.
            for (QWidget *widget :
                 {static_cast<QWidget *>(ui->labelPartyProductText), static_cast<QWidget *>(ui->labelPartyProductCost),
                  static_cast<QWidget *>(ui->labelPartyProductNumber), static_cast<QWidget *>(ui->labelPartyProductTotalCost),
                  static_cast<QWidget *>(ui->labelOverAgeProductText), static_cast<QWidget *>(ui->labelOverAgeProductCost),
                  static_cast<QWidget *>(ui->labelOverAgeNumber), static_cast<QWidget *>(ui->labelOverAgeProductTotalCost),
                  static_cast<QWidget *>(ui->labelUnderAgeProductText), static_cast<QWidget *>(ui->labelUnderAgeProductCost),
                  static_cast<QWidget *>(ui->labelUnderAgeNumber), static_cast<QWidget *>(ui->labelUnderAgeProductTotalCost),
                  static_cast<QWidget *>(ui->pushButtonAllocateGuests),
                  static_cast<QWidget *>(ui->widgetAllocateGuests)})
                widget->hide();
            // Fewer guests recorded than the party includes leaves no catered guests, not a
            // negative number of them.
            guestList.cateredPartyQuantity =
                qMax(0, guestList.guestsRecorded - guestList.underAgeQuantity
                            - guestList.overAgeQuantity - guestList.partyGuestsIncluded);
        }
    }
    ui->labelDepositPaid->setText(money(guestList.depositsPaid));
}

// Shows an order that is no party. Nothing is allocated here, so the allocation labels go, and so
// do Park and the receipt box; finalising is the way to store it.
void EditGuestListDlg::showSetValueBooking()
{
    ui->stackedWidgetAllocationPart->setCurrentWidget(ui->pageNonPartyItem);
    ui->labelNumInitialWristbands->setText(QString::number(guestList.totalWristbands));
    // People without a wristband count as spectators: 30 people with 20 wristbands leave 10.
    ui->labelNumInitialSpectators->setText(
        QString::number(guestList.totalPeople - guestList.totalWristbands));
    // guestsRecorded includes the wristbands of the original booking, so these come off to leave
    // the later arrivals: 23 recorded with 20 in nonPartyWristbands shows 3 added.
    ui->labelNumGuestsAdded->setText(
        QString::number(guestList.guestsRecorded - guestList.nonPartyWristbands));
    ui->pushButtonFinaliseOrder->setText(tr("Finalise and Close Order"));
    for (QWidget *widget : {static_cast<QWidget *>(ui->pushButtonParkOrder),
                            static_cast<QWidget *>(ui->labelGuestsIncluded),
                            static_cast<QWidget *>(ui->labelGuestsIncludedCaption),
                            static_cast<QWidget *>(ui->labelGuestsToAllocate),
                            static_cast<QWidget *>(ui->labelGuestsToAllocateCaption),
                            static_cast<QWidget *>(ui->checkBoxPrintReceipt)})
        widget->hide();
}

// Used when the list was not read in full. Writes are blocked before the message appears, so that
// a partly filled guestList cannot be stored over the real one.
void EditGuestListDlg::offerOnlyCancel(const QString &readError)
{
    refuseFurtherWrites();
    // The counts and amounts of a list not read are no zeros.
    QList<QWidget *> figures{ui->labelGuestsRecorded, ui->labelGuestsIncluded,
                             ui->labelGuestsToAllocate};
    // The constructor calls this before the window is on screen, when isVisible() would be false
    // for every widget. isVisibleTo(this) tells whether the part would show along with the window,
    // which it does not when guests are only being added.
    if (ui->stackedWidgetAllocationPart->isVisibleTo(this))
        figures << ui->stackedWidgetAllocationPart;
    TARNCommon::showReadFailure(nullptr, tr("TARN"), tr("The guest list of this order"),
                                tr("It cannot be changed here.  Please close this window and try "
                                   "again.\n\n%1")
                                    .arg(readError),
                                figures);
}

// There is no way back from this within the window. The flag stands beside the hidden buttons
// because Park and Finalise test it themselves, so a call that reaches them by another route still
// writes nothing. Cancel stays visible.
void EditGuestListDlg::refuseFurtherWrites()
{
    writesRefused = true;
    for (QWidget *widget : {static_cast<QWidget *>(ui->pushButtonAddGuestArrived),
                            static_cast<QWidget *>(ui->pushButtonRemoveUnallocatedGuest),
                            static_cast<QWidget *>(ui->pushButtonAllocateGuests),
                            static_cast<QWidget *>(ui->pushButtonUnallocateGuests),
                            static_cast<QWidget *>(ui->pushButtonParkOrder),
                            static_cast<QWidget *>(ui->pushButtonFinaliseOrder),
                            static_cast<QWidget *>(ui->checkBoxPrintReceipt)})
        widget->hide();
}

void EditGuestListDlg::showReadWarnings(const QString &warnings)
{
    // Routine after a product was edited at head office: the record is whole and stays
    // editable, but staff should know which products the guests will be charged to.
    FittedMessageBox::warning(
        nullptr, tr("TARN"),
        tr("The guest list of this order was read with these warnings.  Please "
           "check the party's products before it is finalised.\n\n%1")
            .arg(warnings));
}

// Guests already paid for in some way: the ones included in the party's price count as well as
// those charged to a product. With 10 included, 5 over age, 3 under age and 2 catered, the result
// is 20.
int EditGuestListDlg::allocated() const
{
    return guestList.cateredPartyQuantity + guestList.underAgeQuantity
           + guestList.overAgeQuantity + guestList.partyGuestsIncluded;
}

// Guests marked as no-shows need no product, so the void box's value is taken off too: 20
// recorded, 10 allocated and 2 voids leave 8. The result is negative when fewer guests are
// recorded than the party includes, so callers that use it as a quantity must limit it to 0.
int EditGuestListDlg::toAllocate() const
{
    return guestList.guestsRecorded - allocated() - ui->spinBoxNumGuestsToVoid->value();
}

// Reads the number back from the label, so it is right only after updateGuestCounts has written
// guestsAddedHere there. A text that is no number gives 0.
int EditGuestListDlg::numberToPrint() const
{
    return ui->labelNumToPrint->text().toInt();
}

// Redraws every figure that depends on the counts. It has to be called after each change to
// guestList or guestsAddedHere, since nothing else keeps the labels, the void limit and the Remove
// button in step with them.
void EditGuestListDlg::updateGuestCounts()
{
    // No more voids than unallocated guests, and never a negative number of them.
    ui->spinBoxNumGuestsToVoid->setMaximum(qMax(0, guestList.guestsRecorded - allocated()));
    ui->labelGuestsIncluded->setText(QString::number(guestList.partyGuestsIncluded));
    // For an order that is no party the figure is all people, spectators included. The original
    // wristbands are in both totalPeople and guestsRecorded, so they come off once: 30 people, 20
    // wristbands and 23 recorded give 30 - 20 + 23 = 33.
    ui->labelGuestsRecorded->setText(QString::number(
        guestList.isParty() ? guestList.guestsRecorded
                            : guestList.totalPeople - guestList.nonPartyWristbands
                                  + guestList.guestsRecorded));

    const double overAgeTotal = guestList.overAgeQuantity * guestList.overAgeProductPrice;
    const double underAgeTotal = guestList.underAgeQuantity * guestList.underAgeProductPrice;
    const double cateredTotal = guestList.cateredPartyQuantity * guestList.cateredPartyProductPrice;
    ui->labelOverAgeNumber->setText(QString::number(guestList.overAgeQuantity));
    ui->labelOverAgeProductTotalCost->setText(money(overAgeTotal));
    ui->labelUnderAgeNumber->setText(QString::number(guestList.underAgeQuantity));
    ui->labelUnderAgeProductTotalCost->setText(money(underAgeTotal));
    ui->labelCateredPartyNumber->setText(QString::number(guestList.cateredPartyQuantity));
    ui->labelCateredPartyProductTotalCost->setText(money(cateredTotal));

    const double orderTotal =
        guestList.partyProductPrice + overAgeTotal + underAgeTotal + cateredTotal;
    ui->labelOrderTotalCost->setText(money(orderTotal));
    // The deposits are added, not subtracted, so a deposit lowers the outstanding amount only when
    // it is held as a negative number: -50 with an order total of 300 gives 250.
    ui->labelOutstandingCost->setText(money(guestList.depositsPaid + orderTotal));
    // Read after the void box got its new maximum. Qt pulls a value above the maximum down to it,
    // and toAllocate() uses that value, so the other order could show a number based on voids no
    // longer allowed.
    ui->labelGuestsToAllocate->setText(QString::number(toAllocate()));
    ui->labelNumToPrint->setText(QString::number(guestsAddedHere));
    ui->pushButtonRemoveUnallocatedGuest->setEnabled(guestsAddedHere > 0);
}

// The two counters rise together: guestsRecorded is what gets stored, while guestsAddedHere gives
// the number of bands to print and limits how many guests can be removed again.
void EditGuestListDlg::on_pushButtonAddGuestArrived_clicked()
{
    ++guestsAddedHere;
    ++guestList.guestsRecorded;
    changed = true;
    updateGuestCounts();
}

void EditGuestListDlg::on_pushButtonRemoveUnallocatedGuest_clicked()
{
    // Only guests added in this run can be taken off again.
    if (guestsAddedHere > 0) {
        --guestList.guestsRecorded;
        --guestsAddedHere;
        // The flag records that something was touched, not that the counts differ. Adding one
        // guest and removing him again still makes Park write and Cancel ask.
        changed = true;
    }
    updateGuestCounts();
}

// Spreads the guests still unallocated over the under-age and over-age products. Both product
// checks come before any quantity changes, so a refusal leaves guestList as it was.
void EditGuestListDlg::on_pushButtonAllocateGuests_clicked()
{
    // With fewer guests recorded than the party includes there is nobody to allocate.
    const int unallocated = qMax(0, toAllocate());
    // No more under fives than there are guests to allocate: 5 typed with 3 left gives 3, and
    // nobody then goes to the over-age product.
    const int underFives = qMin(ui->spinBoxNumGuestsUnder5->value(), unallocated);
    // Guests are only ever charged to a product the venue has; finalising would otherwise
    // write lines for a product that does not exist.
    if (underFives > 0 && guestList.underAgeProductDbId < 1) {
        refuseAllocation(tr("This venue has no product for guests under 5, so no guest can be "
                            "allocated as under 5.  Set the number of guests under 5 to 0, or "
                            "ask head office to add the product."));
        return;
    }
    // Asked only when somebody is left after the under fives, so a venue without a product for
    // extra guests can still allocate a group made up entirely of under fives.
    if (unallocated - underFives > 0 && guestList.overAgeProductDbId < 1) {
        refuseAllocation(tr("This venue has no product for extra guests, so the %1 guests left "
                            "to allocate cannot be charged.  Ask head office to add the "
                            "product.")
                             .arg(unallocated - underFives));
        return;
    }
    // Added to the earlier quantities, so guests can be allocated in several rounds. With 8 left
    // and 3 under five, the quantities grow by 3 and 5; toAllocate() is then 0, and pressing again
    // adds nobody.
    guestList.underAgeQuantity += underFives;
    guestList.overAgeQuantity += unallocated - underFives;
    changed = true;
    updateGuestCounts();
}

void EditGuestListDlg::refuseAllocation(const QString &reason)
{
    FittedMessageBox::warning(nullptr, tr("Guests Not Allocated"), reason);
}

// Puts back both quantities the Allocate button fills, and the voids with them. Catered and
// included guests stay, as they are not allocated by hand.
void EditGuestListDlg::on_pushButtonUnallocateGuests_clicked()
{
    guestList.overAgeQuantity = 0;
    guestList.underAgeQuantity = 0;
    ui->spinBoxNumGuestsToVoid->setValue(0);
    changed = true;
    updateGuestCounts();
}

// Stores the counts without finalising the order. The number of voids is not part of what is sent;
// it counts only in finalise().
void EditGuestListDlg::on_pushButtonParkOrder_clicked()
{
    if (writesRefused)
        return;
    // Parking a list the user did not change changes nothing stored: the counts stay as they
    // are, none of them read as 0 where it holds no value.
    if (!changed) {
        accept();
        return;
    }
    QString finalised;
    const QString error = db->saveGuestListData(orderDbId, guestList, &finalised);
    // Looked at before the error text: a refusal because the order is already finalised must not
    // fall through to the check below, where an empty error closes the window as if the list had
    // been saved.
    if (!finalised.isEmpty()) {
        tellAlreadyFinalised(finalised);
        return;
    }
    if (error.isEmpty()) {
        accept();
        return;
    }
    // The database's reason stands in the details.
    FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("TARN"),
                              tr("An error was experienced editing the order.  Vornholm have been "
                                 "notified."),
                              error);
    // The window stays open with changed still set, so the user can press Park again and Cancel
    // still warns about the unsaved counts.
    TARNCommon::mailDialogError(errorMailer, QStringLiteral("EditGuestListDlg::on_pushButtonParkOrder_clicked"),
                                232, error, true);
}

void EditGuestListDlg::on_pushButtonFinaliseOrder_clicked()
{
    if (writesRefused)
        return;
    // Message boxes and the receipt dialog run their own event loops. Disabling the window keeps a
    // second press from starting another finalisation while the first is still waiting on one of
    // them.
    setEnabled(false);
    finalise();
    setEnabled(true);
}

// Collects everything the receipt needs before the order is written. False means the user backed
// out and the finalisation should stop; true with receipt.wanted false means going ahead without a
// receipt.
bool EditGuestListDlg::askForReceipt(ReceiptChoice &receipt)
{
    receipt.wanted = ui->checkBoxPrintReceipt->isChecked();
    if (!receipt.wanted)
        return true;
    receipt.printerName = QSettings().value(QStringLiteral("CurrentStandardPrinter")).toString();
    // An empty name is accepted only after a Yes, and is then passed on as it is; No is the
    // preselected answer and ends the finalisation.
    if (receipt.printerName.isEmpty()
        && FittedMessageBox::question(
               nullptr, tr("TARN"),
               tr("You have not set a printer.  Do you want to print this "
                  "receipt to your default printer?  Otherwise go in to Admin "
                  "settings to change the printer."),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;

    ReceiptExtrasDlg extras(ui->labelMessage->text());
    if (extras.exec() != QDialog::Accepted)
        return false;
    receipt.heading = extras.heading();
    receipt.comment = extras.comment().isEmpty() ? tr("Sundries") : extras.comment();
    receipt.sundries = extras.sundriesAmount();
    return true;
}

// Callers need not test whether a receipt was asked for; without one this does nothing.
void EditGuestListDlg::printReceipt(const ReceiptChoice &receipt)
{
    if (receipt.wanted)
        ReceiptPrinter::printOnNamedPrinter(receipt.printerName, &guestList, receipt.heading,
                                            receipt.comment, receipt.sundries);
}

void EditGuestListDlg::finalise()
{
    if (guestList.cateredPartyProductDbId > 0 && toAllocate() > 0
        && FittedMessageBox::warning(
               nullptr, tr("TARN"),
               tr("You have not allocated all party guests.  Do you REALLY want "
                  "to finalise this order with unallocated guests?  This can "
                  "not be changed later."),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // The receipt is settled before and printed after: only a finalisation known to be
    // stored gets one, and it gets one once. It prints the list this try sent, which is then
    // what the party holds (a try that finds an earlier one stored puts this list into it).
    ReceiptChoice receipt;
    // Backing out of the printer question or the receipt dialog returns before any write, so the
    // order stays open and can still be edited.
    if (!askForReceipt(receipt))
        return;

    // The no-shows come off a copy, so that a retry after a failure does not take them twice.
    const int voids = ui->spinBoxNumGuestsToVoid->value();
    // With 20 recorded and 2 voids the copy holds 18 while guestList keeps 20, so a second press
    // sends 18 again and not 16.
    GuestListData finalised = guestList;
    if (voids > 0)
        finalised.guestsRecorded -= voids;
    // finaliseAttempt outlives this call, so a later press hands the same object to the database.
    // That is how a repeat by this window can be told from a finalisation made elsewhere.
    const WriteOutcome outcome = db->finaliseGuestListData(orderDbId, finalised, voids, &finaliseAttempt);
    // Done, AlreadyDone and Corrected mean the party is stored, so they print and close. Refused
    // prints nothing and leaves only Cancel. Any other result goes on to the failure message
    // below, with the window open for another try.
    switch (outcome.result) {
    case WriteOutcome::Result::Done:
        printReceipt(receipt);
        accept();
        return;
    case WriteOutcome::Result::AlreadyDone:
        // This window's earlier press finalised the party with this very list; its answer
        // was lost.
        printReceipt(receipt);
        FittedMessageBox::information(nullptr, tr("TARN"),
                                      tr("This party was finalised by your earlier press, whose "
                                         "answer was lost, so nothing was changed now.\n\n%1")
                                          .arg(outcome.text));
        accept();
        return;
    case WriteOutcome::Result::Corrected:
        // The earlier press had finalised the party with the list as it was then; the party
        // now holds the list this window shows, which the receipt prints.
        printReceipt(receipt);
        FittedMessageBox::information(nullptr, tr("TARN"),
                                      tr("This party was finalised by your earlier press, whose "
                                         "answer was lost.  It now holds what this window shows; "
                                         "nothing was added twice.\n\n%1")
                                          .arg(outcome.text));
        accept();
        return;
    case WriteOutcome::Result::Refused:
        tellAlreadyFinalised(outcome.text);
        return;
    default:
        break;
    }
    FittedMessageBox::warning(nullptr, tr("TARN"),
                              tr("The order could not be finalised.\n%1").arg(outcome.text));
    TARNCommon::mailDialogError(errorMailer, QStringLiteral("EditGuestListDlg::on_pushButtonFinaliseOrder_clicked"),
                                318, outcome.text);
}

void EditGuestListDlg::tellAlreadyFinalised(const QString &refusal)
{
    // Finalised by another administrator, or by an earlier press whose answer was lost:
    // nothing here can be saved any more, and nothing typed here is lost by closing.
    refuseFurtherWrites();
    // Cancel asks about lost changes only while this is set, so clearing it lets the user close
    // without a pointless question.
    changed = false;
    FittedMessageBox::information(
        nullptr, tr("TARN"),
        tr("This party has already been finalised, so nothing was changed "
           "now.  Close this window: the list shows the finalised "
           "order.\n\n%1")
            .arg(refusal));
}

void EditGuestListDlg::on_pushButtonCancel_clicked()
{
    if (changed
        && FittedMessageBox::warning(
               nullptr, tr("TARN"),
               tr("You have made changes.  Do you really want to close and lose "
                  "them?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // Has to be set before reject(), which does nothing without it.
    closeAllowed = true;
    reject();
}

// QDialog calls this for the Escape key as well. Letting it through only after Cancel has set
// closeAllowed keeps Escape from dropping changes without the question.
void EditGuestListDlg::reject()
{
    if (closeAllowed)
        QDialog::reject();
}

// Ignoring the event makes the title bar's close button do nothing, so the window is left through
// Cancel or through a completed Park or Finalise.
void EditGuestListDlg::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
