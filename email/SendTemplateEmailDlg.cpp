/*
 * Sets up the campaign window, collects the user's choices and starts the run. The constructor
 * reads the database's current venue, not venueDbId, for the country, name and address, so that
 * venue has to be current before the dialog is made. The campaign type buttons go through
 * chooseCampaignType, which fills the public campaign fields and the subject. "Go!" then passes
 * choicesAreSound and the guard, in that order, before runCampaign does the work, and the errors
 * list decides which closing box is shown.
 */
#include "SendTemplateEmailDlg.h"
#include "ui_SendTemplateEmailDlg.h"

#include "BookingsSite.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "DesktopOpener.h"
#include "FittedMessageBox.h"
#include "MarketingConfigKeys.h"
#include "ScrollAreaFit.h"

#include <QDateTime>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

using Kalvex::FittedMessageBox;

namespace MarketingConfig = TARNCommon::MarketingConfig;

namespace {
// The month and day keys hold list positions counted from 0, not calendar numbers. A changed key
// text no longer finds what was stored under the old one, and the dialog falls back to its
// defaults.
const char *const FromMonthKey = "SendTemplateFromMonth";
const char *const FromDayKey = "SendTemplateFromDay";
const char *const ToMonthKey = "SendTemplateToMonth";
const char *const ToDayKey = "SendTemplateToDay";
// These two belong together: the second tells how old the first is, and both are removed at once.
const char *const MinToWaitKey = "SendTemplateMinToWait";
const char *const MinToWaitTimeKey = "SendTemplateMinToWaitUpdateDateTime";
// Also the lowest wait outside test mode. The question in restoreMinutesToWait spells the 10 out
// in its text and button, so they have to change with it.
const int DefaultMinutesToWait = 10;

QString configValue(const char *key)
{
    return DeploymentConfig::instance().value(QLatin1String(key));
}
} // namespace

SendTemplateEmailDlg::SendTemplateEmailDlg(Database *db, int venueDbId, const QString &logPath, QWidget *parent)
    : QDialog(parent), ui(new Ui::SendTemplateEmailDlg), database(db), venueDbId(venueDbId), logPath(logPath)
{
    // Creates the widgets and connects the on_..._clicked and on_..._toggled slots by their names,
    // so it comes before any use of ui. Renaming a widget or a slot alone breaks the link with no
    // compile error.
    ui->setupUi(this);
    // Hidden by hand, since the toggled slot sets its visibility only when the group box changes
    // state.
    ui->frameTestProcess->hide();
    // The form scrolls inside a window that fits a small screen; sideways it shows whole.
    Kalvex::ScrollAreaFit::keepContentsWidth(ui->scrollAreaForm);

    const QString bookingsHost = BookingsSite::hostForCountry(database->getVenue().country, &adminExportError);
    // Without a host no address is built, so adminExportError keeps what the host lookup left in
    // it. The dialog opens all the same, with adminExportUrl empty.
    if (!bookingsHost.isEmpty())
        adminExportUrl = Kalvex::UrlMaker("admin-export").onHost(bookingsHost, &adminExportError);

    for (int month = 1; month <= 12; ++month) {
        // The C locale gives English names on every system. Later code goes by position and not by
        // name: position 0 is January, so the month number is the position plus 1.
        const QString name = QLocale::c().standaloneMonthName(month);
        ui->comboBoxFromMonth->addItem(name);
        ui->comboBoxToMonth->addItem(name);
    }
    // Every month is offered 31 days; pairs such as 31 April are refused only in choicesAreSound.
    for (int day = 1; day <= 31; ++day) {
        ui->comboBoxFromDay->addItem(QString::number(day));
        ui->comboBoxToDay->addItem(QString::number(day));
    }
    const QSettings settings;
    // With nothing stored, both ends of the window start at position 0, which is 1 January. A
    // stored month 6 and day 14 show as 15 July.
    ui->comboBoxFromMonth->setCurrentIndex(settings.value(QLatin1String(FromMonthKey), 0).toInt());
    ui->comboBoxFromDay->setCurrentIndex(settings.value(QLatin1String(FromDayKey), 0).toInt());
    ui->comboBoxToMonth->setCurrentIndex(settings.value(QLatin1String(ToMonthKey), 0).toInt());
    ui->comboBoxToDay->setCurrentIndex(settings.value(QLatin1String(ToDayKey), 0).toInt());

    ui->labelSendFromNote->setText(
        tr("You can use either the site's email address (for party reminders), or the headoffice email address.  "
           "By default Party Reminders will go to the site, and School Holiday reminders will go to headoffice.  "
           "The head office addresses are %1 (Australia) and %2 (New Zealand).  Which do you want?")
            .arg(configValue(MarketingConfig::AustraliaHeadOfficeAddress),
                 configValue(MarketingConfig::NewZealandHeadOfficeAddress)));

    // May ask its question here, while the dialog is still being constructed and before it is
    // shown.
    restoreMinutesToWait();
    ui->labelVenue->setText(database->getVenueName());
    // Only a starting value: the test buttons overwrite it, and the user may edit it.
    ui->lineEditSampleEmailAddress->setText(database->getVenueEmailAddress());
}

