#pragma once

#include "ReadBackForm.h"
#include "ReadId.h"
#include "ui_ConsoleTrainingDocumentDlg.h"

#include <QDialog>
#include <QSet>
#include <QStandardItemModel>
#include <QString>

// Records a training document that the consoles show to venue staff: a file or a web page,
// released for a staff type (or every non-setup staff type), optionally for one kind of
// equipment and one country. An existing document is replaced by a new entry and archived.
class ConsoleTrainingDocumentDlg : public QDialog
{
    Q_OBJECT

public:
    // A new document preset for an equipment kind just added to the catalogue; the type is
    // accepted and not used.
    ConsoleTrainingDocumentDlg(const QString &equipmentCode, const QString &equipmentName,
                               const QString &equipmentType, QWidget *parent = nullptr);
    // An existing document, loaded for replacement.
    ConsoleTrainingDocumentDlg(Kalvex::ReadId trainingDocumentDbId, QWidget *parent = nullptr);
    // A new document.
    explicit ConsoleTrainingDocumentDlg(QWidget *parent = nullptr);
    ~ConsoleTrainingDocumentDlg() override;

    // The deployment key of the host that serves the consoles' training files.
    static const char *const FilesHostKey;

private slots:
    void on_pushButtonApply_clicked();
    void on_pushButtonOK_clicked();
    void on_pushButtonClose_clicked();
    void on_checkBoxEquipmentSpecific_clicked(bool ticked);
    void on_checkBoxCountrySpecific_clicked(bool ticked);
    void on_checkBoxNonSetupStaff_stateChanged(int state);
    void on_pushButtonTestWebpage_clicked();
    void showAttachmentFile(Kalvex::ReadId dbId, const QString &name);

private:
    void loadStaffTypesAndEquipment();
    void loadExistingDocument();
    // Uploads the form as a new entry for one staff type; false when it was not stored.
    [[nodiscard]] bool uploadTrainingDocument(Kalvex::ReadId staffTypeDbId, Kalvex::ReadId previousTrainingDocumentDbId);
    // Checks, questions, uploads and archiving; false keeps the dialog open.
    [[nodiscard]] bool doApply();
    Kalvex::ReadId currentStaffTypeDbId() const;
    // The views read before a release sends them: the document's fields, the staff types and,
    // for a document of one kind of equipment, the equipment codes.
    QList<QWidget *> releasedViews() const;

    // A staff type's id, beside its name.
    static const int StaffTypeIdRole = Qt::UserRole + 1;

    Ui::ConsoleTrainingDocumentDlg ui;
    QStandardItemModel staffTypeModel;
    QStandardItemModel equipmentCodeModel;
    Kalvex::ReadId trainingDocumentDbId = -1;
    // The local file the user added to the frame, as opposed to the stored entry of an
    // existing document, whose path names a file on the server.
    QString addedFilePath;
    // An existing document's values as read, sent to its new entry unless the user changes
    // them.
    Kalvex::ReadBackForm storedFields;
    // Whether the document read is a web page (else a file).
    bool storedAsWebpage = false;
    // The staff types that an entry of this window's new document was added for.
    QSet<Kalvex::ReadId> staffTypesUploaded;
};
