/*
 * Turns the current venue's products into a grid of push buttons inside a scroll area.
 * populateData reads the list, retires the buttons of the previous read, and then has addButton
 * build one for each visible product out of the static text, style and stretch helpers. The
 * pointers in productButtons are what lets the next read find and remove the old buttons. A click
 * comes out as productSelected with the product's id, and the owner decides what it does.
 */
#include "ProductsWidget.h"
#include "ui_ProductsWidget.h"

#include "CustomFormatDelegate.h"
#include "Database.h"
#include "DialogErrorMail.h"
#include "ProductDetails.h"
#include "ReadFailure.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

ProductsWidget::ProductsWidget(QWidget *parent) : QWidget(parent), ui(new Ui::ProductsWidget)
{
    // The font goes on the scroll area's contents before there are buttons; buttons made later as
    // its children inherit it. Without a primary screen the height counts as 0, which gives 8
    // points.
    ui->setupUi(this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    setFontForDesktopHeight(screen ? screen->virtualGeometry().height() : 0);
}

ProductsWidget::~ProductsWidget() = default;

// Heights of 1024 and below need an explicit size: 1024 and 768 both give 10, 767 gives 8, while
// 1080 gives 0.
int ProductsWidget::buttonPointSize(int desktopHeight)
{
    if (desktopHeight > 1024)
        return 0;
    return desktopHeight >= 768 ? 10 : 8;
}

void ProductsWidget::setFontForDesktopHeight(int desktopHeight)
{
    const int pointSize = buttonPointSize(desktopHeight);
    if (pointSize == 0)
        return;
    QFont font = ui->scrollAreaWidgetContents->font();
    font.setPointSize(pointSize);
    ui->scrollAreaWidgetContents->setFont(font);
}

QString ProductsWidget::buttonText(const ProductDetails &product)
{
    // Both values go in through one arg call, so a product name that itself contains "%2" is not
    // filled in with the price.
    return QStringLiteral("%1\n%2").arg(
        product.name, Kalvex::CustomFormatDelegate::formatCurrency(product.price, true));
}

QString ProductsWidget::buttonStyleSheet(const QString &colourCode, const QString &shape)
{
    // The comparison is exact, including case; with other shapes the style ends after the colour.
    const QString rounded =
        shape == QLatin1String("Rounded")
            ? QStringLiteral("; border-width: 1px; border-style: ridge; min-height: 30px; "
                             "min-width: 100px; border-radius: 30px")
            : QString();
    // The colour code holds three numbers parted by colons: "255:128:0" becomes rgb(255, 128, 0).
    // A part that is absent or no whole number becomes 0, as toInt returns 0 on failure.
    return QStringLiteral("background-color: rgb(%1, %2, %3) %4")
        .arg(colourCode.section(QLatin1Char(':'), 0, 0).toInt())
        .arg(colourCode.section(QLatin1Char(':'), 1, 1).toInt())
        .arg(colourCode.section(QLatin1Char(':'), 2, -1).toInt())
        .arg(rounded);
}

int ProductsWidget::verticalStretch(int rowspan)
{
    // Row spans 1, 2 and 3 give stretches 2, 1 and 0.
    return 2 / qMax(1, rowspan);
}

bool ProductsWidget::populateData(Database *db, Kalvex::SendgridInterface *mailer)
{
    this->mailer = mailer;
    QList<ProductDetails> products;
    const bool read = db->getSortedProducts(&products);
    // The grid is rebuilt from a button's own click (after an edit), so a button may still be
    // delivering its clicked() signal here: take them out of sight now, delete them later.
    for (QPushButton *button : qAsConst(productButtons)) {
        ui->gridLayoutProducts->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    // The list must not keep pointers to buttons that deleteLater will destroy, or the next
    // rebuild would touch freed widgets.
    productButtons.clear();
    if (!read) {
        // No button of an earlier read stays: the grid says that it was not read.
        TARNCommon::showReadFailure(this, tr("TARN Error"), tr("The products"),
                                    TARNCommon::databaseLookupFailureReason(db->lastError),
                                    {ui->scrollAreaProducts});
        TARNCommon::mailDialogError(mailer, QStringLiteral("ProductsWidget::populateData"), 101,
                                    db->lastError);
        return false;
    }
    TARNCommon::clearNotReadMark(ui->scrollAreaProducts);
    // The mark of an earlier failed read is gone by now, so a venue without visible products shows
    // an empty grid and still counts as read.
    for (const ProductDetails &product : qAsConst(products)) {
        if (product.visible)
            addButton(product);
    }
    return true;
}

void ProductsWidget::addButton(const ProductDetails &product)
{
    auto *button = new QPushButton(buttonText(product), ui->scrollAreaWidgetContents);
    button->setObjectName(QStringLiteral("pushButtonProduct_%1").arg(product.venueProductDbId));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    policy.setVerticalStretch(verticalStretch(product.rowspan));
    button->setSizePolicy(policy);
    button->setStyleSheet(buttonStyleSheet(product.colourCode, product.shape));

    // The id is copied for the lambda because product refers to an entry of populateData's local
    // list, which is gone when the button is clicked.
    const qlonglong productId = product.venueProductDbId;
    connect(button, &QPushButton::clicked, this, [this, productId] { emit productSelected(productId); });

    // A span below 1 would divide the stretch by zero and give the grid no cell: one row
    // (or column) it is.
    ui->gridLayoutProducts->addWidget(button, product.row, product.column,
                                      qMax(1, product.rowspan), qMax(1, product.colspan));
    productButtons.append(button);
}
