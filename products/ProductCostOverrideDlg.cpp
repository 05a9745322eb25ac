/*
 * Keeps the price as text in one line edit, which the keypad buttons and the keyboard both change.
 * The constructor loads the list price, and the button slots then rewrite the text. Because
 * setText() emits textChanged, a digit keyed for a deduction passes through
 * on_lineEditPrice_textChanged() and gets its minus sign there. The text is turned into a number
 * only in accept(), which settles the sign before the dialog closes.
 */
#include "ProductCostOverrideDlg.h"
#include "ui_ProductCostOverrideDlg.h"

#include "CustomFormatDelegate.h"
#include "FittedMessageBox.h"
#include "NumberText.h"

#include <QDoubleValidator>
#include <QLocale>

namespace {

// The negated amount as the shortest text that reads back as it, so the price charged is the
// price keyed with its sign turned; zero stays "0".
QString negatedText(double value)
{
    // Negating 0.0 gives negative zero, which could be written with a minus sign, so zero is
    // replaced by a plain 0.0.
    return Kalvex::numberText(value == 0.0 ? 0.0 : -value);
}

// The price as the field shows it: the list price comes with the locale's group separators
// ("1,234.50"), keyed prices in plain digits; anything else counts as 0.
double priceFromText(const QString &text)
{
    // A text the locale rejects is tried again in the C locale, where the dot is the decimal
    // point; a lone "-" fails both and gives 0.
    bool isNumber = false;
    const double value = QLocale().toDouble(text, &isNumber);
    return isNumber ? value : text.toDouble();
}

} // namespace

ProductCostOverrideDlg::ProductCostOverrideDlg(ProductDetails product, bool allowInvoiceLater,
                                               QWidget *parent)
    : QDialog(parent), product(product), ui(new Ui::ProductCostOverrideDlg)
{
    // Creates the widgets and connects the on_... slots by name, so filling the price below
    // already runs on_lineEditPrice_textChanged().
    ui->setupUi(this);
    if (!allowInvoiceLater)
        ui->checkBoxInvoiceLater->hide();

    ui->labelProductName->setText(product.name);
    ui->labelBasePrice->setText(listPriceText());
    ui->spinBoxNumParticipants->setValue(product.numberOfWristbands);
    ui->spinBoxNumSpectators->setValue(product.numberOfWristbands - product.numberOfPeople);
    ui->lineEditPrice->setText(listPriceText());
    replaceOnNextDigit = true;

    const QString sheet = QStringLiteral("background-color: rgb(%1, %2, %3)");
    ui->pushButtonAddProduct->setStyleSheet(sheet.arg(0).arg(255).arg(0));
    ui->pushButtonCancel->setStyleSheet(sheet.arg(255).arg(0).arg(0));

    // The validator limits typing, but setText() keeps a text it would refuse, so keypad input can
    // still have the wrong sign until accept() checks it.
    validator = new QDoubleValidator(this);
    if (isDeduction()) {
        validator->setTop(0);
        // The casts give the braced list one element type; labels, spin boxes and a check box
        // would not deduce to a common one.
        for (QWidget *countRow :
             {static_cast<QWidget *>(ui->labelNumParticipants),
              static_cast<QWidget *>(ui->spinBoxNumParticipants),
              static_cast<QWidget *>(ui->labelNumSpectators),
              static_cast<QWidget *>(ui->spinBoxNumSpectators),
              static_cast<QWidget *>(ui->labelPrintWristbands),
              static_cast<QWidget *>(ui->checkBoxPrintWristbands)})
            countRow->hide();
    } else {
        validator->setBottom(0);
    }
    validator->setDecimals(2);
    // Standard notation keeps exponents such as "1e3" from being typed.
    validator->setNotation(QDoubleValidator::StandardNotation);
    ui->lineEditPrice->setValidator(validator);
    ui->lineEditPrice->setFocus();
    // With everything selected, the first character typed on the keyboard replaces the list price,
    // as replaceOnNextDigit does for the keypad.
    ui->lineEditPrice->selectAll();
}

