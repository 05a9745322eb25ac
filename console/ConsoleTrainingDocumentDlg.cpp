#include "ConsoleTrainingDocumentDlg.h"

#include "APICall.h"
#include "ConsoleCallLog.h"
#include "ConsoleScriptCall.h"
#include "DeploymentConfig.h"
#include "DesktopOpener.h"
#include "ApiListLoad.h"
#include "BusyScreen.h"
#include "FittedMessageBox.h"
#include "IdIn.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "TARNServer.h"
#include "UnconfirmedChange.h"
#include "UnconfirmedChangeGuard.h"
#include "WindowSettings.h"
#include "WholeText.h"

#include <QProgressDialog>
#include <QDate>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QUrl>

const char *const ConsoleTrainingDocumentDlg::FilesHostKey = "consoleFiles/webHost";

namespace {

const char *const SettingsGroup = "ConsoleTrainingDocumentDlg";
const int StaffTypesTimeoutMs = 10000;
const int ReadTimeoutMs = 3000;
const int WriteTimeoutMs = 20000;
const char *const SetupStaff = "Setup Staff";

void selectText(QComboBox *box, const QString &text)
{
    // A choice whose list was not read keeps saying so.
    if (TARNCommon::isNotRead(box))
        return;
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Addresses are stored without their scheme.
QString withoutScheme(QString address)
{
    if (address.startsWith(QLatin1String("http://")))
        address.remove(0, 7);
    if (address.startsWith(QLatin1String("https://")))
        address.remove(0, 8);
    return address;
}

} // namespace

ConsoleTrainingDocumentDlg::ConsoleTrainingDocumentDlg(const QString &equipmentCode,
                                                       const QString &equipmentName,
                                                       const QString &equipmentType, QWidget *parent)
    : QDialog(parent)
{
    Q_UNUSED(equipmentType)
    ui.setupUi(this);
    loadStaffTypesAndEquipment();
    ui.lineEditDocumentName->setText(QStringLiteral("%1 (%2)").arg(equipmentName, equipmentCode));
    ui.dateTimeEditReleaseDateUTC->setDate(QDate::currentDate());
    ui.lineEditVersion->setText(QStringLiteral("1.0"));
    ui.checkBoxNonSetupStaff->setChecked(true);
    ui.checkBoxEquipmentSpecific->setChecked(true);
    ui.comboBoxEquipment->setEnabled(true);
    selectText(ui.comboBoxEquipment, equipmentCode);
    ui.checkBoxCurrent->setChecked(true);
}

ConsoleTrainingDocumentDlg::ConsoleTrainingDocumentDlg(Kalvex::ReadId trainingDocumentDbId, QWidget *parent)
    : QDialog(parent)
    , trainingDocumentDbId(trainingDocumentDbId)
{
    ui.setupUi(this);
    loadStaffTypesAndEquipment();
    loadExistingDocument();
}

ConsoleTrainingDocumentDlg::ConsoleTrainingDocumentDlg(QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    loadStaffTypesAndEquipment();
    ui.dateTimeEditReleaseDateUTC->setDate(QDate::currentDate());
}

ConsoleTrainingDocumentDlg::~ConsoleTrainingDocumentDlg()
{
    Kalvex::WindowSettings(QString::fromLatin1(SettingsGroup)).saveWindowGeometry(this);
}

void ConsoleTrainingDocumentDlg::loadStaffTypesAndEquipment()
{
    // The choices show their lists from the start, so that a list that could not be read
    // says so where its choice stands.
    ui.comboBoxStaffType->setModel(&staffTypeModel);
    ui.comboBoxEquipment->setModel(&equipmentCodeModel);

    ConsoleScriptCall staffTypes(QStringLiteral("getAllStaffTypes.php"),
                                 QStringLiteral("ConsoleTrainingDocumentDlg::loadStaffTypesAndEquipment"),
                                 __LINE__);
    staffTypes.withTimeoutMs(StaffTypesTimeoutMs).withoutLogLine().readsOnly().readsLists(
        {QStringLiteral("staffTypes")});
    const bool typesRead = staffTypes.run();
    qDebug() << "callError: " << staffTypes.transportError();
    qDebug() << "response: " << staffTypes.body();
    // Each staff type's name and id as the script sends them: a type of another form is not
    // offered (a document would be filed under id 0), and a reply without its list of types
    // is no empty list: the list is not read.
    const Kalvex::ReplyReader typesReader =
        Kalvex::ReplyReader::ofValue(staffTypes.reply(), QStringLiteral("getAllStaffTypes.php"));
    QList<QPair<QString, Kalvex::ReadId>> types;
    if (typesRead) {
        for (const Kalvex::ReplyValue &type : typesReader.root()[QStringLiteral("staffTypes")].list())
            types.append({type[QStringLiteral("staffType")].text(), type[QStringLiteral("staffTypeDbId")].id()});
    }
    if (typesRead && !typesReader.failed()) {
        for (const auto &type : qAsConst(types)) {
            auto *item = new QStandardItem(type.first);
            item->setData(Kalvex::IdOut::variant(type.second), StaffTypeIdRole);
            staffTypeModel.appendRow(item);
        }
    } else if (typesRead) {
        TARNCommon::showReadFailure(nullptr, tr("Error Getting Data"), tr("The staff types"), typesReader.failure(),
                                    {ui.comboBoxStaffType});
    } else {
        staffTypes.showReadFailure(nullptr, tr("The staff types"), {ui.comboBoxStaffType});
    }

    TARNCommon::ApiListRequest request;
    request.resource = QStringLiteral("Equipment");
    request.call = "allEquipment";
    request.timeoutMs = ReadTimeoutMs;
    request.debugTitle = QStringLiteral("Error getting Equipment");
    request.what = tr("The equipment codes");
    request.failureText = tr("Sorry - I couldn't get Equipment Information.  Please try again.\n\n%1");
    request.views = {ui.comboBoxEquipment};
    const TARNCommon::ApiListReply equipment = TARNCommon::fetchApiList(request);
    // Each kind's code as the server sends it: a code of another form is no code to choose.
    const Kalvex::ReplyReader kinds =
        Kalvex::ReplyReader::ofValue(equipment.rows, QStringLiteral("allEquipment"), QStringLiteral("resource"));
    QStringList codes;
    for (const Kalvex::ReplyValue &kind : kinds.root().list())
        codes.append(kind[QStringLiteral("equipmentCode")].text());
    if (equipment.ok && kinds.failed())
        TARNCommon::showReadFailure(nullptr, tr("Error Getting Information"), request.what, kinds.failure(),
                                    request.views);
    else
        for (const QString &code : qAsConst(codes))
            equipmentCodeModel.appendRow(new QStandardItem(code));

    ui.frameFile->setMaximumAttachments(1);
    connect(ui.frameFile, &Kalvex::DropableFrame::itemAdded, this, [this](const QString &path) {
        addedFilePath = path;
        ui.lineEditURL->clear();
        ui.radioButtonFile->setChecked(true);
        ui.dateTimeEditReleaseDateUTC->setDate(QDate::currentDate());
    });
    connect(ui.frameFile, &Kalvex::DropableFrame::itemDoubleClicked, this,
            [this](Kalvex::ReadId dbId, const QString &name, qlonglong) { showAttachmentFile(dbId, name); });
    Kalvex::WindowSettings(QString::fromLatin1(SettingsGroup)).restoreWindowGeometry(this);
}

void ConsoleTrainingDocumentDlg::loadExistingDocument()
{
    QString errorText;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("TrainingDocuments"), Kalvex::UrlMaker("getTrainingDocument").segment(trainingDocumentDbId),
        &errorText, ReadTimeoutMs);
    const QString replyError = Kalvex::APICall::getErrorMessage(reply, errorText);
    if (!replyError.isEmpty()) {
        qDebug() << "Error getting Training Document";
        qDebug() << "Call Error: " << errorText;
        qDebug() << replyError;
    }
    // The document's values as the server sends them: a value of another form (a release time
    // in another form, a current flag that is no flag) fails the read, never a default in the
    // form that would be released in the stored document's place.
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue document = reader.resource();
    const bool documentThere = replyError.isEmpty() && document.isPresent() && !document.object().keys().isEmpty();
    const auto read = [&document](const char *member) { return document[QLatin1String(member)]; };
    QString nameText, versionText, address, filePath, staffTypeText, equipmentCodeText;
    QDateTime releasedAt;
    qint64 countryCode = 0;
    bool isCurrent = false;
    bool currentStored = false;
    if (documentThere) {
        nameText = read("docName").optionalText();
        // A record may hold no release time, no country and no current flag: each is shown as
        // stored (marked where the field cannot show it) and kept, a country as none.
        releasedAt = read("releaseDateUTC").optionalDateTime(QStringLiteral("yyyy-MM-ddThh:mm:ss"), Kalvex::WallClock::Utc).value_or(QDateTime());
        versionText = read("version").optionalText();
        address = read("trainingDocumentURL").optionalText();
        if (address.isEmpty())
            filePath = document[QStringLiteral("dataFilePath")].optionalText();
        staffTypeText = read("staffType").optionalText();
        equipmentCodeText = read("equipmentCode").optionalText();
        countryCode = read("countryCode").isPresent() ? read("countryCode").wholeNumber() : 0;
        currentStored = read("current").isPresent();
        isCurrent = currentStored && read("current").flag();
    }
    // Each value as it came too, to go back as stored.
    QHash<QString, QJsonValue> stored;
    if (documentThere && !reader.failed()) {
        for (const char *member : {"docName", "releaseDateUTC", "version", "trainingDocumentURL", "staffType",
                                   "equipmentCode", "countryCode", "current"})
            stored.insert(QLatin1String(member), read(member).raw());
    }
    // A reply without the document named is no document: its blank fields would be released
    // in the stored document's place.
    const QString failure =
        !replyError.isEmpty()
            ? tr("There was an error getting the Training Document.  The response was:\n%1")
                  .arg(Kalvex::wholeUtf8Text(reply))
                  // A failed call names its status beside the body, which may say nothing of it.
                  + (errorText.isEmpty() ? QString() : QLatin1Char('\n') + errorText)
            : reader.failed() ? reader.failure()
            : !documentThere
                ? TARNCommon::notThereReason(tr("The training document %1").arg(Kalvex::IdOut::text(trainingDocumentDbId)))
                : QString();
    if (!failure.isEmpty()) {
        // The form's defaults are not the document: the mark hides them, and nothing is
        // released for them in its place (the stored document would be archived for them).
        TARNCommon::showReadFailure(nullptr, tr("Error"), tr("The training document"), failure,
                                    {ui.widgetFields});
        return;
    }
    // Each value as the document holds it goes to its new entry as it came, unless the user
    // changes it: a release time, an address with its scheme, an equipment code, staff type or
    // country code not in its list are shown as stored (marked where the field cannot show
    // them as they are) and kept.
    storedFields.showReplyValue(ui.lineEditDocumentName, stored.value(QStringLiteral("docName")), nameText);
    storedFields.showWholeReplyValue(ui.dateTimeEditReleaseDateUTC, stored.value(QStringLiteral("releaseDateUTC")), releasedAt,
                                     releasedAt.isValid());
    storedFields.showReplyValue(ui.lineEditVersion, stored.value(QStringLiteral("version")), versionText);
    storedFields.showReplyValue(ui.lineEditURL, stored.value(QStringLiteral("trainingDocumentURL")), address);
    storedAsWebpage = !address.isEmpty();
    if (address.isEmpty()) {
        ui.radioButtonFile->setChecked(true);
        ui.frameFile->addStoredAttachment(trainingDocumentDbId, filePath, -1);
    } else {
        ui.radioButtonWebpage->setChecked(true);
    }
    // A choice whose list was not read keeps saying so.
    const QJsonValue storedStaffType = stored.value(QStringLiteral("staffType"));
    if (!TARNCommon::isNotRead(ui.comboBoxStaffType))
        storedFields.showWholeReplyValue(ui.comboBoxStaffType, storedStaffType,
                                         storedStaffType.isNull() ? QVariant(QVariant::String) : QVariant(staffTypeText));

