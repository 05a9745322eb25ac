#include "TARNAdmin.h"
#include "ui_TARNAdmin.h"

#include "AdminUserDlg.h"
#include "BusyScreen.h"
#include "CommandPermissions.h"
#include "CommandReach.h"
#include "Database.h"
#include "DaylightSavingsDlg.h"
#include "DeploymentConfig.h"
#include "FittedMessageBox.h"
#include "HttpRequestRunner.h"
#include "LegacyScriptCommands.h"
#include "ProgramExit.h"
#include "ProgramInfo.h"
#include "QtApplication.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "SelectVenueDlg.h"
#include "SettingsDlg.h"
#include "SimpleUpdater.h"
#include "TARNAdminLoginDlg.h"
#include "TARNServer.h"
#include "TodayAtAGlanceWidget.h"
#include "VenueMadeCurrent.h"
#include "VisibleVenues.h"
#include "WholeText.h"
#include "WindowSettings.h"

#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QInputDialog>
#include <QSettings>
#include <QTimer>
#include <QtConcurrent>

#include <optional>

using Kalvex::FittedMessageBox;

namespace {

int databaseWaitMs = 20000;
TARNAdmin::DatabaseFactory databaseFactory;

const int maximumRunsWithoutUpgrade = 15;

Kalvex::QtApplication *application()
{
    return Kalvex::QtApplication::instance();
}

Kalvex::SendgridInterface *mailer()
{
    Kalvex::QtApplication *app = application();
    return app ? &app->sendgridInterface : nullptr;
}

} // namespace

using TARNCommon::showBusyScreenText;

void TARNAdmin::setDatabaseWaitMs(int milliseconds)
{
    databaseWaitMs = milliseconds;
}

void TARNAdmin::setDatabaseFactory(DatabaseFactory factory)
{
    databaseFactory = std::move(factory);
}

TARNAdmin::TARNAdmin(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), ui(new Ui::TARNAdminClass)
{
    started = startUp();
}

TARNAdmin::~TARNAdmin()
{
    if (started)
        Kalvex::WindowSettings(QString()).saveWindowGeometry(this);
    // The widgets of the window borrow the database, so they go before it: a child widget
    // would otherwise outlive the member until QWidget's destructor deletes the children.
    delete takeCentralWidget();
    // Closes and removes the connection.
    db.reset();
    delete ui;
}

void TARNAdmin::endProgram(int exitCode)
{
    // In the program this does not return; tests intercept it and see the constructor end.
    Kalvex::ProgramExit::exitNow(exitCode);
}

