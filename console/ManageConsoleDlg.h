#pragma once

#include "InventoryDataModel.h"
#include "JsonStandardItemModel.h"
#include "ReadId.h"
#include "ReadBackForm.h"
#include "SortFilterProxyModel.h"
#include "TARNConsoleDB_Public.h"
#include "VenueRecord.h"
#include "VisibleVenues.h"
#include "ui_ManageConsoleDlg.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

namespace Kalvex {
class ReplyValue;
}

// Head office's window onto the venues' consoles: the equipment catalogue and the inventory
// deployed to the venues, the consoles' equipment questions, the staff training documents and
// the consoles' administrator users, one tab each.
class ManageConsoleDlg : public QDialog
{
    Q_OBJECT

public:
    // venues: the venues of one country with that country's name ("Australia", "New Zealand",
    // "Test"), or all venues with an empty country.
    ManageConsoleDlg(QMap<int, VenueRecord> venues, QString country, QWidget *parent = nullptr);
    ~ManageConsoleDlg() override;

    // (Re)loads the catalogue, the Questions tab's equipment list and the inventory, then
    // reapplies the type filter and the saved layout; false when a load failed.
    [[nodiscard]] bool populateEquipmentAndInventory();
    // The same after a change, whose outcome has been told: a failed read is told too and
    // leaves the lists marked not read, and there is nothing further to do either way.
    void reloadAfterChange();
    // Sets the inventory's type filter from the seven view check boxes.
    void applyInventoryTypeFilter();
    // Puts back the window geometry and the six trees' column widths last saved.
    void restoreLayout();

    // Inventory assignment (ManageConsoleDlgInventoryCommands.cpp): assigns the items of
    // selectedSerialNumbers to the venue, marks it dirty and reloads; -1 does nothing.
    void assignToStadium(int stadiumId);
    // Takes the selected items from their venues after asking; true when the server did.
    [[nodiscard]] bool doremoveFromStadium(bool announce);
    // Marks one venue dirty, so its console downloads a clean database at its next start;
    // false, after a warning that names the venue, when the mark was not accepted.
    [[nodiscard]] bool dosetStadiumDirty(int stadiumId);

    // Venue console tables (ManageConsoleDlgVenueTables.cpp): creates the venue's tables,
    // grants and registration; false, after a message, when a statement failed.
    [[nodiscard]] bool createVenueConsoleTables(int stadiumId, bool ignoreExisting);

    // QR-code labels (ManageConsoleDlgQRCodes.cpp): one label per item of
    // selectedSerialNumbers on A4 sheets, written for the venue and opened.
    void buildQRCodeLabelsPdf(int stadiumId);

    // Administrator users (ManageConsoleDlgAdminUsers.cpp): reloads the list and empties
    // the fields.
    void populateAdminUsers();
    // Equipment questions (ManageConsoleDlgQuestions.cpp): reloads the questions and their
    // mappings; saves the shown equipment's changed ticks after asking.
    void populateQuestions();
    void promptAndSaveEquipmentQuestionMapping();
    // Training documents (ManageConsoleDlgTraining.cpp): reloads the list.
    void populateTrainingDocuments();

    // Limits "Force Deployment To All Stadiums" to these venues, one request each, for an
    // administrator who does not see every venue; otherwise it marks every venue at once.
    void limitForcedDeploymentTo(const QMap<int, VenueRecord> &venues);
    // The venues the administrator may see, whichever country the dialog shows: the items,
    // faults and records that the windows opened from the inventory list and link are theirs
    // (and spares'). Until set, the dialog's own venues.
    void setVisibleVenues(const QMap<int, VenueRecord> &visible);

    // True once the catalogue and the inventory loaded at construction; the creator shows the
    // dialog only then.
    bool loaded = false;

private slots:
    // Inventory tab: filters, picture and reports.
    void on_lineEdit_inventory_EquipmentFilter_textChanged(const QString &text);
    void on_lineEdit_inventory_InventoryFilter_textChanged(const QString &text);
    void on_checkBoxViewCastles_clicked();
    void on_checkBoxViewCastleAddons_clicked();
    void on_checkBoxViewBlowers_clicked();
    void on_checkBoxViewVenues_clicked();
    void on_checkBoxViewCoolers_clicked();
    void on_checkBoxViewComms_clicked();
    void on_checkBoxViewOther_clicked();
    void on_treeView_inventory_Equipment_clicked(const QModelIndex &index);
    // The venue list's row text; the filter takes the picked venue's name.
    void selectedVenueChanged(const QString &rowText);
    void on_pushButtonPrintEquipment_clicked();
    void on_pushButtonPrintInventoryView_clicked();

    // Inventory assignment (ManageConsoleDlgInventoryCommands.cpp).
    void assignToStadium();
    void moveToStadium();
    void removeFromStadium();
    void on_pushButtonForceCleanDownloadOfDatabase_clicked();
    void on_pushButtonTrainingForceDeployment_clicked();

    // New inventory items (ManageConsoleDlgInventoryAdditions.cpp).
    void on_pushButton_inventory_AddEquipmentToInventory_clicked();
    void on_pushButton_inventory_AddBlowers_clicked();

    // Venue console tables (ManageConsoleDlgVenueTables.cpp).
    void on_pushButton_inventory_createVenueFacilitySafetyChecklist_clicked();

    // QR-code labels (ManageConsoleDlgQRCodes.cpp).
    void generateQRCodes();

    // A stored signature or fault photo of a venue's console (ManageConsoleDlgPullDownImage.cpp).
    void on_pushButtonPullDownImage_clicked();