    const QJsonValue storedEquipmentCode = stored.value(QStringLiteral("equipmentCode"));
    const bool equipmentSpecific = !storedEquipmentCode.isNull() && !storedEquipmentCode.isUndefined();
    if (equipmentSpecific && !TARNCommon::isNotRead(ui.comboBoxEquipment))
        storedFields.showWholeReplyValue(ui.comboBoxEquipment, storedEquipmentCode, equipmentCodeText);
    ui.checkBoxEquipmentSpecific->setChecked(equipmentSpecific);
    ui.comboBoxEquipment->setEnabled(equipmentSpecific);

    if (countryCode != 0)
        storedFields.showWholeReplyValue(ui.comboBoxCountryCode, stored.value(QStringLiteral("countryCode")),
                                         QString::number(countryCode));
    ui.checkBoxCountrySpecific->setChecked(countryCode != 0);
    ui.comboBoxCountryCode->setEnabled(countryCode != 0);

    ui.checkBoxNonSetupStaff->setChecked(false);
    ui.checkBoxNonSetupStaff->setEnabled(false);
    ui.checkBoxNonSetupStaff->setToolTip(tr("Can't set for multiple staff types when editing"));
    storedFields.showWholeReplyValue(ui.checkBoxCurrent, stored.value(QStringLiteral("current")), isCurrent, currentStored);
}