bool TARNAdmin::startUp()
{
    // The busy screen is lowered under the update questions as under every box: the updater is
    // handed none to hide.
    if (checkForNewRelease(false)) {
        // A started updater ends the program; one that cannot start is told, then the program ends.
        QString errorText;
        if (!Kalvex::SimpleUpdater::startUpdaterAndExit(
                DeploymentConfig::instance().value(QStringLiteral("updater/path")), &errorText)) {
            FittedMessageBox::critical(nullptr, tr("Update Error"), errorText);
            endProgram(-1);
        }
        return false;
    }

    ui->setupUi(this);
    updateWindowTitle();

    if (TARNServer::apiServer().contains(QLatin1String("apiv2")))
        FittedMessageBox::critical(nullptr, tr("Old Server"),
                                   tr("This is using an old server.  Contact Varek before proceeding.  "
                                      "Information may be old / incorrect"));

    if (QFile::exists(QStringLiteral("QtCore4.dll"))) {
        QSettings settings;
        const int runs = settings.value(QStringLiteral("NumRunsWithoutProperUpgrade"), 0).toInt();
        if (runs >= maximumRunsWithoutUpgrade) {
            FittedMessageBox::critical(nullptr, tr("Too many runs"),
                                       tr("You have ran this program too many times without a proper "
                                          "upgrade.  Contact Varek to get your computer fixed."));
            endProgram(-1);
            return false;
        }
        const int thisRun = runs + 1;
        settings.setValue(QStringLiteral("NumRunsWithoutProperUpgrade"), thisRun);
        FittedMessageBox::warning(nullptr, tr("Need Proper Upgrade"),
                                  tr("This is a major upgrade, and you need Varek to tidy up your "
                                     "computer to ensure it runs properly.\n\nThis is run %1 of 15.\n\n"
                                     "You can ignore this message %2 more times, and then you will be "
                                     "locked out.")
                                      .arg(thisRun)
                                      .arg(maximumRunsWithoutUpgrade - thisRun));
    }

    showBusyScreenText(true, tr("Loading...Please Wait"));

    QFutureWatcher<Database *> watcher;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TARNAdmin::dbConnected, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([this] { return createDatabaseConnection(); }));
    timer.start(databaseWaitMs);
    if (!watcher.isFinished())
        loop.exec();

    // dbConnected comes just before the worker returns, so only a fired timer with a worker
    // still running is a time-out; otherwise reading the result waits the last moment.
    const bool timedOut = !timer.isActive() && !watcher.isFinished();
    if (timedOut) {
        // The start ends here.
        showBusyScreenText(false);
        FittedMessageBox::critical(nullptr, tr("Database Not Connected"),
                                   tr("Error connecting to the database.  Please try again.  If this "
                                      "problem persists, please reboot your computer and try again "
                                      "before contacting tech support."));
        // A failed start is not a success: the exit status says so. The worker may still be
        // connecting, so the program ends without tearing down what it could still use.
        Kalvex::ProgramExit::exitWithWorkersRunning(-1);
        // Only reached where the exit is intercepted: let the worker finish before the
        // window it signals goes away.
        watcher.waitForFinished();
        delete watcher.result();
        return false;
    }

    db.reset(watcher.result());
    if (!db || !db->lastError.isEmpty()) {
        showBusyScreenText(false);
        // The driver's words, which may be long, stand in the details.
        FittedMessageBox::showBox(nullptr, QMessageBox::Critical, tr("Login Error"),
                                  tr("There was an error connecting to the database.  Are you "
                                     "online?"),
                                  db ? db->lastError : QString());
        endProgram(-1);
        return false;
    }

    TARNAdminLoginDlg login(db.get(), nullptr);
    showBusyScreenText(false);
    if (login.exec() != QDialog::Accepted) {
        endProgram(-1);
        return false;
    }
    if (!db->lastError.isEmpty()) {
        FittedMessageBox::critical(nullptr, tr("Login Error"), db->lastError);
        endProgram(-1);
        return false;
    }

    if (Kalvex::SendgridInterface *sender = mailer())
        sender->setTag1(login.userName());

    applyDeveloperCheck(login.userName());
    populateVenues();
    connect(ui->widgetSelectVenueWidget, qOverload<int>(&SelectVenueWidget::venueSelected), this,
            &TARNAdmin::selectedVenueChanged);
    hideForbiddenCommands();

    ui->widgetTodayAtAGlance->setEnabled(false);
    ui->checkBoxAutoRefresh->setChecked(
        QSettings().value(QStringLiteral("AutoRefreshTodayAtAGlance"), true).toBool());

    QTimer::singleShot(1000, this, &TARNAdmin::removeDuplicateEmptyOrders);
    QTimer::singleShot(10000, this, &TARNAdmin::removePreBookedDuplicateErrors);

    connectTodayAtAGlance();

    Kalvex::WindowSettings(QString()).restoreWindowGeometry(this);

    if (Kalvex::QtApplication *app = application())
        connect(ui->actionExit, &QAction::triggered, app, &QCoreApplication::quit);
    connect(ui->actionOptions, &QAction::triggered, this, &TARNAdmin::openSettings);

    showBusyScreenText(false);
    return true;
}

bool TARNAdmin::checkForNewRelease(bool silent)
{
    const QString releaseFile =
        QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARNAdmin"))
            .value(QStringLiteral("ReleaseFile"), QStringLiteral("current_tarnadmin_release.txt"))
            .toString();
    Kalvex::SimpleUpdater updater;
    if (!updater.downloadLatestReleaseFile(
            DeploymentConfig::instance().value(QStringLiteral("updater/host")),
            "Software/TARNAdmin", releaseFile))
        return false;
    return updater.isUpdateRequired(ProgramInfo::versionMajor, ProgramInfo::versionMinor,
                                    ProgramInfo::versionBuild, silent);
}

