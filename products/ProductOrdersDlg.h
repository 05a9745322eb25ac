#pragma once

#include "ReadId.h"
#include "VisibleVenues.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <memory>

class QModelIndex;
class QVariant;

namespace Kalvex {
class JsonStandardItemModel;
class SortFilterProxyModel;
} // namespace Kalvex

namespace Ui {
class ProductOrdersDlg;
}

// The product orders that one country's venues placed between two dates, from the API
// server, as far as the administrator may see those venues; resting on an order shows its
// items, fetched once and kept for the program's life.
class ProductOrdersDlg : public QDialog
{
    Q_OBJECT
public:
    // Only the orders of the visible venues of the country are listed.
    ProductOrdersDlg(QString country, const VisibleVenues &visible, QWidget *parent = nullptr);
    ~ProductOrdersDlg() override;

    // Column 2 shows the ordered date alone, "ddd MMM d yyyy".
    static QVariant formatOrderedDate(const QVariant &value, const QModelIndex &index, int role,
                                      bool *handled);
    // The tool tip of every cell: the order's items, from the cache or the server.
    static QVariant showOrderDetails(const QVariant &value, const QModelIndex &index, int role,
                                     bool *handled);
    // Column 2 sorts by the date its text shows.
    static bool orderedDateLessThan(const QModelIndex &left, const QModelIndex &right);

    // Order id to its tool-tip HTML, shared by every product orders dialog.
    static QHash<Kalvex::ReadId, QString> &orderDetailsCache();

private slots:
    void on_pushButtonGo_clicked();

private:
    static QString dateFormat();

    QString country;
    VisibleVenues visible;
    std::unique_ptr<Ui::ProductOrdersDlg> ui;
    Kalvex::JsonStandardItemModel *model;
    Kalvex::SortFilterProxyModel *proxy;
};
