#include "ProductsPreviewDlg.h"
#include "ui_ProductsPreviewDlg.h"

#include "Database.h"
#include "ProductCostOverrideDlg.h"
#include "ProductEditorDlg.h"
#include "QtApplication.h"

#include <QMessageBox>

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
    // A failed read here is reported by the grid's own read just below.
    db->getCurentProducts(&products);
    Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
    ui->widgetProducts->populateData(db, app ? &app->sendgridInterface : nullptr);
}

void ProductsPreviewDlg::productSelected(qlonglong venueProductDbId)
{
    const ProductDetails product = products.value(venueProductDbId);
    if (product.priceCanBeEdited) {
        // A preview of the console's keypad: nothing keyed there is kept.
        ProductCostOverrideDlg keypad(product, db->getVenue().allowInvoiceLater);
        keypad.exec();
    }

    ProductEditorDlg editor(product);
    if (editor.exec() != QDialog::Accepted)
        return;

    if (db->updateProductDetails(product.venueProductDbId, editor.getButtonText(),
                                 editor.getColourCode(), editor.getPrice(),
                                 editor.getNumberOfPeople(), editor.getNumberOfWristbands(),
                                 editor.getExtraTextForWristband()))
        QMessageBox::information(nullptr, tr("Updated"), tr("Product updated!"));
    else
        QMessageBox::warning(nullptr, tr("Update Error"),
                             tr("Couldn't update product.  Error was:\n%1").arg(db->lastError));
    populateProducts();
}
