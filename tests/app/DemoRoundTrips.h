#pragma once

// The forms of the demo that open a stored record and save it, and how the round-trip test
// (tst_DemoRoundTrip) opens each with the record's values at the edges of what they can hold and
// presses its save without an edit: nothing stored may change, or the save is refused and says
// which field.
//
// "act" is a list of steps (DemoActSteps.h) from the command's window to the save, the save
// last. "{key}" in it stands for the record's key (the first column of "store"'s row).
//
// "store" says where the record is kept and how the check reads it:
//   db:<table>:<condition>        a row of the head office's database
//   console:<table>:<condition>   a row of the console database
//   sent:<service>:<kind>         what the stand-in of a service keeps, served by a route of
//                                 the test's own and compared with what the save sends
// In a condition, "{venue}" is the id of the user's venue.
//
// The edge values of a database row come from its table's columns (their types, lengths, whether
// they may hold no value): every column but the key, the columns "leaveAlone" names and those of
// a type no form edits (times, enumerations). "fixtures" adds named sets of values of the row's
// own ("name=assignments;;name=assignments").
struct RoundTrip
{
    const char *name;
    const char *button; // the main window's command
    const char *form;   // the class of the form whose save the act presses
    const char *act;
    const char *store;
    const char *leaveAlone; // "column: why|column: why"
    const char *fixtures;
};

inline const RoundTrip RoundTrips[] = {
    {"venue settings", "pushButtonEditVenueDetails", "VenueDlg", "click:pushButtonOK", "db:Venue:venueDbId = {venue}",
     "country: the venue stays among those the administrator sees|enabled: a venue switched off is not listed", ""},
    {"party e-mail settings", "pushButtonEditVenuePartyEmailDetails", "EmailDetailsDlg", "ok",
     "sent:api:bookingEmailSettings", "", ""},
    {"product", "pushButtonPreviewProductsForVenue", "ProductEditorDlg",
     "click:pushButtonProduct_{key}|ProductEditorDlg>ok",
     "db:Product:venueDbId = {venue} AND active = 1 AND sortOrder = 1",
     "venueDbId: the product stays the venue's|active: only a current product has a button|"
     "visible: only a visible product has a button|sortOrder: the product stays the one chosen|"
     "row: the button's place|column: the button's place|rowspan: the button's place|colspan: the button's place|"
     "priceCanBeEdited: the keypad before the editor is a preview that keeps nothing",
     ""},
    {"console administrator", "pushButtonManageConsoleStuff", "ManageConsoleDlg",
     "tab:Admin / Annual Inspections|item:treeView_admin_AdminUsers:0|click:pushButton_admin_applyChanges",
     "sent:legacy:consoleAdministrator", "", ""},
    {"training document", "pushButtonManageConsoleStuff", "ConsoleTrainingDocumentDlg",
     "tab:Training Documents|menuText:treeView_training_TrainingDocuments:{key}|QMenu>choose:View|"
     "ConsoleTrainingDocumentDlg>click:pushButtonOK",
     "console:TrainingDocument:trainingDocumentDbId = (SELECT MIN(trainingDocumentDbId) FROM TrainingDocument WHERE current = 1)",
     "current: the list shows the current documents|staffTypeDbId: a staff type not in the list is a row of its own",
     "released at a time of day=releaseDateUTC = '2020-05-06 10:30:45';;"
     "address with its scheme=trainingDocumentURL = 'https://files.example.invalid/blower.html';;"
     "staff type not in the list=staffTypeDbId = 999"},
    // Apply releases the document as OK does, and keeps the dialog open.
    {"training document applied", "pushButtonManageConsoleStuff", "ConsoleTrainingDocumentDlg",
     "tab:Training Documents|menuText:treeView_training_TrainingDocuments:{key}|QMenu>choose:View|"
     "ConsoleTrainingDocumentDlg>click:pushButtonApply",
     "console:TrainingDocument:trainingDocumentDbId = (SELECT MIN(trainingDocumentDbId) FROM TrainingDocument WHERE current = 1)",
     "current: the list shows the current documents|staffTypeDbId: a staff type not in the list is a row of its own",
     "released at a time of day=releaseDateUTC = '2020-05-06 10:30:45'"},
};