// Defined here because the unique_ptr needs the complete Ui type, which the header only
// forward-declares.
ProductCostOverrideDlg::~ProductCostOverrideDlg() = default;

QString ProductCostOverrideDlg::listPriceText() const
{
    return Kalvex::CustomFormatDelegate::formatCurrency(product.price, false);
}

// With "12.50" shown at opening, keys 5 and 0 give "5", then "50". For a deduction the first
// setText() comes back as "-5", so the second key makes "-50".
void ProductCostOverrideDlg::keyDigit(int digit)
{
    QString text = replaceOnNextDigit ? QString() : ui->lineEditPrice->text();
    replaceOnNextDigit = false;
    text.append(QString::number(digit));
    ui->lineEditPrice->setText(text);
}

void ProductCostOverrideDlg::on_pushButton0_clicked() { keyDigit(0); }
void ProductCostOverrideDlg::on_pushButton1_clicked() { keyDigit(1); }
void ProductCostOverrideDlg::on_pushButton2_clicked() { keyDigit(2); }
void ProductCostOverrideDlg::on_pushButton3_clicked() { keyDigit(3); }
void ProductCostOverrideDlg::on_pushButton4_clicked() { keyDigit(4); }
void ProductCostOverrideDlg::on_pushButton5_clicked() { keyDigit(5); }
void ProductCostOverrideDlg::on_pushButton6_clicked() { keyDigit(6); }
void ProductCostOverrideDlg::on_pushButton7_clicked() { keyDigit(7); }
void ProductCostOverrideDlg::on_pushButton8_clicked() { keyDigit(8); }
void ProductCostOverrideDlg::on_pushButton9_clicked() { keyDigit(9); }

void ProductCostOverrideDlg::on_pushButtonDot_clicked()
{
    const QString text = ui->lineEditPrice->text();
    if (!text.contains(QLatin1Char('.')))
        ui->lineEditPrice->setText(text + QLatin1Char('.'));
}

void ProductCostOverrideDlg::on_pushButtonDeleteLast_clicked()
{
    // backspace() removes the selection if there is one, otherwise the character before the
    // cursor. A deduction emptied this way returns to "-", ready for the next digit.
    ui->lineEditPrice->backspace();
    if (ui->lineEditPrice->text().isEmpty() && isDeduction())
        ui->lineEditPrice->setText(QStringLiteral("-"));
}

void ProductCostOverrideDlg::on_pushButtonRevertPrice_clicked()
{
    ui->lineEditPrice->setText(listPriceText());
}

// The setText() here calls this slot again with two characters, such as "-5", which ends the
// recursion. A lone "-" is left alone, or it would become "--".
void ProductCostOverrideDlg::on_lineEditPrice_textChanged(const QString &text)
{
    // The first character keyed for a deduction is shown with its minus sign.
    if (text.length() == 1 && isDeduction() && text != QLatin1String("-"))
        ui->lineEditPrice->setText(QStringLiteral("-%1").arg(text));
}

void ProductCostOverrideDlg::accept()
{
    // At most one of the two corrections runs, as they need opposite answers from isDeduction(): 5
    // becomes -5 for a deduction, -3 becomes 3 otherwise. An empty field reads as 0, which warns
    // too but stays zero.
    const double entered = priceFromText(ui->lineEditPrice->text());
    if (entered >= 0 && isDeduction()) {
        Kalvex::FittedMessageBox::warning(
            nullptr, tr("Validation Error"),
            tr("You entered a positive price, but the product is a deduction.  "
               "Changing to negative."));
        ui->lineEditPrice->setText(negatedText(entered));
    }
    const double checked = priceFromText(ui->lineEditPrice->text());
    if (checked <= 0 && !isDeduction()) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("Validation Error"),
                                          tr("You entered a negative price.  Changing to positive."));
        ui->lineEditPrice->setText(negatedText(checked));
    }
    QDialog::accept();
}
