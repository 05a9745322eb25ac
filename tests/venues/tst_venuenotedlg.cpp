/*
 * Drives the venue notes dialog through its widgets and slots against a local fake HTTP server,
 * then compares the boxes shown, the requests received and the state the widgets are left in. The
 * note types and the summary of stored notes are read while the dialog opens, so a test that wants
 * other answers sets its routes before calling makeDialog. Message boxes are modal and block, so
 * their answers are queued in a ModalAnswerer before the step that raises them. The venues are
 * shared by the whole run, while init and cleanup give each data row fresh settings, routes and
 * dialog.
 */
#include "TestBudgets.h"
#include "ApiEnvelope.h"
#include "CallByName.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "DropableFrame.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "LocalTimeZone.h"
#include "MRichTextEdit.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"
#include "OpenedUrlRecorder.h"
#include "ReadFailure.h"
#include "SelectResourceDlg.h"
#include "SelectVenueWidget.h"
#include "TempFileOpener.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"
#include "VenueNoteDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

namespace {

// Handed to the dialog as the administrator at work. The same 5 is written out in the contact
// details path and in the text "The administrator 5 could not be read", and a posted note carries
// it as loggedBy, so these change together.
const int AdminId = 5;

// Builds one venue whose user id follows from its number: id 1 gives "u1", which is why the tree
// rows in these tests read "Penrith (u1)". An empty stadium or licensee text makes a venue with no
// address of that kind.
VenueRecord venue(int id, const QString &name, const QString &region, const QString &stadium,
                  const QString &licensee)
{
    // The country is the same for the venues made here, so they fall under one "Australia" row in
    // the tree, and its count adds up theirs.
    VenueRecord record;
    record.venueDbId = id;
    record.name = name;
    record.country = QStringLiteral("Australia");
    record.region = region;
    record.userId = QStringLiteral("u%1").arg(id);
    record.stadiumEmailAddress = stadium;
    record.licenseeEmailAddress = licensee;
    return record;
}

// Reads column 0 of the direct children, in the order the model holds them, without going deeper.
// An invalid parent gives the top-level rows, and a parent without children gives an empty list.
QStringList childTexts(const QAbstractItemModel *model, const QModelIndex &parent)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts.append(model->index(row, 0, parent).data().toString());
    return texts;
}

// The data of a complete stored note, as the server would answer it. Tests take this good note and
// replace or remove one member, so that a refusal can be put down to that member. The flag decides
// whether the dialog offers to resend the note; the second contact, Jo at Manly, has no address on
// purpose.
QJsonObject storedNote(bool emailed)
{
    return {{QStringLiteral("noteDate"), QStringLiteral("2024-03-01T09:15:00")},
            {QStringLiteral("noteType"), QStringLiteral("Maintenance")},
            {QStringLiteral("summary"), QStringLiteral("Fan fixed")},
            {QStringLiteral("details"), QStringLiteral("<p>Replaced the <b>fan</b></p>")},
            {QStringLiteral("recipientsEmailed"), emailed},
            {QStringLiteral("noteAttachments"),
             QJsonArray{QJsonObject{{QStringLiteral("noteAttachmentDbId"), 70},
                                    {QStringLiteral("attachmentName"), QStringLiteral("invoice.pdf")},
                                    {QStringLiteral("attachmentSizeBytes"), 2048}}}},
            {QStringLiteral("noteContacts"),
             QJsonArray{QJsonObject{{QStringLiteral("venueDbId"), 1},
                                    {QStringLiteral("venueName"), QStringLiteral("Penrith")},
                                    {QStringLiteral("name"), QStringLiteral("Penrith")},
                                    {QStringLiteral("email"), QStringLiteral("s1@x.test")}},
                        QJsonObject{{QStringLiteral("venueDbId"), 3},
                                    {QStringLiteral("venueName"), QStringLiteral("Manly")},
                                    {QStringLiteral("name"), QStringLiteral("Jo")},
                                    {QStringLiteral("email"), QString()}}}}};
}

} // namespace

// Lets a FakeReply travel in a QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope, outside the unnamed namespace above, and before the first test that uses such a
// column.
Q_DECLARE_METATYPE(FakeReply)

// The venue notes dialog against a fake API server: writing and posting a note, its
// recipients and questions, and the stored notes with their attachments and resending.
class TestVenueNoteDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: initTestCase once before the first test, init and cleanup
    // around each test function, and again around each row when the function has data.
    void initTestCase();
    void init();
    void cleanup();

    void noControlIsCutOff();
    // A slot whose name ends in _data supplies the rows for the slot of the same name without the
    // ending. Qt Test pairs them by name alone, so one cannot be renamed without the other.
    void recipientKinds_data();
    void recipientKinds();
    void removingARecipientCountsAndMarksChanged();
    void postedNote_data();
    void postedNote();
    void refusals_data();
    void refusals();
    void failedListReads_data();
    void failedListReads();
    void failedReloadLeavesNoCount();
    void unreadableAttachmentStopsTheSave();
    void failedPostKeepsTheForm();
    void noteOfUnknownOutcomeIsPostedOnce_data();
    void noteOfUnknownOutcomeIsPostedOnce();
    void dateIsResetAfterSaving();
    void signatureIsAppendedEachTimeTheBoxIsTicked();
    void senderNotReadIsTold_data();
    void senderNotReadIsTold();
    void closingQuestions_data();
    void closingQuestions();
    void resourceLinkIsInsertedAsEntities();
    void resourcePicker_data();
    void resourcePicker();

    void noteRowsUnderEachVenue();
    void noteDatedInThisComputersClockChange_data();
    void noteDatedInThisComputersClockChange();
    void noteListedUnderItsOwnVenuesOnly_data();
    void noteListedUnderItsOwnVenuesOnly();
    void noteIdBeyond32BitsIsOpenedAndResentWhole();
    void storedNoteIsShownReadOnly();
    void storedNoteListsOnlyTheVisibleVenuesContacts_data();
    void storedNoteListsOnlyTheVisibleVenuesContacts();
    void loadingAnotherNoteAsksFirst();
    void failedLoadHidesResend_data();
    void failedLoadHidesResend();
    void attachments_data();
    void attachments();
    void attachmentCopyInUse();
    void attachmentOpenedByDoubleClick_data();
    void attachmentOpenedByDoubleClick();
    void failedAttachmentCallWritesNothing_data();
    void failedAttachmentCallWritesNothing();
    void resend_data();
    void resend();
    void resendReachesOnlyVenuesInSight_data();
    void resendReachesOnlyVenuesInSight();

private:
    // The dialog, shown (visibility decides the closing questions), with its requests done.
    VenueNoteDlg *makeDialog();
    // Looks the widget up by object name and type in the dialog that stands now, and gives null
    // when either does not match. A pointer taken before makeDialog runs again belongs to the
    // deleted dialog and must be looked up anew.
    template <typename T> T *child(const char *name) { return m_dialog->findChild<T *>(QLatin1String(name)); }
    QAbstractItemModel *venueTree();
    void selectVenueRows(const QStringList &rowTexts);
    void clickTreeRow(const QString &rowText);
    QStringList recipientRows();
    void addRecipients(const char *radio, const QStringList &rowTexts);
    // The text must match an entry of the list exactly. In a combo box that cannot be edited, a
    // text that is not in the list leaves the former choice standing.
    void setType(const QString &type) { child<QComboBox>("comboBoxNoteType")->setCurrentText(type); }
    QList<FakeRequest> requestsTo(const QString &path) const;

    // One server serves the whole run. Tests count requests from nothing, which holds because init
    // resets it before each row.
    FakeHttpServer m_server;
    // Filled once in initTestCase and passed to the dialog by address. It is declared before
    // m_dialog, so it is destroyed after it and the address stays good for the dialog's whole
    // life.
    QMap<int, VenueRecord> m_venues;
    // Owns the dialog under test. A second makeDialog within one test replaces the first dialog,
    // as closing a window and opening a fresh one would.
    QScopedPointer<VenueNoteDlg> m_dialog;
    // Holds the files that tests attach to notes. The folder and what is in it are removed with
    // the test object.
    QTemporaryDir m_files;
};

// Three venues chosen for their differences: Penrith and Manly share a region, so a click on it
// reaches two venues, and Albany has no licensee address, so it yields a recipient who cannot be
// e-mailed.
void TestVenueNoteDlg::initTestCase()
{
    for (const VenueRecord &record :
         {venue(1, "Penrith", "New South Wales", "s1@x.test", "l1@x.test"),
          venue(2, "Albany", "Victoria", "s2@x.test", QString()),
          venue(3, "Manly", "New South Wales", "s3@x.test", "l3@x.test")})
        m_venues.insert(record.venueDbId, record);
}

// Sets up a server on which everything succeeds; a test then overrides the one route it is about.
// Settings are cleared as well, because a signature saved by one test would otherwise be appended
// in the next.
void TestVenueNoteDlg::init()
{
    m_server.reset();
    TestEnvironment::clearSettings();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.clear();
    // Points the dialog's calls at the fake server, on whatever port it listens.
    config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("notes-test-key"));
    // Answers a path that has no route of its own with success and an empty object. Saving to
    // /api/Notes and resending a note rely on it: they succeed unless a test sets a route for
    // them.
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonObject())));
    // Maintenance has id 4 though it is second in the list, so a note posted with a list position
    // in place of the id would be noticed.
    m_server.setRoute(QStringLiteral("/api/Notes/getNoteTypes"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{
                          QJsonObject{{QStringLiteral("noteTypeDbId"), 1}, {QStringLiteral("noteType"), QStringLiteral("General")}},
                          QJsonObject{{QStringLiteral("noteTypeDbId"), 4}, {QStringLiteral("noteType"), QStringLiteral("Maintenance")}}})));
    // No stored notes by default: group rows then read "(0 Venue Note(s))" and venue rows carry no
    // count, as in "Penrith (u1)". Tests that look rows up by text depend on this.
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"), FakeReply::json(ApiEnvelope::success(QJsonArray())));
    m_server.setRoute(QStringLiteral("/api/Common/getAdminUserContactDetails/5"),
                      FakeReply::json(ApiEnvelope::success(QJsonObject{{QStringLiteral("emailAddress"), QStringLiteral("me@ho.test")}})));
    // Notes 7 and 8 are the same except that 7 was e-mailed and 8 was not, so a difference between
    // them on screen comes from that flag.
    m_server.setRoute(QStringLiteral("/api/Notes/7"), FakeReply::json(ApiEnvelope::success(storedNote(true))));
    m_server.setRoute(QStringLiteral("/api/Notes/8"), FakeReply::json(ApiEnvelope::success(storedNote(false))));
}

// The dialog goes with the function that made it.
void TestVenueNoteDlg::cleanup()
{
    // Destroyed here and not at the next makeDialog, so that no dialog is alive while init clears
    // the settings and resets the server.
    m_dialog.reset();
}

// Opening the dialog already sends requests and may raise boxes. A test that expects a box here
// must have queued its answer beforehand.
VenueNoteDlg *TestVenueNoteDlg::makeDialog()
{
    // The new dialog is constructed before reset deletes the former one, so for a moment both
    // exist.
    m_dialog.reset(new VenueNoteDlg(&m_venues, AdminId));
    m_dialog->show();
    return m_dialog.data();
}

// The model is taken from the view at the time of the call, so a test that reloads the list asks
// for it again and does not depend on the model having stayed the same object.
QAbstractItemModel *TestVenueNoteDlg::venueTree()
{
    return child<QTreeView>("treeViewVenueFilter")->model();
}

