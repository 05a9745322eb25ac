// The daily sales dialog's context menu: drilling down from a venue row into that venue's
// own daily sales.

#include "DailySalesDlg.h"
#include "ui_DailySalesDlg.h"

#include "Database.h"
#include "RankedSortFilterProxyModel.h"

#include <QCursor>
#include <QMenu>
#include <QMessageBox>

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
    menu->addAction(tr("View Daily Sales"), this, &DailySalesDlg::viewDailySalesTriggered);
    menu->popup(QCursor::pos());
}

bool DailySalesDlg::makeMenuVenueCurrent(QString *venueName)
{
    const int venueId = salesModel.index(menuRow.row(), 0).data().toInt();
    *venueName = salesModel.index(menuRow.row(), 1).data().toString();
    database->lastError.clear();
    if (database->setVenueId(venueId))
        return true;
    // Opening anyway would show the previous venue's figures under this row's name.
    emit showBusyScreen(false);
    QString message = tr("The venue %1 could not be loaded, so nothing was opened.").arg(*venueName);
    if (!database->lastError.isEmpty())
        message += QStringLiteral("\n") + database->lastError;
    QMessageBox::critical(nullptr, tr("Error"), message, QMessageBox::Ok);
    return false;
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