Database *TARNAdmin::createDatabaseConnection()
{
    Database *created = nullptr;
    if (databaseFactory) {
        created = databaseFactory();
    } else {
        QString errorText;
        std::unique_ptr<Database> fromDeployment = Database::fromDeployment(mailer(), &errorText);
        created = fromDeployment.release();
        if (!created) {
            // A missing connection value is reported like any connection error.
            created = new Database(QCA::SecureArray(), QCA::SecureArray(), QCA::SecureArray(),
                                   QCA::SecureArray(), QCA::SecureArray(), mailer());
            created->lastError = errorText;
        }
    }
    emit dbConnected();
    return created;
}

void TARNAdmin::applyDeveloperCheck(const QString &loginName)
{
    const QString developer =
        DeploymentConfig::instance().value(QStringLiteral("app/developerAccountName"));
    if (developer.isEmpty() || loginName != developer)
        ui->pushButtonManageConsoleStuffTest->hide();
}

void TARNAdmin::hideForbiddenCommands()
{
    const AdminUserRecord admin = db->currentAdminUser();
    for (const CommandPermission &permission : CommandPermissions::table()) {
        if (admin.*(permission.flag))
            continue;
        for (const QString &name : permission.objectNames) {
            if (QWidget *widget = findChild<QWidget *>(name))
                widget->hide();
        }
    }
    // Over a list that could not be read nothing can be judged yet: the commands out of
    // sight are hidden once a command has read the list.
    if (venuesRead)
        hideCommandsOutOfSight();
}

void TARNAdmin::hideCommandsOutOfSight()
{
    const AdminUserRecord admin = db->currentAdminUser();
    // A country's command would open empty for an administrator who sees none of its venues.
    for (const QString &name : CommandReach::countryCommands()) {
        if (CommandReach::isWithinSight(admin, venues, name))
            continue;
        if (QWidget *widget = findChild<QWidget *>(name))
            widget->hide();
    }
}

bool TARNAdmin::commandPermitted(const QString &objectName)
{
    // Whether a country's command is within sight is judged by the venues read.
    if (db && CommandReach::countryCommands().contains(objectName) && !venueListRead())
        return false;
    if (db && CommandPermissions::isPermitted(db->currentAdminUser(), objectName)
        && CommandReach::isWithinSight(db->currentAdminUser(), venues, objectName))
        return true;
    FittedMessageBox::critical(nullptr, tr("Not Permitted"),
                               tr("You do not have permission to use this command."));
    return false;
}

void TARNAdmin::populateVenues()
{
    venues.clear();
    venuesRead = db->getVenues(venues);
    if (venuesRead) {
        ui->widgetSelectVenueWidget->setVenues(&venues);
        return;
    }
    // The list would still show the venues read before, which the map no longer holds.
    ui->widgetSelectVenueWidget->markVenuesNotRead();
    TARNCommon::showReadFailure(nullptr, tr("Query error"), tr("The venues"), db->lastError);
}

bool TARNAdmin::venueListRead()
{
    if (venuesRead)
        return true;
    populateVenues();
    if (venuesRead)
        hideCommandsOutOfSight();
    return venuesRead;
}

void TARNAdmin::selectedVenueChanged(int venueDbId)
{
    const auto found = venues.constFind(venueDbId);
    if (found != venues.cend() && found->invoiceLastGeneratedDateTimeUTC.isValid())
        ui->calendarWidgetInvoiceFromDate->setSelectedDate(
            found->invoiceLastGeneratedDateTimeUTC.date());

    const bool autoRefresh = ui->checkBoxAutoRefresh->isChecked();
    // What the panel could not read for the venue is told in one box.
    TARNCommon::ReadFailureGathering failures(this);
    if (autoRefresh)
        showBusyScreenText(true, tr("Looking up data...Please Wait"));
    showSelectedVenueAtAGlance(autoRefresh);
    if (autoRefresh)
        showBusyScreenText(false);
}