SendTemplateEmailDlg::~SendTemplateEmailDlg()
{
    // Frees just the structure of pointers; the widgets are the dialog's children and go with it.
    delete ui;
}

void SendTemplateEmailDlg::restoreMinutesToWait()
{
    // Set first, so that each way out that does not choose the stored value leaves the default.
    ui->spinBoxMinToWait->setValue(DefaultMinutesToWait);
    QSettings settings;
    if (!settings.contains(QLatin1String(MinToWaitKey)))
        return;
    const int stored = settings.value(QLatin1String(MinToWaitKey)).toInt();
    const QDateTime storedAt = settings.value(QLatin1String(MinToWaitTimeKey)).toDateTime();
    // 3600 seconds is one hour: a value stored 45 minutes ago (2700) is taken over silently, one
    // stored two hours ago (7200) leads to the question. A missing or unreadable time is not valid
    // and leads there too.
    if (storedAt.isValid() && storedAt.secsTo(QDateTime::currentDateTime()) <= 3600) {
        ui->spinBoxMinToWait->setValue(stored);
        return;
    }
    FittedMessageBox box(QMessageBox::Question, tr("Update Minutes To Wait"),
                         tr("You set a non-default minutes to wait before sending last time you used this.  Should I "
                            "reset it to the minimum (10) or continue to use the current (%1).")
                             .arg(stored),
                         QString(), QMessageBox::NoButton, this);
    QPushButton *reset = box.addButton(tr("Reset to 10 Min"), QMessageBox::AcceptRole);
    // Both buttons have the same role, so the answer is told by comparing clickedButton with these
    // pointers.
    QPushButton *useCurrent = box.addButton(tr("Use Current"), QMessageBox::AcceptRole);
    // Escape and the window's close button answer neither: they leave 10 and keep the stored
    // value. A message box closes that way only through a button of its own, so it gets one
    // that is never shown.
    QPushButton *neither = box.addButton(QMessageBox::Cancel);
    neither->hide();
    box.setEscapeButton(neither);
    box.exec();
    if (box.clickedButton() == reset) {
        // With the value gone, the next opening stops at the contains test and shows 10 without
        // asking.
        settings.remove(QLatin1String(MinToWaitKey));
        settings.remove(QLatin1String(MinToWaitTimeKey));
    } else if (box.clickedButton() == useCurrent) {
        ui->spinBoxMinToWait->setValue(stored);
    }
}

// Records one campaign type in the fields and preselects its sender. The user can still change
// subject and sender afterwards, but pressing another type button overwrites both.
void SendTemplateEmailDlg::chooseCampaignType(const QString &subject, const QString &shortName,
                                              const QString &audience, int type, bool fromStadium)
{
    ui->lineEditEmailSubject->setText(subject);
    campaignShortName = shortName;
    campaignAudience = audience;
    campaignListName = QStringLiteral("Birthday Booking System");
    // Numbers given by the buttons are 1, 3, 4 and 5. Zero is kept for "none chosen", which
    // choicesAreSound refuses, so a new type must not use it.
    campaignType = type;
    (fromStadium ? ui->radioButtonSendFromStadium : ui->radioButtonSendFromHeadOffice)->setChecked(true);
}

