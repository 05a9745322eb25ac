#pragma once

#include "ReadId.h"
#include "VenueRecord.h"

#include <QDate>
#include <QDialog>
#include <QJsonArray>
#include <QMap>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace Ui {
class StaffDlg;
}

// The venues' staff as the consoles record them: one row per person with the last sign-on,
// the sign-on count and the unread training documents, or for a chosen day one row per
// sign-on; drills down into a person's sign-in and training logs and prints the list.
class StaffDlg : public QDialog
{
    Q_OBJECT
public:
    // venues is borrowed. venueId -1 shows every venue of the map that has console tables;
    // any other id shows that venue only.
    StaffDlg(QMap<int, VenueRecord> *venues, int venueId, QWidget *parent = nullptr);
    ~StaffDlg() override;

    void setVenueCaption(const QString &venueName);

    // The statement populateStaff sends for a day (invalid: the overview) and the venues
    // taking part, and the bound values that go with it. Public for the tests of its text.
    QString staffStatement(const QList<int> &venueIds, const QDate &day,
                           QJsonArray *boundValues) const;

signals:
    void showBusyScreen(bool show);

public slots:
    void viewSignins();
    void viewTrainingLog();

private slots:
    void on_calendarWidgetDateForView_clicked(const QDate &date);
    void on_tableViewData_rightButtonPressed(const QModelIndex &index);
    void on_pushButtonPrintReport_clicked();

private:
    void populateStaff(const QDate &forDay);
    // The venues whose staff tables exist, in ascending id; false when the table list could
    // not be read, or a venue with a console lacks one of them (the failure has been told).
    [[nodiscard]] bool venuesWithConsoleTables(QList<int> *venueIds) const;
    void presentStaff();
    QString settingsGroupName() const;
    // What a failed read of the list names: the staff, of the venues not read where the failure
    // was theirs (in the box and in the view).
    static QString staffWhat(const QString &venuesNotRead);
    Kalvex::ReadId clickedId(int column) const;
    QString clickedText(int column) const;

    Ui::StaffDlg *ui;
    QMap<int, VenueRecord> *venues;
    int venueId;
    QDate day;
    QStandardItemModel staffModel;
    QSortFilterProxyModel sortProxy;
    QModelIndex rightClickedIndex;
};