void TARNAdmin::showSelectedVenueAtAGlance(bool refreshFigures)
{
    int venueId = -1;
    QString venueName;
    ui->widgetSelectVenueWidget->getSelectedVenue(&venueId, &venueName);
    if (venueId == -1) {
        ui->widgetTodayAtAGlance->showNoVenue();
    } else if (makeVenueCurrent(venueId, venueName)) {
        ui->widgetTodayAtAGlance->setDatabase(db.get(), refreshFigures, mailer());
        ui->widgetTodayAtAGlance->setLastVenueUpdate(venueName);
    }
    ui->widgetTodayAtAGlance->setEnabled(true);
}

bool TARNAdmin::makeVenueCurrent(int venueId, const QString &venueName)
{
    TodayAtAGlanceWidget *panel = ui->widgetTodayAtAGlance;
    if (TARNCommon::makeVenueCurrent(db.get(), venueId, venueName, this, panel->venueViews()))
        return true;
    panel->venueNotCurrent(venueId, venueName);
    return false;
}

bool TARNAdmin::venueReadForCommand(int venueId, const QString &venueName)
{
    return db->venueId == venueId || makeVenueCurrent(venueId, venueName);
}

void TARNAdmin::connectTodayAtAGlance()
{
    TodayAtAGlanceWidget *panel = ui->widgetTodayAtAGlance;
    if (Kalvex::QtApplication *app = application())
        connect(panel, &TodayAtAGlanceWidget::showBusyScreen, app, &Kalvex::QtApplication::showBusyScreen);
    // The panel's report range is always the calendars' dates: from the start (not null
    // dates) and whenever a selection changes, by a click, the keyboard or a picked venue.
    panel->setDateFrom(ui->calendarWidgetInvoiceFromDate->selectedDate());
    panel->setDateTo(ui->calendarWidgetInvoiceToDate->selectedDate());
    connect(ui->calendarWidgetInvoiceFromDate, &QCalendarWidget::selectionChanged, panel,
            [this, panel]() { panel->setDateFrom(ui->calendarWidgetInvoiceFromDate->selectedDate()); });
    connect(ui->calendarWidgetInvoiceToDate, &QCalendarWidget::selectionChanged, panel,
            [this, panel]() { panel->setDateTo(ui->calendarWidgetInvoiceToDate->selectedDate()); });
}

void TARNAdmin::on_pushButtonTodayAtAGlance_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonTodayAtAGlance")))
        return;
    // The figures and the staff numbers that could not be read are told in one box.
    TARNCommon::ReadFailureGathering failures(this);
    showBusyScreenText(true, tr("Looking up data...Please Wait"));
    showSelectedVenueAtAGlance(true);
    showBusyScreenText(false);
    // The panel shows "Unknown" for numbers it could not read; asked for them, the user is told why.
    const QString staffFailure = ui->widgetTodayAtAGlance->staffNumbersFailure();
    if (!staffFailure.isEmpty())
        TARNCommon::showReadFailure(this, tr("Staff Numbers Not Read"), tr("The staff numbers signed in"),
                                    staffFailure);
}

void TARNAdmin::updateWindowTitle()
{
    setWindowTitle(tr("TARN Admin Version %1 - %2").arg(ProgramInfo::version(), TARNServer::apiServer()));
}

void TARNAdmin::openSettings()
{
    SettingsDlg dialog(nullptr);
    dialog.exec();
    updateWindowTitle();
}

void TARNAdmin::on_checkBoxAutoRefresh_clicked(bool checked)
{
    QSettings().setValue(QStringLiteral("AutoRefreshTodayAtAGlance"), checked);
}

void TARNAdmin::startCleanUpCall(const QString &script)
{
    const QString host = DeploymentConfig::instance().value(QStringLiteral("legacy/scriptsHost"));
    if (host.isEmpty()) {
        qWarning().noquote() << DeploymentConfig::missingValueText(QStringLiteral("legacy/scriptsHost"));
        return;
    }
    // The scripts delete rows: like every change, the call reaches the server at most once.
    QSsl::SslProtocol protocol = Kalvex::defaultSslProtocol();
    QString refusal;
    const QUrl url = Kalvex::UrlMaker().segment(script).onHost(host, &refusal);
    if (url.isEmpty()) {
        qWarning().noquote() << refusal;
        return;
    }
    Kalvex::runQNetworkRequest(url, QUrlQuery(), false, nullptr, this, 20000, false, Kalvex::HttpGet, {}, {},
                               protocol, nullptr, Kalvex::RequestEffect::Changes);
}

