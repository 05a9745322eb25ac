#include "ManageMarketingDlg.h"
#include "ui_ManageMarketingDlg.h"

#include "BusyScreen.h"
#include "Database.h"
#include "DeleteEmailItemDlg.h"
#include "DeploymentConfig.h"
#include "DesktopOpener.h"
#include "FittedMessageBox.h"
#include "MarketingConfigKeys.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "SendgridInterface.h"
#include "SendTemplateEmailDlg.h"
#include "TARNCommonFolders.h"
#include "VenueMadeCurrent.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent>

using Kalvex::FittedMessageBox;

namespace MarketingConfig = TARNCommon::MarketingConfig;

ManageMarketingDlg::ManageMarketingDlg(Database *db, AccountSight accountSight, QWidget *parent)
    : QDialog(parent), ui(new Ui::ManageMarketingDlg), database(db), accountSight(accountSight)
{
    ui->setupUi(this);
    if (accountSight == AccountOutOfSight) {
        const QList<QWidget *> accountViews = {ui->labelContactListCount, ui->labelCountsMiddle,
                                               ui->labelCampaignCount,    ui->labelCountsEnd,
                                               ui->pushButtonDeleteContactLists, ui->pushButtonDeleteCampaigns};
        for (QWidget *accountView : accountViews)
            accountView->hide();
        ui->labelCountsStart->setText(tr("The marketing account's contact lists and campaigns are shown only to "
                                         "administrators who see Australia's venues."));
    }
    connect(ui->widgetSelectVenueWidget, QOverload<int>::of(&SelectVenueWidget::venueSelected), this,
            &ManageMarketingDlg::selectedVenueChanged);
    ui->label->setText(tr("%1\n  or\n%2")
                           .arg(DeploymentConfig::instance().value(QLatin1String(MarketingConfig::AustraliaLoginAddress)),
                                DeploymentConfig::instance().value(QLatin1String(MarketingConfig::NewZealandLoginAddress))));
    if (database->getVenues(venues)) {
        ui->widgetSelectVenueWidget->setVenues(&venues);
    } else {
        // An empty picker would read as no venue to send a campaign for.
        ui->widgetSelectVenueWidget->markVenuesNotRead();
        TARNCommon::showReadFailure(this, tr("Venues Not Read"), tr("The venues"), database->lastError);
    }
    logPath = newLogPath();
    // Only the GUI thread touches the labels: the watchers report each task's end here.
    connect(&contactListWatcher, &QFutureWatcher<Listing>::finished, this, [this] {
        showCount(ui->labelContactListCount, contactListWatcher.result(), tr("Get Contact Lists Error"),
                  tr("The contact lists"));
    });
    connect(&campaignWatcher, &QFutureWatcher<Listing>::finished, this, [this] {
        showCount(ui->labelCampaignCount, campaignWatcher.result(), tr("Get Campaigns Error"),
                  tr("The campaigns"));
    });
}

ManageMarketingDlg::~ManageMarketingDlg()
{
    // The tasks finish on their own; their results go nowhere once the watchers are gone.
    contactListWatcher.disconnect();
    campaignWatcher.disconnect();
    // A count that failed after the dialog closed is told to nobody.
    if (countFailures)
        countFailures->forget();
    delete ui;
}

