/*
 * Copies the given lines once, at construction, into the model behind the list view.
 */
#include "VerifyStadiumCommissionsDlg.h"

#include "ui_VerifyStadiumCommissionsDlg.h"

VerifyStadiumCommissionsDlg::VerifyStadiumCommissionsDlg(const QStringList &lines, QWidget *parent)
    : QDialog(parent), ui(new Ui::VerifyStadiumCommissionsDlg)
{
    ui->setupUi(this);
    ui->listView->setModel(&model);
    // The model owns each appended item and deletes it.
    for (const QString &line : lines)
        model.appendRow(new QStandardItem(line));
}

VerifyStadiumCommissionsDlg::~VerifyStadiumCommissionsDlg()
{
    delete ui;
}
