#include "EmailDetailsDlg.h"
#include "ui_EmailDetailsDlg.h"

#include "BookingEmailTestSettings.h"
#include "BusyScreen.h"
#include "DeploymentConfig.h"
#include "DesktopOpener.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "MarketingConfigKeys.h"
#include "RunsOnceCommand.h"
#include "TARNServer.h"
#include "UnconfirmedChange.h"
#include "UnconfirmedChangeGuard.h"
#include "WindowSettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

using Kalvex::FittedMessageBox;

namespace {
const char *const Resource = "BookingEmail";
const char *const TemplateSuffix = "Template Id";
const char *const SettingsGroup = "EmailDetailsDlg";
const int ShortTimeoutMs = 10000;
const int LongTimeoutMs = 20000;

// A row label for a name the server chose, shown as it is written: a name holding markup
// must not be rendered as HTML.
QLabel *rowLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(name, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

bool isTemplateSetting(const QString &name)
{
    return name.endsWith(QLatin1String(TemplateSuffix), Qt::CaseSensitive);
}

// The server's complaint, with the transport's where the call failed.
[[nodiscard]] bool callFailed(const QByteArray &reply, const QString &callError, QString *message)
{
    *message = Kalvex::APICall::getErrorMessage(reply, callError);
    return !message->isEmpty();
}
} // namespace

EmailDetailsDlg::EmailDetailsDlg(int venueDbId, const QString &venueName, int bookingSiteUniqueId,
                                 QWidget *parent)
    : QDialog(parent), ui(new Ui::EmailDetailsDlg), venueDbId(venueDbId),
      bookingSiteUniqueId(bookingSiteUniqueId), venueName(venueName)
{
    ui->setupUi(this);
    // OK saves the settings at the server.
    Kalvex::RunsOnceCommand::mark(ui->buttonBox->button(QDialogButtonBox::Ok));
    ui->labelCaption->setText(tr("%1 Booking Email Settings").arg(venueName));
    if (!loadSettings())
        return;
    settingsLoaded = true;
    settingsEdited = false;
    Kalvex::WindowSettings(QLatin1String(SettingsGroup)).restoreWindowGeometry(this);
}

EmailDetailsDlg::~EmailDetailsDlg()
{
    if (settingsLoaded)
        Kalvex::WindowSettings(QLatin1String(SettingsGroup)).saveWindowGeometry(this);
    delete ui;
}

QLineEdit *EmailDetailsDlg::settingEditor(const QString &settingName) const
{
    return settingEditors.value(settingName);
}

void EmailDetailsDlg::showBusy(const QString &text)
{
    TARNCommon::showBusyScreenText(true, text);
}

void EmailDetailsDlg::hideBusy()
{
    TARNCommon::showBusyScreenText(false);
}

bool EmailDetailsDlg::loadSettings()
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QLatin1String(Resource), Kalvex::UrlMaker("Settings").segment(venueDbId), &callError, ShortTimeoutMs);
    const QString serverError = Kalvex::APICall::getListErrorMessage(reply, callError);
    if (!serverError.isEmpty()) {
        qDebug().noquote() << "Error getting Booking Email Settings";
        qDebug().noquote() << "Call Error: " + callError;
        qDebug().noquote() << serverError;
        // The settings say that they were not read: saving none of them would store none.
        TARNCommon::showReadFailure(this, tr("Error Getting Information"),
                                    tr("The booking e-mail settings"), serverError, {ui->scrollArea});
        return false;
    }

    // Each setting as the server sends it: a value sent as a number shows as that number;
    // settings that are no list (null among them) are not read, never an empty form whose OK
    // would store no settings.
    const Kalvex::ReplyReader reader(reply);
    struct Setting
    {
        QString name, shown;
        QJsonValue stored;
    };
    QList<Setting> settings;
    for (const Kalvex::ReplyValue &setting : reader.resource().list()) {
        const Kalvex::ReplyValue value = setting[QStringLiteral("bookingEmailDataValue")];
        // A setting may hold no value (null): it shows as nothing and goes back as it came.
        settings.append({setting[QStringLiteral("bookingEmailDataName")].text(),
                         value.isPresent() ? value.textOrNumber() : QString(), value.raw()});
    }
    if (reader.failed()) {
        TARNCommon::showReadFailure(this, tr("Error Getting Information"), tr("The booking e-mail settings"),
                                    reader.failure(), {ui->scrollArea});
        return false;
    }
    QMap<QString, QLineEdit *> editorsByTemplateId;
    for (const Setting &setting : qAsConst(settings))
        addSettingRow(setting.name, setting.shown, setting.stored, editorsByTemplateId);
    checkTemplates(editorsByTemplateId);
    return true;
}

