/*
 * Puts the caller's caption and start date into a generated form and reads the answer straight
 * from its calendar, keeping no copy.
 */
#include "DateSelectorDlg.h"
#include "ui_DateSelectorDlg.h"

namespace Kalvex {

DateSelectorDlg::DateSelectorDlg(const QString &caption, const QDate &initialDate,
                                 QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DateSelectorDlg)
{
    ui->setupUi(this);
    ui->label->setText(caption);
    ui->calendarWidget->setSelectedDate(initialDate);
}

DateSelectorDlg::~DateSelectorDlg()
{
    // Frees only the struct of pointers; the widgets are children of the dialog, which deletes
    // them.
    delete ui;
}

QDate DateSelectorDlg::selectedDate() const
{
    return ui->calendarWidget->selectedDate();
}

} // namespace Kalvex