void TARNAdmin::removeDuplicateEmptyOrders()
{
    startCleanUpCall(QStringLiteral("removeDuplicateEmptyOrders.php"));
}

void TARNAdmin::removePreBookedDuplicateErrors()
{
    startCleanUpCall(QStringLiteral("removePreBookedDuplicateErrors.php"));
}

void TARNAdmin::kalvexMakeHttpCallFinishedSlot(QNetworkReply *reply, QUuid)
{
    reply->deleteLater();
}

void TARNAdmin::kalvexMakeHttpCallErrorSlot(QNetworkReply *reply, QUuid, QNetworkReply::NetworkError)
{
    const QString body = Kalvex::wholeUtf8Text(reply->readAll());
    const QString html = QStringLiteral("<h1>This needs investigating</h1>")
                         + QStringLiteral("There was an error making a call to ")
                         + reply->url().toString().toHtmlEscaped() + QStringLiteral("<BR/><BR/>")
                         + QStringLiteral("Response Text: ") + body.toHtmlEscaped()
                         + QStringLiteral("<BR/><BR/>") + QStringLiteral("Error Text: ")
                         + reply->errorString().toHtmlEscaped();
    if (Kalvex::SendgridInterface *sender = mailer())
        sender->sendDebugEmail(QStringLiteral("Email Error"), html);
}

void TARNAdmin::kalvexMakeHttpCallSslErrorsSlot(QNetworkReply *reply, QUuid, QList<QSslError>)
{
    const QString html = Kalvex::wholeUtf8Text(reply->readAll()).toHtmlEscaped()
                         + QStringLiteral("<BR/><BR/>") + reply->errorString().toHtmlEscaped();
    if (Kalvex::SendgridInterface *sender = mailer())
        sender->sendDebugEmail(QStringLiteral("SSL Email Error"), html);
}

void TARNAdmin::slotError(QNetworkReply::NetworkError code)
{
    FittedMessageBox::warning(nullptr, tr("Error"), tr("slotError - %1").arg(int(code)));
}

void TARNAdmin::copyBetweenVenues(const QString &pickerTitle,
                                  WriteOutcome (Database::*copy)(int, int, WriteAttempt *),
                                  WriteAttempt &attempt, const QString &errorText,
                                  const QString &doneText)
{
    // The venue to copy from is picked from the venues read.
    if (!venueListRead())
        return;
    const int sourceId = SelectVenueDlg::getVenue(pickerTitle, &venues);
    if (sourceId == -1) {
        FittedMessageBox::warning(nullptr, tr("Aborting"), tr("Aborting Copy"));
        return;
    }
    int targetId = -1;
    QString targetName;
    ui->widgetSelectVenueWidget->getSelectedVenue(&targetId, &targetName);
    // Nothing is copied onto a venue the program could not read.
    if (targetId != -1 && !venueReadForCommand(targetId, targetName))
        return;
    const WriteOutcome outcome = (db.get()->*copy)(sourceId, targetId, &attempt);
    if (outcome.result == WriteOutcome::Result::AlreadyDone)
        FittedMessageBox::information(nullptr, tr("Already Copied"), outcome.text);
    else if (outcome.result != WriteOutcome::Result::Done)
        FittedMessageBox::warning(nullptr, tr("Copy Error"), errorText.arg(outcome.text));
    else
        FittedMessageBox::information(nullptr, tr("Copy Complete"), doneText);
}

void TARNAdmin::on_pushButtonCloneProducts_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonCloneProducts")))
        return;
    copyBetweenVenues(tr("Select Venue To Copy Products From"), &Database::copyVenueProducts,
                      productsCopyAttempt, tr("Error copying Products.\n%1"),
                      tr("Products copied."));
}