void SendTemplateEmailDlg::on_pushButtonPartyReminder_clicked()
{
    // The last argument preselects the venue as sender; the other types pass false for head
    // office, as the "Send From" note promises for holiday reminders.
    chooseCampaignType(tr("Have your next Birthday Party at Vornholm!"), QStringLiteral("Party Reminder"),
                       QStringLiteral("Birthday Parties"), 1, true);
}

void SendTemplateEmailDlg::on_pushButtonSchoolHolidayReminder_clicked()
{
    chooseCampaignType(tr("How to keep the kids happy these holidays..."), QStringLiteral("School Holiday"),
                       QStringLiteral("School Holidays"), 3, false);
}

void SendTemplateEmailDlg::on_pushButtonWinterSchoolHolidayReminder_clicked()
{
    chooseCampaignType(tr("How to keep the kids happy these winter holidays..."),
                       QStringLiteral("Winter School Holiday"), QStringLiteral("Winter School Holidays"), 4, false);
}

void SendTemplateEmailDlg::on_pushButtonAmbreyOpening_clicked()
{
    chooseCampaignType(tr("Vornholm Ambrey Opening"), QStringLiteral("NewStadiumAmbrey"),
                       QStringLiteral("Ambrey Launch Email"), 5, false);
}

// Replaces whatever the field holds, the venue's own address included. If the field ends up empty,
// choicesAreSound stops the run.
void SendTemplateEmailDlg::useTestAddress(const char *key)
{
    ui->lineEditSampleEmailAddress->setText(configValue(key));
}

void SendTemplateEmailDlg::on_toolButtonSendTestToVarek_clicked() { useTestAddress(MarketingConfig::TestAddressVarek); }
void SendTemplateEmailDlg::on_toolButtonSendTestToJoska_clicked() { useTestAddress(MarketingConfig::TestAddressJoska); }
void SendTemplateEmailDlg::on_toolButtonSendTestToElsra_clicked() { useTestAddress(MarketingConfig::TestAddressElsra); }
void SendTemplateEmailDlg::on_toolButtonSendTestToKerrowdale_clicked()
{
    useTestAddress(MarketingConfig::TestAddressKerrowdale);
}
void SendTemplateEmailDlg::on_toolButtonSendTestToRuskel_clicked() { useTestAddress(MarketingConfig::TestAddressRuskel); }

void SendTemplateEmailDlg::on_groupBoxTestProcess_toggled()
{
    // The slot takes no argument, so the new state is read from the group box itself.
    const bool testing = ui->groupBoxTestProcess->isChecked();
    ui->frameTestProcess->setVisible(testing);
    ui->radioButtonTestToDomain->setChecked(testing);
    if (testing) {
        ui->lineEditReplaceDomainWith->setText(configValue(MarketingConfig::DefaultTestDomain));
        // Lets the wait go below 10, down to 0, for as long as test mode is on.
        ui->spinBoxMinToWait->setMinimum(0);
        FittedMessageBox::information(this, tr("In Test Mode"),
                                      tr("You can reduce the \"minutes to wait for send\" if you want a quick test, but "
                                         "it's possible not all emails will be sent."));
    } else {
        // Keeps the test domain from standing in the field once test mode is left.
        ui->lineEditReplaceDomainWith->clear();
        // Raising the minimum raises a smaller value with it.
        ui->spinBoxMinToWait->setMinimum(DefaultMinutesToWait);
    }
}