void EmailDetailsDlg::addSettingRow(const QString &name, const QString &value, const QJsonValue &stored,
                                    QMap<QString, QLineEdit *> &editorsByTemplateId)
{
    auto *editor = new QLineEdit(ui->scrollAreaWidgetContents);
    editor->setObjectName(QStringLiteral("lineEditSetting"));
    // The setting as the server keeps it goes back to it, as it came, until the user changes
    // it; a setting that holds no value, or one the field shows as nothing, is marked.
    storedFields.showReplyValue(editor, stored, value);
    connect(editor, &QLineEdit::textChanged, this, [this] { settingsEdited = true; });

    if (isTemplateSetting(name)) {
        auto *rowLayout = new QHBoxLayout;
        rowLayout->addWidget(editor);
        const struct {
            const char *objectName;
            QString text;
            void (EmailDetailsDlg::*operation)(const QString &);
        } buttons[] = {
            {"pushButtonCreateTemplate", tr("Create New From Template"), &EmailDetailsDlg::createTemplate},
            {"pushButtonOpenTemplate", tr("Open Template"), &EmailDetailsDlg::openTemplate},
            {"pushButtonDeleteTemplate", tr("Delete Template"), &EmailDetailsDlg::deleteTemplate},
            {"pushButtonSendTestEmail", tr("Send Test Using Template"), &EmailDetailsDlg::sendTestEmail},
        };
        for (const auto &button : buttons) {
            auto *pushButton = new QPushButton(button.text, ui->scrollAreaWidgetContents);
            pushButton->setObjectName(QLatin1String(button.objectName));
            pushButton->setAutoDefault(false);
            const auto operation = button.operation;
            connect(pushButton, &QPushButton::clicked, this,
                    [this, operation, name] { (this->*operation)(name); });
            rowLayout->addWidget(pushButton);
        }
        ui->formLayout->addRow(rowLabel(name, ui->scrollAreaWidgetContents), rowLayout);
        // When two rows hold the same id, the later row is the one coloured.
        if (!value.isEmpty())
            editorsByTemplateId.insert(value, editor);
    } else {
        ui->formLayout->addRow(rowLabel(name, ui->scrollAreaWidgetContents), editor);
    }
    settingEditors.insert(name, editor);
}

void EmailDetailsDlg::checkTemplates(const QMap<QString, QLineEdit *> &editorsByTemplateId)
{
    showBusy(tr("Checking validity of templates"));
    // The map's keys are the distinct ids in ascending order.
    Kalvex::UrlMaker call("VerifyTemplatesExistWithVersions");
    for (auto it = editorsByTemplateId.cbegin(); it != editorsByTemplateId.cend(); ++it)
        call.query(QStringLiteral("templateIds"), it.key());
    QString callError;
    const QByteArray reply =
        TARNServer::instance()->getCall(QLatin1String(Resource), call, &callError, LongTimeoutMs);
    hideBusy();
    const QString serverError = Kalvex::APICall::getErrorMessage(reply, callError);
    if (!serverError.isEmpty()) {
        // No row is coloured, as though every template were valid: the user is told.
        TARNCommon::showReadFailure(this, tr("Template Error"), tr("The validity of the templates"),
                                    serverError);
        return;
    }
    // The ids as lists of texts: lists told as anything else, or not told at all, are not read,
    // never taken for templates that all exist.
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue result = reader.resource().object();
    // Orange goes on second, so an id in both lists ends orange.
    const struct {
        const char *member;
        const char *styleSheet;
    } colourings[] = {{"templatesThatDoNotExist", "color: red"},
                      {"templatesWithNoVersion", "color: orange"}};
    QList<QPair<QLineEdit *, QString>> colours;
    for (const auto &colouring : colourings) {
        for (const Kalvex::ReplyValue &id : result[QLatin1String(colouring.member)].list()) {
            if (QLineEdit *editor = editorsByTemplateId.value(id.text()))
                colours.append({editor, QLatin1String(colouring.styleSheet)});
        }
    }
    if (reader.failed()) {
        TARNCommon::showReadFailure(this, tr("Template Error"), tr("The validity of the templates"),
                                    reader.failure());
        return;
    }
    for (const auto &colour : qAsConst(colours))
        colour.first->setStyleSheet(colour.second);
}

