#pragma once

#include "ReadBackForm.h"
#include "WriteAttempt.h"

#include <QDialog>
#include <QMultiMap>
#include <QString>
#include <QStringListModel>

class Database;
class QListView;

namespace Ui {
class VenueDlg;
}

// The venue editor: creates a venue or edits the columns of an existing one that head office
// maintains. It also owns the program's fixed vocabulary of venue groupings, the map from
// country group to its regions, which the venue selector shares.
class VenueDlg : public QDialog
{
    Q_OBJECT

public:
    // venueDbId -1 opens an empty form for a new venue; any other id loads that venue.
    VenueDlg(Database *db, int venueDbId, QWidget *parent = nullptr);
    ~VenueDlg() override;

    // Country group -> region; keys ascending, regions of one group in their listed order.
    static QMultiMap<QString, QString> getCountryRegionMap();

    // Loads the venue venueDbId into the form. A venue that cannot be read is told and OK is
    // disabled, so the new-venue defaults are never written over it.
    void fillFromVenueRecord();

private slots:
    void on_comboBoxCountry_currentIndexChanged(const QString &country);
    void on_pushButtonAddNonComplianceEmail_clicked();
    void on_pushButtonAddNonCompliancePhone_clicked();
    void on_pushButtonOK_clicked();
    void removeCurrentEmailTriggered();
    void removeCurrentPhoneTriggered();

private:
    // Asks for entries until one passes isValid (added, blank entries dropped), an empty text
    // is confirmed, or the prompt is cancelled.
    void addListEntry(QStringListModel *model, const QString &title, const QString &label,
                      const std::function<bool(const QString &)> &isValid,
                      const QString &invalidText);
    static void removeCurrentEntry(QListView *view, QStringListModel *model);

    Ui::VenueDlg *ui;
    Database *db;
    int venueDbId;
    QStringListModel nonComplianceEmailModel;
    QStringListModel nonCompliancePhoneModel;
    // The edited venue's columns as read, given back to the save until the user changes them.
    Kalvex::ReadBackForm storedFields;
    // The user's request to save the form, open while it is not known whether it was stored:
    // OK again then saves it once (a new venue is never added twice).
    WriteAttempt saveAttempt;
};