Kalvex::ReadId ConsoleTrainingDocumentDlg::currentStaffTypeDbId() const
{
    return Kalvex::IdIn::fromData(staffTypeModel.index(ui.comboBoxStaffType->currentIndex(), 0).data(StaffTypeIdRole));
}

QList<QWidget *> ConsoleTrainingDocumentDlg::releasedViews() const
{
    QList<QWidget *> views{ui.widgetFields, ui.comboBoxStaffType};
    if (ui.checkBoxEquipmentSpecific->isChecked())
        views << ui.comboBoxEquipment;
    return views;
}

bool ConsoleTrainingDocumentDlg::doApply()
{
    // Nothing is released for what was not read: neither the form's defaults nor "Not read"
    // in a choice.
    if (TARNCommon::refuseUnreadSave(nullptr, releasedViews()))
        return false;
    if (!ui.checkBoxCurrent->isChecked()
        && Kalvex::FittedMessageBox::question(nullptr, tr("Document not *current*"),
                                              tr("You did not make this document a current document.  That means it won't be available.  Continue anyway?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;

    if (trainingDocumentDbId == -1) {
        if (ui.checkBoxNonSetupStaff->isChecked()) {
            // Every staff type but the setup staff gets its own entry; a failed one keeps the
            // dialog open so it can be released again.
            // Pressed again, only the staff types whose entry was not added yet get one.
            bool allUploaded = true;
            for (int row = 0; row < staffTypeModel.rowCount(); ++row) {
                const QModelIndex staffType = staffTypeModel.index(row, 0);
                const Kalvex::ReadId staffTypeDbId = Kalvex::IdIn::fromData(staffType.data(StaffTypeIdRole));
                if (staffType.data().toString() == QLatin1String(SetupStaff)
                    || staffTypesUploaded.contains(staffTypeDbId))
                    continue;
                if (uploadTrainingDocument(staffTypeDbId, -1))
                    staffTypesUploaded.insert(staffTypeDbId);
                else
                    allUploaded = false;
            }
            return allUploaded;
        }
        // Without a chosen staff type the server would file the document under id 0.
        if (ui.comboBoxStaffType->currentIndex() < 0) {
            Kalvex::FittedMessageBox::warning(nullptr, tr("No Staff Type"),
                                              tr("Please choose the staff type the document is for."));
            return false;
        }
        return uploadTrainingDocument(currentStaffTypeDbId(), -1);
    }

    if (!ui.checkBoxCurrent->isChecked()) {
        Kalvex::FittedMessageBox::critical(nullptr, tr("Not Current"),
                                           tr("This isn't a current document.  So can't continue.  Aborting."));
        return false;
    }
    if (Kalvex::FittedMessageBox::question(nullptr, tr("Archive and Update"),
                                           tr("Do you want to archive the existing document, and create a new entry with these details?  Please make sure you have set the version number appropriately before proceeding."),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        // Nothing was sent: the dialog stays with the edits, which closing would lose unsaid.
        return false;
    if (ui.dateTimeEditReleaseDateUTC->date() < QDate::currentDate()
        && Kalvex::FittedMessageBox::question(nullptr, tr("Is Date Correct"),
                                              tr("The Release Date is before today.  Is this correct?  If you have just edited a document, then you should update the release date to today manually."),
                                              QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
               != QMessageBox::Yes)
        return false;
    if (ui.comboBoxStaffType->currentIndex() < 0) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("No Staff Type"),
                                          tr("Please choose the staff type the document is for."));
        return false;
    }
    // A staff type the list does not hold has no id to file the new entry under.
    if (!staffTypeModel.index(ui.comboBoxStaffType->currentIndex(), 0).data(StaffTypeIdRole).isValid()) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("Staff Type Not Listed"),
                                          tr("The document's staff type \"%1\" is not one of the staff types.  "
                                             "Please choose the staff type the document is for.")
                                              .arg(ui.comboBoxStaffType->currentText()));
        return false;
    }
    // A failed upload keeps the dialog and its fields, so the user can try again.
    if (!uploadTrainingDocument(currentStaffTypeDbId(), trainingDocumentDbId))
        return false;

    QString errorText;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QStringLiteral("TrainingDocuments"), "changeTrainingDocumentCurrentStatus",
        QJsonObject{{"trainingDocumentDbId", Kalvex::IdOut::json(trainingDocumentDbId)}, {"newCurrentState", false}}, &errorText,
        nullptr, WriteTimeoutMs, &unconfirmed);
    if (!errorText.isEmpty())
        appendConsoleCallLogLine(QStringLiteral("ConsoleTrainingDocumentDlg::doApply"), __LINE__, errorText);
    const QString replyError = Kalvex::APICall::getErrorMessage(reply, errorText);
    if (unconfirmed) {
        TARNCommon::showUnconfirmedChange(tr("Archive Not Confirmed"),
                                          tr("The new document was added, but archiving the old one"),
                                          tr("the training documents for duplicates"), replyError);
        return true;
    }
    if (!replyError.isEmpty() || !errorText.isEmpty()) {
        qDebug() << "Error disabling old Training Document Status";
        qDebug() << replyError;
        Kalvex::FittedMessageBox::critical(nullptr, tr("Error"),
                                           tr("Error disabling old document.  There could now be duplicates!  Have a good look.  Error is:\n\n%1")
                                               .arg(replyError.isEmpty() ? errorText : replyError));
        return true;
    }
    Kalvex::FittedMessageBox::information(nullptr, tr("Done"), tr("Old document archived, and new one created"));
    accept();
    return true;
}

bool ConsoleTrainingDocumentDlg::uploadTrainingDocument(Kalvex::ReadId staffTypeDbId, Kalvex::ReadId previousTrainingDocumentDbId)
{
    // An entry whose answer was lost may be stored: this window never adds it again.
    const UnconfirmedChangeGuard guard(this, QStringLiteral("AddTrainingDocument/%1").arg(Kalvex::IdOut::text(staffTypeDbId)),
                                       tr("The training document %1").arg(ui.lineEditDocumentName->text()),
                                       tr("the training documents"));
    if (guard.refused())
        return false;
    // What the user left alone of a document read goes as the document held it.
    const auto value = [this](const QWidget *field, const QJsonValue &given) {
        return storedFields.replyValue(field, given);
    };
    QJsonObject document{
        {"docName", value(ui.lineEditDocumentName, ui.lineEditDocumentName->text())},
        {"releaseDateUTC",
         value(ui.dateTimeEditReleaseDateUTC, ui.dateTimeEditReleaseDateUTC->date().toString(QStringLiteral("yyyy-MM-dd")))},
        {"version", value(ui.lineEditVersion, ui.lineEditVersion->text())},
        {"staffTypeDbId", Kalvex::IdOut::json(staffTypeDbId)},
        {"current", value(ui.checkBoxCurrent, ui.checkBoxCurrent->isChecked())}};
    if (ui.checkBoxEquipmentSpecific->isChecked())
        document.insert(QStringLiteral("equipmentCode"),
                        value(ui.comboBoxEquipment,
                              equipmentCodeModel.index(ui.comboBoxEquipment->currentIndex(), 0).data().toString()));
    if (ui.checkBoxCountrySpecific->isChecked())
        document.insert(QStringLiteral("countryCode"),
                        value(ui.comboBoxCountryCode, ui.comboBoxCountryCode->currentText().toInt()));
    // A file has no address; the address of a document left the kind it was read as is the
    // one it holds, no address included.
    const QJsonValue address = ui.radioButtonWebpage->isChecked() ? QJsonValue(withoutScheme(ui.lineEditURL->text()))
                                                                  : QJsonValue(QString());
    document.insert(QStringLiteral("trainingDocumentURL"),
                    ui.radioButtonWebpage->isChecked() == storedAsWebpage ? value(ui.lineEditURL, address) : address);

    const QStringList entries = ui.frameFile->attachmentPaths();
    if (ui.radioButtonFile->isChecked() && !entries.isEmpty()) {
        const QString path = entries.first();
        QByteArray content;
        // A stored entry's path names a file on the server: it is never opened here, and the
        // server keeps its stored file for an empty blob.
        if (!addedFilePath.isEmpty() && path == addedFilePath) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                Kalvex::FittedMessageBox::warning(nullptr, tr("File Error"),
                                                  tr("Couldn't read %1, so nothing was uploaded.\n\n%2").arg(path, file.errorString()));
                return false;
            }
            content = file.readAll();
        }
        const QString name = QFileInfo(path).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        document.insert(QStringLiteral("blob"), QString::fromLatin1(content.toBase64()));
        document.insert(QStringLiteral("extension"),
                        QStringLiteral(".") + (dot >= 0 ? name.mid(dot + 1) : QString()));
    }

    QString errorText;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QStringLiteral("TrainingDocuments"), "AddTrainingDocument", document, &errorText, nullptr,
        WriteTimeoutMs, &unconfirmed);
    const QString replyError = Kalvex::APICall::getErrorMessage(reply, errorText);
    if (unconfirmed) {
        guard.tellUnconfirmed(tr("Training Document Not Confirmed"), replyError);
        return false;
    }
    if (!replyError.isEmpty()) {
        qDebug() << "Error adding Training Document";
        qDebug() << "Call Error: " << errorText;
        qDebug() << replyError;
        Kalvex::FittedMessageBox::warning(nullptr, tr("Error"),
                                          tr("There was an error adding the Training Document.  The response was:\n%1")
                                              .arg(Kalvex::wholeUtf8Text(reply)));
        return false;
    }
    // What the server tells of the entry, each member as it sends it: the entry is in, so an
    // account of another form is told as not read, never as no duplicates.
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue result = reader.resource();
    QString extra;
    const Kalvex::ReplyValue existingFile = result[QStringLiteral("existingFile")];
    if (existingFile.isPresent())
        extra = tr(".  File NOT uploaded though.  I used existing file %1\n\nIf you're adding for all non setup staff, this is expected on the 2nd and 3rd occurrences of this dialog.")
                    .arg(existingFile.text());
    const std::optional<qint64> duplicates = result[QStringLiteral("numDuplicateEntries")].optionalCount();
    if (duplicates) {
        if (previousTrainingDocumentDbId == -1 || *duplicates > 2)
            extra += QStringLiteral("\n\n%1").arg(result[QStringLiteral("numDuplicateEntriesMessage")].optionalText());
        bool previousListed = false;
        // Every member of this answer is optional: the server leaves the duplicates' ids out
        // where it names none.
        for (const Kalvex::ReplyValue &id : result[QStringLiteral("duplicateEntriesDbIds")].optionalList())
            previousListed = id.id() == previousTrainingDocumentDbId || previousListed;
        if (previousTrainingDocumentDbId != -1 && *duplicates != 2 && previousListed)
            extra += tr("\n\nEntry %1 is about to be archived.").arg(Kalvex::IdOut::text(previousTrainingDocumentDbId));
    }
    if (reader.failed())
        extra += tr("\n\nWhat the server told of the entry could not be read: %1").arg(reader.failure());
    Kalvex::FittedMessageBox::information(nullptr, tr("Inserted"), tr("Entry Inserted%1").arg(extra));
    return true;
}

