#pragma once

#include "InvoicingRegion.h"
#include "VenueRecord.h"
#include "WriteAttempt.h"
#include "WriteOutcome.h"

#include <QDate>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QNetworkReply>
#include <QSslError>
#include <QUuid>

#include <functional>
#include <memory>

class CountryCommand;
class Database;
class VisibleVenues;

namespace Ui {
class TARNAdminClass;
}

// The main window and hub of the program. Its constructor runs the whole start-up (release
// check, database connection on a worker thread, login, permissions, venue list) and ends the
// program itself when a step fails.
class TARNAdmin : public QMainWindow
{
    Q_OBJECT

public:
    explicit TARNAdmin(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~TARNAdmin() override;

    [[nodiscard]] bool checkForNewRelease(bool silent);
    Database *createDatabaseConnection();
    void populateVenues();
    void updateWindowTitle();

    // False when a start-up step ended the program (seen only where the exit is intercepted).
    bool isStarted() const { return started; }
    Database *database() const { return db.get(); }
    const QMap<int, VenueRecord> &venueMap() const { return venues; }

    // Start-up settings that tests shorten or replace.
    static void setDatabaseWaitMs(int milliseconds);
    using DatabaseFactory = std::function<Database *()>;
    static void setDatabaseFactory(DatabaseFactory factory);

signals:
    void dbConnected();

public slots:
    void kalvexMakeHttpCallFinishedSlot(QNetworkReply *reply, QUuid callId);
    void kalvexMakeHttpCallErrorSlot(QNetworkReply *reply, QUuid callId,
                                     QNetworkReply::NetworkError code);
    void kalvexMakeHttpCallSslErrorsSlot(QNetworkReply *reply, QUuid callId,
                                         QList<QSslError> errors);
    void slotError(QNetworkReply::NetworkError code);

    void selectedVenueChanged(int venueDbId);
    void removeDuplicateEmptyOrders();
    void removePreBookedDuplicateErrors();

private slots:
    void openSettings();
    void on_checkBoxAutoRefresh_clicked(bool checked);
    void on_pushButtonCloneProducts_clicked();
    void on_pushButtonCloneCompliance_clicked();
    void on_pushButtonChangePassword_clicked();
    void on_pushButtonUnblockBookingAccess_clicked();
    void on_pushButtonBlockUnblockTARNConsole_clicked();
    void on_pushButtonDaylightSavingsTimeAdjustment_clicked();
    void on_pushButtonTodayAtAGlance_clicked();
    void on_pushButtonManageAdminUsers_clicked();
    void on_pushButtonSynchroniseLogAU_clicked();
    void on_pushButtonSynchroniseLogNZ_clicked();
    void on_pushButtonSynchroniseLogTesting_clicked();

    // Venue editor and venue notes (TARNAdminVenueCommands.cpp).
    void on_pushButtonAddVenue_clicked();
    void on_pushButtonEditVenueDetails_clicked();
    void on_pushButtonVenueNotes_clicked();
    // Backups browser (TARNAdminBackupsCommand.cpp).
    void on_pushButtonManageVenueBackups_clicked();
    // Console management (TARNAdminConsole.cpp).
    void on_pushButtonManageConsoleStuffAU_clicked();
    void on_pushButtonManageConsoleStuffNZ_clicked();
    void on_pushButtonManageConsoleStuffTest_clicked();
    void on_pushButtonManageConsoleStuff_clicked();

    // Country reports (TARNAdminReportCommands.cpp).
    void on_pushButtonGenerateSalesSummaryAU_clicked();
    void on_pushButtonGenerateSalesSummaryNZ_clicked();
    void on_pushButtonGenerateSalesSummaryTesting_clicked();
    void on_pushButtonGenerateSalesSummaryComparisonAU_clicked();
    void on_pushButtonGenerateSalesSummaryComparisonNZ_clicked();
    void on_pushButtonGenerateSalesSummaryComparisonTesting_clicked();
    void on_pushButtonPartyAuditAU_clicked();
    void on_pushButtonPartyAuditNZ_clicked();
    void on_pushButtonPartyAuditTesting_clicked();

    // Audit summaries (TARNAdminAuditCommands.cpp).
    void on_pushButtonGenerateAuditSummaryAU_clicked();
    void on_pushButtonGenerateAuditSummaryNZ_clicked();
    void on_pushButtonGenerateAuditSummaryTesting_clicked();

    // Booking e-mail settings and compliance (TARNAdminEmailComplianceCommands.cpp).
    void on_pushButtonEditVenuePartyEmailDetails_clicked();
    void on_pushButtonViewComplianceForVenue_clicked();

    // Product commands (TARNAdminProductCommands.cpp).
    void on_pushButtonProductOrdersAU_clicked();
    void on_pushButtonProductOrdersNZ_clicked();
    void on_pushButtonProductOrdersTesting_clicked();
    void on_pushButtonPreviewProductsForVenue_clicked();

    // Staff list and setup inspection report (TARNAdminStaffCommands.cpp).
    void on_pushButtonViewStaffDetails_clicked();
    void on_pushButtonViewSetupInspection_clicked();
    // Marketing (TARNAdminMarketingCommand.cpp).
    void on_pushButtonManageMarketing_clicked();

    // Commission invoice runs (TARNAdminInvoicing.cpp).
    void on_pushButtonGenerateAUInvoices_clicked();
    void on_pushButtonGenerateNZInvoices_clicked();
    void on_pushButtonGenerateSelectedVenueInvoice_clicked();

private:
    [[nodiscard]] bool startUp();
    void endProgram(int exitCode);
    void applyDeveloperCheck(const QString &loginName);
    void hideForbiddenCommands();
    // Hides the country commands that reach none of the venues the administrator sees; run
    // only over a venue list that was read.
    void hideCommandsOutOfSight();
    // The venue list read at sign-in (or by the last venue change), read again first where
    // that read failed, so that no command takes an empty list for the venues. False, with
    // the failure told, when it still cannot be read: the command then stops.
    [[nodiscard]] bool venueListRead();
    // Shows a refusal and returns false when the administrator may not use the command: a
    // permission is missing, or it reaches one country's venues and none of them is seen.
    [[nodiscard]] bool commandPermitted(const QString &objectName);
    void startCleanUpCall(const QString &script);
    // Makes the selected venue current and shows it in the today-at-a-glance panel
    // (figures only when refreshFigures); the panel is enabled either way.
    void showSelectedVenueAtAGlance(bool refreshFigures);
    // Makes the venue current for a command; when it cannot be, the failure is told, the
    // today-at-a-glance panel drops what it showed, and false says the command goes no
    // further.
    [[nodiscard]] bool makeVenueCurrent(int venueId, const QString &venueName);
    // For a command that acts on the venue chosen in the list: true when that venue is the
    // current one, read when it was chosen, or is made current now. Where its row cannot be read
    // (gone since the list was read), the failure is told and false says the command does not
    // act on it: the list alone is no venue the program could read.
    [[nodiscard]] bool venueReadForCommand(int venueId, const QString &venueName);
    void connectTodayAtAGlance();
    // A copy command: the source asked for, the copy made as a try of attempt, the outcome
    // told.
    void copyBetweenVenues(const QString &pickerTitle,
                           WriteOutcome (Database::*copy)(int, int, WriteAttempt *),
                           WriteAttempt &attempt, const QString &errorText,
                           const QString &doneText);

    // Opens the console management dialog for one country's venues (every venue when the
    // country is empty) once the administrator's right is checked (TARNAdminConsole.cpp).
    void openConsoleManagement(const QString &objectName, const QString &country);

    // Shows the country reports' busy text and starts the order clean-up.
    void beginCountryReport();
    // The venues the administrator may see, read afresh (the venue list's rule): every
    // command that reads data by country or for all venues is kept within them. False, with
    // the failure told and the busy screen lowered, when they could not be read: the list on
    // screen may be older than the venues the command would report on.
    [[nodiscard]] bool readVisibleVenues(VisibleVenues *visible);
    static QMap<int, VenueRecord> venuesOfCountry(const VisibleVenues &visible,
                                                  const QString &country);
    void openDailySales(const CountryCommand &member, const QString &objectName);
    void openSalesComparison(const CountryCommand &member, const QString &objectName);
    void openPartyAudit(const CountryCommand &member, const QString &objectName);
    void openAuditSummary(const CountryCommand &member, const QString &objectName);
    // Opens the product orders of one country ("Test" for the test venues).
    void showProductOrders(const QString &country);
    // The venue list's selection; false (id -1) when none is selected.
    bool selectedVenue(int *venueId, QString *venueName) const;

    // Commission invoice runs (TARNAdminInvoicing.cpp).
    // Shows the busy text, starts the order clean-up and loads the venues the user may see.
    // False, after telling the user, when the venues could not be read.
    [[nodiscard]] bool loadVenuesForInvoicing(const QString &busyText, QMap<int, VenueRecord> &visible);
    // The synchronise log of one country's consoles, for the command named commandName.
    void showSynchroniseLog(const QString &commandName, const QString &country);
    void generateCountryInvoices(const QString &country, const QString &busyText,
                                 const InvoicingRegion &region, Qt::DayOfWeek dueWeekday);
    void setInvoicingRegion(const InvoicingRegion &region);
    void generateCommissionInvoices(QMap<int, VenueRecord> *runVenues, QDate *defaultDueDate);

    Ui::TARNAdminClass *ui;
    // Owned for the window's lifetime; the widgets and dialogs only borrow it.
    std::unique_ptr<Database> db;
    QMap<int, VenueRecord> venues;
    // Whether venues holds the list as last read; false while that read has failed.
    bool venuesRead = false;
    // Each copy command's copy, from its first try until its outcome is known: a press after
    // an unknown outcome, for the same two venues, is a try of the same copy.
    WriteAttempt productsCopyAttempt;
    WriteAttempt complianceCopyAttempt;
    QString invoiceEndpoint;
    QString invoiceTaxType;
    QString invoiceBrandingThemeId;
    QString invoiceTrackingName;
    bool started = false;
};
