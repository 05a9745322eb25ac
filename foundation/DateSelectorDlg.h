#pragma once

#include <QDate>
#include <QDialog>

namespace Ui {
class DateSelectorDlg;
}

namespace Kalvex {

// Asks for one date on a calendar, under a caption that the caller supplies.
class DateSelectorDlg : public QDialog
{
    Q_OBJECT
public:
    DateSelectorDlg(const QString &caption, const QDate &initialDate, QWidget *parent = nullptr);
    ~DateSelectorDlg() override;

    // The date selected on the calendar (the initial date until the user picks another);
    // readable until the dialog is destroyed.
    QDate selectedDate() const;

private:
    Ui::DateSelectorDlg *ui;
};

} // namespace Kalvex