void ConsoleTrainingDocumentDlg::on_pushButtonApply_clicked()
{
    // doApply tells how it went, and the dialog stays open either way.
    static_cast<void>(doApply());
}

void ConsoleTrainingDocumentDlg::on_pushButtonOK_clicked()
{
    if (doApply())
        accept();
}

void ConsoleTrainingDocumentDlg::on_pushButtonClose_clicked()
{
    reject();
}

void ConsoleTrainingDocumentDlg::on_checkBoxEquipmentSpecific_clicked(bool ticked)
{
    ui.comboBoxEquipment->setEnabled(ticked);
}

void ConsoleTrainingDocumentDlg::on_checkBoxCountrySpecific_clicked(bool ticked)
{
    ui.comboBoxCountryCode->setEnabled(ticked);
}

void ConsoleTrainingDocumentDlg::on_checkBoxNonSetupStaff_stateChanged(int state)
{
    ui.comboBoxStaffType->setEnabled(state == 0);
}

void ConsoleTrainingDocumentDlg::on_pushButtonTestWebpage_clicked()
{
    const QString text = ui.lineEditURL->text();
    const QString filesHost = DeploymentConfig::instance().value(QString::fromLatin1(FilesHostKey));
    // An address on the files host may be typed without its scheme.
    const QUrl url = Kalvex::UrlMaker::typed(
        text, !filesHost.isEmpty() && text.startsWith(filesHost) ? QStringLiteral("https") : QString());
    // Only web pages are opened; any other address could start a program or open a file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("Not a Web Address"),
                                          tr("Only web addresses beginning with http:// or https:// can be tested."));
        return;
    }
    Kalvex::DesktopOpener::open(url, this);
}

void ConsoleTrainingDocumentDlg::showAttachmentFile(Kalvex::ReadId dbId, const QString &name)
{
    Q_UNUSED(dbId)
    Q_UNUSED(name)
    Kalvex::FittedMessageBox::information(nullptr, tr("here"), tr("Not yet implemented"));
}