bool EmailDetailsDlg::saveSettings()
{
    showBusy(tr("Saving...please wait"));
    QJsonArray settings;
    for (auto it = settingEditors.cbegin(); it != settingEditors.cend(); ++it) {
        // An untouched setting goes back as the server sent it (a number as the number); one
        // the user changed as the text given.
        const QJsonValue value = storedFields.replyValue(it.value(), it.value()->text().trimmed());
        settings.append(QJsonObject{{QStringLiteral("bookingEmailDataName"), it.key()},
                                    {QStringLiteral("bookingEmailDataValue"), value}});
    }
    const QJsonObject body{{QStringLiteral("BookingEmailConfigurationSettings"), settings}};
    QString callError;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QLatin1String(Resource), Kalvex::UrlMaker("Settings").segment(venueDbId), body, &callError, nullptr,
        LongTimeoutMs, &unconfirmed);
    hideBusy();
    if (unconfirmed) {
        TARNCommon::showUnconfirmedChange(tr("Settings Not Confirmed"),
                                          tr("Saving the booking e-mail settings"),
                                          tr("the settings when you open them again"),
                                          Kalvex::APICall::getErrorMessage(reply, callError));
        return false;
    }
    if (!callError.isEmpty()) {
        FittedMessageBox::critical(this, tr("Post Error"), tr("Error settings values:\n\n%1").arg(callError));
        return false;
    }
    // A refusal by the server is shown too, and the edits count as unsaved.
    const QString serverError = Kalvex::APICall::getErrorMessage(reply, callError);
    if (!serverError.isEmpty()) {
        qDebug().noquote() << "Error setting Booking Email Settings";
        qDebug().noquote() << serverError;
        FittedMessageBox::critical(this, tr("Post Error"), tr("Error settings values:\n\n%1").arg(serverError));
        return false;
    }
    settingsEdited = false;
    return true;
}

void EmailDetailsDlg::createTemplate(const QString &settingName)
{
    QLineEdit *editor = settingEditor(settingName);
    if (!editor)
        return;
    // A template whose answer was lost may have been made: this window never creates it again.
    const QString templateType = settingName.left(settingName.size() - 3);
    const UnconfirmedChangeGuard guard(this, QStringLiteral("CreateTemplate/") + templateType,
                                       tr("The new %1").arg(templateType),
                                       tr("the gateway's dynamic templates"));
    if (guard.refused())
        return;
    showBusy(tr("Creating Template...please wait"));
    // The type is the setting's name without its final " Id".
    const QJsonObject body{{QStringLiteral("templateType"), templateType},
                           {QStringLiteral("venueName"), venueName}};
    QString callError;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QLatin1String(Resource), "CreateTemplate", body, &callError, nullptr,
        ShortTimeoutMs, &unconfirmed);
    QString message;
    if (callFailed(reply, callError, &message)) {
        hideBusy();
        if (unconfirmed) {
            guard.tellUnconfirmed(tr("Template Not Confirmed"), message);
            return;
        }
        FittedMessageBox::critical(this, tr("Template Error"),
                                   tr("There was an error setting the Booking Email template\n\n%1").arg(message));
        return;
    }
    // A reply without the new template's id leaves the row as it was: an empty id put in its
    // place would be saved over the template the venue uses.
    const Kalvex::ReplyReader reader(reply);
    const QString templateId = reader.resource().object()[QStringLiteral("templateId")].text();
    if (!reader.failed() && templateId.trimmed().isEmpty())
        reader.fail(TARNCommon::notThereReason(tr("The new template's id")));
    hideBusy();
    if (reader.failed()) {
        // The server said the template was made: pressed again, a second one would be.
        guard.noteMade();
        FittedMessageBox::showBox(this, QMessageBox::Warning, tr("Template Id Not Read"),
                                  tr("The new %1 was created, but the answer did not hold its id, so the "
                                     "row keeps the id it had.  Find the new template among the gateway's "
                                     "dynamic templates.\n\n%2")
                                      .arg(templateType, reader.failure()),
                                  QString(), QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return;
    }
    editor->setText(templateId);
}