// Selects rows without clicking them, so the tree's click slot does not run; clickTreeRow is for
// that. The texts must match whole rows, counts included. A failed QVERIFY2 marks the test failed
// but leaves this helper alone, and the calling test goes on.
void TestVenueNoteDlg::selectVenueRows(const QStringList &rowTexts)
{
    auto *view = child<QTreeView>("treeViewVenueFilter");
    // Cleared first because the loop adds to the selection: rows of an earlier call would
    // otherwise be added as recipients again. With an empty list this leaves nothing selected.
    view->selectionModel()->clearSelection();
    for (const QString &text : rowTexts) {
        const QModelIndex index = findItemText(view->model(), text);
        QVERIFY2(index.isValid(), qPrintable(text));
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Does what a user's click does in two steps: the row becomes the sole selection, then the click
// slot runs with it. The order matters to a slot that looks at the selection. Clicking a note's
// row this way loads the note.
void TestVenueNoteDlg::clickTreeRow(const QString &rowText)
{
    auto *view = child<QTreeView>("treeViewVenueFilter");
    const QModelIndex index = findItemText(view->model(), rowText);
    QVERIFY2(index.isValid(), qPrintable(rowText));
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The click slot belongs to the venue selection widget inside the dialog, not to the dialog,
    // so the call is addressed to that widget.
    TARN_CALL_BY_NAME(child<SelectVenueWidget>("widgetSelectVenueWidget"),
                      "on_treeViewVenueFilter_clicked", Q_ARG(QModelIndex, index));
}

// Turns the recipient list into comparable texts, one a row: venue id, venue name, contact name
// and address, joined by bars. An empty cell keeps its place, so a contact without an address ends
// in a bar, as in "3|Manly|Jo|".
QStringList TestVenueNoteDlg::recipientRows()
{
    const QAbstractItemModel *model = child<QTreeView>("treeViewVenuesForNote")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// The radio button goes first, because it decides which address the Add button takes for the
// selected venues. Recipients are added to those already listed, so calling this twice builds a
// mixed list. For the custom kind, the contact name and e-mail fields must be filled before the
// call.
void TestVenueNoteDlg::addRecipients(const char *radio, const QStringList &rowTexts)
{
    child<QRadioButton>(radio)->setChecked(true);
    selectVenueRows(rowTexts);
    child<QPushButton>("pushButtonAddVenueForNote")->click();
}

// Compares the whole path, so "/api/Notes" finds posted notes but not "/api/Notes/7" or the
// summary. The method is not looked at, and the query is a separate member that tests check for
// themselves.
QList<FakeRequest> TestVenueNoteDlg::requestsTo(const QString &path) const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_server.requests())
        if (request.path == path)
            found.append(request);
    return found;
}

// Checks both windows a user sees when writing a note: the dialog itself and the resource picker
// it opens.
void TestVenueNoteDlg::noControlIsCutOff()
{
    makeDialog();
    // Widgets get their final sizes when the window is laid out on screen, so measuring waits
    // until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.data()));
    TARN_VERIFY_READS_WHOLE(m_dialog.data());
    // Set before the picker is constructed, because the constructor reads the document list. The
    // default reply, an object, would be no list.
    m_server.setRoute(QStringLiteral("/api/TrackedDocument/TrackedDocuments"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray())));
    SelectResourceDlg picker;
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    TARN_VERIFY_READS_WHOLE(&picker);
}

void TestVenueNoteDlg::recipientKinds_data()
{
    // The object name of the radio button for the kind of address. The rows then name the tree
    // rows to take, and the last column gives the recipients in the form that recipientRows
    // returns.
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("regionClick");
    QTest::addColumn<QStringList>("recipients");
    QTest::newRow("stadium") << "radioButtonStadiumEmailAddress" << QStringList{"Penrith (u1)"} << false
                             << QStringList{"1|Penrith|Penrith|s1@x.test"};
    // A venue without an address of the chosen kind is still added, with its last cell empty. The
    // refusals test shows the question this leads to when the note is to be e-mailed.
    QTest::newRow("licensee without address")
        << "radioButtonLicenseeEmailAddress" << QStringList{"Albany (u2)"} << false
        << QStringList{"2|Albany|Albany Licensee|"};
    // A custom recipient takes name and address from the two contact fields, which are left empty
    // here, so both cells are empty.
    QTest::newRow("empty custom") << "radioButtonCustomEmailAddress" << QStringList{"Manly (u3)"} << false
                                  << QStringList{"3|Manly||"};
    // The region's row is named with its count, as the tree shows it. The expected rows are in
    // descending order, 3 before 1, because the test sorts the region case that way.
    QTest::newRow("region click") << "radioButtonLicenseeEmailAddress" << QStringList{"New South Wales (0 Venue Note(s))"}
                                  << true
                                  << QStringList{"3|Manly|Manly Licensee|l3@x.test",
                                                 "1|Penrith|Penrith Licensee|l1@x.test"};
    QTest::newRow("nothing selected") << "radioButtonStadiumEmailAddress" << QStringList() << false
                                      << QStringList();
}

void TestVenueNoteDlg::recipientKinds()
{
    QFETCH(QString, radio);
    QFETCH(QStringList, rows);
    QFETCH(bool, regionClick);
    QFETCH(QStringList, recipients);
    makeDialog();
    child<QRadioButton>(qPrintable(radio))->setChecked(true);
    // A region has to be clicked, not just selected: the click slot is part of what turns one
    // region row into the venues beneath it.
    if (regionClick)
        clickTreeRow(rows.first());
    else
        selectVenueRows(rows);
    child<QPushButton>("pushButtonAddVenueForNote")->click();
    QStringList shown = recipientRows();
    // The order in which a region's venues are added is not under test, so the rows are sorted,
    // descending to match the data. The other cases keep their order.
    if (regionClick)
        std::sort(shown.begin(), shown.end(), std::greater<QString>());
    QCOMPARE(shown, recipients);
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QString::number(recipients.size()));
    // Even an empty addition counts as a change.
    ModalAnswerer answerer;
    // Queued before reject, because the question blocks inside that call. Cancel means stay, so
    // the dialog must still be visible afterwards.
    answerer.pressButton(QMessageBox::Cancel);
    m_dialog->reject();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Save Changes")});
    QVERIFY(m_dialog->isVisible());
}

// Adds two recipients, removes one through the context menu, and checks that the other one stays
// and that the count follows.
void TestVenueNoteDlg::removingARecipientCountsAndMarksChanged()
{
    makeDialog();
    addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)", "Manly (u3)"});
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QStringLiteral("2"));
    // Start clean, so that only the removal can mark the note changed.
    TARN_CALL_BY_NAME(m_dialog.data(), "on_pushButtonCreateNewNote_clicked");
    addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)", "Manly (u3)"});
    // The row expected to survive, read before the removal: row 0 is about to go, so row 1 must be
    // what is left.
    const QString kept = recipientRows().at(1);

    // The slot called further down opens a menu and does not return until it closes, so the code
    // that works the menu has to be scheduled first. It then runs inside the menu's own event
    // loop.
    QTimer::singleShot(0, this, [] {
        // The context menu is a popup; choose its only entry.
        QTimer *poll = new QTimer;
        // Looks for the popup again and again, because the menu may not be up yet when the first
        // timer fires.
        QObject::connect(poll, &QTimer::timeout, [poll] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // Stopped before the entry is triggered, so that events handled during the removal
                // cannot start the same steps again. The timer is freed with deleteLater since its
                // own signal is being handled at this moment.
                poll->stop();
                poll->deleteLater();
                // A failed comparison returns from this lambda, not from the test, and the menu
                // would then stay open.
                QCOMPARE(menu->actions().first()->text(), QStringLiteral("Remove Contact"));
                menu->actions().first()->trigger();
                // Triggering an entry from code does not close the menu as a mouse click would, so
                // it is closed here; that lets the waiting slot return.
                menu->close();
            }
        });
        poll->start(10);
    });
    auto *view = child<QTreeView>("treeViewVenuesForNote");
    // The index points at row 0, column 1: a right click on the name cell, not the id cell, must
    // still remove the whole row.
    TARN_CALL_BY_NAME(m_dialog.data(), "on_treeViewVenuesForNote_rightButtonPressed",
                      Q_ARG(QModelIndex, view->model()->index(0, 1)));
    QCOMPARE(recipientRows(), QStringList{kept});
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QStringLiteral("1"));
}

void TestVenueNoteDlg::postedNote_data()
{
    QTest::addColumn<bool>("withRecipientsAndAttachment");
    // The chosen type's id as the server gave it: it goes with the note whole.
    QTest::addColumn<qint64>("typeId");
    QTest::newRow("two recipients, one attachment, e-mailed") << true << qint64(4);
    QTest::newRow("one recipient, nothing attached") << false << qint64(4);
    // 4294967297 is 2 to the power of 32, plus 1. Cut to 32 bits it would be 1, the id of General,
    // and the note would be filed under the wrong type without a sign of it.
    QTest::newRow("a type id beyond 32 bits") << false << qint64(4294967297);
}

// Writes a whole note, posts it and compares the JSON the server received member by member, once
// with recipients, attachment and e-mail, and once with the least a note may have.
void TestVenueNoteDlg::postedNote()
{
    QFETCH(bool, withRecipientsAndAttachment);
    QFETCH(qint64, typeId);
    // Replaces the list set by init so that Maintenance gets this row's id. It has to come before
    // makeDialog, which reads the types.
    m_server.setRoute(QStringLiteral("/api/Notes/getNoteTypes"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{
                          QJsonObject{{QStringLiteral("noteTypeDbId"), 1}, {QStringLiteral("noteType"), QStringLiteral("General")}},
                          QJsonObject{{QStringLiteral("noteTypeDbId"), typeId}, {QStringLiteral("noteType"), QStringLiteral("Maintenance")}}})));
    makeDialog();
    const QString attachment = m_files.filePath(QStringLiteral("photo one.jpg"));
    {
        // The inner block closes the file, so that its bytes are on disk before the dialog reads
        // it.
        QFile file(attachment);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the content starts with a zero byte, at which a plain C
        // string would end. Seven bytes: 00, FF, a space and "jpeg". They show that an attachment
        // is sent as raw bytes and not as text.
        file.write("\x00\xff jpeg", 7);
    }
    setType(QStringLiteral("Maintenance"));
    child<QLineEdit>("lineEditSummary")->setText(QStringLiteral("Blower check"));
    // The address is plain text here; the posted details must hold it as a link, which is checked
    // below.
    child<MRichTextEdit>("textEditDetails")->setText(QStringLiteral("See https://www.example.test/x"));
    if (withRecipientsAndAttachment) {
        addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)"});
        // Filled in between the two additions: the first recipient takes the venue's own address,
        // the second takes these two fields.
        child<QLineEdit>("lineEditContactName")->setText(QStringLiteral("Jo"));
        child<QLineEdit>("lineEditContactEmail")->setText(QStringLiteral("jo@x.test"));
        addRecipients("radioButtonCustomEmailAddress", {"Manly (u3)"});
        child<Kalvex::DropableFrame>("frameAttachments")->addLocalFile(attachment, 7);
        child<QCheckBox>("checkBoxEmailRecipients")->setChecked(true);
        // Ticking the box looks up the administrator's contact details and shows the line that
        // names the sender, before anything is sent.
        QVERIFY(child<QLabel>("labelEmailFromText")->isVisible());
        QCOMPARE(child<QLabel>("labelEmailFromText")->text(),
                 QStringLiteral("Email will report as coming from me@ho.test, and a copy will "
                                "also be sent to that address for your records."));
    } else {
        // Albany with empty contact fields and the e-mail box left unticked: a recipient without
        // an address raises no question as long as nothing is to be e-mailed.
        addRecipients("radioButtonCustomEmailAddress", {"Albany (u2)"});
    }

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Note Added")});

    const QList<FakeRequest> posts = requestsTo(QStringLiteral("/api/Notes"));
    // One press sends one note; a second would store it twice.
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().method, QByteArray("POST"));
    const QJsonObject note = QJsonDocument::fromJson(posts.first().body).object();
    // JSON numbers are read as doubles, which hold whole numbers exactly up to 2 to the power of
    // 53, so the large id can be compared this way. toInt could not hold it.
    QCOMPARE(note.value("noteTypeDbId").toDouble(), double(typeId));
    QCOMPARE(note.value("noteDate").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(note.value("summary").toString(), QStringLiteral("Blower check"));
    // The bare address in the details was turned into a link when the note was written out.
    QVERIFY(note.value("details").toString().contains(QStringLiteral("<a href=")));
    QCOMPARE(note.value("loggedBy").toInt(), AdminId);
    QCOMPARE(note.value("emailRecipients").toBool(), withRecipientsAndAttachment);
    if (withRecipientsAndAttachment) {
        // Only id, name and address go to the server, not the venue's name that the list shows.
        // The extra parentheses keep the commas of the braced list from being taken as further
        // macro arguments.
        QCOMPARE(note.value("noteContacts").toArray(),
                 (QJsonArray{QJsonObject{{"venueDbId", 1}, {"name", "Penrith"}, {"email", "s1@x.test"}},
                             QJsonObject{{"venueDbId", 3}, {"name", "Jo"}, {"email", "jo@x.test"}}}));
        // The attachment is named without its folder, and its content is the Base64 of the same
        // seven bytes.
        QCOMPARE(note.value("noteAttachments").toArray(),
                 (QJsonArray{QJsonObject{{"attachmentName", "photo one.jpg"},
                                         {"base64content", QString::fromLatin1(QByteArray("\x00\xff jpeg", 7).toBase64())}}}));
    } else {
        QCOMPARE(note.value("noteContacts").toArray(),
                 (QJsonArray{QJsonObject{{"venueDbId", 2}, {"name", ""}, {"email", ""}}}));
        // Checked apart from emptiness, because toArray also gives an empty array for a member
        // that is missing. The note must carry an empty list and not leave it out.
        QVERIFY(note.value("noteAttachments").isArray());
        QVERIFY(note.value("noteAttachments").toArray().isEmpty());
    }
    // A saved note starts a new one and the stored notes are read again.
    QVERIFY(recipientRows().isEmpty());
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QString());
    QVERIFY(!child<QCheckBox>("checkBoxEmailRecipients")->isChecked());
    // Once when the dialog opened and once after the save.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes/getAllNotesSummary")).size(), 2);
}

