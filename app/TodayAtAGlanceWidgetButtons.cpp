// The today-at-a-glance panel's pre-bookings and daily sales buttons, for the panel's venue
// and dates.

#include "TodayAtAGlanceWidget.h"

#include "DailySalesDlg.h"
#include "PreBookingsDlg.h"

void TodayAtAGlanceWidget::on_pushButtonPreBookings_clicked()
{
    emit showBusyScreen(true);
    PreBookingsDlg dialog(db, errorMailer, nullptr);
    if (venueChosen)
        dialog.setViewOnly(venueName);
    emit showBusyScreen(false);
    dialog.exec();
    updateTodayAtAGlance();
    emit contentUpdated();
}

void TodayAtAGlanceWidget::on_pushButtonDailySales_clicked()
{
    emit showBusyScreen(true);
    DailySalesDlg dialog(db, dateFrom, dateTo, errorMailer, nullptr);
    connect(&dialog, &DailySalesDlg::showBusyScreen, this, &TodayAtAGlanceWidget::showBusyScreen);
    dialog.initialise(venueChosen, venueName);
    emit showBusyScreen(false);
    dialog.exec();
}
