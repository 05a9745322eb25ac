#pragma once

#include <QDialog>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

class QStandardItemModel;

namespace Kalvex {
class WindowSettings;
}

namespace Ui {
class StandardItemTableViewDlg;
}

// Shows a ready-made item model in a sortable table under one or two captions and prints it
// as a staff report in the on-screen order.
class StandardItemTableViewDlg : public QDialog
{
    Q_OBJECT
public:
    // The model is borrowed: the caller keeps it alive while the dialog runs. An empty
    // caption2 hides the second caption. Column i gets width columnWidths[i] where given.
    StandardItemTableViewDlg(const QString &caption1, const QString &caption2,
                             QStandardItemModel *model, const QList<int> &columnWidths,
                             const QString &title, QWidget *parent = nullptr);
    ~StandardItemTableViewDlg() override;

    // Called after construction so that saved widths win over the constructor's.
    void restoreLayout(Kalvex::WindowSettings &settings);
    // Called after the dialog has closed.
    void saveLayout(Kalvex::WindowSettings &settings);

signals:
    void showBusyScreen(bool show);

private slots:
    void on_pushButtonPrintReport_clicked();

private:
    Ui::StandardItemTableViewDlg *ui;
    QStandardItemModel *model;
    QSortFilterProxyModel proxy;
    QString title;
};
