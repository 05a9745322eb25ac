#include "ProductEditorDlg.h"
#include "ui_ProductEditorDlg.h"

#include <limits>

ProductEditorDlg::ProductEditorDlg(ProductDetails product, QWidget *parent)
    : QDialog(parent), ui(new Ui::ProductEditorDlg)
{
    ui->setupUi(this);
    // The fields hold whatever the product's columns can hold, so a value the user did not
    // touch is stored back unchanged (the price is still shown to the cent).
    ui->doubleSpinBoxPrice->setRange(std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::max());
    for (QSpinBox *count : {ui->spinBoxNumWristbands, ui->spinBoxNumPeople})
        count->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

    // Connected before the fields are filled, so the preview opens with the product's look.
    connect(ui->lineEditButtonText, &QLineEdit::textChanged, ui->pushButtonProductPreview,
            &QPushButton::setText);
    connect(ui->lineEditBackgroundColourHex, &QLineEdit::textChanged, this,
            &ProductEditorDlg::showPreviewColour);

    ui->lineEditBackgroundColourHex->setText(colourFromCode(product.colourCode).name());
    ui->lineEditButtonText->setText(product.name);
    ui->doubleSpinBoxPrice->setValue(product.price);
    ui->spinBoxNumWristbands->setValue(product.numberOfWristbands);
    ui->spinBoxNumPeople->setValue(product.numberOfPeople);
    ui->lineEditExtraText->setText(product.extraTextForWristband);
}

ProductEditorDlg::~ProductEditorDlg() = default;

QColor ProductEditorDlg::colourFromCode(const QString &colourCode)
{
    auto component = [&colourCode](int first, int last) {
        return qBound(0, colourCode.section(QLatin1Char(':'), first, last).toInt(), 255);
    };
    return QColor(component(0, 0), component(1, 1), component(2, -1));
}

QColor ProductEditorDlg::colourFromName(const QString &name)
{
    const QColor colour(name);
    if (!colour.isValid())
        return QColor(Qt::black);
    return QColor(colour.red(), colour.green(), colour.blue());
}

void ProductEditorDlg::showPreviewColour(const QString &colourName)
{
    const QColor colour = colourFromName(colourName);
    ui->pushButtonProductPreview->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3)")
                                                    .arg(colour.red())
                                                    .arg(colour.green())
                                                    .arg(colour.blue()));
}

QString ProductEditorDlg::getButtonText() const
{
    return ui->lineEditButtonText->text();
}

QString ProductEditorDlg::getColourCode() const
{
    const QColor colour = colourFromName(ui->lineEditBackgroundColourHex->text());
    return QStringLiteral("%1:%2:%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

double ProductEditorDlg::getPrice() const
{
    return ui->doubleSpinBoxPrice->value();
}

int ProductEditorDlg::getNumberOfPeople() const
{
    return ui->spinBoxNumPeople->value();
}

int ProductEditorDlg::getNumberOfWristbands() const
{
    return ui->spinBoxNumWristbands->value();
}

QString ProductEditorDlg::getExtraTextForWristband() const
{
    return ui->lineEditExtraText->text();
}
