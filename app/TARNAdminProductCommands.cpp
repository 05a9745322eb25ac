// The main window's product commands: the product orders of a country and the products
// preview of the selected venue.

#include "TARNAdmin.h"
#include "ui_TARNAdmin.h"

#include "BusyScreen.h"
#include "CountryCommand.h"
#include "Database.h"
#include "ProductOrdersDlg.h"
#include "ProductsPreviewDlg.h"
#include "VisibleVenues.h"

using TARNCommon::showBusyScreenText;

// Callers check the permission first; this method does not.
void TARNAdmin::showProductOrders(const QString &country)
{
    showBusyScreenText(true, tr("Generating Data...Please wait"));
    // The one dialog of the main window made on the heap.
    VisibleVenues visible;
    // A failed read has already closed the busy screen and told the user.
    if (!readVisibleVenues(&visible))
        return;
    auto *dialog = new ProductOrdersDlg(country, visible, nullptr);
    // The busy screen is closed before exec, which does not return until the user closes the
    // dialog.
    showBusyScreenText(false);
    dialog->exec();
    delete dialog;
}

void TARNAdmin::on_pushButtonProductOrdersAU_clicked()
{
    if (commandPermitted(QStringLiteral("pushButtonProductOrdersAU")))
        showProductOrders(CountryCommand::australia().country());
}

void TARNAdmin::on_pushButtonProductOrdersNZ_clicked()
{
    if (commandPermitted(QStringLiteral("pushButtonProductOrdersNZ")))
        showProductOrders(CountryCommand::newZealand().country());
}

void TARNAdmin::on_pushButtonProductOrdersTesting_clicked()
{
    if (commandPermitted(QStringLiteral("pushButtonProductOrdersTesting")))
        showProductOrders(CountryCommand::testVenues().country());
}

void TARNAdmin::on_pushButtonPreviewProductsForVenue_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonPreviewProductsForVenue")))
        return;
    int venueId = -1;
    QString venueName;
    // The test stops at the first failure, so makeVenueCurrent is never called with an id of -1.
    if (!selectedVenue(&venueId, &venueName) || !makeVenueCurrent(venueId, venueName))
        return;
    ProductsPreviewDlg dialog(db.get(), venueName, nullptr);
    dialog.exec();
}

// Both outputs are reset first, so a caller gets -1 and an empty name unless the widget fills them
// in. The answer is taken from the id and not from what the widget returns.
bool TARNAdmin::selectedVenue(int *venueId, QString *venueName) const
{
    *venueId = -1;
    venueName->clear();
    ui->widgetSelectVenueWidget->getSelectedVenue(venueId, venueName);
    return *venueId != -1;
}
