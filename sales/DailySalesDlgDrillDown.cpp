// The daily sales dialog's context menu: drilling down from a venue row into that venue's
// pre-booked orders, its own daily sales or its sales history.

#include "DailySalesDlg.h"
#include "ui_DailySalesDlg.h"

#include "Database.h"
#include "PreBookingsDlg.h"
#include "RankedSortFilterProxyModel.h"
#include "ReadFailure.h"
#include "SalesHistoryDlg.h"
#include "StoredInt.h"

#include <QCursor>
#include <QMenu>

void DailySalesDlg::tableContextMenu(const QPoint &)
{
    // The menu acts on the current row (not the row under the pointer); without one there is
    // nothing to drill into.
    const QModelIndex current = ui->tableViewDailySales->currentIndex();
    if (!current.isValid())
        return;
    menuRow = rankedProxy->mapToSource(current);

    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("View Pre Booked"), this, &DailySalesDlg::viewPreBookedTriggered);
    menu->addAction(tr("View Daily Sales"), this, &DailySalesDlg::viewDailySalesTriggered);
    menu->addAction(tr("View Sales History"), this, &DailySalesDlg::viewSalesHistoryTriggered);
    menu->popup(QCursor::pos());
}

bool DailySalesDlg::makeMenuVenueCurrent(QString *venueName)
{
    const int venueId = Kalvex::StoredInt::ofCell(salesModel.index(menuRow.row(), 0));
    *venueName = salesModel.index(menuRow.row(), 1).data().toString();
    database->lastError.clear();
    if (database->setVenueId(venueId))
        return true;
    // Opening anyway would show the previous venue's figures under this row's name. The
    // command ends here.
    emit showBusyScreen(false);
    QString reason = tr("Nothing was opened.");
    if (!database->lastError.isEmpty())
        reason += QStringLiteral("\n") + database->lastError;
    TARNCommon::showReadFailure(this, tr("Error"), tr("The venue %1").arg(*venueName), reason);
    return false;
}

void DailySalesDlg::viewPreBookedTriggered()
{
    emit showBusyScreen(true);
    QString venueName;
    if (!makeMenuVenueCurrent(&venueName))
        return;
    const std::unique_ptr<PreBookingsDlg> dialog = PreBookingsDlg::viewOnlyDialog(database, nullptr, venueName);
    connect(dialog.get(), &PreBookingsDlg::showBusyScreen, this, &DailySalesDlg::showBusyScreen);
    emit showBusyScreen(false);
    dialog->exec();
}

void DailySalesDlg::viewDailySalesTriggered()
{
    emit showBusyScreen(true);
    QString venueName;
    if (!makeMenuVenueCurrent(&venueName))
        return;
    DailySalesDlg dialog(database, ui->calendarWidgetFrom->selectedDate(),
                         ui->calendarWidgetTo->selectedDate(), emailSender, nullptr);
    connect(&dialog, &DailySalesDlg::showBusyScreen, this, &DailySalesDlg::showBusyScreen);
    dialog.initialise(fullView, venueName);
    emit showBusyScreen(false);
    dialog.exec();
}

void DailySalesDlg::viewSalesHistoryTriggered()
{
    emit showBusyScreen(true);
    QString venueName;
    if (!makeMenuVenueCurrent(&venueName))
        return;
    SalesHistoryDlg dialog(database, ui->calendarWidgetFrom->selectedDate(),
                           ui->calendarWidgetTo->selectedDate(), nullptr);
    dialog.setVenueTitle(venueName);
    connect(&dialog, &SalesHistoryDlg::showBusyScreen, this, &DailySalesDlg::showBusyScreen);
    emit showBusyScreen(false);
    dialog.exec();
}