void EmailDetailsDlg::openTemplate(const QString &settingName)
{
    QLineEdit *editor = settingEditor(settingName);
    if (!editor)
        return;
    QString missing;
    const QString editorBase = DeploymentConfig::instance().requireValue(
        QLatin1String(TARNCommon::MarketingConfig::TemplateEditorBase), &missing);
    if (editorBase.isEmpty()) {
        FittedMessageBox::critical(this, tr("Template Version Error"), missing);
        return;
    }
    showBusy(tr("Opening Template...please wait"));
    const QString templateId = editor->text();
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QLatin1String(Resource), Kalvex::UrlMaker().segment(templateId).steps("GetMostRecentVersionId"),
        &callError, ShortTimeoutMs);
    const QString serverError = Kalvex::APICall::getErrorMessage(reply, callError);
    if (!serverError.isEmpty()) {
        hideBusy();
        TARNCommon::showReadFailure(this, tr("Template Version Error"),
                                    tr("The latest version of the Booking Email template"), serverError);
        return;
    }
    // A reply without the version is no version: the editor's address would name none.
    const Kalvex::ReplyReader reader(reply);
    const QString versionId = reader.resource().object()[QStringLiteral("versionId")].text();
    if (reader.failed() || versionId.trimmed().isEmpty()) {
        hideBusy();
        TARNCommon::showReadFailure(this, tr("Template Version Error"),
                                    tr("The latest version of the Booking Email template"),
                                    reader.failed() ? reader.failure()
                                                    : TARNCommon::notThereReason(tr("The latest version of template %1").arg(templateId)));
        return;
    }
    // A version that names no version ("..") opens no page: the editor's address would be another.
    QString pageError;
    const QUrl page = Kalvex::UrlMaker("dynamic-templates")
                          .segment(templateId)
                          .steps("version")
                          .segment(versionId)
                          .steps("editor")
                          .below(editorBase, &pageError);
    if (page.isEmpty()) {
        hideBusy();
        TARNCommon::showReadFailure(this, tr("Template Version Error"),
                                    tr("The latest version of the Booking Email template"), pageError);
        return;
    }
    Kalvex::DesktopOpener::open(page, this);
    hideBusy();
}

void EmailDetailsDlg::deleteTemplate(const QString &settingName)
{
    QLineEdit *editor = settingEditor(settingName);
    if (!editor)
        return;
    if (editor->text().isEmpty()) {
        FittedMessageBox::information(this, tr("No template set"), tr("Nothing has been set.  Not doing anything."));
        return;
    }
    if (FittedMessageBox::question(this, tr("Are you sure"),
                                   tr("Do you really want to delete this template from Sendgrid?  This "
                                      "cannot be undone"),
                                   QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    showBusy(tr("Deleting Template...please wait"));
    QString callError;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->deleteCall(
        QLatin1String(Resource), Kalvex::UrlMaker("DeleteTemplate").segment(editor->text()), &callError,
        ShortTimeoutMs, &unconfirmed);
    QString message;
    if (callFailed(reply, callError, &message)) {
        hideBusy();
        if (unconfirmed) {
            TARNCommon::showUnconfirmedChange(tr("Delete Not Confirmed"),
                                              tr("Deleting the template %1").arg(editor->text()),
                                              tr("the gateway's dynamic templates"), message);
            return;
        }
        FittedMessageBox::critical(this, tr("Delete Error"),
                                   tr("There was an error deleting the Booking Email template\n\n%1").arg(message));
        return;
    }
    hideBusy();
    editor->clear();
    FittedMessageBox::information(this, tr("Template Deleted"), tr("The template has been deleted."));
}

void EmailDetailsDlg::sendTestEmail(const QString &settingName)
{
    if (settingsEdited) {
        if (FittedMessageBox::question(this, tr("Save Changes"),
                                       tr("You must save changes before testing.  Save and continue?"),
                                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes)
            != QMessageBox::Yes)
            return;
        // A failed save has been told. The test would use the stored values, not those on
        // screen that the user asked to test, so it does not go.
        if (!saveSettings())
            return;
    }
    QString kind = settingName.left(settingName.size() - 12);
    kind.remove(QLatin1Char(' '));
    BookingEmailTestSettings testDialog(QStringLiteral("Send%1Email").arg(kind), bookingSiteUniqueId);
    testDialog.exec();
}

void EmailDetailsDlg::accept()
{
    if (TARNCommon::refuseUnreadSave(this, {ui->scrollArea}))
        return;
    if (saveSettings())
        QDialog::accept();
}

void EmailDetailsDlg::reject()
{
    if (!settingsEdited) {
        QDialog::reject();
        return;
    }
    const auto answer = FittedMessageBox::question(this, tr("Save Changes"),
                                                   tr("You have unsaved changes.  Save before closing?"),
                                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                   QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        accept();
    else if (answer == QMessageBox::No)
        QDialog::reject();
}