void TestVenueNoteDlg::refusals_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("recipients");
    // Carried as an int and cast back to a button where it is pressed.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("posts");
    // The first entry of the list stands for no choice. The recipients of this row lack addresses
    // and the e-mail box is ticked, yet the type is the one thing complained of: it is checked
    // before the addresses.
    QTest::newRow("no type") << "<Select Type>" << true << int(QMessageBox::Ok)
                             << QStringList{"Type Not Selected"} << 0;
    QTest::newRow("no recipients") << "General" << false << int(QMessageBox::Ok)
                                   << QStringList{"No Venues Selected"} << 0;
    // No stops the save with nothing posted; Yes, in the next row, posts the note and leads to the
    // usual confirmation.
    QTest::newRow("no address, stop") << "General" << true << int(QMessageBox::No)
                                      << QStringList{"Some Venues No Email Set - Continue Anyway?"} << 0;
    QTest::newRow("no address, go on")
        << "General" << true << int(QMessageBox::Yes)
        << QStringList{"Some Venues No Email Set - Continue Anyway?", "Note Added"} << 1;
}

void TestVenueNoteDlg::refusals()
{
    QFETCH(QString, type);
    QFETCH(bool, recipients);
    QFETCH(int, answer);
    QFETCH(QStringList, titles);
    QFETCH(int, posts);
    makeDialog();
    setType(type);
    if (recipients) {
        // Both recipients end up without an address, in two ways: Albany has no licensee address,
        // and the custom fields for Manly are empty. The question must name both.
        addRecipients("radioButtonLicenseeEmailAddress", {"Albany (u2)"});
        addRecipients("radioButtonCustomEmailAddress", {"Manly (u3)"});
    }
    // The missing addresses matter because the note is to be e-mailed; with the box unticked the
    // question does not come up, as the single-recipient rows of postedNote show.
    child<QCheckBox>("checkBoxEmailRecipients")->setChecked(true);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::StandardButton(answer));
    // Answers "Note Added" in the row that goes on. In the other rows one box appears and this
    // answer is left over.
    answerer.pressButton(QMessageBox::Ok);
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    QCOMPARE(answerer.seenTitles(), titles);
    if (titles.first().startsWith(QLatin1String("Some Venues")))
        QCOMPARE(answerer.seenTexts().first(),
                 QStringLiteral("The following recipient Venues do not have an email address set.\n"
                                "  -Albany\n  -Manly\n\nDo you want to continue anyway (they will "
                                "not receive the notification)"));
    // The refused saves must not reach the server at all, whatever box was shown.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes")).size(), posts);
    // A posted note clears the list. After a refusal it keeps what was there: two recipients, or
    // none in the row that added none.
    QCOMPARE(recipientRows().size(), posts ? 0 : (recipients ? 2 : 0));
}

// A list the dialog could not read is told, with the server's words, and no note can be saved
// with a type that was not read.
void TestVenueNoteDlg::failedListReads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The entries the type list must show afterwards. After a failed read that is the single entry
    // "Not read", with not even the prompt to select a type.
    QTest::addColumn<QStringList>("types");
    // How the venue tree's rows end: the notes they count, or that their notes were not read.
    QTest::addColumn<QString>("australia");
    QTest::addColumn<QString>("penrith");
    // The box that refuses a save with the type as it stands.
    QTest::addColumn<QString>("refusal");
    // The two lists are read apart from each other: when the types fail, the notes are still
    // counted, and here there are none.
    const QString counted = QStringLiteral("Australia (0 Venue Note(s))");
    QTest::newRow("note types refused")
        << "/api/Notes/getNoteTypes" << FakeReply::json(ApiEnvelope::failure(QStringLiteral("types table locked")))
        << "Note Types Not Read" << "The note types could not be read.\n\ntypes table locked" << QStringList{"Not read"}
        << counted << "Penrith (u1)" << "Not Saved";
    // The call got an HTTP error, so the box is expected to hold the body of that answer. The test
    // looks for the text anywhere in the box.
    QTest::newRow("note types not answered")
        << "/api/Notes/getNoteTypes" << FakeReply::withStatus(500, "server down for maintenance")
        << "Note Types Not Read" << "server down for maintenance" << QStringList{"Not read"} << counted
        << "Penrith (u1)" << "Not Saved";
    // No count passes for none: every row says that its notes were not read.
    QTest::newRow("stored notes not answered")
        << "/api/Notes/getAllNotesSummary" << FakeReply::withStatus(500, "server down for maintenance")
        << "Notes Not Read" << "The stored notes could not be read.\n\n"
        << QStringList{"<Select Type>", "General", "Maintenance"}
        << "Australia (Venue Note(s): Not read)" << "Penrith (u1) (Venue Note(s): Not read)" << "Type Not Selected";
    // An HTTP error status fails the read whatever the body says.
    const QJsonArray types{QJsonObject{{"noteTypeDbId", 4}, {"noteType", "Maintenance"}}};
    // The types inside these replies are well formed, so the error status alone must be what fails
    // the read.
    for (const FailedCallReply &failed : failedCallReplies(types))
        QTest::newRow(qPrintable("note types: " + failed.tag))
            << "/api/Notes/getNoteTypes" << failed.reply << "Note Types Not Read" << failed.status
            << QStringList{"Not read"} << counted << "Penrith (u1)" << "Not Saved";
    // A healthy reply that holds no list, or does not carry it at all, is no empty list of
    // types or notes.
    for (const NotAListReply &notAList : notAListReplies() + listNotCarriedReplies()) {
        // The same unusable replies are given to both lists in turn. Failed types block a save
        // with "Not Saved"; failed notes leave the types usable, so the save stops later, at the
        // type nobody has chosen.
        QTest::newRow(qPrintable("note types: " + notAList.tag))
            << "/api/Notes/getNoteTypes" << notAList.reply << "Note Types Not Read"
            << "The note types could not be read.\n\n" + notAList.reason << QStringList{"Not read"} << counted
            << "Penrith (u1)" << "Not Saved";
        QTest::newRow(qPrintable("stored notes: " + notAList.tag))
            << "/api/Notes/getAllNotesSummary" << notAList.reply << "Notes Not Read"
            << "The stored notes could not be read.\n\n" + notAList.reason
            << QStringList{"<Select Type>", "General", "Maintenance"} << "Australia (Venue Note(s): Not read)"
            << "Penrith (u1) (Venue Note(s): Not read)" << "Type Not Selected";
    }
    // A type of another form is not offered: a note would be saved under no type's id.
    const auto typesWith = [](const QJsonValue &id, const QJsonValue &name) {
        // The first entry is good and the second takes the values under test, so the message must
        // point at resource[1]. One bad entry makes the whole list unread: General is not offered
        // on its own.
        return FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{{"noteTypeDbId", 1}, {"noteType", "General"}},
                                                               QJsonObject{{"noteTypeDbId", id}, {"noteType", name}}}));
    };
    // The start of the message up to the member's name. Rows that add just a name and a space
    // leave the rest of the wording open.
    const QString unread = QStringLiteral("The note types could not be read.\n\nThe server's answer could not be read: its member ");
    QTest::newRow("note types: an id as words")
        << "/api/Notes/getNoteTypes" << typesWith("four", "Maintenance") << "Note Types Not Read"
        << unread + "resource[1].noteTypeDbId " << QStringList{"Not read"} << counted << "Penrith (u1)" << "Not Saved";
    // Giving a JSON object an undefined value drops the key, so this reply truly lacks the member.
    // A null would be a different case.
    QTest::newRow("note types: an id missing")
        << "/api/Notes/getNoteTypes" << typesWith(QJsonValue::Undefined, "Maintenance") << "Note Types Not Read"
        << unread + "resource[1].noteTypeDbId is missing" << QStringList{"Not read"} << counted << "Penrith (u1)"
        << "Not Saved";
    QTest::newRow("note types: a name that is a number")
        << "/api/Notes/getNoteTypes" << typesWith(4, 12) << "Note Types Not Read" << unread + "resource[1].noteType "
        << QStringList{"Not read"} << counted << "Penrith (u1)" << "Not Saved";
}

// Opens the dialog with one list failing, checks the box, the types and the tree, and then tries
// to save, to show that the failure also holds back the post.
void TestVenueNoteDlg::failedListReads()
{
    QFETCH(QString, path);
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, types);
    QFETCH(QString, australia);
    QFETCH(QString, penrith);
    QFETCH(QString, refusal);
    m_server.setRoute(path, reply);
    ModalAnswerer answerer;
    // Queued before the dialog is made, because the box appears while it opens.
    answerer.pressButton(QMessageBox::Ok);
    makeDialog();
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QVERIFY2(answerer.seenTexts().first().contains(text), qPrintable(answerer.seenTexts().first()));
    auto *combo = child<QComboBox>("comboBoxNoteType");
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QCOMPARE(shown, types);
    QVERIFY2(childTexts(venueTree(), QModelIndex()).contains(australia),
             qPrintable(childTexts(venueTree(), QModelIndex()).join(QLatin1String(" | "))));
    // Where the notes were not read, no group counts none of them.
    if (australia.contains(QLatin1String("Not read"))) {
        for (const QString &group : childTexts(venueTree(), QModelIndex()))
            QVERIFY2(group.endsWith(QLatin1String("(Venue Note(s): Not read)")), qPrintable(group));
    }

    // Whatever the type shows, a note is saved only with a type that was read.
    addRecipients("radioButtonStadiumEmailAddress", {penrith});
    // Forgets the box shown at opening, so that the comparison below is about the save alone.
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{refusal});
    // The refusal is the dialog's own and is made before a request is sent.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes")).size(), 0);
}

