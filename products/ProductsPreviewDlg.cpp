#include "ProductsPreviewDlg.h"
#include "ui_ProductsPreviewDlg.h"

#include "Database.h"
#include "DialogErrorMail.h"
#include "FittedMessageBox.h"
#include "ProductCostOverrideDlg.h"
#include "ProductEditorDlg.h"
#include "QtApplication.h"
#include "ReadFailure.h"

ProductsPreviewDlg::ProductsPreviewDlg(Database *db, const QString &venueName, QWidget *parent)
    : QDialog(parent), db(db), ui(new Ui::ProductsPreviewDlg)
{
    ui->setupUi(this);
    setWindowTitle(tr("Products for %1").arg(venueName));
    connect(ui->widgetProducts, &ProductsWidget::productSelected, this,
            &ProductsPreviewDlg::productSelected);
    populateProducts();
}

ProductsPreviewDlg::~ProductsPreviewDlg() = default;

void ProductsPreviewDlg::populateProducts()
{
    products.clear();
    const bool productsRead = db->getCurentProducts(&products);
    const QString readError = db->lastError;
    Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
    Kalvex::SendgridInterface *mailer = app ? &app->sendgridInterface : nullptr;
    TARNCommon::clearNotReadMark(ui->widgetProducts);
    // A grid that cannot be read is shown and mailed by the grid itself.
    if (!ui->widgetProducts->populateData(db, mailer) || productsRead)
        return;
    // Buttons without their products would edit empty ones: the grid is marked, and no
    // product is edited until the products can be read again.
    TARNCommon::showReadFailure(this, tr("TARN Error"), tr("The products' details"),
                                TARNCommon::databaseLookupFailureReason(readError),
                                {ui->widgetProducts});
    TARNCommon::mailDialogError(mailer, QStringLiteral("ProductsPreviewDlg::populateProducts"),
                                __LINE__, readError);
}

void ProductsPreviewDlg::productSelected(qlonglong venueProductDbId)
{
    if (TARNCommon::refuseUnreadSave(nullptr, {ui->widgetProducts}))
        return;
    if (!products.contains(venueProductDbId)) {
        Kalvex::FittedMessageBox::warning(
            nullptr, tr("Product Not Found"),
            tr("This product could not be read from the database, so it cannot be edited.  "
               "Please close this window and open it again."));
        return;
    }
    const ProductDetails product = products.value(venueProductDbId);
    if (product.priceCanBeEdited) {
        // A preview of the console's keypad: nothing keyed there is kept.
        ProductCostOverrideDlg keypad(product, db->getVenue().allowInvoiceLater);
        keypad.exec();
    }

    ProductEditorDlg editor(product);
    if (editor.exec() != QDialog::Accepted)
        return;
    // OK on an untouched form changes nothing stored: no new version of the product is made.
    const ProductEditValues edited = editor.editedValues();
    if (edited.isEmpty())
        return;

    // An edit of the same product after an unknown outcome is a try of the same edit. What the
    // user did not change stays in the new version as the product holds it.
    const WriteOutcome outcome = db->updateProductDetails(product.venueProductDbId, edited, &editAttempt);
    if (outcome.result == WriteOutcome::Result::Done)
        Kalvex::FittedMessageBox::information(nullptr, tr("Updated"), tr("Product updated!"));
    else if (outcome.isStored())
        Kalvex::FittedMessageBox::information(nullptr, tr("Updated"), outcome.text);
    else
        Kalvex::FittedMessageBox::warning(nullptr, tr("Update Error"),
                                          tr("Couldn't update product.  Error was:\n%1").arg(outcome.text));
    populateProducts();
}
