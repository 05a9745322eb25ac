#pragma once

#include "ProductDetails.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class ProductEditorDlg;
}

// Edits what a venue product's console button shows and prints (text, colour, price, people,
// wristbands, extra wristband text), with a live preview of the button; the caller reads the
// getters after an accepted run and stores them.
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

    // The colour of a stored "red:green:blue" code: everything after the second colon is
    // blue, a part that is no number counts 0, and each part is held to 0..255.
    static QColor colourFromCode(const QString &colourCode);
    // The colour of a colour name as typed (alpha ignored); black when it does not parse.
    static QColor colourFromName(const QString &name);

private:
    void showPreviewColour(const QString &colourName);

    std::unique_ptr<Ui::ProductEditorDlg> ui;
};
