// The today-at-a-glance panel's pre-bookings, daily sales and sales history buttons, for the
// panel's venue and dates.

#include "TodayAtAGlanceWidget.h"

#include "DailySalesDlg.h"
#include "PreBookingsDlg.h"
#include "SalesHistoryDlg.h"

void TodayAtAGlanceWidget::on_pushButtonPreBookings_clicked()
{
    if (!venueReady(tr("pre-booked entries")))
        return;
    emit showBusyScreen(true);
    const std::unique_ptr<PreBookingsDlg> dialog =
        venueChosen ? PreBookingsDlg::viewOnlyDialog(db, errorMailer, venueName)
                    : std::make_unique<PreBookingsDlg>(db, errorMailer, nullptr);
    // Its own long work (a reload, a finalisation) shows the busy screen too.
    connect(dialog.get(), &PreBookingsDlg::showBusyScreen, this, &TodayAtAGlanceWidget::showBusyScreen);
    emit showBusyScreen(false);
    dialog->exec();
    if (dialog->lastListingFailed()) {
        // The database has just failed, and the dialog has told it: reading the figures again
        // would tell it a second time. Figures from before the dialog may be out of date (an
        // order removed before the failure), so they are dropped and marked, without a box.
        markFiguresNotRead();
    } else {
        updateTodayAtAGlance();
    }
    emit contentUpdated();
}

void TodayAtAGlanceWidget::on_pushButtonDailySales_clicked()
{
    if (!venueReady(tr("daily sales")))
        return;
    emit showBusyScreen(true);
    DailySalesDlg dialog(db, dateFrom, dateTo, errorMailer, nullptr);
    connect(&dialog, &DailySalesDlg::showBusyScreen, this, &TodayAtAGlanceWidget::showBusyScreen);
    dialog.initialise(venueChosen, venueName);
    emit showBusyScreen(false);
    dialog.exec();
}

void TodayAtAGlanceWidget::on_pushButtonSalesHistory_clicked()
{
    if (!venueReady(tr("sales history")))
        return;
    emit showBusyScreen(true);
    SalesHistoryDlg dialog(db, dateFrom, dateTo, nullptr);
    connect(&dialog, &SalesHistoryDlg::showBusyScreen, this, &TodayAtAGlanceWidget::showBusyScreen);
    if (venueChosen)
        dialog.setVenueTitle(venueName);
    emit showBusyScreen(false);
    dialog.exec();
}