// The stored notes read, then not read when the list is read again after a save: no count of
// the first read stays in the tree.
void TestVenueNoteDlg::failedReloadLeavesNoCount()
{
    // One note sent to venues 1 and 3. The group row adds up its venues' counts, so one note gives
    // Australia 2.
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{
                          QJsonObject{{"noteDbId", 7}, {"noteDate", "2024-03-01T09:15:00"}, {"summary", "Fan fixed"},
                                      {"venues", QJsonArray{1, 3}}}})));
    makeDialog();
    QVERIFY(childTexts(venueTree(), QModelIndex()).contains(QStringLiteral("Australia (2 Venue Note(s))")));

    // Changed after the dialog has read the list once, so it is the second read, after the save,
    // that fails.
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"), FakeReply::withStatus(500, "notes store down"));
    setType(QStringLiteral("General"));
    addRecipients("radioButtonStadiumEmailAddress", {"Albany (u2)"});
    ModalAnswerer answerer;
    // Both boxes come up during the one click below, so both answers are queued in the order they
    // appear: first the success of the save, then the failure of the reload.
    answerer.pressButton(QMessageBox::Ok); // Note Added
    answerer.pressButton(QMessageBox::Ok); // the notes could not be read again
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Note Added", "Notes Not Read"}));
    // Asked for after the save, so that it is the model the view shows now.
    QAbstractItemModel *tree = venueTree();
    for (const QString &group : childTexts(tree, QModelIndex()))
        QVERIFY2(group.endsWith(QLatin1String("(Venue Note(s): Not read)")), qPrintable(group));
    QVERIFY(childTexts(tree, QModelIndex()).contains(QStringLiteral("Australia (Venue Note(s): Not read)")));
    // Found by its full text, which shows that the venue row changed its ending as the group rows
    // did.
    const QModelIndex penrith = findItemText(tree, QStringLiteral("Penrith (u1) (Venue Note(s): Not read)"));
    QVERIFY(penrith.isValid());
    // No note row of the first read stays under the venue.
    QCOMPARE(tree->rowCount(penrith), 0);
}

// The file is attached while it exists and gone when the note is saved. The save must stop before
// posting, and not store the note without its attachment.
void TestVenueNoteDlg::unreadableAttachmentStopsTheSave()
{
    makeDialog();
    const QString path = m_files.filePath(QStringLiteral("gone.pdf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three bytes, the size passed to addLocalFile below.
        file.write("pdf");
    }
    setType(QStringLiteral("General"));
    addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)"});
    child<Kalvex::DropableFrame>("frameAttachments")->addLocalFile(path, 3);
    // Removed between attaching and saving, so that reading it at the save is what fails.
    QVERIFY(QFile::remove(path));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Attachment Not Readable")});
    // The message shows the path with the platform's own separators, so the expected path is
    // converted as well.
    QVERIFY(answerer.seenTexts().first().contains(QDir::toNativeSeparators(path)));
    QVERIFY(requestsTo(QStringLiteral("/api/Notes")).isEmpty());
    // Recipients and attachment stay in the form, so the user can correct the one and save again
    // without writing the note anew.
    QCOMPARE(recipientRows().size(), 1);
    QCOMPARE(child<Kalvex::DropableFrame>("frameAttachments")->attachmentPaths().size(), 1);
}

void TestVenueNoteDlg::failedPostKeepsTheForm()
{
    makeDialog();
    // A refusal inside a healthy HTTP answer: the server did decide, so it is known that no note
    // was made. That sets it apart from noteOfUnknownOutcomeIsPostedOnce, where nobody can tell.
    m_server.setRoute(QStringLiteral("/api/Notes"), FakeReply::json(ApiEnvelope::failure(QStringLiteral("Refused"))));
    setType(QStringLiteral("General"));
    child<QLineEdit>("lineEditSummary")->setText(QStringLiteral("Kept"));
    addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)"});
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Note Failed")});
    QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("There was an error adding the new note")});
    // The server's reason stands in the details.
    QVERIFY2(answerer.seenDetails().value(0).contains(QStringLiteral("Refused")), qPrintable(answerer.seenDetails().value(0)));
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Kept"));
    QCOMPARE(recipientRows().size(), 1);
}

// Three ways for an answer to go missing after the note was sent: the connection drops, a gateway
// answers in the server's place, or nothing comes. In none of them does the dialog know whether
// the note was stored.
void TestVenueNoteDlg::noteOfUnknownOutcomeIsPostedOnce_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("dropped after the body") << FakeReply::drop();
    QTest::newRow("502") << FakeReply::withStatus(502, "<html>Bad Gateway</html>");
    QTest::newRow("time-out") << FakeReply::never();
}

// Posts a note that gets no clear answer and checks that neither the program nor a second press
// sends it twice, while a fresh dialog may post again.
void TestVenueNoteDlg::noteOfUnknownOutcomeIsPostedOnce()
{
    QFETCH(FakeReply, reply);
    makeDialog();
    m_server.setRoute(QStringLiteral("/api/Notes"), reply);
    setType(QStringLiteral("General"));
    child<QLineEdit>("lineEditSummary")->setText(QStringLiteral("Kept"));
    addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)"});
    // Counted before the save, so that the reload it causes shows as one more.
    const int summaryLoads = requestsTo(QStringLiteral("/api/Notes/getAllNotesSummary")).size();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // Only the row without an answer gets the short limit, so that it times out quickly. The limit
    // is put back straight after the click, or the later calls of this test would run under it.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    Kalvex::setWaitLimitForTesting(0);
    // Room for a repeat to arrive, were one sent: the note and its e-mails would go twice.
    QTest::qWait(300);
    // Still one post after the wait: the call was not repeated on its own.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes")).size(), 1);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Note Not Confirmed")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral(
                 "The new note was not confirmed: no answer said whether it arrived, so it may have been "
                 "done all the same.  Check the venue's notes (the list has been reloaded) before you try again.")),
             qPrintable(answerer.seenTexts().value(0)));
    // The list to check is fresh, and the form is kept.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes/getAllNotesSummary")).size(), summaryLoads + 1);
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Kept"));

    // Pressed again, with the form as it was or changed: the note that may be stored is not
    // posted a second time, and the box says how to see whether it was.
    m_server.setRoute(QStringLiteral("/api/Notes"), FakeReply::json(ApiEnvelope::success(QJsonObject())));
    // The text is changed to show that the block holds for the window and does not compare the
    // note with the one sent before.
    child<QLineEdit>("lineEditSummary")->setText(QStringLiteral("Kept, changed"));
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(child<QPushButton>("pushButtonAddNoteToDatabase"));
    QTest::qWait(300);
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes")).size(), 1);
    // The title differs from the first box: nothing was sent this time, so there is no new outcome
    // in doubt.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Not Sent Again")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral(
                 "The new note was sent from this window, and no answer said whether it arrived, so it may "
                 "have been made all the same.  It is not sent again, so that it is not made twice.  Check "
                 "the venue's notes")),
             qPrintable(answerer.seenTexts().value(0)));
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Kept, changed"));

    // A window opened afresh reads the notes again, and may post.
    makeDialog();
    setType(QStringLiteral("General"));
    addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)"});
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(child<QPushButton>("pushButtonAddNoteToDatabase"));
    QCOMPARE(answerer.seenTitles().value(0), QStringLiteral("Note Added"));
    // Two in all: the unanswered one and this one.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes")).size(), 2);
}

// A note dated yesterday must be stored with that date, and the form must then go back to today,
// or the next note would silently carry the old date.
void TestVenueNoteDlg::dateIsResetAfterSaving()
{
    makeDialog();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    child<QDateEdit>("dateEditNoteDate")->setDate(yesterday);
    setType(QStringLiteral("General"));
    addRecipients("radioButtonStadiumEmailAddress", {"Penrith (u1)"});
    ModalAnswerer answerer;
    // Two boxes follow each other: the save is confirmed, then the user is told that the date was
    // changed back.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    child<QPushButton>("pushButtonAddNoteToDatabase")->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Note Added", "Date Updated"}));
    const QJsonObject note =
        QJsonDocument::fromJson(requestsTo(QStringLiteral("/api/Notes")).first().body).object();
    // The date sent is the one the user chose; the reset comes after the post and must not reach
    // into it.
    QCOMPARE(note.value("noteDate").toString(), yesterday.toString("yyyy-MM-dd"));
    QCOMPARE(child<QDateEdit>("dateEditNoteDate")->date(), QDate::currentDate());
}

// Ticking the box appends the stored signature, and unticking does not take it away again. The
// test counts how often the text is there after each tick.
void TestVenueNoteDlg::signatureIsAppendedEachTimeTheBoxIsTicked()
{
    makeDialog();
    auto *details = child<MRichTextEdit>("textEditDetails");
    auto *box = child<QCheckBox>("checkBoxEmailRecipients");
    // init has cleared the settings, so no signature is stored yet and the tick adds nothing.
    box->setChecked(true);
    QCOMPARE(details->f_textedit->toPlainText(), QString());
    box->setChecked(false);
    details->setText(QStringLiteral("Regards, Sam"));
    // Stores what stands in the details now as the signature, in the settings, where the next tick
    // finds it.
    child<QPushButton>("pushButtonSaveCurrentContentAsSignature")->click();
    QVERIFY(QSettings().value(QStringLiteral("SignatureContent")).toString().contains(QStringLiteral("Regards, Sam")));
    // Replaces the whole text, so that signatures counted below come from the ticks and not from
    // the text typed above.
    details->setText(QStringLiteral("Body"));
    box->setChecked(true);
    box->setChecked(false);
    box->setChecked(true);
    // Two ticks since the text was replaced, so two signatures.
    QCOMPARE(details->f_textedit->toPlainText().count(QStringLiteral("Regards, Sam")), 2);
    // The box was ticked three times in this test, and each tick asked for the sender anew;
    // unticking asks for nothing.
    QCOMPARE(requestsTo(QStringLiteral("/api/Common/getAdminUserContactDetails/5")).size(), 3);
}

// The sender's address that could not be read is told, and the line that would name it says
// so; read later, it names the sender.
void TestVenueNoteDlg::senderNotReadIsTold_data()
{
    // The body alone; the test wraps it in a healthy HTTP reply, so these rows are about what the
    // answer says and not about a failed call.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << ApiEnvelope::failure(QStringLiteral("no such administrator")) << "no such administrator";
    // An administrator the server does not have: the e-mail would come from nobody.
    QTest::newRow("not there") << ApiEnvelope::success(QJsonValue::Null)
                               << "The administrator 5 could not be read: it is not there.";
    // An address of another form, or none, names no sender.
    QTest::newRow("address a number")
        << ApiEnvelope::success(QJsonObject{{QStringLiteral("emailAddress"), 7}})
        << "The server's answer could not be read: its member resource.emailAddress is a number, not a text (7).";
    QTest::newRow("address missing")
        << ApiEnvelope::success(QJsonObject{{QStringLiteral("name"), QStringLiteral("Me")}})
        << "The server's answer could not be read: its member resource.emailAddress is missing.";
}

// Ticks the box once with a bad answer and once with a good one, to show both the warning and the
// recovery from it.
void TestVenueNoteDlg::senderNotReadIsTold()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, reason);
    makeDialog();
    // May be set after the dialog is made, because the sender is looked up when the box is ticked
    // and not at opening.
    m_server.setRoute(QStringLiteral("/api/Common/getAdminUserContactDetails/5"), FakeReply::json(reply));
    auto *box = child<QCheckBox>("checkBoxEmailRecipients");
    auto *sender = child<QLabel>("labelEmailFromText");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    box->setChecked(true);
    QCOMPARE(answerer.seenTitles(), QStringList{"Sender Not Read"});
    QCOMPARE(answerer.seenTexts(),
             QStringList{"The address the e-mail is sent from could not be read.\n\n" + reason});
    // The line is shown even though the read failed: hidden, it would leave the user without a
    // hint that the sender is unknown.
    QVERIFY(sender->isVisible());
    QCOMPARE(sender->text(), QStringLiteral("Not read"));

    // Unticked without a new request; it is there so that ticking again starts a second lookup.
    box->setChecked(false);
    m_server.setRoute(QStringLiteral("/api/Common/getAdminUserContactDetails/5"),
                      FakeReply::json(ApiEnvelope::success(QJsonObject{{QStringLiteral("emailAddress"), QStringLiteral("me@ho.test")}})));
    box->setChecked(true);
    QVERIFY(sender->text().contains(QStringLiteral("me@ho.test")));
    // The mark on the label has to go together with the text, or the address would still count as
    // not read.
    QVERIFY(!TARNCommon::isNotRead(sender));
}