QString ManageMarketingDlg::newLogPath()
{
    // Without a folder of the user's own there is no log; each write to it then warns.
    const QString folder = TARNCommon::tempLocation();
    if (folder.isEmpty())
        return QString();
    const QString base = QStringLiteral("%1/tarn_template_email_%2")
                             .arg(folder,
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hhmm")));
    QString candidate = base + QStringLiteral(".txt");
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1_%2.txt").arg(base, QString::number(n));
    return candidate;
}

int ManageMarketingDlg::exec()
{
    loadCounts();
    return QDialog::exec();
}

void ManageMarketingDlg::loadCounts()
{
    if (accountSight == AccountOutOfSight)
        return;
    // Both counts are read side by side: a failure of either is told once both have ended.
    countFailures = std::make_unique<TARNCommon::ReadFailureGathering>(
        this, TARNCommon::ReadFailureGathering::AddedFailures);
    // Each task gets its own copies of the key and the log path, no busy screen, and shows
    // no box of its own: its failures come back with its result.
    const QCA::SecureArray key =
        DeploymentConfig::instance().secureValue(QLatin1String(MarketingConfig::AustraliaKey));
    const QString path = logPath;
    contactListWatcher.setFuture(QtConcurrent::run([key, path] {
        const Kalvex::SendgridInterface::SilentOnThisThread silent;
        Listing listing;
        listing.items = Kalvex::SendgridInterface::getAllContactLists(key, path, &listing.errors);
        return listing;
    }));
    campaignWatcher.setFuture(QtConcurrent::run([key, path] {
        const Kalvex::SendgridInterface::SilentOnThisThread silent;
        Listing listing;
        listing.items = Kalvex::SendgridInterface::getAllCampaigns(500, -1, key, path, &listing.errors);
        return listing;
    }));
}

void ManageMarketingDlg::showCount(QLabel *label, const Listing &listing, const QString &failureTitle,
                                   const QString &what)
{
    // A listing that met a failure was not read whole: its count is not 0, nor the number of
    // the items that came, but unknown.
    if (!listing.errors.isEmpty()) {
        TARNCommon::markNotRead(label, what);
        if (countFailures)
            countFailures->add(failureTitle, what, listing.errors.join(QLatin1Char('\n')));
    } else {
        TARNCommon::clearNotReadMark(label);
        label->setText(QString::number(listing.items.size()));
    }
    if (contactListWatcher.isFinished() && campaignWatcher.isFinished())
        countFailures.reset();
}

void ManageMarketingDlg::openDeletion(int itemKind)
{
    if (accountSight == AccountOutOfSight)
        return;
    TARNCommon::showBusyScreenText(true, tr("Please wait..."));
    DeleteEmailItemDlg dialog(itemKind);
    TARNCommon::showBusyScreenText(false);
    // A listing that was not read has been told; a dialog over it would offer nothing to delete.
    if (dialog.itemsRead())
        dialog.exec();
}

void ManageMarketingDlg::on_pushButtonDeleteContactLists_clicked()
{
    openDeletion(DeleteEmailItemDlg::ContactLists);
}

void ManageMarketingDlg::on_pushButtonDeleteCampaigns_clicked()
{
    openDeletion(DeleteEmailItemDlg::Campaigns);
}

void ManageMarketingDlg::on_pushButtonSendTemplateEmail_clicked()
{
    int venueId = -1;
    QString venueName;
    ui->widgetSelectVenueWidget->getSelectedVenue(&venueId, &venueName);
    if (!makeChosenVenueCurrent())
        return;
    SendTemplateEmailDlg dialog(database, venueId, logPath);
    connect(&dialog, &SendTemplateEmailDlg::showBusyScreen, this, &ManageMarketingDlg::showBusyScreen);
    dialog.exec();
}

void ManageMarketingDlg::openPage(const char *baseKey, const Kalvex::UrlMaker &path)
{
    QString missing;
    const QString base = DeploymentConfig::instance().requireValue(QLatin1String(baseKey), &missing);
    const QUrl page = base.isEmpty() ? QUrl() : path.below(base, &missing);
    if (page.isEmpty()) {
        FittedMessageBox::critical(this, tr("Missing Setting"), missing);
        return;
    }
    Kalvex::DesktopOpener::open(page, this);
}

void ManageMarketingDlg::on_pushButtonOpenSendgrid_clicked()
{
    openPage(MarketingConfig::ServiceWebAddress, "login");
}

void ManageMarketingDlg::on_pushButtonViewSendTutorial_clicked()
{
    openPage(MarketingConfig::FranchiseSite, "tarn-admin/marketing-tutorial/sending/");
}

void ManageMarketingDlg::on_pushButtonViewReviewingStatisticsTutorial_clicked()
{
    openPage(MarketingConfig::FranchiseSite, "tarn-admin/marketing-tutorial/viewing-statistics/");
}

void ManageMarketingDlg::selectedVenueChanged(int venueDbId)
{
    // A venue that cannot be made current is told at once; sending a campaign tries it again
    // and goes no further without it.
    static_cast<void>(TARNCommon::makeVenueCurrent(database, venueDbId, venues.value(venueDbId).name, this));
}

bool ManageMarketingDlg::makeChosenVenueCurrent()
{
    int venueId = -1;
    QString venueName;
    ui->widgetSelectVenueWidget->getSelectedVenue(&venueId, &venueName);
    if (venueId == -1 || database->venueId == venueId)
        return true;
    return TARNCommon::makeVenueCurrent(database, venueId, venueName, this);
}
