#pragma once

#include "ReadFailureGathering.h"
#include "UrlMaker.h"
#include "VenueRecord.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;

class Database;

namespace Ui {
class ManageMarketingDlg;
}

// Head office's entry to e-mail marketing: the marketing account's counts of contact lists
// and campaigns (fetched in the background), their deletion, the template campaign for a
// chosen venue, and the e-mail service's and the tutorials' web pages.
class ManageMarketingDlg : public QDialog
{
    Q_OBJECT

public:
    // Whether the signed-in administrator may see the marketing account's lists and
    // campaigns, which are Australia's: out of sight, they are neither counted, listed nor
    // offered for deletion; the campaigns for the venues the administrator sees remain.
    enum AccountSight { AccountInSight, AccountOutOfSight };

    ManageMarketingDlg(Database *db, AccountSight accountSight, QWidget *parent = nullptr);
    ~ManageMarketingDlg() override;

    // Starts the two background counts, then runs the dialog.
    int exec() override;
    // Starts the two background counts; each label gets its number when its count ends.
    void loadCounts();

    QString logPath;

    // The marketing log file for a new dialog: "tarn_template_email_<yyyyMMdd hhmm>" in the
    // temporary folder, with "_1", "_2"... while such a file exists.
    static QString newLogPath();

signals:
    void showBusyScreen(bool show);

private slots:
    void on_pushButtonDeleteContactLists_clicked();
    void on_pushButtonDeleteCampaigns_clicked();
    void on_pushButtonSendTemplateEmail_clicked();
    void on_pushButtonOpenSendgrid_clicked();
    void on_pushButtonViewSendTutorial_clicked();
    void on_pushButtonViewReviewingStatisticsTutorial_clicked();
    void selectedVenueChanged(int venueDbId);

private:
    // Makes the venue chosen in the list the current one, where it is not, for the campaign
    // dialog, which reads it; true also when none is chosen. A venue that cannot be made
    // current is told as a failed read, and no venue is current.
    [[nodiscard]] bool makeChosenVenueCurrent();
    void openDeletion(int itemKind);
    void openPage(const char *baseKey, const Kalvex::UrlMaker &path);

    // What one background listing brought back: the items, and the failures it met, which
    // the GUI thread shows when the listing ends.
    struct Listing
    {
        QJsonArray items;
        QStringList errors;
    };
    // The listing's count in label; a listing that met a failure shows that what it lists was
    // not read. Its failures are told in a box titled failureTitle, with the other listing's,
    // once both have ended.
    void showCount(QLabel *label, const Listing &listing, const QString &failureTitle,
                   const QString &what);

    Ui::ManageMarketingDlg *ui;
    Database *database;
    AccountSight accountSight;
    QMap<int, VenueRecord> venues;
    QFutureWatcher<Listing> contactListWatcher;
    QFutureWatcher<Listing> campaignWatcher;
    std::unique_ptr<TARNCommon::ReadFailureGathering> countFailures;
};