void TestVenueNoteDlg::closingQuestions_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("titles");
    // The dialog's result after the attempt to close. -1 is not a result of QDialog: the test puts
    // it there beforehand, and finding it again means the dialog did not finish.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("open");
    QTest::newRow("unchanged") << "" << int(QMessageBox::Ok) << QStringList() << int(QDialog::Rejected) << false;
    QTest::newRow("date only, cancel") << "date" << int(QMessageBox::Cancel) << QStringList{"Save Changes"} << -1 << true;
    QTest::newRow("summary, no") << "summary" << int(QMessageBox::No) << QStringList{"Save Changes"}
                                 << int(QDialog::Rejected) << false;
    // Yes asks for a save, but no type is chosen, so the save is refused and the dialog stays
    // open, as the last box tells. The text is not lost to a close that could not save it.
    QTest::newRow("details, yes but unsaved")
        << "details" << int(QMessageBox::Yes)
        << QStringList{"Save Changes", "Type Not Selected", "Not Exiting"} << -1 << true;
    // A stored note fills the same fields, but nobody typed it, so there is nothing to ask about.
    QTest::newRow("stored note shown") << "stored" << int(QMessageBox::Ok) << QStringList()
                                       << int(QDialog::Rejected) << false;
}

// Makes one kind of change, tries to close, and compares the boxes, the result and whether the
// dialog is still open.
void TestVenueNoteDlg::closingQuestions()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QStringList, titles);
    QFETCH(int, result);
    QFETCH(bool, open);
    makeDialog();
    // The summary is typed key by key because QLineEdit emits textEdited for typing and not for
    // setText. An empty change matches none of the branches and leaves the form as opened.
    if (change == QLatin1String("date"))
        child<QDateEdit>("dateEditNoteDate")->setDate(QDate(2020, 1, 2));
    else if (change == QLatin1String("summary"))
        QTest::keyClicks(child<QLineEdit>("lineEditSummary"), QStringLiteral("x"));
    else if (change == QLatin1String("details"))
        child<MRichTextEdit>("textEditDetails")->setText(QStringLiteral("typed"));
    else if (change == QLatin1String("stored"))
        TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 7));
    ModalAnswerer answerer;
    // The row's answer goes to the first question, and Ok to the boxes that may follow it. The
    // longest row shows three.
    for (int i = 0; i < 3; ++i)
        answerer.pressButton(i == 0 ? QMessageBox::StandardButton(answer) : QMessageBox::Ok);
    // Rejected is 0, which is also the result of a dialog that never closed. Setting -1 first
    // makes the two distinguishable.
    m_dialog->setResult(-1);
    m_dialog->reject();
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(m_dialog->result(), result);
    QCOMPARE(m_dialog->isVisible(), open);
}

// Picks a document in the resource picker and checks that its tag arrives in the details as text
// that can be read, and not as markup.
void TestVenueNoteDlg::resourceLinkIsInsertedAsEntities()
{
    makeDialog();
    m_server.setRoute(QStringLiteral("/api/TrackedDocument/TrackedDocuments"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                          {"trackableDocumentDbId", 12}, {"name", "Manual"},
                          {"url", "https://d.test/m"}, {"documentType", "PDF"}}})));
    ModalAnswerer answerer;
    // The picker is modal and blocks inside the click below, so this handler works it from within:
    // it selects the first document and then accepts.
    answerer.handle([](QWidget *dialog) {
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeViewResources"));
        view->selectionModel()->select(view->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Queued, so that the dialog closes from its own event loop after this handler has
        // returned.
        TARN_CALL_BY_NAME(dialog, "accept", Qt::QueuedConnection);
    });
    child<QPushButton>("pushButtonInsertResource")->click();
    auto *details = child<MRichTextEdit>("textEditDetails");
    // The plain text shows the angle brackets, while the HTML holds them as entities. As bare
    // brackets the tag would be read as HTML and could vanish from the text.
    QCOMPARE(details->f_textedit->toPlainText(), QStringLiteral("<<VHA_INSERT_RESOURCE 12>>"));
    QVERIFY(details->toHtml().contains(QStringLiteral("&lt;&lt;VHA_INSERT_RESOURCE 12&gt;&gt;")));
}

// Each row gives the reply for the document list, whether a row is then selected, and the rows,
// headers, tag and boxes to expect. The tag is in its HTML form, with entities.
void TestVenueNoteDlg::resourcePicker_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("select");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("boxes");
    const QStringList headers{"id", "Name", "Url", "Document Type"};
    const QJsonArray documents{QJsonObject{{"trackableDocumentDbId", 3}, {"name", "Poster"}, {"url", "u"}, {"documentType", "Image"}},
                               QJsonObject{{"trackableDocumentDbId", 12}, {"name", "Manual"}, {"url", "v"}, {"documentType", "PDF"}}};
    // Selecting the first document gives its id 3. That is neither its row number nor its
    // position, so mixing them up would show.
    QTest::newRow("chosen") << FakeReply::json(ApiEnvelope::success(documents)) << true << 2 << headers
                            << "&lt;&lt;VHA_INSERT_RESOURCE 3&gt;&gt;" << QStringList();
    // Written as a double, since that is how JSON carries it. 4294967297 is exact in a double, and
    // cut to 32 bits it would name resource 1.
    QTest::newRow("id beyond 32 bits")
        << FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{{"trackableDocumentDbId", 4294967297.0}, {"name", "Poster"},
                                                                       {"url", "u"}, {"documentType", "Image"}}}))
        << true << 1 << headers << "&lt;&lt;VHA_INSERT_RESOURCE 4294967297&gt;&gt;" << QStringList();
    // The tag names the document by its id: an id sent as a text of its digits is that id, and
    // a document whose id is no id (words, 0) is not read, never tagged as resource 0.
    const auto documentWithId = [](const QJsonValue &id) {
        return FakeReply::json(ApiEnvelope::success(QJsonArray{
            QJsonObject{{"trackableDocumentDbId", id}, {"name", "Poster"}, {"url", "u"}, {"documentType", "Image"}}}));
    };
    QTest::newRow("id as a text of digits") << documentWithId("12") << true << 1 << headers
                                            << "&lt;&lt;VHA_INSERT_RESOURCE 12&gt;&gt;" << QStringList();
    // The headers are there but no row is, unlike the failed call at the end of the list, which
    // leaves the headers out as well.
    QTest::newRow("id as words") << documentWithId("poster") << true << 0 << headers << ""
                                 << QStringList{"Error Getting Information"};
    QTest::newRow("id 0") << documentWithId(0) << true << 0 << headers << ""
                          << QStringList{"Error Getting Information"};
    QTest::newRow("none chosen") << FakeReply::json(ApiEnvelope::success(documents)) << false << 2 << headers << ""
                                 << QStringList();
    QTest::newRow("empty list") << FakeReply::json(ApiEnvelope::success(QJsonArray())) << false << 0 << headers << ""
                                << QStringList();
    QTest::newRow("failure") << FakeReply::json(ApiEnvelope::failure("Down")) << false << 0 << QStringList() << ""
                             << QStringList{"Error Getting Information"};
}

// Uses the picker by itself, without the notes dialog and without opening it as a modal window.
void TestVenueNoteDlg::resourcePicker()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, select);
    QFETCH(int, rows);
    QFETCH(QStringList, headers);
    QFETCH(QString, tag);
    QFETCH(QStringList, boxes);
    m_server.setRoute(QStringLiteral("/api/TrackedDocument/TrackedDocuments"), reply);
    ModalAnswerer answerer;
    // Queued before the picker is constructed, because reading the list and telling of a failure
    // both happen in the constructor.
    answerer.pressButton(QMessageBox::Ok);
    SelectResourceDlg dialog;
    QCOMPARE(answerer.seenTitles(), boxes);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Resource"));
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeViewResources"));
    QCOMPARE(view->model()->rowCount(), rows);
    QStringList shownHeaders;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        shownHeaders.append(view->model()->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(shownHeaders, headers);
    // Selects through the Url cell, so the tag must come from the row's id and not from the cell
    // picked. Where the list is empty the index is invalid, nothing gets selected, and the tag is
    // expected to be empty.
    if (select)
        view->selectionModel()->select(view->model()->index(0, 2),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(dialog.getResourceTag(), tag);
}

// One note sent to several venues shows under each of them, and a click on its row loads it.
void TestVenueNoteDlg::noteRowsUnderEachVenue()
{
    // Note 7 went to three venues and note 9 to Penrith alone, so the counts are 2, 1 and 1. The
    // second date lies one second before midnight and must still be listed as that day.
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{
                          QJsonObject{{"noteDbId", 7}, {"noteDate", "2024-03-01T09:15:00"}, {"summary", "Fan fixed"}, {"venues", QJsonArray{1, 2, 3}}},
                          QJsonObject{{"noteDbId", 9}, {"noteDate", "2024-04-10T23:59:59"}, {"summary", "Visit"}, {"venues", QJsonArray{1}}}})));
    makeDialog();
    QAbstractItemModel *tree = venueTree();
    const QModelIndex penrith = findItemText(tree, QStringLiteral("Penrith (u1) (2 Venue Note(s))"));
    QVERIFY(penrith.isValid());
    // The tree sorts its rows, so the notes show in date order.
    QCOMPARE(childTexts(tree, penrith),
             (QStringList{"2024-03-01 - Fan fixed", "2024-04-10 - Visit"}));
    QVERIFY(findItemText(tree, QStringLiteral("Albany (u2) (1 Venue Note(s))")).isValid());
    QVERIFY(findItemText(tree, QStringLiteral("Manly (u3) (1 Venue Note(s))")).isValid());

    // Set up before the click, since it records only what is emitted afterwards.
    QSignalSpy loaded(m_dialog.data(), &VenueNoteDlg::showBusyScreen);
    clickTreeRow(QStringLiteral("2024-03-01 - Fan fixed"));
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes/7")).size(), 1);
    // The id goes out twice, in the path and again in the query.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes/7")).first().query.queryItemValue("noteDbId"),
             QStringLiteral("7"));
    // One load emits the signal twice.
    QCOMPARE(loaded.size(), 2);
}

// A note's date is the day the server sends, with this computer in Sydney: a time of that day
// which Sydney's clock skips (02:00 to 03:00 on 4 October 2026) or runs twice (on 5 April 2026)
// lists the note under its day and opens it, with no box.
void TestVenueNoteDlg::noteDatedInThisComputersClockChange_data()
{
    // The text the server sends, without a zone. The second column is the day it must be shown as.
    QTest::addColumn<QString>("noteDate");
    QTest::addColumn<QDate>("day");
    QTest::newRow("in the gap") << "2026-10-04T02:30:00" << QDate(2026, 10, 4);
    QTest::newRow("in the overlap") << "2026-04-05T02:30:00" << QDate(2026, 4, 5);
    // The last second before the clock jumps forward, to show that the edge of the gap is on the
    // right day too.
    QTest::newRow("before the gap") << "2026-10-04T01:59:59" << QDate(2026, 10, 4);
}

