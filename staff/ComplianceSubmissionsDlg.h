#pragma once

#include <QDate>
#include <QDialog>

class ComplianceFormattedSQLTableModel;
class Database;
class VisibleVenues;

namespace Ui {
class ComplianceSubmissionsDlg;
}

// Lists the opening compliance submissions of one venue or of all the venues the
// administrator may see between two calendar days and opens a chosen one in the checklist
// view, whose certificate prints.
class ComplianceSubmissionsDlg : public QDialog
{
    Q_OBJECT
public:
    // venueId -1 lists every visible venue. db is borrowed; the calendars' bounds come from
    // its current venue.
    ComplianceSubmissionsDlg(Database *db, int venueId, const VisibleVenues &visible,
                             QWidget *parent = nullptr);
    ~ComplianceSubmissionsDlg() override;

private slots:
    void on_calendarWidgetFromDate_clicked(const QDate &date);
    void on_calendarWidgetToDate_clicked(const QDate &date);
    void on_pushButtonViewSelected_clicked();

private:
    void updateDateFilter();
    void applyFilter(const QDateTime &fromUtc, const QDateTime &toUtc);

    Database *db;
    ComplianceFormattedSQLTableModel *model;
    Ui::ComplianceSubmissionsDlg *ui;
};
