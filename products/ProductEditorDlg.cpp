#include "ProductEditorDlg.h"
#include "ui_ProductEditorDlg.h"

#include <limits>

ProductEditorDlg::ProductEditorDlg(ProductDetails product, QWidget *parent)
    : QDialog(parent), ui(new Ui::ProductEditorDlg)
{
    ui->setupUi(this);
    // The fields hold whatever the product's columns can hold; a value they cannot show as
    // it is (a price beyond the cent) is shown as stored, marked, and kept until the user
    // changes it.
    ui->doubleSpinBoxPrice->setRange(std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::max());
    for (QSpinBox *count : {ui->spinBoxNumWristbands, ui->spinBoxNumPeople})
        count->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

    // Connected before the fields are filled, so the preview opens with the product's look.
    connect(ui->lineEditButtonText, &QLineEdit::textChanged, ui->pushButtonProductPreview,
            &QPushButton::setText);
    connect(ui->lineEditBackgroundColourHex, &QLineEdit::textChanged, this,
            &ProductEditorDlg::showPreviewColour);

    // A colour code that the colour field gives back otherwise (a part beyond 255, a part that
    // is no number, no code at all) is marked: its stored text stays until a colour is given.
    const QString colourName = colourFromCode(product.colourCode).name();
    const bool colourAsStored = !product.colourCode.isNull() && colourCode(colourName) == product.colourCode;
    storedFields.show(ui->lineEditBackgroundColourHex, product.colourCode, colourName, colourAsStored);
    storedFields.show(ui->lineEditButtonText, product.name);
    storedFields.show(ui->doubleSpinBoxPrice, product.price);
    storedFields.show(ui->spinBoxNumWristbands, product.numberOfWristbands);
    storedFields.show(ui->spinBoxNumPeople, product.numberOfPeople);
    storedFields.show(ui->lineEditExtraText, product.extraTextForWristband);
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
    return storedFields.value(ui->lineEditButtonText).toString();
}

QString ProductEditorDlg::colourCode(const QString &colourName)
{
    const QColor colour = colourFromName(colourName);
    return QStringLiteral("%1:%2:%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

QString ProductEditorDlg::getColourCode() const
{
    if (!storedFields.isChanged(ui->lineEditBackgroundColourHex))
        return storedFields.value(ui->lineEditBackgroundColourHex).toString();
    return colourCode(ui->lineEditBackgroundColourHex->text());
}

ProductEditValues ProductEditorDlg::editedValues() const
{
    // Only what the user changed; what was left alone stays as the product holds it.
    const auto given = [this](const QWidget *field, const QVariant &value) {
        return storedFields.isChanged(field) ? value : QVariant();
    };
    ProductEditValues values;
    values.name = given(ui->lineEditButtonText, getButtonText());
    values.colourCode = given(ui->lineEditBackgroundColourHex, getColourCode());
    values.price = given(ui->doubleSpinBoxPrice, getPrice());
    values.numberOfPeople = given(ui->spinBoxNumPeople, getNumberOfPeople());
    values.numberOfWristbands = given(ui->spinBoxNumWristbands, getNumberOfWristbands());
    values.extraTextForWristband = given(ui->lineEditExtraText, getExtraTextForWristband());
    return values;
}

double ProductEditorDlg::getPrice() const
{
    return storedFields.value(ui->doubleSpinBoxPrice).toDouble();
}

int ProductEditorDlg::getNumberOfPeople() const
{
    return storedFields.value(ui->spinBoxNumPeople).toInt();
}

int ProductEditorDlg::getNumberOfWristbands() const
{
    return storedFields.value(ui->spinBoxNumWristbands).toInt();
}

QString ProductEditorDlg::getExtraTextForWristband() const
{
    return storedFields.value(ui->lineEditExtraText).toString();
}