void TestVenueNoteDlg::noteDatedInThisComputersClockChange()
{
    QFETCH(QString, noteDate);
    QFETCH(QDate, day);
    // Set before the dialog reads its first date, so that list and form both work in Sydney's
    // zone.
    const LocalTimeZone zone("Australia/Sydney");
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{
                          QJsonObject{{"noteDbId", 7}, {"noteDate", noteDate}, {"summary", "Opening hours"},
                                      {"venues", QJsonArray{1}}}})));
    // The date reaches the dialog in two answers, the summary for the list and the note itself for
    // the form, so both get the awkward time.
    QJsonObject note = storedNote(true);
    note.insert(QStringLiteral("noteDate"), noteDate);
    m_server.setRoute(QStringLiteral("/api/Notes/7"), FakeReply::json(ApiEnvelope::success(note)));
    // No box is expected, but an answer is queued all the same: should one appear, the test fails
    // on its title and does not hang waiting for a user.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    makeDialog();
    QCOMPARE(answerer.seenTitles(), QStringList());

    const QString row = QStringLiteral("%1 - Opening hours").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
    const QModelIndex penrith = findItemText(venueTree(), QStringLiteral("Penrith (u1) (1 Venue Note(s))"));
    QVERIFY2(penrith.isValid(), qPrintable(childTexts(venueTree(), QModelIndex()).join(QLatin1String(" | "))));
    QCOMPARE(childTexts(venueTree(), penrith), QStringList{row});

    clickTreeRow(row);
    QCOMPARE(answerer.seenTitles(), QStringList());
    QCOMPARE(child<QDateEdit>("dateEditNoteDate")->date(), day);
    // The summary comes from the note's own answer, not from the list, which says "Opening hours".
    // This shows that the note was really loaded.
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Fan fixed"));
}

void TestVenueNoteDlg::noteListedUnderItsOwnVenuesOnly_data()
{
    QTest::addColumn<QJsonArray>("venueIds");
    QTest::addColumn<QStringList>("listedUnder");
    // 4294967297 and 4294967299 are 1 (Penrith) and 3 (Manly) cut to 32 bits: venues this
    // program does not know, so the note is listed under neither.
    QTest::newRow("a venue beyond 32 bits beside a known one")
        << QJsonArray{2, 4294967297LL} << QStringList{"Albany (u2) (1 Venue Note(s))"};
    // Sent to venues beyond this administrator's sight only: listed under none he sees.
    QTest::newRow("venues beyond sight only") << QJsonArray{5, 4294967299LL} << QStringList();
    // Only the 3 is a venue known here. Cut to 32 bits, the other two would read 3 and 1, so Manly
    // would count the note twice and Penrith once.
    QTest::newRow("a known venue twice over") << QJsonArray{3, 4294967299LL, 4294967297LL}
                                               << QStringList{"Manly (u3) (1 Venue Note(s))"};
}

// Compares which venue rows carry a count, after one note was listed with the row's venue ids.
void TestVenueNoteDlg::noteListedUnderItsOwnVenuesOnly()
{
    QFETCH(QJsonArray, venueIds);
    QFETCH(QStringList, listedUnder);
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                          {"noteDbId", 7}, {"noteDate", "2024-03-01T09:15:00"}, {"summary", "Fan fixed"}, {"venues", venueIds}}})));
    makeDialog();
    // A venue row shows its count of notes only when it has any.
    QStringList listed;
    for (const QString &row : QStringList{"Penrith (u1)", "Albany (u2)", "Manly (u3)"}) {
        // Found by its start, because whether a count follows the name is the very thing to find
        // out.
        const QModelIndex venueRow = findItemTextStart(venueTree(), row);
        QVERIFY2(venueRow.isValid(), qPrintable(row));
        // A row that is just the name has no notes. One that has grown a count is collected with
        // it, so that the number is compared as well.
        if (venueRow.data().toString() != row)
            listed << venueRow.data().toString();
    }
    QCOMPARE(listed, listedUnder);
}

// A note whose id goes beyond 32 bits is opened and resent by its whole id, never as the note
// its id cut to 32 bits names (note 1).
void TestVenueNoteDlg::noteIdBeyond32BitsIsOpenedAndResentWhole()
{
    // 2 to the power of 32, plus 1: its lower 32 bits alone are 1.
    const QString wholeId = QStringLiteral("4294967297");
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                          {"noteDbId", 4294967297LL}, {"noteDate", "2024-05-02T10:00:00"}, {"summary", "Far note"}, {"venues", QJsonArray{1}}}})));
    QJsonObject farNote = storedNote(true);
    farNote.insert(QStringLiteral("summary"), QStringLiteral("Far note"));
    m_server.setRoute("/api/Notes/" + wholeId, FakeReply::json(ApiEnvelope::success(farNote)));
    // Note 1 can be read as well, so a shortened id would meet a good answer here and not an
    // error. The requests counted at the end would give it away.
    m_server.setRoute(QStringLiteral("/api/Notes/1"), FakeReply::json(ApiEnvelope::success(storedNote(true))));
    makeDialog();
    auto *tree = child<QTreeView>("treeViewVenueFilter");
    const QModelIndex row = findItemText(tree->model(), QStringLiteral("2024-05-02 - Far note"));
    QVERIFY2(row.isValid(), "the note is not listed");
    ModalAnswerer answerer;
    UserDuringWork::clickItem(tree, row);
    // Waits for the request, because the click need not have been worked off when the call
    // returns.
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/api/Notes/" + wholeId).size(), 1, TestBudgets::ComingMs);
    QCOMPARE(requestsTo("/api/Notes/" + wholeId).first().query.queryItemValue("noteDbId"), wholeId);
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Far note"));

    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(child<QPushButton>("pushButtonResendNote"));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTitles(), QStringList{"Note Resent"}, TestBudgets::ComingMs);
    // The resend route has no answer of its own, so the default success serves it; what counts is
    // the id in the path.
    QCOMPARE(requestsTo("/api/Notes/Resend/" + wholeId).size(), 1);
    QVERIFY(requestsTo(QStringLiteral("/api/Notes/1")).isEmpty());
    QVERIFY(requestsTo(QStringLiteral("/api/Notes/Resend/1")).isEmpty());
}

// Loads notes by calling the slot directly and checks that a stored note is shown whole, cannot be
// edited, and gives way to an empty form for a new note.
void TestVenueNoteDlg::storedNoteIsShownReadOnly()
{
    makeDialog();
    // A signature is stored on purpose. Were it appended when the loaded note ticks the e-mail
    // box, it would show in the details compared below.
    QSettings().setValue(QStringLiteral("SignatureContent"), QStringLiteral("<p>SIGNATURE</p>"));
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 7));
    QCOMPARE(child<QDateEdit>("dateEditNoteDate")->date(), QDate(2024, 3, 1));
    QCOMPARE(child<QComboBox>("comboBoxNoteType")->currentText(), QStringLiteral("Maintenance"));
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Fan fixed"));
    auto *details = child<MRichTextEdit>("textEditDetails");
    QCOMPARE(details->f_textedit->toPlainText(), QStringLiteral("Replaced the fan"));
    QVERIFY(details->f_textedit->isReadOnly());
    // Ticked because the note was e-mailed, and disabled because that is past and cannot be
    // changed.
    QVERIFY(child<QCheckBox>("checkBoxEmailRecipients")->isChecked());
    QVERIFY(!child<QCheckBox>("checkBoxEmailRecipients")->isEnabled());
    // The loaded box neither appends the signature nor looks up the sender.
    QVERIFY(requestsTo(QStringLiteral("/api/Common/getAdminUserContactDetails/5")).isEmpty());
    // Jo has no address and is listed all the same: this is the record of who was chosen, not of
    // who got an e-mail.
    QCOMPARE(recipientRows(), (QStringList{"1|Penrith|Penrith|s1@x.test", "3|Manly|Jo|"}));
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QStringLiteral("2"));
    // A stored attachment has no file on this computer, so its bare name stands in place of a
    // path.
    QCOMPARE(child<Kalvex::DropableFrame>("frameAttachments")->attachmentPaths(),
             QStringList{"invoice.pdf"});
    // Add and Resend change places: a stored note can be sent again but not added again. Create
    // New Note is the way back.
    QVERIFY(child<QPushButton>("pushButtonResendNote")->isVisible());
    QVERIFY(!child<QPushButton>("pushButtonAddNoteToDatabase")->isVisible());
    QVERIFY(child<QPushButton>("pushButtonCreateNewNote")->isVisible());
    QVERIFY(!child<QGroupBox>("groupBoxContactNameWidgets")->isVisible());
    QVERIFY(child<QLineEdit>("lineEditSummary")->isReadOnly());

    // A note that was not e-mailed hides "Resend Note" again.
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 8));
    QVERIFY(!child<QPushButton>("pushButtonResendNote")->isVisible());
    QJsonObject retired = storedNote(false);
    // A type that is no longer among those the server lists. The note must still open, and the
    // type box must be empty, not left on the type of the note before.
    retired.insert("noteType", "Retired type");
    m_server.setRoute(QStringLiteral("/api/Notes/8"), FakeReply::json(ApiEnvelope::success(retired)));
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 8));
    QCOMPARE(child<QComboBox>("comboBoxNoteType")->currentText(), QString());

    // Undoes the read-only state: the details can be edited, the Add button is back and the
    // recipients of the stored note are gone.
    child<QPushButton>("pushButtonCreateNewNote")->click();
    QVERIFY(child<QPushButton>("pushButtonAddNoteToDatabase")->isVisible());
    QVERIFY(!details->f_textedit->isReadOnly());
    QVERIFY(recipientRows().isEmpty());
}

void TestVenueNoteDlg::storedNoteListsOnlyTheVisibleVenuesContacts_data()
{
    QTest::addColumn<qint64>("otherVenueId");
    // No venue has the id 9 among the three this administrator is given.
    QTest::newRow("a venue beyond sight") << qint64(9);
    // Manly's id cut to 32 bits: a venue this program does not know, not Manly.
    QTest::newRow("a venue beyond 32 bits") << qint64(4294967299LL);
}

void TestVenueNoteDlg::storedNoteListsOnlyTheVisibleVenuesContacts()
{
    QFETCH(qint64, otherVenueId);
    // Sent to Penrith and to Perth, a venue this administrator may not see.
    QJsonObject note = storedNote(true);
    // Replaces the contacts of the stored note. The first is the control: it must stay when the
    // second is left out.
    note.insert(QStringLiteral("noteContacts"),
                QJsonArray{QJsonObject{{"venueDbId", 1}, {"venueName", "Penrith"}, {"name", "Penrith"},
                                       {"email", "s1@x.test"}},
                           QJsonObject{{"venueDbId", otherVenueId}, {"venueName", "Perth"}, {"name", "Pat Perth"},
                                       {"email", "pat@perth.test"}}});
    m_server.setRoute(QStringLiteral("/api/Notes/9"), FakeReply::json(ApiEnvelope::success(note)));
    makeDialog();
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 9));
    // Perth's contact appears neither in the list nor in the count, so the number does not hint at
    // a hidden recipient.
    QCOMPARE(recipientRows(), QStringList{"1|Penrith|Penrith|s1@x.test"});
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QStringLiteral("1"));
}

// A draft is at stake when another note is loaded. The three answers are tried in turn on the same
// draft: Cancel, Yes with a save that fails, and No.
void TestVenueNoteDlg::loadingAnotherNoteAsksFirst()
{
    makeDialog();
    child<QLineEdit>("lineEditSummary")->setText(QStringLiteral("draft"));
    // One typed key after setText, since only typing makes QLineEdit emit textEdited; the draft
    // then reads "draft!".
    QTest::keyClicks(child<QLineEdit>("lineEditSummary"), QStringLiteral("!"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Cancel);
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 7));
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("draft!"));
    QCOMPARE(answerer.seenTexts(),
             QStringList{"Would you like to save your changes before loading this note?"});
    // Yes tries to save. No type is chosen, so the save is refused and the load is given up, which
    // takes three boxes and three answers.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 7));
    // The titles seen since the start are still there, so the first, from the Cancel above, is
    // skipped.
    QCOMPARE(answerer.seenTitles().mid(1), (QStringList{"Save Changes", "Type Not Selected", "Not Saved"}));
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("draft!"));
    // No gives up the draft, and this time the note is loaded.
    answerer.pressButton(QMessageBox::No);
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 7));
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Fan fixed"));
}