// The acts of forms that the walk finds and that write back no record they read, each with why.
// The walk presses each as a user who changes nothing does (a question answered no, a window it
// opens closed): it must write nothing, or only what "writes" names (the acts of a window that
// write on one press, with no form: "service: METHOD /path" or "db: UPDATE Table" as the read
// table names writes, "|"-separated).
struct FormActWithoutRoundTrip
{
    const char *act; // "Class>act" as the walk names it
    const char *why;
    const char *writes = "";
};

inline const FormActWithoutRoundTrip FormActsWithoutRoundTrip[] = {
    {"AdminUserDlg>pushButtonAddNew", "adds a new administrator from what is typed; no account is read into the form"},
    {"AdminUserDlg>pushButtonApplyChanges", "changes no account: the form only adds new ones"},
    {"DaylightSavingsDlg>pushButtonMinus1Hour", "moves the chosen regions' offsets by an hour; no stored value stands in a field",
     "db: UPDATE Venue"},
    {"DaylightSavingsDlg>pushButtonPlus1Hour", "moves the chosen regions' offsets by an hour; no stored value stands in a field",
     "db: UPDATE Venue"},
    {"ManageConsoleDlg>pushButtonAddEquipment", "opens the form of a new piece of equipment, which reads nothing stored"},
    {"ManageConsoleDlg>pushButtonAddTrainingDocument", "opens the form of a new training document, which reads no document"},
    {"ManageConsoleDlg>pushButtonForceCleanDownloadOfDatabase", "marks the chosen venue for a clean download; no form"},
    {"ManageConsoleDlg>pushButtonTrainingForceDeployment", "marks every venue for the documents to go out again; no form",
     "legacy: POST /updateStadiumAsDirty.php"},
    {"ManageConsoleDlg>pushButton_admin_addNew", "adds a new console administrator from what is typed"},
    {"ManageConsoleDlg>pushButton_inventory_AddBlowers", "adds blowers numbered from the venue's inventory; no form"},
    {"ManageConsoleDlg>pushButton_inventory_AddEquipmentToInventory", "adds the chosen catalogue item to the inventory; no form"},
    {"ManageConsoleDlg>pushButton_inventory_createVenueFacilitySafetyChecklist", "makes a venue's console tables; no form"},
    {"ManageMarketingDlg>pushButtonDeleteCampaigns", "opens the deletion of campaigns, which writes nothing back"},
    {"ManageMarketingDlg>pushButtonDeleteContactLists", "opens the deletion of contact lists, which writes nothing back"},
    {"ManageMarketingDlg>pushButtonSendTemplateEmail", "opens a campaign, which sends and stores no record it read"},
    {"PreBookingsDlg>pushButtonRemoveSelectedOrder", "removes the chosen order after asking; no field"},
    {"ProductOrdersDlg>pushButtonGo", "reads the orders of the chosen days; stores nothing"},
    {"ProductsPreviewDlg>pushButtonOK", "closes the preview; stores nothing (a product's button opens its editor)"},
    {"QColorDialog>ok", "picks a colour for a note's text; stores nothing"},
    {"QFileDialog>(unnamed) &Save", "names the file a report is exported to"},
    {"QInputDialog>ok", "asks for a text (a password, an address, a picture's name); shows no stored value"},
    {"SelectResourceDlg>ok", "picks a resource to put in a note's text; stores nothing"},
    {"SettingsDlg>ok", "keeps the API server's address in the user's own settings, not in a database or a service"},
    {"SupplementaryDataRecordDlg>ok", "adds a new data record to an item; no stored record is read into the form"},
    {"SupplementaryDataRecordDlg>pushButtonAddDocument", "opens the form of a new document for the record"},
    {"SupplementaryDocumentDlg>ok", "adds a new document to an item; no stored document is read into the form"},
    {"VenueNoteDlg>pushButtonAddNoteToDatabase", "adds a new note; no stored note is read into the form"},
    {"VenueNoteDlg>pushButtonSaveCurrentContentAsSignature", "keeps the signature in the user's own settings"},
};
