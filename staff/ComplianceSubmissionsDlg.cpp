#include "ComplianceSubmissionsDlg.h"
#include "ui_ComplianceSubmissionsDlg.h"

#include "AutoToolTipDelegate.h"
#include "ClockHelpers.h"
#include "ColumnSetUp.h"
#include "HeaderToolTips.h"
#include "ComplianceDlg.h"
#include "ComplianceFormattedSQLTableModel.h"
#include "Database.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "StoredInt.h"
#include "VenueMadeCurrent.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace {
enum Column { IdColumn = 0, VenueIdColumn = 2, CommentsColumn = 6, VenueNameColumn = 10 };
}

ComplianceSubmissionsDlg::ComplianceSubmissionsDlg(Database *db, int venueId,
                                                   const VisibleVenues &visible, QWidget *parent)
    : QDialog(parent), db(db),
      model(new ComplianceFormattedSQLTableModel(this, db, venueId, visible)),
      ui(new Ui::ComplianceSubmissionsDlg)
{
    ui->setupUi(this);
    ui->tableViewSubmissions->setModel(model);
    // The dates and comments do not fit the columns' widths: a cut cell shows whole as a tool tip.
    ui->tableViewSubmissions->setItemDelegate(
        new Kalvex::AutoToolTipDelegate(ui->tableViewSubmissions, true));
    // So do column names wider than their set widths.
    Kalvex::HeaderToolTips::install(ui->tableViewSubmissions->horizontalHeader());
    QHeaderView *header = ui->tableViewSubmissions->horizontalHeader();
    header->setStretchLastSection(true);

    // The list and the calendars' bounds that could not be read are told in one box.
    TARNCommon::ReadFailureGathering failures(this);
    applyFilter(QDateTime(), QDateTime());
    // The columns come with the first list read that works, this one or a later.
    QTableView *table = ui->tableViewSubmissions;
    Kalvex::setUpColumnsWhenRead(table, [table, header, venueId] {
        for (int column : {0, 1, 2, 9})
            table->hideColumn(column);
        if (venueId != -1)
            table->hideColumn(VenueNameColumn);
        for (int column : {3, 4, 5, 7, 8})
            table->setColumnWidth(column, 150);
        header->moveSection(header->visualIndex(CommentsColumn), 10);
    });

    QDate earliest;
    QDate latest;
    db->lastError.clear();
    if (!db->getMinMaxComplianceSubmissionDates(earliest, latest)) {
        // The calendars then offer every day.
        TARNCommon::showReadFailure(this, tr("Query Error"),
                                    tr("The dates of the first and last compliance submissions"),
                                    db->lastError);
        return;
    }
    if (earliest.isValid()) {
        ui->calendarWidgetFromDate->setMinimumDate(earliest);
        ui->calendarWidgetToDate->setMinimumDate(earliest);
    }
    if (latest.isValid()) {
        ui->calendarWidgetFromDate->setMaximumDate(latest.addDays(1));
        ui->calendarWidgetToDate->setMaximumDate(latest.addDays(1));
    }
}

ComplianceSubmissionsDlg::~ComplianceSubmissionsDlg()
{
    ui->tableViewSubmissions->setModel(nullptr);
    delete ui;
}

void ComplianceSubmissionsDlg::applyFilter(const QDateTime &fromUtc, const QDateTime &toUtc)
{
    // An empty list must never pass for "no submissions" when the query did not run.
    if (model->setSubmissionFilter(fromUtc, toUtc)) {
        TARNCommon::clearNotReadMark(ui->tableViewSubmissions);
        return;
    }
    TARNCommon::showReadFailure(this, tr("Query Error"), tr("The compliance submissions"),
                                tr("Couldn't get the compliance submissions.\n%1").arg(model->lastErrorText()),
                                {ui->tableViewSubmissions});
}

void ComplianceSubmissionsDlg::on_calendarWidgetFromDate_clicked(const QDate &date)
{
    ui->calendarWidgetToDate->setMinimumDate(date);
    updateDateFilter();
}

void ComplianceSubmissionsDlg::on_calendarWidgetToDate_clicked(const QDate &)
{
    updateDateFilter();
}

void ComplianceSubmissionsDlg::updateDateFilter()
{
    const QDateTime from(ui->calendarWidgetFromDate->selectedDate(), QTime(0, 0, 0, 0));
    const QDateTime to(ui->calendarWidgetToDate->selectedDate(), QTime(23, 59, 59, 999));
    applyFilter(toUtcDateTime(from), toUtcDateTime(to));
}

void ComplianceSubmissionsDlg::on_pushButtonViewSelected_clicked()
{
    const QModelIndexList selected = ui->tableViewSubmissions->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.column() != IdColumn)
            continue;
        const int submissionId = Kalvex::StoredInt::ofCell(index);
        if (submissionId == -1)
            return;
        // The submission's checklist, answers and hours are read for the current venue: from
        // the list of every venue, the submission's own venue is made current first, and
        // nothing is shown where it cannot be.
        const int venueId = Kalvex::StoredInt::ofCell(index.sibling(index.row(), VenueIdColumn));
        if (venueId != db->venueId
            && !TARNCommon::makeVenueCurrent(db, venueId,
                                             index.sibling(index.row(), VenueNameColumn).data().toString(), this))
            return;
        ComplianceDlg dialog(db, submissionId);
        dialog.exec();
        return;
    }
}