    // Administrator users (ManageConsoleDlgAdminUsers.cpp).
    void on_treeView_admin_AdminUsers_clicked(const QModelIndex &index);
    void on_pushButton_admin_applyChanges_clicked();
    void on_pushButton_admin_addNew_clicked();
    void on_pushButton_admin_clearUserDetails_clicked();

    // Equipment questions (ManageConsoleDlgQuestions.cpp).
    void on_lineEdit_questions_EquipmentFilter_textChanged(const QString &text);
    void on_treeView_questions_Equipment_clicked(const QModelIndex &index);
    void on_treeView_questions_questions_clicked(const QModelIndex &index);
    void on_tabWidget_currentChanged(int index);

    // Training documents (ManageConsoleDlgTraining.cpp).
    void on_lineEdit_training_documentFilter_textChanged(const QString &text);
    void on_radioButtonTrainingDocumentsCurrent_clicked();
    void on_radioButtonTrainingDocumentsNonCurrent_clicked();
    void on_radioButtonTrainingDocumentsAll_clicked();
    void on_pushButtonAddTrainingDocument_clicked();
    void on_treeView_training_TrainingDocuments_rightButtonPressed(const QModelIndex &index);
    void editTrainingDocument();
    void toggleCurrentFlagForTrainingDocument();

    // Context menus of the catalogue and inventory trees, and the dialogs they open
    // (ManageConsoleDlgInventoryMenus.cpp).
    void on_treeView_inventory_Equipment_rightButtonPressed(QModelIndex index);
    void on_treeView_inventory_Inventory_rightButtonPressed(QModelIndex index);
    void addEquipmentDocument();
    void addInventoryDocument();
    void addDataRecord();
    void on_pushButtonAddEquipment_clicked();

private:
    // The request object of the add and update scripts, without the password digest.
    QJsonObject adminUserRequest() const;
    // Puts the user name, which the console administrator signs in with, into request: a new
    // user's, and one the user typed, without the spaces around it; one left alone as the
    // list read it. False, told in a box naming the field, when it would be empty.
    [[nodiscard]] bool takeAdminUserName(QJsonObject &request, bool newUser) const;
    // Asks "Remove Item" for the selected items; false when the answer was not Yes or nothing
    // is selected.
    [[nodiscard]] bool confirmRemoval();
    // The removal without its question (ManageConsoleDlgInventoryCommands.cpp).
    [[nodiscard]] bool removeSelectedItems(bool announce);
    // A venue as the venue list names it, "Name (user id)", from the venues the dialog knows;
    // its id where it knows none of that id.
    QString venueListName(int venueId) const;
    // A record's id that the consoles' venues and documents hold in 32 bits: one beyond them
    // fails the id's reader, as one of another form does, never cut to another record's id.
    static int storedId(const Kalvex::ReplyValue &id);

    // The six trees whose column widths are remembered, in the order they are saved.
    QList<QTreeView *> rememberedTrees() const;
    void removeOldAnnualInspectionDocuments();
    // Asks how the item's logbook is delivered, then has the server e-mail it or opens it
    // (ManageConsoleDlgInventoryMenus.cpp).
    void generateLogbook(const QString &serialNumber);
    void setUpProxy(Kalvex::SortFilterProxyModel *proxy, QAbstractItemModel *source,
                    int sortColumn, int filterKeyColumn, Qt::CaseSensitivity caseSensitivity);

    Ui::ManageConsoleDlg ui;

    Kalvex::JsonStandardItemModel equipmentModel;
    InventoryDataModel inventoryModel;
    Kalvex::JsonStandardItemModel questionEquipmentModel;
    Kalvex::JsonStandardItemModel questionModel;
    Kalvex::JsonStandardItemModel trainingDocumentModel;
    Kalvex::JsonStandardItemModel adminUserModel;

    Kalvex::SortFilterProxyModel equipmentProxy{nullptr};
    Kalvex::SortFilterProxyModel inventoryTypeProxy{nullptr};
    Kalvex::SortFilterProxyModel inventoryTextProxy{nullptr};
    Kalvex::SortFilterProxyModel inventoryVenueProxy{nullptr};
    Kalvex::SortFilterProxyModel questionEquipmentProxy{nullptr};
    Kalvex::SortFilterProxyModel questionProxy{nullptr};
    Kalvex::SortFilterProxyModel trainingCurrentProxy{nullptr};
    Kalvex::SortFilterProxyModel trainingTextProxy{nullptr};
    Kalvex::SortFilterProxyModel adminUserProxy{nullptr};

    TARNConsoleDB_Public consoleDb;

    // Serial numbers of the inventory rows the current command applies to.
    QStringList selectedSerialNumbers;
    // Equipment code of the right-clicked catalogue row.
    QString selectedEquipmentCode;
    // The dialog's own copy of the venues; the venue selector keeps a pointer to it.
    QMap<int, VenueRecord> venues;
    VisibleVenues visibleVenues;
    // Question ids mapped to each equipment code, as the last load listed them.
    QMultiMap<QString, Kalvex::ReadId> questionMappings;
    bool questionMappingChanged = false;
    QString currentQuestionEquipmentCode;
    Kalvex::ReadId selectedTrainingDocumentDbId = -1;
    bool selectedTrainingDocumentCurrent = false;
    Kalvex::ReadId selectedAdminUserDbId = -1;
    // The administrators as the last list read them, in the list's order, and the chosen one's
    // values as shown in the fields.
    QJsonArray adminUsersRead;
    Kalvex::ReadBackForm adminUserFields;
    QString country;
    // Set by limitForcedDeploymentTo.
    bool forcedDeploymentLimited = false;
    QMap<int, VenueRecord> forcedDeploymentVenues;

    // Tests reach the members that the commands of the other tabs work on.
    friend class ManageConsoleDlgTestAccess;
};
