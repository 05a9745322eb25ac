#pragma once

#include "StoredTimesSqlQueryModel.h"
#include "TARNConsoleDB_Public.h"
#include "VenueRecord.h"

#include <QDialog>
#include <QMap>
#include <QSortFilterProxyModel>

namespace Ui {
class SynchroniseLogDlg;
}

// The consoles' synchronisation state for the venues of one country, with each venue's
// latest setup inspection from its equipment log, in one filterable table.
class SynchroniseLogDlg : public QDialog
{
    Q_OBJECT

public:
    SynchroniseLogDlg(const QMap<int, VenueRecord> &venues, const QString &country,
                      QWidget *parent = nullptr);
    ~SynchroniseLogDlg() override;

private slots:
    void on_lineEditFilter_textChanged(const QString &text);

private:
    void loadLog(const QMap<int, VenueRecord> &venues, const QString &country);
    // The log could not be read: the table says so, and the box why; both name the venues
    // (venues) whose logs could not be read where the failure was theirs.
    void showLogFailure(const QString &reason, const QString &venues = QString());

    Ui::SynchroniseLogDlg *ui;
    TARNConsoleDB_Public consoleDb;
    Kalvex::StoredTimesSqlQueryModel logModel;
    QSortFilterProxyModel filterProxy;
};
