#pragma once

#include "ReadId.h"

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QString>

#include <memory>

class Database;
class QStandardItemModel;

namespace Kalvex {
class PushButtonDelegate;
class SendgridInterface;
} // namespace Kalvex

namespace Ui {
class PreBookingsDlg;
}

// The current venue's pre-booked orders (today, today onwards, or a range of days), two tree
// rows per order. Editable, it opens the guest list and the finalisation of a party, moves an
// order to another date and time, and removes one; view-only, it lists them.
class PreBookingsDlg : public QDialog
{
    Q_OBJECT
public:
    // Editable, listing today's pre-bookings.
    PreBookingsDlg(Database *db, Kalvex::SendgridInterface *errorMailer,
                   QWidget *parent = nullptr);
    // View-only from the start (setViewOnly): the range is listed once, and a listing that
    // fails is told once, not first for today's pre-bookings that the range replaces at once.
    static std::unique_ptr<PreBookingsDlg> viewOnlyDialog(Database *db,
                                                          Kalvex::SendgridInterface *errorMailer,
                                                          const QString &venueName);
    ~PreBookingsDlg() override;

    // Switches for good to listing only: range calendars, no buttons in the rows, no removal
    // or date change; the title names the venue.
    void setViewOnly(const QString &venueName);

    // A copy with minutes 1 to 4 taken back to the hour and 56 to 59 moved on to the next.
    static QDateTime roundToNearestHour(const QDateTime &dateTime);

    // The text of the "Edit Guests" cell of an unfinalised order in the view-only list.
    static QString notFinalisedText();

    // Whether the last listing of the orders failed (and was told).
    bool lastListingFailed() const;

signals:
    void showBusyScreen(bool show);

public slots:
    void populateUpcomingEntries();
    void editGuestList(QModelIndex index, Kalvex::ReadId orderId);
    void finaliseGuestList(QModelIndex index, Kalvex::ReadId orderId);
    void updateSelection(QModelIndex index);

private slots:
    void on_pushButtonEditDateTimeOfSelected_clicked();
    void on_pushButtonRemoveSelectedOrder_clicked();

private:
    enum class FirstListing { Today, None };
    PreBookingsDlg(Database *db, Kalvex::SendgridInterface *errorMailer, QWidget *parent,
                   FirstListing firstListing);

    // The list's columns: their headers and widths.
    void showColumns();
    // The order of the selected rows (column 1), or -1 when nothing is selected.
    Kalvex::ReadId selectedOrderId() const;
    // The order id and the message of the order whose detail row holds index.
    Kalvex::ReadId orderIdOfRow(const QModelIndex &index) const;
    QString titleOfRow(const QModelIndex &index) const;

    Database *db;
    Kalvex::SendgridInterface *errorMailer;
    QStandardItemModel *model;
    QMap<Kalvex::ReadId, QDateTime> orderDateTimes;
    bool viewOnly = false;
    Kalvex::PushButtonDelegate *guestListDelegate;
    Kalvex::PushButtonDelegate *finaliseDelegate;
    std::unique_ptr<Ui::PreBookingsDlg> ui;
};