// Not a pure check: it may move a day in the form and ask or warn on the way. The first refusal
// ends it, so later faults show only at the next "Go!".
bool SendTemplateEmailDlg::choicesAreSound()
{
    if (ui->lineEditEmailSubject->text().isEmpty()) {
        FittedMessageBox::critical(this, tr("No Subject"), tr("You have not set a subject for your email.  Aborting."));
        return false;
    }
    if (ui->lineEditSampleEmailAddress->text().isEmpty()) {
        FittedMessageBox::critical(this, tr("No Test Email Address"),
                                   tr("You have not specified the email address the test should go to.  Aborting."));
        return false;
    }
    if (campaignType == 0) {
        FittedMessageBox::critical(this, tr("No Campaign Type"), tr("You have not specified the campaign type.  Aborting."));
        return false;
    }
    // The only combination that is asked about instead of refused. No is the default button, so
    // Enter does not let it through.
    if (ui->checkBoxSendUsingTestAccount->isChecked() && !ui->groupBoxTestProcess->isChecked()) {
        if (FittedMessageBox::question(this, tr("Strange Test configuration"),
                                       tr("You have requested to use the test account, but to send to live recipients.  "
                                          "Are you *sure* you want to do this?  Unsubscribes / Opt Out's / etc will not "
                                          "work correctly."),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
            FittedMessageBox::critical(this, tr("Aborting"), tr("Aborting."));
            return false;
        }
    }
    // 29 February is moved to the 28th: most years have no such day.
    const struct {
        QComboBox *month;
        QComboBox *day;
    } ends[] = {{ui->comboBoxFromMonth, ui->comboBoxFromDay}, {ui->comboBoxToMonth, ui->comboBoxToDay}};
    for (const auto &end : ends) {
        // Position 1 is February. The day goes from position 28 to 27, and the run carries on with
        // the 28th. This stands before the date checks, so that the 29th is moved in leap years
        // too.
        if (end.month->currentIndex() == 1 && end.day->currentText() == QLatin1String("29")) {
            FittedMessageBox::critical(this, tr("Leap Year Day"),
                                       tr("You have chosen Feb 29th.  Doesn't necessarily play well.  I'm changing to "
                                          "28th."));
            end.day->setCurrentIndex(end.day->currentIndex() - 1);
        }
    }
    // Serves only to test that day and month go together. With 29 February already moved, the
    // result is the same in any year: 30 February and 31 April fail, 28 February passes. The order
    // of the ends is not compared, so 20 December to 10 January passes.
    const int year = QDate::currentDate().year();
    if (!QDate(year, ui->comboBoxFromMonth->currentIndex() + 1, ui->comboBoxFromDay->currentIndex() + 1).isValid()) {
        FittedMessageBox::critical(this, tr("Invalid From Date"), tr("The FROM date is invalid.  Aborting."));
        return false;
    }
    if (!QDate(year, ui->comboBoxToMonth->currentIndex() + 1, ui->comboBoxToDay->currentIndex() + 1).isValid()) {
        FittedMessageBox::critical(this, tr("Invalid To Date"), tr("The TO date is invalid.  Aborting."));
        return false;
    }
    // A warning only; the run goes on.
    if (ui->radioButtonTestToEmailAddress->isChecked()) {
        FittedMessageBox::warning(this, tr("Can't send multiple to one person"),
                                  tr("The system can't send multiple emails to one person.  So it will report as 0 "
                                     "emails to send.  Not really a useful test case, unfortunately.  But I'll proceed "
                                     "with the processing nonetheless."));
    }
    return true;
}

// Builds a new guard at each call. The "campaign" text is given here alone, so that callers ask
// about the same change.
UnconfirmedChangeGuard SendTemplateEmailDlg::campaignGuard()
{
    return UnconfirmedChangeGuard(this, QStringLiteral("campaign"), tr("This window's campaign"),
                                  tr("the e-mail gateway's contacts and campaigns"));
}

void SendTemplateEmailDlg::on_pushButtonGo_clicked()
{
    // The guard is asked only when the choices have passed, so a refused form never reaches it.
    if (!choicesAreSound() || campaignGuard().refused())
        return;
    // Keep the two signals as a pair around the run: a return between them would leave the busy
    // screen up.
    emit showBusyScreen(true);
    const bool completed = runCampaign();
    emit showBusyScreen(false);
    // A run that stopped has told why in its own box (a window of bookings not read, the
    // venue not chosen, the name cancelled): no second box says it again. The log still opens.
    if (completed && errors.isEmpty()) {
        FittedMessageBox::information(this, tr("Complete"),
                                      tr("All complete.  I will now open the log file for you to review (%1).")
                                          .arg(logPath));
    } else if (completed) {
        // The errors, however many, stand in the details.
        FittedMessageBox::showBox(this, QMessageBox::Warning, tr("Errors"),
                                  tr("There was at least one error.  I will now open the log file for you "
                                     "to review (%1)")
                                      .arg(logPath),
                                  errors.join(QLatin1Char('\n')));
    }
    // Reached after a stopped run as well, but not after refused choices, when nothing was run.
    Kalvex::DesktopOpener::openFile(logPath, this);
}
