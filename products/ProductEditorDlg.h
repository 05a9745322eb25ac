#pragma once

#include "ProductDetails.h"
#include "ProductEditValues.h"
#include "ReadBackForm.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class ProductEditorDlg;
}

// Edits what a venue product's console button shows and prints (text, colour, price, people,
// wristbands, extra wristband text), with a live preview of the button; the caller stores
// editedValues() after an accepted run. A value a field cannot show as it is (a price beyond
// the cent, a colour code the colour cannot hold) is shown as stored, marked, and kept unless
// the user changes it.
class ProductEditorDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ProductEditorDlg(ProductDetails product, QWidget *parent = nullptr);
    ~ProductEditorDlg() override;

    QString getButtonText() const;
    // "red:green:blue" of the hex field; a field that is no colour name gives "0:0:0".
    QString getColourCode() const;
    double getPrice() const;
    int getNumberOfPeople() const;
    int getNumberOfWristbands() const;
    QString getExtraTextForWristband() const;
    // The values the user gave: each field changed since the product was shown; the others
    // are left invalid, so that the product keeps what it holds, exactly. Empty when the user
    // changed nothing.
    ProductEditValues editedValues() const;

    // The colour of a stored "red:green:blue" code: everything after the second colon is
    // blue, a part that is no number counts 0, and each part is held to 0..255.
    static QColor colourFromCode(const QString &colourCode);
    // The colour of a colour name as typed (alpha ignored); black when it does not parse.
    static QColor colourFromName(const QString &name);

private:
    void showPreviewColour(const QString &colourName);
    // "red:green:blue" of a colour name as the hex field holds it.
    static QString colourCode(const QString &colourName);

    std::unique_ptr<Ui::ProductEditorDlg> ui;
    // The product's values as read, and whether the user changed each.
    Kalvex::ReadBackForm storedFields;
};
