#include "AppTestMain.h"
#include <qcustomplot.h>
#include "ConfiguredCaTrust.h"
#include "DeploymentConfig.h"
#include "LoginAnswer.h"
#include "ModelSearch.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "QtApplication.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBrush>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What a user met while a command ran, and what reached the stand-ins.
struct CommandRun
{
    QStringList seen;         // each modal window in order, "Class: title"
    QStringList problems;     // what the user would take for a fault
    QStringList standInLines; // the stand-ins' complaints (a call that no route answers)
    QStringList texts;        // every text the command showed
    QSet<QString> services;   // the stand-ins it called
    QString pdfText;          // the report it opened, read back
    QStringList boxTexts;     // the text of each box the command showed
    QStringList shortViews;   // the views that showed less data than the row asks for
    QStringList unmarkedViews; // the short views that do not say their data could not be read
    bool overran = false;     // it did not end within the budget
};

// One row of the command table, as the test functions fetch it.
struct Row
{
    QString user;
    QString button;
    QString opens;   // the command's dialog class; "pdf" a report; "panel" the main window's panel; "-" none
    QString steps;   // what the user does in the dialog before it shows its data (doSteps)
    QString shows;   // the widgets that must hold data, "|"-separated
    int minimum = 0; // the data items each of them holds at least
    QString noData;  // why the command shows no data, where it shows none
    QString boxes;   // the boxes that belong to the command, "|"-separated: "title" or "title=text begins"
    QString uses;    // the stand-ins it calls, "|"-separated
    QString sends;   // "service:text" that must reach a stand-in
    QString check;   // a further check of what it shows
    std::function<void(QWidget *)> inspect; // a look of the test's own at the dialog
};

// How a command of the table meets the New Zealand manager.
enum ForManager {
    NotHis,     // hidden from him
    HisData,    // shows his venues' data
    OutOfSight, // its venues are none of his: it shows no data
};

struct Command
{
    const char *button;
    const char *opens;
    const char *steps;
    const char *shows;
    int minimum;
    const char *noData;
    const char *boxes;
    const char *uses;
    const char *sends;
    const char *check;
    ForManager manager;
    // It changes stored data (invoice stamps, a venue's products): such rows come after the
    // others, so the others see the demo's data as loaded.
    bool changes = false;
};

