#pragma once

#include "ReadId.h"
#include "UrlMaker.h"
#include "VenueRecord.h"

#include <QDialog>
#include <QJsonObject>
#include <QMap>
#include <QModelIndex>
#include <QStandardItemModel>

namespace Ui {
class VenueNoteDlg;
}

// Venue notes: writes a note addressed to contacts at one or more venues, which the API
// server stores and, when asked, e-mails with its attachments; also lists the stored notes
// under each venue, shows one read-only, opens its attachments and sends it again.
class VenueNoteDlg : public QDialog
{
    Q_OBJECT

public:
    VenueNoteDlg(QMap<int, VenueRecord> *venues, int adminUserDbId, QWidget *parent = nullptr);
    ~VenueNoteDlg() override;

public slots:
    // Asks to save a changed new note first; closes only when that is settled.
    void reject() override;

signals:
    void showBusyScreen(bool show);

private slots:
    void on_pushButtonAddVenueForNote_clicked();
    void on_pushButtonCreateNewNote_clicked();
    void on_treeViewVenuesForNote_rightButtonPressed(QModelIndex index);
    void on_dateEditNoteDate_dateChanged(const QDate &date);
    void on_lineEditSummary_textEdited(const QString &text);
    void on_textEditDetails_textChanged();
    void on_pushButtonClear_clicked();
    void updateFromNote(Kalvex::ReadId noteDbId);
    void openAttachmentDbId(Kalvex::ReadId noteAttachmentDbId, QString name, qlonglong sizeBytes);
    void on_pushButtonAddNoteToDatabase_clicked();
    void on_pushButtonResendNote_clicked();
    void on_checkBoxEmailRecipients_toggled(bool checked);
    void on_pushButtonSaveCurrentContentAsSignature_clicked();
    void on_pushButtonInsertResource_clicked();

private:
    [[nodiscard]] bool saveNote();
    // What the user is told when a post's outcome is unknown: the box's title, what was sent
    // and what to check before trying again.
    struct UnconfirmedNotice
    {
        QString title;
        QString whatWasSent;
        QString whatToCheck;
        bool reloadNotes = false; // reload the list, where it shows what to check
    };
    // Posts to the Notes resource behind the slow-call busy text, at most once; false, after
    // the debug lines and the failure box (or the notice when the outcome is unknown), when
    // the call failed or the server refused.
    [[nodiscard]] bool postSlowNotesCall(const Kalvex::UrlMaker &endpoint, const QJsonObject &body, const char *failureLine,
                           const QString &failureTitle, const QString &failureText,
                           const UnconfirmedNotice &unconfirmedNotice);
    void setEditable(bool editable);
    // The fields that show a stored note, which a note that could not be read marks.
    QList<QWidget *> storedNoteViews() const;
    void clearStoredNoteMarks();
    void loadNotesSummary();
    void resetRecipientModel();
    void updateRecipientCount();
    void loadNoteTypes();

    Ui::VenueNoteDlg *ui;
    QMap<QString, Kalvex::ReadId> noteTypeIds;
    QMap<int, VenueRecord> *venues;
    QStandardItemModel recipientModel;
    int adminUserDbId;
    bool noteChanged = false;
    Kalvex::ReadId currentNoteDbId = -1;
    // The recipients of the stored note shown that are at venues beyond the administrator's
    // sight: not listed, and a reason not to resend the note.
    int recipientsOutOfSight = 0;
};