void TARNAdmin::on_pushButtonCloneCompliance_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonCloneCompliance")))
        return;
    copyBetweenVenues(tr("Select Venue To Copy Compliance From"), &Database::copyVenueCompliance,
                      complianceCopyAttempt, tr("Error copying Compliance questions.\n%1"),
                      tr("Compliance questions copied."));
}

void TARNAdmin::on_pushButtonUnblockBookingAccess_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonUnblockBookingAccess")))
        return;
    LegacyScriptCommands::unblockBookingAccess();
}

void TARNAdmin::on_pushButtonBlockUnblockTARNConsole_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonBlockUnblockTARNConsole")))
        return;
    const LegacyScriptCommands::ConsoleBlockAction action =
        LegacyScriptCommands::askConsoleBlockAction();
    int venueId = -1;
    QString venueName;
    ui->widgetSelectVenueWidget->getSelectedVenue(&venueId, &venueName);
    // A block or unblock is sent only for a venue the program could read; a question declined
    // or no venue chosen is told by the call itself.
    if (venueId != -1 && action != LegacyScriptCommands::ConsoleBlockAction::None
        && !venueReadForCommand(venueId, venueName))
        return;
    LegacyScriptCommands::changeConsoleBlockStatus(action, venueId, venueName);
}

void TARNAdmin::on_pushButtonDaylightSavingsTimeAdjustment_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonDaylightSavingsTimeAdjustment")))
        return;
    VisibleVenues visible;
    if (!readVisibleVenues(&visible))
        return;
    DaylightSavingsDlg dialog(db.get(), visible, nullptr);
    dialog.exec();
}

void TARNAdmin::on_pushButtonChangePassword_clicked()
{
    // Why the password stays as it was, where the change is not asked of the database.
    QString reason = tr("The change was cancelled.");
    std::optional<WriteOutcome> outcome;
    bool ok = false;
    const QString oldPassword = QInputDialog::getText(nullptr, tr("Old Password"),
                                                      tr("Enter Old Password"),
                                                      QLineEdit::Password, QString(), &ok);
    if (ok) {
        const QString newPassword = QInputDialog::getText(nullptr, tr("New Password"),
                                                          tr("Enter New Password"),
                                                          QLineEdit::Password, QString(), &ok);
        if (ok && newPassword.isEmpty())
            reason = tr("The new password was empty.");
        if (ok && !newPassword.isEmpty()) {
            const QString verified = QInputDialog::getText(nullptr, tr("Verify New Password"),
                                                           tr("Re-Enter New Password"),
                                                           QLineEdit::Password, QString(), &ok);
            if (ok && verified != newPassword)
                reason = tr("The new password and its verification were not the same.");
            if (ok && verified == newPassword)
                outcome = db->changeAdminPassword(QCA::SecureArray(oldPassword.toUtf8()),
                                                  QCA::SecureArray(newPassword.toUtf8()));
        }
    }
    // A change whose answer was lost and could not be read back is never told as not made.
    if (outcome && !outcome->isKnown()) {
        FittedMessageBox::warning(nullptr, tr("Password Change Not Confirmed"), outcome->text);
        return;
    }
    if (outcome && outcome->isStored()) {
        FittedMessageBox::information(nullptr, tr("Password Changed"), tr("Your password has been changed"));
        return;
    }
    // A change not made is told under a title that says so, with its reason: the account's
    // own (a wrong old password) in the summary, the database's words in the details.
    QString details;
    if (outcome) {
        const bool refused = outcome->result == WriteOutcome::Result::Refused && !outcome->text.isEmpty();
        reason = refused ? outcome->text : tr("The database did not take the change.");
        details = refused ? QString() : outcome->text;
    }
    FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("Password Not Changed"),
                              tr("Your password has NOT been changed") + QStringLiteral("\n\n") + reason, details);
}

void TARNAdmin::on_pushButtonManageAdminUsers_clicked()
{
    if (!commandPermitted(QStringLiteral("pushButtonManageAdminUsers")))
        return;
    AdminUserDlg dialog(db.get(), nullptr);
    dialog.exec();
}