// "opens": the command's dialog class; "pdf" a report opened as a PDF, whose "minimum" is the
// chosen venue's items it lists; "panel" the main window's today-at-a-glance panel; "-" a
// command that runs to its end without a dialog of its own.
const Command Commands[] = {
    {"pushButtonAddVenue", "VenueDlg", "", "", 0, "a new venue's form starts empty", "", "", "", "", NotHis},
    {"pushButtonEditVenueDetails", "VenueDlg", "", "lineEditVenueName|lineEditUserId", 1, "", "", "", "", "", HisData},
    {"pushButtonBlockUnblockTARNConsole", "-", "", "", 0, "it sends a block and tells the outcome",
     "Change Block Status|Updated", "legacy", "legacy:block", "", HisData},
    {"pushButtonChangePassword", "QInputDialog", "", "", 0, "it asks for the old password first",
     "Password Changed", "", "", "", HisData},
    {"pushButtonDaylightSavingsTimeAdjustment", "DaylightSavingsDlg", "", "", 0,
     "it offers the regions to move by an hour", "", "", "", "", HisData},
    {"pushButtonEditVenuePartyEmailDetails", "EmailDetailsDlg", "", "scrollAreaWidgetContents", 3, "", "", "api", "", "", HisData},
    {"pushButtonGenerateAUInvoices", "-", "", "", 0, "it sends the invoices and tells the outcome",
     "Variations|Complete=Process Complete!", "invoicing", "invoicing:XERO-", "", NotHis, true},
    {"pushButtonGenerateNZInvoices", "-", "", "", 0, "it sends the invoices and tells the outcome",
     "Variations|Complete=Process Complete!", "invoicing", "invoicing:XERO-", "", NotHis, true},
    {"pushButtonGenerateSelectedVenueInvoice", "-", "", "", 0, "it sends the invoice and tells the outcome",
     "Variations|Complete=Process Complete!", "invoicing", "invoicing:XERO-PAR", "", NotHis, true},
    {"pushButtonGenerateAuditSummaryAU", "AuditReportDlg", "", "tableViewAuditResults", 3, "", "", "bookings", "", "", NotHis},
    {"pushButtonGenerateAuditSummaryNZ", "AuditReportDlg", "", "tableViewAuditResults", 3, "", "", "bookings", "", "", HisData},
    {"pushButtonGenerateAuditSummaryTesting", "AuditReportDlg", "", "tableViewAuditResults", 1, "", "", "bookings", "", "", OutOfSight},
    {"pushButtonGenerateSalesSummaryAU", "DailySalesDlg", "", "tableViewDailySales|tableViewSetupStaff", 1, "", "", "api", "", "", NotHis},
    {"pushButtonGenerateSalesSummaryNZ", "DailySalesDlg", "", "tableViewDailySales|tableViewSetupStaff", 1, "", "", "api", "", "", HisData},
    {"pushButtonGenerateSalesSummaryTesting", "DailySalesDlg", "", "tableViewDailySales|tableViewSetupStaff", 1, "", "", "api", "", "", NotHis},
    {"pushButtonGenerateSalesSummaryComparisonAU", "DailySalesComparisonDlg", "click:pushButtonRefresh",
     "tableViewDailySalesComparison", 3, "", "", "", "", "", NotHis},
    {"pushButtonGenerateSalesSummaryComparisonNZ", "DailySalesComparisonDlg", "click:pushButtonRefresh",
     "tableViewDailySalesComparison", 3, "", "", "", "", "", HisData},
    {"pushButtonGenerateSalesSummaryComparisonTesting", "DailySalesComparisonDlg", "click:pushButtonRefresh",
     "tableViewDailySalesComparison", 1, "", "", "", "", "", OutOfSight},
    {"pushButtonManageAdminUsers", "AdminUserDlg", "", "treeViewAdminUsers", 2, "", "", "", "", "", NotHis},
    {"pushButtonManageConsoleStuff", "ManageConsoleDlg", "",
     "treeView_inventory_Equipment|treeView_inventory_Inventory|treeView_training_TrainingDocuments|treeView_admin_AdminUsers",
     1, "", "", "api|legacy", "", "", HisData},
    {"pushButtonManageConsoleStuffAU", "ManageConsoleDlg", "",
     "treeView_inventory_Equipment|treeView_inventory_Inventory|treeView_training_TrainingDocuments|treeView_admin_AdminUsers",
     1, "", "", "api|legacy", "", "", OutOfSight},
    {"pushButtonManageConsoleStuffNZ", "ManageConsoleDlg", "",
     "treeView_inventory_Equipment|treeView_inventory_Inventory|treeView_training_TrainingDocuments|treeView_admin_AdminUsers",
     1, "", "", "api|legacy", "", "", HisData},
    {"pushButtonManageMarketing", "ManageMarketingDlg", "background", "labelContactListCount|labelCampaignCount", 2, "", "",
     "gateway", "", "", HisData},
    {"pushButtonManageVenueBackups", "BackupsDlg", "", "treeViewVenueBackups", 3, "", "", "storage", "", "backups", HisData},
    {"pushButtonPartyAuditAU", "PartyAuditDlg", "", "tableViewResults", 3, "", "", "bookings", "", "", OutOfSight},
    {"pushButtonPartyAuditNZ", "PartyAuditDlg", "", "tableViewResults", 3, "", "", "bookings", "", "", HisData},
    {"pushButtonPartyAuditTesting", "PartyAuditDlg", "", "tableViewResults", 1, "", "", "bookings", "", "", OutOfSight},
    {"pushButtonPreviewProductsForVenue", "ProductsPreviewDlg", "", "widgetProducts", 3, "", "", "", "", "", HisData},
    {"pushButtonProductOrdersAU", "ProductOrdersDlg", "monthBack:calendarWidgetFrom|click:pushButtonGo",
     "treeViewProductOrders", 3, "", "", "api", "", "ordersInDates", OutOfSight},
    {"pushButtonProductOrdersNZ", "ProductOrdersDlg", "monthBack:calendarWidgetFrom|click:pushButtonGo",
     "treeViewProductOrders", 3, "", "", "api", "", "ordersInDates", HisData},
    {"pushButtonProductOrdersTesting", "ProductOrdersDlg", "monthBack:calendarWidgetFrom|click:pushButtonGo",
     "treeViewProductOrders", 1, "", "", "api", "", "ordersInDates", OutOfSight},
    {"pushButtonSynchroniseLogAU", "SynchroniseLogDlg", "", "tableViewData", 3, "", "", "", "", "", OutOfSight},
    {"pushButtonSynchroniseLogNZ", "SynchroniseLogDlg", "", "tableViewData", 3, "", "", "", "", "", HisData},
    {"pushButtonSynchroniseLogTesting", "SynchroniseLogDlg", "", "tableViewData", 1, "", "", "", "", "", OutOfSight},
    {"pushButtonTodayAtAGlance", "panel", "", "lineEditEntrantsToday|lineEditNumSetupStaff", 1, "", "", "api", "", "", HisData},
    {"pushButtonUnblockBookingAccess", "-", "", "", 0, "it unblocks the booking sites and tells the outcome",
     "Cleaned", "status", "status:", "", NotHis},
    {"pushButtonVenueNotes", "VenueNoteDlg", "", "comboBoxNoteType|treeViewVenueFilter", 1, "", "", "api", "", "", HisData},
    {"pushButtonViewComplianceForVenue", "ComplianceSubmissionsDlg", "", "tableViewSubmissions", 1, "", "", "", "", "", HisData},
    {"pushButtonViewSetupInspection", "pdf", "", "", 3, "", "", "", "", "", HisData},
    {"pushButtonViewStaffDetails", "StaffDlg", "", "tableViewData", 1, "", "", "scripts", "", "", HisData},
    {"pushButtonPreBookings", "PreBookingsDlg", "", "treeViewUpcomingEntries", 1, "", "", "", "", "", HisData},
    {"pushButtonDailySales", "DailySalesDlg", "", "tableViewDailySales|tableViewSetupStaff", 1, "", "", "api", "", "", HisData},
    {"pushButtonSalesHistory", "SalesHistoryDlg", "click:pushButtonShowRevenueFigures", "revenueGraphWidget", 1, "", "",
     "api", "", "", HisData},
    {"pushButtonCloneCompliance", "-", "", "", 0, "it copies and tells the outcome", "Copy Complete", "", "", "", HisData, true},
    {"pushButtonCloneProducts", "-", "", "", 0, "it copies and tells the outcome", "Copy Complete", "", "", "", HisData, true},
};

QStringList parts(const QString &text)
{
    return text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The rows of a model and their children, every cell's display text.
void modelTexts(const QAbstractItemModel *model, const QModelIndex &parent, QStringList *texts)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data().toString();
            if (!text.isEmpty())
                *texts << text;
            if (column == 0 && model->hasChildren(index))
                modelTexts(model, index, texts);
        }
    }
}

// Every text a widget and its children show: captions, fields, lists and graph names.
QStringList shownTexts(QWidget *widget)
{
    QStringList texts{widget->windowTitle()};
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    widgets.prepend(widget);
    for (QWidget *child : qAsConst(widgets)) {
        if (auto *label = qobject_cast<QLabel *>(child))
            texts << label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(child))
            texts << edit->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(child))
            texts << button->text();
        else if (auto *textEdit = qobject_cast<QTextEdit *>(child))
            texts << textEdit->toPlainText();
        else if (auto *plainEdit = qobject_cast<QPlainTextEdit *>(child))
            texts << plainEdit->toPlainText();
        else if (auto *combo = qobject_cast<QComboBox *>(child))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        else if (auto *view = qobject_cast<QAbstractItemView *>(child); view && view->model())
            modelTexts(view->model(), QModelIndex(), &texts);
        else if (auto *plot = qobject_cast<QCustomPlot *>(child))
            for (int i = 0; i < plot->plottableCount(); ++i)
                texts << plot->plottable(i)->name();
    }
    texts.removeAll(QString());
    return texts;
}