void TestVenueNoteDlg::failedLoadHidesResend_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << ApiEnvelope::failure(QStringLiteral("Gone")) << "Gone";
    // A note deleted since it was listed: no empty note, dated today, stands for it.
    QTest::newRow("not there") << ApiEnvelope::success(QJsonValue::Null)
                               << "The note 11 could not be read: it is not there.";
    QTest::newRow("not there, an empty note") << ApiEnvelope::success(QJsonObject())
                                              << "The note 11 could not be read: it is not there.";
    // A note whose values come in another form is not read: never today's date, a note
    // without recipients or attachments, or one that was not e-mailed.
    const auto changed = [](const QString &member, const QJsonValue &value) {
        QJsonObject note = storedNote(true);
        note.insert(member, value);
        return ApiEnvelope::success(note);
    };
    const QString unread = QStringLiteral("The server's answer could not be read: its member ");
    // Not the form the server otherwise uses, and it could be read as February or November. It
    // must be refused, not guessed at.
    QTest::newRow("date in another form") << changed("noteDate", "02/11/2026 09:00") << unread + "resource.noteDate ";
    QTest::newRow("recipients as an object") << changed("noteContacts", QJsonObject{{"venueDbId", 1}})
                                             << unread + "resource.noteContacts ";
    QTest::newRow("attachments as an object") << changed("noteAttachments", QJsonObject())
                                              << unread + "resource.noteAttachments ";
    // Recipients or attachments that the note does not carry are no note without them.
    QTest::newRow("recipients null") << changed("noteContacts", QJsonValue::Null)
                                     << unread + "resource.noteContacts is null";
    QTest::newRow("attachments null") << changed("noteAttachments", QJsonValue::Null)
                                      << unread + "resource.noteAttachments is null";
    for (const char *member : {"noteContacts", "noteAttachments"}) {
        // A copy for each member, so that one removal does not carry over into the next row.
        QJsonObject note = storedNote(true);
        note.remove(QLatin1String(member));
        QTest::newRow(qPrintable(QStringLiteral("%1 left out").arg(QLatin1String(member))))
            << ApiEnvelope::success(note) << unread + "resource." + QLatin1String(member) + " is missing";
    }
    QTest::newRow("e-mailed as a number") << changed("recipientsEmailed", 1) << unread + "resource.recipientsEmailed ";
    // The lambda is called on the spot, which allows a note to be changed inside the expression
    // that makes the row.
    QTest::newRow("summary missing") << [&] {
        QJsonObject note = storedNote(true);
        note.remove("summary");
        return ApiEnvelope::success(note);
    }() << unread + "resource.summary is missing";
}

// A stored note that could not be read is told, and nothing of the note shown before stays
// as though it were this one; a new note starts clean.
void TestVenueNoteDlg::failedLoadHidesResend()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, reason);
    makeDialog();
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 7));
    QVERIFY(child<QPushButton>("pushButtonResendNote")->isVisible());
    m_server.setRoute(QStringLiteral("/api/Notes/11"), FakeReply::json(reply));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 11));
    QCOMPARE(answerer.seenTitles(), QStringList{"Note Not Read"});
    QCOMPARE(answerer.seenTexts().size(), 1);
    // Compared from the start only: several reasons in the data stop after the member's name and
    // leave the rest of the wording open.
    QVERIFY2(answerer.seenTexts().first().startsWith("The note could not be read.\n\n" + reason),
             qPrintable(answerer.seenTexts().first()));
    // Neither button may show. Resend would send the note loaded before, and Add would store the
    // words "Not read" as a new note.
    QVERIFY(!child<QPushButton>("pushButtonResendNote")->isVisible());
    QVERIFY(!child<QPushButton>("pushButtonAddNoteToDatabase")->isVisible());
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QStringLiteral("Not read"));
    auto *details = child<MRichTextEdit>("textEditDetails");
    QCOMPARE(details->f_textedit->toPlainText(), QStringLiteral("Not read"));
    QVERIFY(recipientRows().isEmpty());
    // Checked apart from being empty, because an empty list would say that the note had no
    // recipients, and that is not known.
    QVERIFY(TARNCommon::isNotRead(child<QTreeView>("treeViewVenuesForNote")));
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QStringLiteral("Not read"));
    QVERIFY(child<Kalvex::DropableFrame>("frameAttachments")->attachmentPaths().isEmpty());
    QVERIFY(!child<QCheckBox>("checkBoxEmailRecipients")->isChecked());
    QCOMPARE(child<QComboBox>("comboBoxNoteType")->currentText(), QString());

    // The words "Not read" and the marks must both go, or they would end up in the new note.
    child<QPushButton>("pushButtonCreateNewNote")->click();
    QCOMPARE(child<QLineEdit>("lineEditSummary")->text(), QString());
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QStringLiteral("0"));
    QVERIFY(!TARNCommon::isNotRead(child<QTreeView>("treeViewVenuesForNote")));
    QVERIFY(!TARNCommon::isNotRead(child<QLineEdit>("lineEditSummary")));
}

void TestVenueNoteDlg::attachments_data()
{
    // The name the server gives, the name the file must get on disk, whether it is opened, and the
    // boxes expected. The two names differ where the first could lead out of the folder.
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("plain") << "invoice.pdf" << "invoice.pdf" << true << QStringList();
    // Everything up to the last slash is dropped and the space becomes an underscore, leaving one
    // plain file name in the user's folder.
    QTest::newRow("folder parts") << "../../etc/evil name.pdf" << "evil_name.pdf" << true << QStringList();
    // Backslashes count as separators too, on whatever platform the test runs.
    QTest::newRow("windows folders") << "C:\\Users\\x\\a.txt" << "a.txt" << true << QStringList();
    QTest::newRow("picture") << "photo.JPEG" << "photo.JPEG" << true << QStringList();
    // A name without a type is not known to be a document: saved, not opened.
    QTest::newRow("dot dot") << ".." << "attachment" << false << QStringList{"Attachment Saved"};
    // With no usable name the file is called "attachment". It is kept, so that the content is not
    // lost.
    QTest::newRow("empty") << "" << "attachment" << false << QStringList{"Attachment Saved"};
    QTest::newRow("program") << "setup.exe" << "setup.exe" << false << QStringList{"Attachment Saved"};
    // The type is in capitals, here and in "photo.JPEG" above: letter case makes no difference to
    // whether a file is opened.
    QTest::newRow("script") << "tidy.PS1" << "tidy.PS1" << false << QStringList{"Attachment Saved"};
    QTest::newRow("help file") << "manual.chm" << "manual.chm" << false << QStringList{"Attachment Saved"};
    QTest::newRow("disk image") << "fix.iso" << "fix.iso" << false << QStringList{"Attachment Saved"};
    QTest::newRow("click-once") << "tool.appref-ms" << "tool.appref-ms" << false
                                << QStringList{"Attachment Saved"};
    QTest::newRow("macro workbook") << "stock.xlsm" << "stock.xlsm" << false
                                    << QStringList{"Attachment Saved"};
}

// Asks for an attachment and checks the file written, and whether it was opened or just saved with
// a message.
void TestVenueNoteDlg::attachments()
{
    QFETCH(QString, serverName);
    QFETCH(QString, fileName);
    QFETCH(bool, opened);
    QFETCH(QStringList, titles);
    makeDialog();
    m_server.setRoute(QStringLiteral("/api/Notes/getNoteAttachment"),
                      FakeReply::json(ApiEnvelope::success(QJsonObject{
                          {"attachmentName", serverName},
                          {"base64content", QString::fromLatin1(QByteArray("content").toBase64())}})));
    // Takes the place of the desktop's viewer before the call, so that opening a file is recorded
    // and starts no program.
    OpenedUrlRecorder recorder;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The name passed in is not used: the file gets the name from the server's answer. The 7 is
    // the length of "content".
    TARN_CALL_BY_NAME(m_dialog.data(), "openAttachmentDbId", Q_ARG(qint64, 70),
                      Q_ARG(QString, QStringLiteral("ignored")), Q_ARG(qlonglong, 7));
    const QString path = QDir(TestEnvironment::userFilesDir()).filePath(fileName);
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes/getNoteAttachment")).first().query.queryItemValue("noteAttachmentDbId"),
             QStringLiteral("70"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("content"));
    QCOMPARE(recorder.urls(), opened ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>());
    QCOMPARE(answerer.seenTitles(), titles);
    // When the file is not opened, the message must say where it was saved, since nothing else
    // shows the user where it is.
    if (!opened)
        QVERIFY(answerer.seenTexts().first().contains(QDir::toNativeSeparators(path)));
    // Cleared away because several rows share a name: a file left from one row would be in the way
    // of the next.
    QFile::remove(path);
}

// Three failures in a row in the same dialog: the file's place is taken, the server refuses, and
// the attachment is gone. Each must raise its box and open nothing.
void TestVenueNoteDlg::attachmentCopyInUse()
{
    makeDialog();
    // "eA==" is the Base64 of the single letter x, which fits the size of 1 passed below.
    m_server.setRoute(QStringLiteral("/api/Notes/getNoteAttachment"),
                      FakeReply::json(ApiEnvelope::success(QJsonObject{{"attachmentName", "busy.pdf"}, {"base64content", "eA=="}})));
    // The path the opener itself would choose for this name, so that the obstacle stands exactly
    // where the file would go.
    const QString path = Kalvex::TempFileOpener::pathFor(QStringLiteral("busy.pdf"));
    // A folder of that name cannot be removed, as a copy open in a viewer on Windows.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    OpenedUrlRecorder recorder;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(m_dialog.data(), "openAttachmentDbId", Q_ARG(qint64, 71),
                      Q_ARG(QString, QString()), Q_ARG(qlonglong, 1));
    QCOMPARE(answerer.seenTitles(), QStringList{"Temp File Exists"});
    QVERIFY(recorder.urls().isEmpty());
    // Removed before the next call, so that the boxes below have their own causes.
    QDir(path).removeRecursively();

    m_server.setRoute(QStringLiteral("/api/Notes/getNoteAttachment"), FakeReply::json(ApiEnvelope::failure("No such attachment")));
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(m_dialog.data(), "openAttachmentDbId", Q_ARG(qint64, 72),
                      Q_ARG(QString, QString()), Q_ARG(qlonglong, 1));
    QCOMPARE(answerer.seenTitles(), QStringList{"Download Error"});
    QVERIFY(answerer.seenTexts().first().contains(QStringLiteral("No such attachment")));
    QVERIFY(recorder.urls().isEmpty());

    // An attachment deleted since the note was read: told, and no empty file is left for it.
    m_server.setRoute(QStringLiteral("/api/Notes/getNoteAttachment"), FakeReply::json(ApiEnvelope::success(QJsonValue::Null)));
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(m_dialog.data(), "openAttachmentDbId", Q_ARG(qint64, 73),
                      Q_ARG(QString, QString()), Q_ARG(qlonglong, 1));
    QCOMPARE(answerer.seenTitles(), QStringList{"Download Error"});
    QCOMPARE(answerer.seenTexts().first(),
             QStringLiteral("The attachment could not be read.\n\nThe attachment 73 could not be read: it is not there."));
    QVERIFY(recorder.urls().isEmpty());
    // "attachment" is the name used when the server gives none. A null answer has no name, so this
    // is where an empty file would have been left.
    QVERIFY(!QFile::exists(QDir(TestEnvironment::userFilesDir()).filePath(QStringLiteral("attachment"))));
}

// A stored note's attachment that the user double-clicks is asked for by its whole id: one
// beyond 32 bits is not asked for as the attachment its id cut to 32 bits names (70, the
// note's other attachment here), and the file the answer holds is opened.
void TestVenueNoteDlg::attachmentOpenedByDoubleClick_data()
{
    QTest::addColumn<qint64>("attachmentId");
    QTest::newRow("id of 32 bits") << qint64(71);
    // 2 to the power of 32, plus 70: cut to 32 bits it is 70, the id of invoice.pdf.
    QTest::newRow("id beyond 32 bits") << qint64(4294967366LL);
}

