#pragma once

#include "GuestListData.h"
#include "ReadId.h"
#include "WriteAttempt.h"

#include <QDialog>
#include <QString>

#include <memory>

class Database;
class QCloseEvent;

namespace Kalvex {
class SendgridInterface;
}

namespace Ui {
class EditGuestListDlg;
}

// The guest list of one pre-booked order: counting guests in as they arrive and parking the
// order (guest-list mode), or allocating the guests to the party's products, voiding
// no-shows, printing a receipt and finalising the order (finalise mode). It closes only
// through Cancel or a successful park or finalisation.
class EditGuestListDlg : public QDialog
{
    Q_OBJECT
public:
    EditGuestListDlg(Database *db, Kalvex::SendgridInterface *errorMailer, Kalvex::ReadId orderDbId,
                     QString orderTitle, bool finaliseMode, QWidget *parent = nullptr);
    ~EditGuestListDlg() override;

    // Refreshes the limits and labels from the guest list.
    void updateGuestCounts();
    // The number of wristbands to print after parking (the guests added in this run).
    int numberToPrint() const;
    const GuestListData &guestListData() const { return guestList; }

    // Only Cancel closes the dialog (Escape and the window's close button do nothing).
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButtonAddGuestArrived_clicked();
    void on_pushButtonRemoveUnallocatedGuest_clicked();
    void on_pushButtonAllocateGuests_clicked();
    void on_pushButtonUnallocateGuests_clicked();
    void on_pushButtonParkOrder_clicked();
    void on_pushButtonFinaliseOrder_clicked();
    void on_pushButtonCancel_clicked();

private:
    void showPartyRows();
    void showSetValueBooking();
    void offerOnlyCancel(const QString &readError);
    // Hides every control that parks, allocates or finalises: only Cancel is left.
    void refuseFurtherWrites();
    // The party was finalised elsewhere: told, and only Cancel is left.
    void tellAlreadyFinalised(const QString &refusal);
    void showReadWarnings(const QString &warnings);
    void refuseAllocation(const QString &reason);
    int allocated() const;
    int toAllocate() const;
    // What the receipt of a finalisation prints, as confirmed before it.
    struct ReceiptChoice
    {
        bool wanted = false;
        QString printerName;
        QString heading;
        QString comment;
        double sundries = 0;
    };
    // Settles the receipt, when one is ticked; false when the user stopped the finalisation
    // on the way.
    [[nodiscard]] bool askForReceipt(ReceiptChoice &receipt);
    void printReceipt(const ReceiptChoice &receipt);
    void finalise();

    Database *db;
    Kalvex::SendgridInterface *errorMailer;
    Kalvex::ReadId orderDbId;
    GuestListData guestList;
    int guestsAddedHere = 0;
    bool changed = false;
    bool closeAllowed = false;
    // A guest list that could not be read, or whose party was finalised already, is never
    // written back.
    bool writesRefused = false;
    // The finalisation from the first press until its outcome is known.
    WriteAttempt finaliseAttempt;
    std::unique_ptr<Ui::EditGuestListDlg> ui;
};