int plotPoints(QCustomPlot *plot)
{
    int points = 0;
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (QCPPlottableInterface1D *data = plot->plottable(i)->interface1D())
            points += data->dataCount();
    return points;
}

// A text that says the data could not be had, where the data would stand: no data.
bool isNotReadMark(const QString &text)
{
    return text == QLatin1String("Connection Error") || text == QLatin1String("Unknown")
           || text.contains(QLatin1String("not read"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("could not be read"), Qt::CaseInsensitive);
}

// Whether a widget says, where its data would stand, that the data could not be read: a
// mark over it or a text among those it shows.
bool saysNotRead(QWidget *widget)
{
    const QStringList texts = shownTexts(widget);
    return std::any_of(texts.cbegin(), texts.cend(), isNotReadMark);
}

// The data a widget shows, counted as a user would: the rows of a list, the points of a graph,
// the entries of a choice, a filled field, the number a counter shows, and in a panel of its
// own the filled fields and buttons (a product button, a setting) and graphs it holds.
int dataItems(QWidget *widget)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        // A row that says the data could not be had is no data.
        int rows = 0;
        for (int row = 0; view->model() && row < view->model()->rowCount(); ++row)
            rows += isNotReadMark(view->model()->index(row, 0).data().toString()) ? 0 : 1;
        return rows;
    }
    if (auto *plot = qobject_cast<QCustomPlot *>(widget))
        return plotPoints(plot);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        int entries = 0;
        for (int i = 0; i < combo->count(); ++i)
            entries += isNotReadMark(combo->itemText(i)) ? 0 : 1;
        return entries;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return !edit->text().isEmpty() && !isNotReadMark(edit->text()) ? 1 : 0;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        bool number = false;
        const int value = label->text().toInt(&number);
        if (number)
            return value;
        return !label->text().isEmpty() && !label->text().startsWith(QLatin1Char('<')) && !isNotReadMark(label->text())
                   ? 1
                   : 0;
    }
    int items = 0;
    const auto children = widget->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (auto *edit = qobject_cast<QLineEdit *>(child))
            items += edit->text().isEmpty() ? 0 : 1;
        else if (auto *button = qobject_cast<QAbstractButton *>(child))
            items += button->text().isEmpty() ? 0 : 1;
        else if (auto *plot = qobject_cast<QCustomPlot *>(child))
            items += plotPoints(plot);
    }
    return items;
}

// Clicks the button (or closes the box by its escape answer) that a user takes to go on.
void answerBox(QMessageBox *box)
{
    QAbstractButton *answer = nullptr;
    for (QAbstractButton *offered : box->buttons())
        if (!answer && box->buttonRole(offered) == QMessageBox::YesRole)
            answer = offered;
    if (!answer)
        answer = box->defaultButton() ? box->defaultButton() : box->escapeButton();
    if (answer)
        UserDuringWork::click(answer);
    else
        QMetaObject::invokeMethod(box, "accept");
}