// Goes the user's whole way, from the click on the note in the tree to the double click on the
// attachment, so the id passes through every step in between.
void TestVenueNoteDlg::attachmentOpenedByDoubleClick()
{
    QFETCH(qint64, attachmentId);
    m_server.setRoute(QStringLiteral("/api/Notes/getAllNotesSummary"),
                      FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                          {"noteDbId", 7}, {"noteDate", "2024-03-01T09:15:00"}, {"summary", "Fan fixed"}, {"venues", QJsonArray{1}}}})));
    QJsonObject note = storedNote(true);
    // Two attachments, and the second is the one opened. Asking for the first in its place would
    // be answered too, so the id in the request has to be checked.
    note.insert(QStringLiteral("noteAttachments"),
                QJsonArray{QJsonObject{{"noteAttachmentDbId", 70}, {"attachmentName", "invoice.pdf"}, {"attachmentSizeBytes", 2048}},
                           QJsonObject{{"noteAttachmentDbId", attachmentId}, {"attachmentName", "plan.pdf"}, {"attachmentSizeBytes", 4096}}});
    m_server.setRoute(QStringLiteral("/api/Notes/7"), FakeReply::json(ApiEnvelope::success(note)));
    m_server.setRoute(QStringLiteral("/api/Notes/getNoteAttachment"),
                      FakeReply::json(ApiEnvelope::success(QJsonObject{
                          {"attachmentName", "plan.pdf"}, {"base64content", QString::fromLatin1(QByteArray("plan").toBase64())}})));
    makeDialog();
    // The clicks below go to positions on screen, which a window has once it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.data()));
    auto *tree = child<QTreeView>("treeViewVenueFilter");
    const QModelIndex row = findItemText(tree->model(), QStringLiteral("2024-03-01 - Fan fixed"));
    QVERIFY2(row.isValid(), "the note is not listed");
    UserDuringWork::clickItem(tree, row);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/api/Notes/7")).size(), 1, TestBudgets::ComingMs);
    auto *frame = child<Kalvex::DropableFrame>("frameAttachments");
    QCOMPARE(frame->attachmentPaths(), (QStringList{"invoice.pdf", "plan.pdf"}));

    const QString path = QDir(TestEnvironment::userFilesDir()).filePath(QStringLiteral("plan.pdf"));
    // A failed check returns from the test at once; the guard removes the file on that way out as
    // well.
    const auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
    OpenedUrlRecorder recorder;
    ModalAnswerer answerer;
    auto *attachments = frame->findChild<QTreeView *>(QStringLiteral("treeViewAttachments"));
    // Row 1 is plan.pdf, as the order of the paths above has shown.
    UserDuringWork::doubleClickItem(attachments, attachments->model()->index(1, 0));
    const QList<FakeRequest> asked = requestsTo(QStringLiteral("/api/Notes/getNoteAttachment"));
    QVERIFY2(asked.size() == 1, qPrintable(QStringLiteral("%1 requests for the attachment").arg(asked.size())));
    const QString askedId = asked.first().query.queryItemValue(QStringLiteral("noteAttachmentDbId"));
    // The id is compared as text, whole as it was sent, and the message names both ids so that a
    // shortened one can be recognised.
    QVERIFY2(askedId == QString::number(attachmentId),
             qPrintable(QStringLiteral("the attachment %1 was asked for as attachment %2").arg(attachmentId).arg(askedId)));
    QCOMPARE(recorder.urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(answerer.seenTitles(), QStringList());
}

void TestVenueNoteDlg::failedAttachmentCallWritesNothing_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("status");
    // A good attachment inside a failed call: a file with this content would mean that the status
    // had been passed over.
    const QJsonObject attachment{{"attachmentName", "kept.pdf"},
                                 {"base64content", QString::fromLatin1(QByteArray("content").toBase64())}};
    for (const FailedCallReply &failed : failedCallReplies(attachment))
        QTest::newRow(qPrintable(failed.tag)) << failed.reply << failed.status;
    // Content that is not there, or of another form, is no file: none is written or opened.
    const auto withContent = [](const QJsonValue &content) {
        return FakeReply::json(ApiEnvelope::success(QJsonObject{{"attachmentName", "kept.pdf"}, {"base64content", content}}));
    };
    // Null content counts as an attachment that is not there, and the message gives its id. The
    // other forms are told as an unreadable answer that names the member.
    QTest::newRow("content null") << withContent(QJsonValue::Null) << "The attachment 74 could not be read: it is not there.";
    QTest::newRow("content a number") << withContent(12) << "resource.base64content";
    QTest::newRow("content empty") << withContent("") << "resource.base64content";
    QTest::newRow("content no Base64") << withContent("not base64!") << "resource.base64content";
    QTest::newRow("name a number") << FakeReply::json(ApiEnvelope::success(QJsonObject{
                                          {"attachmentName", 5}, {"base64content", QString::fromLatin1(QByteArray("x").toBase64())}}))
                                   << "resource.attachmentName";
}

// Whatever is wrong with the answer, the result is the same: one box, nothing opened, and no file
// under the name the answer gave.
void TestVenueNoteDlg::failedAttachmentCallWritesNothing()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, status);
    makeDialog();
    m_server.setRoute(QStringLiteral("/api/Notes/getNoteAttachment"), reply);
    OpenedUrlRecorder recorder;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(m_dialog.data(), "openAttachmentDbId", Q_ARG(qint64, 74),
                      Q_ARG(QString, QString()), Q_ARG(qlonglong, 7));
    QCOMPARE(answerer.seenTitles(), QStringList{"Download Error"});
    QVERIFY2(answerer.seenTexts().first().startsWith(QStringLiteral("The attachment could not be read.")),
             qPrintable(answerer.seenTexts().first()));
    QVERIFY2(answerer.seenTexts().first().contains(status), qPrintable(answerer.seenTexts().first()));
    QVERIFY(recorder.urls().isEmpty());
    QVERIFY(!QFile::exists(QDir(TestEnvironment::userFilesDir()).filePath(QStringLiteral("kept.pdf"))));
}

void TestVenueNoteDlg::resend_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    // Success and refusal are clear answers. The remaining rows leave it open whether the e-mails
    // went out, and so share one title.
    QTest::newRow("sent") << FakeReply::json(ApiEnvelope::success(QJsonObject())) << "Note Resent";
    QTest::newRow("refused") << FakeReply::json(ApiEnvelope::failure("Mail down")) << "Resend Note Failed";
    // The e-mails may have gone out all the same: the user is told, and nothing is resent.
    QTest::newRow("server error") << FakeReply::withStatus(500, "") << "Resend Not Confirmed";
    QTest::newRow("dropped after the request") << FakeReply::drop() << "Resend Not Confirmed";
    QTest::newRow("time-out") << FakeReply::never() << "Resend Not Confirmed";
}

// Presses Resend twice, the second time with a server that would accept, and counts the requests
// that arrive.
void TestVenueNoteDlg::resend()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    makeDialog();
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 7));
    m_server.setRoute(QStringLiteral("/api/Notes/Resend/7"), reply);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // Short only for the row in which the server never answers, and put back right after the
    // click, before the second resend.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    child<QPushButton>("pushButtonResendNote")->click();
    Kalvex::setWaitLimitForTesting(0);
    // Room for a repeat to arrive, were one sent.
    QTest::qWait(300);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    // A refusal says why: the server's reason stands in the details.
    if (title == QLatin1String("Resend Note Failed"))
        QVERIFY2(answerer.seenDetails().first().contains(QStringLiteral("Mail down")),
                 qPrintable(answerer.seenDetails().first()));
    const QList<FakeRequest> sent = requestsTo(QStringLiteral("/api/Notes/Resend/7"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    // The note is named by the path; the body has no members.
    QCOMPARE(QJsonDocument::fromJson(sent.first().body).object(), QJsonObject());

    // Resend pressed again: a resend that may have gone out is not sent a second time from
    // this window, and the box says so; any other is sent again.
    const bool mayHaveGone = title == QLatin1String("Resend Not Confirmed");
    m_server.setRoute(QStringLiteral("/api/Notes/Resend/7"), FakeReply::json(ApiEnvelope::success(QJsonObject())));
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    child<QPushButton>("pushButtonResendNote")->click();
    QTest::qWait(300);
    QCOMPARE(answerer.seenTitles(), QStringList{mayHaveGone ? QStringLiteral("Not Sent Again") : QStringLiteral("Note Resent")});
    if (mayHaveGone)
        QVERIFY2(answerer.seenTexts().first().contains(QLatin1String("may have been made")),
                 qPrintable(answerer.seenTexts().first()));
    // One after an outcome in doubt, since the second press was held back. Two after a success or
    // a refusal, where the first outcome was known.
    QCOMPARE(requestsTo(QStringLiteral("/api/Notes/Resend/7")).size(), mayHaveGone ? 1 : 2);
}

void TestVenueNoteDlg::resendReachesOnlyVenuesInSight_data()
{
    QTest::addColumn<QList<int>>("contactVenues"); // one contact at each; 9 is Perth, out of sight
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("title");
    QTest::newRow("every contact in sight") << QList<int>{1, 3} << QStringList{"1|Penrith|Contact 1|c1@x.test", "3|Manly|Contact 3|c3@x.test"}
                                            << "Note Resent";
    // The server would send the note to the whole list again, Perth's licensee included.
    QTest::newRow("a contact out of sight") << QList<int>{1, 9} << QStringList{"1|Penrith|Contact 1|c1@x.test"}
                                            << "Resend Refused";
    // With no recipient left to show, the list is empty, and still the resend is refused and not
    // taken as having nothing to do.
    QTest::newRow("every contact out of sight") << QList<int>{9} << QStringList() << "Resend Refused";
}

// A stored note is shown with the recipients the administrator may see; one that went to
// further venues is not sent again at his word, and he is told why.
void TestVenueNoteDlg::resendReachesOnlyVenuesInSight()
{
    QFETCH(QList<int>, contactVenues);
    QFETCH(QStringList, listed);
    QFETCH(QString, title);
    QJsonArray contacts;
    // One contact for each venue id. Venue 9 is missing from m_venues, so its name is given here;
    // the others take theirs from the map.
    for (int venueId : contactVenues)
        contacts.append(QJsonObject{{"venueDbId", venueId},
                                    {"venueName", venueId == 9 ? QStringLiteral("Perth") : m_venues.value(venueId).name},
                                    {"name", QStringLiteral("Contact %1").arg(venueId)},
                                    {"email", QStringLiteral("c%1@x.test").arg(venueId)}});
    QJsonObject note = storedNote(true);
    note.insert(QStringLiteral("noteContacts"), contacts);
    m_server.setRoute(QStringLiteral("/api/Notes/12"), FakeReply::json(ApiEnvelope::success(note)));
    makeDialog();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.data()));
    TARN_CALL_BY_NAME(m_dialog.data(), "updateFromNote", Q_ARG(qint64, 12));
    QCOMPARE(recipientRows(), listed);
    QCOMPARE(child<QLabel>("labelNumEntries")->text(), QString::number(listed.size()));
    auto *resend = child<QPushButton>("pushButtonResendNote");
    // The button is shown even where the resend will be refused: the refusal comes with the press,
    // so that the user learns the reason.
    QVERIFY(resend->isVisible());
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(resend);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    const QList<FakeRequest> sent = requestsTo(QStringLiteral("/api/Notes/Resend/12"));
    // A refusal is made in the dialog, and no request leaves it.
    QCOMPARE(sent.size(), title == QLatin1String("Note Resent") ? 1 : 0);
    if (sent.isEmpty()) {
        // A warning, since the user's request was turned down by a rule and nothing failed on the
        // way.
        QCOMPARE(answerer.seenIcons().first(), QMessageBox::Warning);
        QVERIFY2(answerer.seenTexts().first().contains(QStringLiteral("venues you may not see")),
                 qPrintable(answerer.seenTexts().first()));
    }
}

// Makes the program's entry point for this class. The moc file is included after it because a
// class with Q_OBJECT that is defined in a .cpp file needs its generated code in the same file.
TARN_TEST_MAIN(TestVenueNoteDlg)
#include "tst_venuenotedlg.moc"
