#pragma once

#include "CampaignExportReader.h"
#include "CampaignRecipient.h"
#include "SendgridInterface.h"
#include "UnconfirmedChangeGuard.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtCrypto>
#include <functional>

class Database;

namespace Ui {
class SendTemplateEmailDlg;
}

// Prepares a template e-mail campaign for one venue (type, booking window, subject, tests,
// delay) and runs it: past bookers from the bookings site become contacts at the e-mail
// service, the campaign is tested and scheduled, logged, and summarised to the venue.
class SendTemplateEmailDlg : public QDialog
{
    Q_OBJECT

public:
    SendTemplateEmailDlg(Database *db, int venueDbId, const QString &logPath, QWidget *parent = nullptr);
    ~SendTemplateEmailDlg() override;

    // The work behind "Go!"; false when the run was aborted, which it has told in a box.
    [[nodiscard]] bool runCampaign();
    // The run's contacts and campaign, sent once from this window: a run whose contacts or
    // campaign may have been made without an answer saying so is not run again from here.
    UnconfirmedChangeGuard campaignGuard();
    void logCampaign(const QString &campaignName, int venueDbId, const QList<CampaignRecipient> &recipients);
    static QStringList splitCsvLine(const QString &line);
    // Appends a line to the marketing log file (made readable by the user only).
    void appendToLog(const QString &text);

    // Campaign contents, accounts and senders.
    QString partyReminderHtml(const QString &venueName, const QString &siteAddress, bool withUnsubscribe) const;
    QString schoolHolidayHtml(const QString &venueName, const QString &siteRoot, const QString &regionPage,
                              bool withUnsubscribe) const;
    QString winterSchoolHolidayHtml(const QString &venueName, const QString &siteRoot,
                                    const QString &regionPage, bool withUnsubscribe) const;
    QString openingHtml(bool withUnsubscribe) const;
    QString regionPagePath() const;
    QCA::SecureArray campaignApiKey() const;
    QString senderId();
    QCA::SecureArray summaryEmailApiKey() const;

    QStringList errors;
    QList<CampaignRecipient> recipientRecords;
    QDate fromDate;
    QDate toDate;
    QString campaignShortName;
    QString campaignAudience;
    QString campaignListName;
    int campaignType = 0;
    QUrl adminExportUrl;
    // Why there is no address of the export (its host is not configured); empty when there is.
    QString adminExportError;

    // The reader of the bookings site's export, with the run's children per address.
    CampaignExportReader exportReader;

signals:
    void showBusyScreen(bool show);

private slots:
    void on_pushButtonPartyReminder_clicked();
    void on_pushButtonSchoolHolidayReminder_clicked();
    void on_pushButtonWinterSchoolHolidayReminder_clicked();
    void on_pushButtonAmbreyOpening_clicked();
    void on_toolButtonSendTestToVarek_clicked();
    void on_toolButtonSendTestToJoska_clicked();
    void on_toolButtonSendTestToElsra_clicked();
    void on_toolButtonSendTestToKerrowdale_clicked();
    void on_toolButtonSendTestToRuskel_clicked();
    void on_groupBoxTestProcess_toggled();
    void on_pushButtonGo_clicked();

private:
    void chooseCampaignType(const QString &subject, const QString &shortName, const QString &audience, int type,
                            bool fromStadium);
    void useTestAddress(const char *key);
    void restoreMinutesToWait();
    // The checks of "Go!" in order; false at the first that fails.
    [[nodiscard]] bool choicesAreSound();
    // The 17-field rows of an export reply, each with its raw line (the first is the header);
    // other lines go to the log.
    struct ExportRow
    {
        QStringList fields;
        QString line;
    };
    QList<ExportRow> exportRows(const QByteArray &body, const std::function<void()> &keepPainting);
    // One window of the bookings site's export, read into its rows. False when the window
    // could not be read (the site blocked the program, the call failed, the reply is no
    // export), which has been told: a window not read would pass for one without bookings.
    [[nodiscard]] bool readExport(const QDate &first, const QDate &last, const std::function<void()> &keepPainting,
                                  QList<ExportRow> *rows);
    // One export call for a window; false when it failed, which has been told.
    [[nodiscard]] bool fetchExport(const QDate &first, const QDate &last, QByteArray *body);
    // Tells that the bookings of a window could not be read, and why, and logs it.
    void tellExportNotRead(const QDate &first, const QDate &last, const QString &title, const QString &reason);
    QString unsubscribeGroupId() const;
    // The two holiday bodies: the same page with their own images and opening sentence; the
    // winter footer links to the region page, the school holiday footer to the site root.
    QString holidayHtml(const char *headerImage, const char *footerImage, const QString &opening,
                        const QString &siteRoot, const QString &regionPage, bool footerToRegion,
                        bool withUnsubscribe) const;
    void sendSummary(const QString &venueName, int recipientCount, const QStringList &dateRanges);
    void noteUnsentSummary(const Kalvex::SendgridInterface::SendResult &sent, const QString &address);

    Ui::SendTemplateEmailDlg *ui;
    Database *database;
    int venueDbId;
    QString logPath;
};
