#pragma once

#include <QDialog>
#include <QStandardItemModel>
#include <QStringList>

namespace Ui {
class VerifyStadiumCommissionsDlg;
}

// The last check of a commission invoice run: lists the venues with their standard percent and
// their lower variations so the user can Proceed or Cancel.
class VerifyStadiumCommissionsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit VerifyStadiumCommissionsDlg(const QStringList &lines, QWidget *parent = nullptr);
    ~VerifyStadiumCommissionsDlg() override;

    // One row per line given, in order.
    QStandardItemModel model;

private:
    Ui::VerifyStadiumCommissionsDlg *ui;
};
