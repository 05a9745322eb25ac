#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class Database;
class QPushButton;
struct ProductDetails;

namespace Kalvex {
class SendgridInterface;
}

namespace Ui {
class ProductsWidget;
}

// A venue's products as its console shows them: a grid of coloured buttons placed by each
// visible product's row, column and spans, labelled with name and price.
class ProductsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsWidget(QWidget *parent = nullptr);
    ~ProductsWidget() override;

    // Rebuilds the buttons from the current venue's products; after a failed read, which is
    // shown and e-mailed through the mailer (when given), the grid holds no button and says
    // that the products were not read, and false is returned.
    [[nodiscard]] bool populateData(Database *db, Kalvex::SendgridInterface *mailer);

    // Point size of the buttons for a desktop of that height in pixels; 0 keeps the form's.
    static int buttonPointSize(int desktopHeight);
    void setFontForDesktopHeight(int desktopHeight);

    static QString buttonText(const ProductDetails &product);
    // "background-color: rgb(r, g, b) <rounded border or nothing>".
    static QString buttonStyleSheet(const QString &colourCode, const QString &shape);
    // 2 divided by the row span in whole numbers; a span below 1 counts as 1.
    static int verticalStretch(int rowspan);

    QList<QPushButton *> buttons() const { return productButtons; }

signals:
    void productSelected(qlonglong venueProductDbId);

private:
    void addButton(const ProductDetails &product);

    Kalvex::SendgridInterface *mailer = nullptr;
    QList<QPushButton *> productButtons;
    std::unique_ptr<Ui::ProductsWidget> ui;
};