// Accepts a step of a command as offered (a day, a list to check), picking a venue where the
// step asks for one.
void acceptStep(QWidget *dialog, const QString &pick)
{
    auto *view = dialog->findChild<QTreeView *>();
    if (!pick.isEmpty() && view) {
        const QModelIndex venue = findItemText(view->model(), pick);
        if (venue.isValid())
            UserDuringWork::clickItem(view, venue);
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (ok && ok->isVisible() && ok->isEnabled())
        UserDuringWork::click(ok);
    else
        QMetaObject::invokeMethod(dialog, "accept");
}

// The first day of the month before the one the calendar shows, picked as a user does:
// the previous-month arrow, then the day.
void pickFirstOfLastMonth(QCalendarWidget *calendar)
{
    if (auto *back = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        UserDuringWork::click(back);
    UserDuringWork::clickDate(calendar, QDate(calendar->yearShown(), calendar->monthShown(), 1));
}

// Data that comes from work in the background is waited for this long at most; any other
// is there when the dialog shows.
const int BackgroundDataWaitMs = 10000;
// A command that has not ended by then is ended by closing what it left open.
const int CommandBudgetMs = 20000;
// What a stand-in made to fail answers, with status 500.
const char *const FailingServiceText = "The demo made this service fail.";

// Whether a text the user was shown names a stand-in's failure: the stand-in's own words, or
// its status.
bool namesTheFailure(const QString &text)
{
    static const QRegularExpression status(QStringLiteral("\\b500\\b|Internal Server Error"));
    return text.contains(QLatin1String(FailingServiceText)) || status.match(text).hasMatch();
}

} // namespace

// The demo as run.sh starts it: the demo data, the console database and the stand-ins of the
// outside services, reached over HTTPS proven by the demo CA that the deployment file names.
// Every command of the main window is pressed as a user does, for the administrator and for
// the New Zealand manager; its row says what the user must see (the data of named lists and
// fields, its own boxes and no other) and which stand-ins it uses, and a stand-in made to
// fail must show in the row of each command that uses it.
class TestDemoCommands : public QObject
{
    Q_OBJECT

private:
    TestDatabase *headOffice = nullptr;
    TestDatabase *console = nullptr;
    QTemporaryDir demoDir;
    QProcess services;
    QString routesDir;
    // Texts that mark Australia's venues, orders and items: the New Zealand manager sees none.
    QStringList australianMarks;
    // The venues' last invoice times as loaded; the invoice runs of the rows that change data
    // move them, and with them the days a command starts from.
    QMap<int, QDateTime> loadedInvoiceTimes;
    bool invoiceTimesMoved = false;
    // One sign-in per user, as a user opens one command after another.
    std::unique_ptr<TARNAdmin> signedInWindow;
    QString signedInUser;

    TARNAdmin *signedIn(const QString &user)
    {
        if (signedInWindow && signedInUser == user)
            return signedInWindow.get();
        signedInWindow.reset();
        ModalAnswerer answerer;
        answerLogin(answerer, user, QStringLiteral("demo"));
        signedInWindow = std::make_unique<TARNAdmin>();
        signedInUser = user;
        if (!signedInWindow->isStarted()) {
            signedInWindow.reset();
            return nullptr;
        }
        signedInWindow->show();
        // What signing in asked is no command's.
        standInRequests();
        return signedInWindow.get();
    }

    // The stand-ins each request went to since the last call; the clean-up calls, which every
    // report starts without waiting and whose outcome the user never sees, are left out.
    QSet<QString> standInRequests()
    {
        while (services.waitForReadyRead(20)) {
        }
        QSet<QString> used;
        while (services.canReadLine()) {
            // "request <service> <method> <path>", the path perhaps with blanks.
            const QString line = QString::fromUtf8(services.readLine()).trimmed();
            const QString path = line.section(QLatin1Char(' '), 3);
            if (line.section(QLatin1Char(' '), 0, 0) == QLatin1String("request")
                && !path.startsWith(QLatin1String("/removeDuplicateEmptyOrders"))
                && !path.startsWith(QLatin1String("/removePreBookedDuplicateErrors")))
                used.insert(line.section(QLatin1Char(' '), 1, 1));
        }
        return used;
    }

    static QString venueText(const QString &user)
    {
        return user == QLatin1String("nzmanager") ? QStringLiteral("Auckland (AKL01)") : QStringLiteral("Parramatta (PAR01)");
    }

    // The venue a venue picker takes (a copy's source).
    static QString pickText(const QString &user)
    {
        return user == QLatin1String("nzmanager") ? QStringLiteral("Christchurch (CHC01)") : QStringLiteral("Penrith (PEN01)");
    }

    int venueId(const QString &text) const
    {
        QSqlQuery query(headOffice->connection());
        query.prepare(QStringLiteral("SELECT venueDbId FROM Venue WHERE CONCAT(name, ' (', userId, ')') = ?"));
        query.addBindValue(text);
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }

    // The columns of the command table, as QTest data.
    static void addCommandColumns()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QString>("noData");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("uses");
        QTest::addColumn<QString>("sends");
        QTest::addColumn<QString>("check");
    }

    // The current data row of a function whose columns addCommandColumns made.
    static Row fetchRow()
    {
        const auto text = [](const char *column) { return *static_cast<QString *>(QTest::qData(column, qMetaTypeId<QString>())); };
        Row row;
        row.user = text("user");
        row.button = text("button");
        row.opens = text("opens");
        row.steps = text("steps");
        row.shows = text("shows");
        row.minimum = *static_cast<int *>(QTest::qData("minimum", qMetaTypeId<int>()));
        row.noData = text("noData");
        row.boxes = text("boxes");
        row.uses = text("uses");
        row.sends = text("sends");
        row.check = text("check");
        return row;
    }

    // A row of the table, for the administrator or for the New Zealand manager, who is asked
    // for no data where the command's venues are none of his.
    static QTestData &addRow(const Command &command, bool forTheManager, const QString &nameSuffix = QString())
    {
        const bool outOfSight = forTheManager && command.manager == OutOfSight;
        const QString name = (forTheManager ? QStringLiteral("nzmanager ") : QString()) + QLatin1String(command.button) + nameSuffix;
        return QTest::newRow(qPrintable(name))
               << (forTheManager ? QStringLiteral("nzmanager") : QStringLiteral("demo")) << QString::fromLatin1(command.button)
               << QString::fromLatin1(command.opens) << QString::fromLatin1(command.steps)
               << QString::fromLatin1(outOfSight ? "" : command.shows) << (outOfSight ? 0 : command.minimum)
               << QString::fromLatin1(outOfSight ? "none of its venues is his" : command.noData)
               << QString::fromLatin1(command.boxes) << QString::fromLatin1(command.uses)
               << QString::fromLatin1(command.sends) << QString::fromLatin1(command.check);
    }

    // A row of a test of its own, for the administrator.
    static Row administratorRow(const QString &button, const QString &opens, const QString &steps,
                                const QString &shows, int minimum, const QString &uses)
    {
        Row row;
        row.user = QStringLiteral("demo");
        row.button = button;
        row.opens = opens;
        row.steps = steps;
        row.shows = shows;
        row.minimum = minimum;
        row.uses = uses;
        return row;
    }

    static bool changesData(const QString &button)
    {
        for (const Command &command : Commands)
            if (button == QLatin1String(command.button))
                return command.changes;
        return false;
    }

    // The last invoice times as loaded, and a window signed in afresh that reads them; false,
    // with the database's error, when a time could not be put back.
    bool restoreInvoiceTimes(QString *error)
    {
        for (auto venue = loadedInvoiceTimes.cbegin(); venue != loadedInvoiceTimes.cend(); ++venue) {
            QSqlQuery query(headOffice->connection());
            query.prepare(QStringLiteral("UPDATE Venue SET invoiceLastGeneratedDateTimeUTC = ? WHERE venueDbId = ?"));
            query.addBindValue(venue.value());
            query.addBindValue(venue.key());
            if (!query.exec()) {
                *error = query.lastError().text();
                return false;
            }
        }
        signedInWindow.reset();
        invoiceTimesMoved = false;
        return true;
    }

    // The sent-to-services lines so far: each line's service and what it carried.
    QList<QPair<QString, QString>> sentTo() const
    {
        QFile file(demoDir.filePath(QStringLiteral("sent-to-services.jsonl")));
        QList<QPair<QString, QString>> sent;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty()) {
                    const QJsonObject entry = QJsonDocument::fromJson(line).object();
                    sent.append({entry.value(QStringLiteral("service")).toString(), QString::fromUtf8(line)});
                }
        return sent;
    }

    // The data the named widgets show (waited for a few seconds at most where it comes from
    // the background); a problem for each that shows too little.
    void checkShown(QWidget *where, const Row &row, CommandRun *run)
    {
        const int waitMs = parts(row.steps).contains(QStringLiteral("background")) ? BackgroundDataWaitMs : 0;
        for (const QString &name : parts(row.shows)) {
            QWidget *widget = where->findChild<QWidget *>(name);
            if (!widget) {
                run->problems << QStringLiteral("%1 has no %2").arg(row.opens, name);
                continue;
            }
            QElapsedTimer waited;
            waited.start();
            int items = dataItems(widget);
            // Once the user has been told of a fault, the data is not waited for, only the
            // view's word that it could not be read.
            while (items < row.minimum && waited.elapsed() < waitMs && (run->problems.isEmpty() || !saysNotRead(widget))) {
                QTest::qWait(20);
                items = dataItems(widget);
            }
            if (items < row.minimum) {
                run->problems << QStringLiteral("%1 shows %2 items, fewer than %3").arg(name).arg(items).arg(row.minimum);
                run->shortViews << name;
                if (!saysNotRead(widget))
                    run->unmarkedViews << name;
            }
        }
    }

    // What the user does in the dialog before it shows its data: "click:name" presses a
    // button, "monthBack:name" picks the first day of the month before in a calendar;
    // "background" says that the data comes from work in the background, so it is waited for.
    static void doSteps(QWidget *dialog, const QString &steps, CommandRun *run)
    {
        for (const QString &step : parts(steps)) {
            const QString action = step.section(QLatin1Char(':'), 0, 0);
            const QString name = step.section(QLatin1Char(':'), 1);
            if (action == QLatin1String("background")) {
                continue;
            } else if (action == QLatin1String("monthBack")) {
                if (auto *calendar = dialog->findChild<QCalendarWidget *>(name))
                    pickFirstOfLastMonth(calendar);
                else
                    run->problems << QStringLiteral("no calendar %1").arg(name);
            } else if (auto *button = dialog->findChild<QAbstractButton *>(name)) {
                UserDuringWork::click(button);
            } else {
                run->problems << QStringLiteral("no button %1").arg(name);
            }
        }
    }

    // The row's further check of what the dialog shows.
    void checkFurther(QWidget *dialog, const Row &row, CommandRun *run)
    {
        if (row.check == QLatin1String("backups")) {
            // Each venue's line counts the backups listed under it, and the total found counts
            // no more than the listed ones (for a user who sees every venue, the test venue's
            // too, which the list leaves out).
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeViewVenueBackups"));
            auto *total = dialog->findChild<QLabel *>(QStringLiteral("labelNumBackups"));
            const QAbstractItemModel *model = view ? view->model() : nullptr;
            int listed = 0;
            for (int r = 0; model && r < model->rowCount(); ++r) {
                const QModelIndex venue = model->index(r, 0);
                const QString line = model->index(r, 1).data().toString();
                const int backups = model->rowCount(venue);
                listed += backups;
                if (backups == 0 || !line.startsWith(QStringLiteral("Backups - %1 (Last tarn_").arg(backups)))
                    run->problems << QStringLiteral("%1: %2 with %3 backups listed").arg(venue.data().toString(), line).arg(backups);
            }
            if (!total || (row.user == QLatin1String("nzmanager") ? total->text().toInt() != listed
                                                                   : total->text().toInt() < listed))
                run->problems << QStringLiteral("Total Backups Found: %1, with %2 listed")
                                     .arg(total ? total->text() : QString()).arg(listed);
        } else if (row.check == QLatin1String("ordersInDates")) {
            // Each order shown was placed between the days asked for.
            auto *from = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"));
            auto *to = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetTo"));
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeViewProductOrders"));
            const QAbstractItemModel *model = view ? view->model() : nullptr;
            for (int r = 0; model && from && to && r < model->rowCount(); ++r) {
                const QString shown = model->index(r, 2).data().toString();
                const QDate day = QLocale::c().toDate(shown, QStringLiteral("ddd MMM d yyyy"));
                if (!day.isValid() || day < from->selectedDate() || day > to->selectedDate())
                    run->problems << QStringLiteral("an order of %1 between %2 and %3")
                                         .arg(shown, from->selectedDate().toString(Qt::ISODate),
                                              to->selectedDate().toString(Qt::ISODate));
            }
        }
    }

    // Presses the row's command as a user does and answers what comes, as a user would: the
    // command's dialog is filled as the row says, looked at and closed; a box is answered
    // yes where it asks (else as offered) and noted unless it is one of the row's; a venue
    // picker picks; any other step is accepted as offered, so the command runs as far as it goes.
    CommandRun press(const Row &row)
    {
        CommandRun run;
        TARNAdmin *mainWindow = signedIn(row.user);
        if (!mainWindow) {
            run.problems << QStringLiteral("the main window did not start");
            return run;
        }
        TARNAdmin &window = *mainWindow;
        const QString venue = venueText(row.user);
        const QString pick = pickText(row.user);
        auto *venues = window.findChild<QWidget *>(QStringLiteral("widgetSelectVenueWidget"));
        auto *venueTree = venues ? venues->findChild<QTreeView *>(QStringLiteral("treeViewVenueFilter")) : nullptr;
        const QModelIndex venueIndex = venueTree ? findItemText(venueTree->model(), venue) : QModelIndex();
        if (!venueIndex.isValid()) {
            run.problems << QStringLiteral("no venue ") + venue;
            return run;
        }
        UserDuringWork::clickItem(venueTree, venueIndex);
        // What picking the venue asked is no command's.
        standInRequests();
        auto *pushButton = window.findChild<QPushButton *>(row.button);
        if (!pushButton || !pushButton->isVisibleTo(&window) || !pushButton->isEnabled()) {
            run.problems << row.button + QStringLiteral(" cannot be pressed");
            return run;
        }

        const QStringList expected = parts(row.boxes);
        QStringList boxesSeen;
        // A box is the command's when its title (and the beginning of its text, where the row
        // gives one) is one the row expects.
        const auto expectedBox = [&expected](const QMessageBox *box) -> QString {
            for (const QString &spec : expected)
                if (spec.section(QLatin1Char('='), 0, 0) == box->windowTitle()
                    && box->text().startsWith(spec.section(QLatin1Char('='), 1)))
                    return spec;
            return QString();
        };
        bool opened = false;
        ModalAnswerer answerer;
        for (int i = 0; i < 16; ++i) {
            answerer.handle([&, this](QWidget *dialog) {
                const QString className = QString::fromLatin1(dialog->metaObject()->className());
                run.seen << className + QStringLiteral(": ") + dialog->windowTitle();
                if (className == row.opens) {
                    opened = true;
                    doSteps(dialog, row.steps, &run);
                    checkShown(dialog, row, &run);
                    checkFurther(dialog, row, &run);
                    if (row.inspect)
                        row.inspect(dialog);
                    run.texts << shownTexts(dialog);
                    QMetaObject::invokeMethod(dialog, "reject");
                } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                    const QString spec = expectedBox(box);
                    boxesSeen << spec;
                    run.texts << box->windowTitle() << box->text();
                    run.boxTexts << box->text();
                    if (spec.isEmpty())
                        run.problems << QStringLiteral("a box \"%1\": %2").arg(box->windowTitle(), box->text());
                    answerBox(box);
                } else {
                    run.texts << shownTexts(dialog);
                    acceptStep(dialog, pick);
                }
            });
        }
        // A command that waits for a window nobody answers is ended, and its row fails.
        bool overran = false;
        QTimer watchdog;
        watchdog.setInterval(200);
        QElapsedTimer running;
        connect(&watchdog, &QTimer::timeout, [&] {
            if (running.elapsed() < CommandBudgetMs)
                return;
            overran = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(modal, "reject");
        });
        OpenedUrlRecorder openedUrls;
        const int sentBefore = sentTo().size();
        running.start();
        watchdog.start();
        UserDuringWork::click(pushButton);
        watchdog.stop();
        run.overran = overran;
        if (overran)
            run.problems << QStringLiteral("the command did not end within %1 s").arg(CommandBudgetMs / 1000);

        if (row.opens == QLatin1String("pdf")) {
            for (const QUrl &url : openedUrls.urls()) {
                const QFileInfo file(url.toLocalFile());
                if (file.suffix() == QLatin1String("pdf") && file.size() > 0) {
                    opened = true;
                    run.pdfText = PdfReadBack::text(file.filePath());
                    run.texts << run.pdfText;
                }
            }
            // The report lists the chosen venue's equipment by serial number.
            const QRegularExpression serial(QStringLiteral("TRN-%1-\\d{3}").arg(venueId(venue), 2, 10, QLatin1Char('0')));
            QSet<QString> serials;
            for (auto match = serial.globalMatch(run.pdfText); match.hasNext();)
                serials.insert(match.next().captured());
            if (serials.size() < row.minimum)
                run.problems << QStringLiteral("the report lists %1 of the venue's items, fewer than %2")
                                    .arg(serials.size()).arg(row.minimum);
        } else if (row.opens == QLatin1String("panel")) {
            opened = true;
            checkShown(&window, row, &run);
            if (auto *panel = window.findChild<QWidget *>(QStringLiteral("widgetTodayAtAGlance")))
                run.texts << shownTexts(panel);
        } else if (row.opens == QLatin1String("-")) {
            opened = true;
        }
        if (!opened) {
            run.problems << QStringLiteral("%1 did not open after %2").arg(row.opens, run.seen.join(QLatin1String(" | ")));
            run.shortViews << row.opens;
        }
        for (const QString &spec : expected)
            if (!boxesSeen.contains(spec))
                run.problems << QStringLiteral("the box \"%1\" did not come").arg(spec);
        if (!row.sends.isEmpty()) {
            const QString service = row.sends.section(QLatin1Char(':'), 0, 0);
            const QString text = row.sends.section(QLatin1Char(':'), 1);
            bool arrived = false;
            const auto sent = sentTo().mid(sentBefore);
            for (const auto &entry : sent)
                arrived |= entry.first == service && entry.second.contains(text);
            if (!arrived)
                run.problems << QStringLiteral("nothing with \"%1\" reached the %2 stand-in").arg(text, service);
        }
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        if (app->busyScreen() && app->busyScreen()->isVisible())
            run.problems << QStringLiteral("a busy screen stayed up");
        run.services = standInRequests();
        const QString standInOutput = QString::fromUtf8(services.readAllStandardError());
        run.standInLines = standInOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

    // Makes a stand-in answer every request with 500, or restores its routes.
    bool setFailing(const QString &service, bool failing)
    {
        const QString source = TestEnvironment::sourceDir() + QStringLiteral("/deploy/demo-services/routes/");
        QFile original(source + service + QStringLiteral(".json"));
        if (!original.open(QIODevice::ReadOnly))
            return false;
        QSaveFile routes(routesDir + QLatin1Char('/') + service + QStringLiteral(".json"));
        if (!routes.open(QIODevice::WriteOnly))
            return false;
        routes.write(failing ? QByteArray(R"([{"path": "*", "status": 500, "text": ")") + FailingServiceText + "\"}]"
                             : original.readAll());
        return routes.commit();
    }

private slots:
    void initTestCase()
    {
        headOffice = new TestDatabase({QStringLiteral("database/schema/headoffice.sql"),
                                       QStringLiteral("deploy/demo-data.sql")});
        if (!TestDatabase::serverConfigured())
            QSKIP(qPrintable(headOffice->unavailableReason()));
        // With a server, demo data that does not load is a fault of the demo.
        QVERIFY2(headOffice->isAvailable(), qPrintable(headOffice->unavailableReason()));
        console = new TestDatabase(QStringList());
        QVERIFY2(console->isAvailable(), qPrintable(console->unavailableReason()));
        QVERIFY(demoDir.isValid());

        QSqlQuery australia(headOffice->connection());
        QVERIFY(australia.exec(QStringLiteral("SELECT venueDbId, name, userId FROM Venue WHERE country = 'Australia'")));
        while (australia.next())
            australianMarks << australia.value(1).toString() << australia.value(2).toString()
                            << QStringLiteral("TRN-%1-").arg(australia.value(0).toInt(), 2, 10, QLatin1Char('0'));
        QVERIFY(!australianMarks.isEmpty());
        QSqlQuery invoiced(headOffice->connection());
        QVERIFY(invoiced.exec(QStringLiteral("SELECT venueDbId, invoiceLastGeneratedDateTimeUTC FROM Venue")));
        while (invoiced.next())
            loadedInvoiceTimes.insert(invoiced.value(0).toInt(), invoiced.value(1).toDateTime());

        // The stand-ins answer from a copy of the routes, which a test may make fail.
        const QString source = TestEnvironment::sourceDir();
        routesDir = demoDir.filePath(QStringLiteral("routes"));
        QVERIFY(QDir().mkpath(routesDir));
        const QDir sourceRoutes(source + QStringLiteral("/deploy/demo-services/routes"));
        for (const QString &file : sourceRoutes.entryList({QStringLiteral("*.json")}, QDir::Files))
            QVERIFY(QFile::copy(sourceRoutes.filePath(file), routesDir + QLatin1Char('/') + file));

        const QString caDir = demoDir.filePath(QStringLiteral("ca"));
        QCOMPARE(QProcess::execute(source + QStringLiteral("/deploy/demo-services/make-demo-ca.sh"), {caDir}), 0);

        const QString config = demoDir.filePath(QStringLiteral("deployment.ini"));
        services.start(QStringLiteral(TARN_DEMO_SERVICES_PROGRAM),
                       {"--ca-dir", caDir, "--routes", routesDir,
                        "--example-config", source + "/deploy/deployment.example.ini",
                        "--config-out", config, "--data-dir", demoDir.path(),
                        "--db-host", headOffice->host(), "--db-port", QString::number(headOffice->port()),
                        "--db-user", headOffice->user(), "--db-password", headOffice->password(),
                        "--headoffice", headOffice->databaseName(), "--console", console->databaseName(),
                        "--console-schema", source + "/database/schema/console.sql",
                        "--console-data", source + "/deploy/demo-services/console-demo-data.sql",
                        "--console-venue-data", source + "/deploy/demo-services/console-demo-venue.sql",
                        "--log-requests"});
        QElapsedTimer started;
        started.start();
        QVERIFY(services.waitForStarted(5000));
        while (!services.canReadLine() && services.state() == QProcess::Running && started.elapsed() < 20000)
            services.waitForReadyRead(200);
        QVERIFY2(services.readLine().trimmed() == "ready", services.readAllStandardError().constData());

        // The program reads the file as it would at its start, and trusts the demo CA from it.
        QVERIFY(DeploymentConfig::instance().load(config));
        QString caError;
        QVERIFY2(ConfiguredCaTrust::apply(&caError), qPrintable(caError));
    }

    void cleanupTestCase()
    {
        signedInWindow.reset();
        if (services.state() == QProcess::Running) {
            services.terminate();
            services.waitForFinished(5000);
        }
        delete console;
        delete headOffice;
    }

    // The demo's sales reach back more than a year, so a comparison with the same days of the
    // year before has sales on both sides.
    void comparisonsHaveSalesInBothYears_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Australia") << "pushButtonGenerateSalesSummaryComparisonAU";
        QTest::newRow("New Zealand") << "pushButtonGenerateSalesSummaryComparisonNZ";
    }

    void comparisonsHaveSalesInBothYears()
    {
        QFETCH(QString, button);
        Row row = administratorRow(button, QStringLiteral("DailySalesComparisonDlg"), QStringLiteral("click:pushButtonRefresh"),
                                   QStringLiteral("tableViewTotalsComparison"), 1, QStringLiteral("api"));
        QMap<QString, double> totals;
        row.inspect = [&totals](QWidget *dialog) {
            auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("tableViewTotalsComparison"));
            QAbstractItemModel *model = view ? view->model() : nullptr;
            for (int column = 0; model && column < model->columnCount(); ++column)
                totals.insert(model->headerData(column, Qt::Horizontal).toString(), model->index(0, column).data().toDouble());
        };
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY2(totals.value(QStringLiteral("Total Price Date Range 1")) > 0, qPrintable(QStringList(totals.keys()).join(',')));
        QVERIFY(totals.value(QStringLiteral("Total Price Date Range 2")) > 0);
    }

    // The sizes of the newest backups are those of the stored objects: each backup is served
    // whole, so none is flagged as too small.
    void backupSizesAreTheObjects()
    {
        Row row = administratorRow(QStringLiteral("pushButtonManageVenueBackups"), QStringLiteral("BackupsDlg"),
                                   QStringLiteral("click:pushButtonRefreshWithFileSizes"),
                                   QStringLiteral("treeViewVenueBackups"), 3, QStringLiteral("storage"));
        QStringList lines;
        QList<QColor> colours;
        row.inspect = [&](QWidget *dialog) {
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeViewVenueBackups"));
            const QAbstractItemModel *model = view ? view->model() : nullptr;
            for (int r = 0; model && r < model->rowCount(); ++r) {
                lines << model->index(r, 1).data().toString();
                colours << model->index(r, 1).data(Qt::ForegroundRole).value<QBrush>().color();
            }
        };
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(lines.size() >= 3);
        static const QRegularExpression bytes(QStringLiteral(" (-?\\d+) bytes$"));
        QSet<qint64> sizes;
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = bytes.match(lines.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
            QVERIFY2(match.captured(1).toLongLong() >= 10000, qPrintable(lines.at(i)));
            QVERIFY2(colours.at(i) != QColor(Qt::red), qPrintable(lines.at(i)));
            sizes.insert(match.captured(1).toLongLong());
        }
        // Each venue's backup is an object of its own, not one answer for every name.
        QCOMPARE(sizes.size(), lines.size());
    }

    // The deposit check reads every window of days from the bookings site (a window it could not
    // read would come as a box of its own) and finds the bookings the head office lacks: the
    // demo's site holds one web booking of each venue beyond the head office's own. The user
    // leaves at the first booking offered.
    void depositCheckReadsItsWindows()
    {
        Row row = administratorRow(QStringLiteral("pushButtonGenerateAuditSummaryAU"), QStringLiteral("AuditReportDlg"),
                                   QStringLiteral("click:pushButtonVerifyDeposits"),
                                   QStringLiteral("tableViewAuditResults"), 3, QStringLiteral("bookings"));
        // The count, the first booking offered (a box without a title) and the sites compared.
        row.boxes = QStringLiteral("Here=There are |=|Size OK=Good");
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QSqlQuery venues(headOffice->connection());
        QVERIFY(venues.exec(QStringLiteral("SELECT COUNT(*) FROM Venue WHERE country = 'Australia'")) && venues.next());
        QVERIFY2(run.boxTexts.contains(QStringLiteral("There are %1 bookings not in the database").arg(venues.value(0).toInt())),
                 qPrintable(run.boxTexts.join(QStringLiteral(" | "))));
    }

    void commandShowsItsDemoData_data()
    {
        addCommandColumns();
        for (bool changes : {false, true}) {
            for (const Command &command : Commands)
                if (command.changes == changes)
                    addRow(command, false);
            for (const Command &command : Commands)
                if (command.changes == changes && command.manager != NotHis)
                    addRow(command, true);
        }
    }

    void commandShowsItsDemoData()
    {
        const Row row = fetchRow();
        invoiceTimesMoved |= changesData(row.button);
        QVERIFY2((row.minimum > 0) != !row.noData.isEmpty(),
                 qPrintable(row.button + QStringLiteral(": a row asks for data or says why the command shows none")));
        const CommandRun run = press(row);
        QStringList problems = run.problems + run.standInLines;
        const QStringList uses = parts(row.uses);
        if (run.services != QSet<QString>(uses.begin(), uses.end())) {
            QStringList used = run.services.values();
            used.sort();
            problems << QStringLiteral("it called the stand-ins \"%1\", the table says \"%2\"").arg(used.join(QLatin1Char('|')), row.uses);
        }
        if (row.user == QLatin1String("nzmanager")) {
            for (const QString &text : run.texts)
                for (const QString &mark : qAsConst(australianMarks))
                    if (text.contains(mark, Qt::CaseInsensitive))
                        problems << QStringLiteral("Australia's \"%1\" shown: %2").arg(mark, text.left(200));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1: %2\n(seen: %3)")
                                                    .arg(row.button, problems.mid(0, 10).join(QLatin1Char('\n')),
                                                         run.seen.join(QLatin1String(" | ")))));
    }

    // A stand-in that fails shows in the row of each command that uses it: the user sees a box
    // that is not the command's, or data missing, or a send that did not arrive. A command
    // that shows a view empty or at zero tells the user why, in a box that names the failure,
    // the view itself says that its data could not be read, and none waits for ever.
    void failingStandInShows_data()
    {
        addCommandColumns();
        QTest::addColumn<QString>("service");
        for (bool changes : {false, true})
            for (const Command &command : Commands)
                if (command.changes == changes)
                    for (const QString &service : parts(QString::fromLatin1(command.uses)))
                        addRow(command, false, QStringLiteral(" with %1 failing").arg(service)) << service;
    }

    void failingStandInShows()
    {
        const Row row = fetchRow();
        QFETCH(QString, service);
        // The command starts from the demo's days as loaded: after an invoice run of an earlier
        // row its days would be today's alone, where a view may be empty with no failure.
        QString restoreError;
        if (invoiceTimesMoved)
            QVERIFY2(restoreInvoiceTimes(&restoreError), qPrintable(restoreError));
        invoiceTimesMoved |= changesData(row.button);
        QVERIFY(setFailing(service, true));
        const CommandRun run = press(row);
        QVERIFY(setFailing(service, false));
        QVERIFY2(!run.problems.isEmpty(),
                 qPrintable(QStringLiteral("with the %1 stand-in failing, %2 showed nothing wrong (seen: %3)")
                                .arg(service, row.button, run.seen.join(QLatin1String(" | ")))));
        QVERIFY2(!run.overran, qPrintable(QStringLiteral("with the %1 stand-in failing, %2 did not end (seen: %3)")
                                              .arg(service, row.button, run.seen.join(QLatin1String(" | ")))));
        const bool told = std::any_of(run.boxTexts.cbegin(), run.boxTexts.cend(), namesTheFailure);
        QVERIFY2(run.shortViews.isEmpty() || told,
                 qPrintable(QStringLiteral("with the %1 stand-in failing, %2 showed %3 without a word of the "
                                           "failure (boxes: %4)")
                                .arg(service, row.button, run.shortViews.join(QStringLiteral(", ")),
                                     run.boxTexts.join(QStringLiteral(" | ")))));
        QVERIFY2(run.unmarkedViews.isEmpty(),
                 qPrintable(QStringLiteral("with the %1 stand-in failing, %2 left %3 empty or at zero without "
                                           "saying that it could not be read")
                                .arg(service, row.button, run.unmarkedViews.join(QStringLiteral(", ")))));
    }

};

TARN_APP_TEST_MAIN(TestDemoCommands)

#include "tst_DemoCommands.moc"
