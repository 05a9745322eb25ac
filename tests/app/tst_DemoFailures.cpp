#include "AppTestMain.h"
#include "CallByName.h"
#include "DemoSession.h"
#include "DemoShownData.h"
#include "DemoViewChecks.h"
#include "HiddenRow.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "ReadFailure.h"
#include "ShownList.h"
#include "SummaryMaterial.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "TestBudgets.h"
#include "UserDuringWork.h"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The smallest screen the program is made for: every box must fit on it.
const QSize MeasuredScreen(1366, 768);

// A report that a dialog makes by a button, from the views named.
struct Report
{
    const char *dialog;
    const char *button;
    const char *views;
};

const Report Reports[] = {
    {"DailySalesDlg", "pushButtonPrintReport",
     "tableViewDailySales|tableViewTotals|tableViewSetupStaff|tableViewFloorStaff|tableViewReceptionStaff|tableViewDutyManager"},
    {"DailySalesDlg", "pushButtonExportAsCSV", "tableViewDailySales|tableViewTotals"},
    {"DailySalesComparisonDlg", "pushButtonPrintReport", "tableViewDailySalesComparison|tableViewTotalsComparison"},
    {"DailySalesComparisonDlg", "pushButtonExportAsCSV", "tableViewDailySalesComparison|tableViewTotalsComparison"},
    {"AuditReportDlg", "pushButtonPrintReport", "tableViewAuditResults"},
    {"PartyAuditDlg", "pushButtonPrintReport",
     "tableViewResults|labelTotal|labelRequested|labelConfirmed|labelDepositPaid|labelCancelled|labelUnknown"},
    {"StaffDlg", "pushButtonPrintReport", "tableViewData"},
    {"ManageConsoleDlg", "pushButtonPrintEquipment", "treeView_inventory_Equipment"},
    {"ManageConsoleDlg", "pushButtonPrintInventoryView", "treeView_inventory_Inventory"},
};

// A failure that only a further step of a command meets: the command's row with these steps,
// and the part of a stand-in that fails ("service:path", the requests its route of that path
// answers).
struct StepFailure
{
    const char *button;
    const char *steps;
    const char *source;
};

const StepFailure StepFailures[] = {
    // The backups are listed; each size fetched then fails.
    {"pushButtonManageVenueBackups", "click:pushButtonRefreshWithFileSizes", "storage:/*"},
    // The audit is read; each window of the deposit check then fails.
    {"pushButtonGenerateAuditSummaryAU", "click:pushButtonVerifyDeposits", "bookings:/bookings-details"},
};

// A dialog that reads its data again at a step of the user's, which reads what the dialog
// read last once more: a failed read followed by one that works leaves the dialog as a fresh
// one shows the same data. One command for each such dialog (and mode of it).
struct ReadAgain
{
    const char *button;
    const char *step;
};

const ReadAgain ReadsAgain[] = {
    {"pushButtonGenerateSalesSummaryNZ", "sameDay:calendarWidgetFrom"},
    {"pushButtonDailySales", "sameDay:calendarWidgetFrom"},
    {"pushButtonGenerateSalesSummaryComparisonNZ", "click:pushButtonRefresh"},
    {"pushButtonGenerateAuditSummaryAU", "sameDay:calendarWidgetFrom"},
    {"pushButtonPartyAuditNZ", "sameDay:calendarWidgetFrom"},
    {"pushButtonProductOrdersNZ", "click:pushButtonGo"},
    {"pushButtonPreBookings", "sameDay:calendarWidgetFrom"},
    {"pushButtonSalesHistory", "sameDay:calendarWidgetFrom|click:radioButtonSalesByHour"},
    {"pushButtonManageVenueBackups", "click:pushButtonRefresh"},
};

// The figure fields of the today-at-a-glance panel, by the source they are read from.
const char *const EntrantFigures =
    "lineEditEntrantsToday|labelSpectatorsToday|lineEditEntrantsInVenue|labelSpectatorsInVenue|"
    "lineEditEntrantsExpiringAtTime1|lineEditEntrantsExpiringAtTime2|lineEditEntrantsExpiringAtTime3";
const char *const StaffFigures = "lineEditNumSetupStaff|lineEditNumFloorStaff|lineEditNumReceptionStaff|lineEditNumDutyManagers";
// The other views of the panel that show the chosen venue's data.
const char *const VenueDetails = "labelDutyManager|labelMorningSupervisor|labelAfternoonSupervisor|labelDateTime";

// The commands of the main window, and of its panel, that read or edit the venue chosen in its
// list as the current venue.
const char *const CurrentVenueCommands[] = {
    "pushButtonTodayAtAGlance",  "pushButtonPreviewProductsForVenue", "pushButtonViewComplianceForVenue",
    "pushButtonViewStaffDetails", "pushButtonPreBookings",            "pushButtonDailySales",
    "pushButtonSalesHistory",
};

// What a box's summary holds that belongs in its details: an address, the request a call
// made, an SQL statement or a place in the program ("Class::method->line"); empty where it
// holds none.
QString materialInSummary(QMessageBox *box)
{
    const QString talk = machineTalk(box->text());
    if (talk.isEmpty())
        return QString();
    return QStringLiteral("the summary of the box \"%1\" holds %2, which belongs in its details").arg(box->windowTitle(), talk);
}

// Clock times move from one read to the next: in what is compared they read "<time>".
QString withoutClockTimes(QString text)
{
    static const QRegularExpression time(QStringLiteral("\\b\\d{1,2}:\\d\\d(:\\d\\d(\\.\\d+)?)?(\\s?[AaPp][Mm])?"));
    return text.replace(time, QStringLiteral("<time>"));
}

// What a dialog shows of its data, a line each: the columns and rows of each list (ShownList)
// and its sort; the text of each field, label and choice; the series of each graph and their
// points; and which views say that they were not read.
QStringList shownView(QWidget *dialog)
{
    QStringList lines;
    const auto plots = dialog->findChildren<QCustomPlot *>();
    for (QCustomPlot *plot : plots) {
        QStringList series;
        for (int i = 0; i < plot->plottableCount(); ++i)
            series << plot->plottable(i)->name();
        lines << QStringLiteral("%1: %2, %3 points%4")
                     .arg(plot->objectName(), series.join(QStringLiteral(", ")))
                     .arg(plotPoints(plot))
                     .arg(TARNCommon::isNotRead(plot) ? QStringLiteral(", marked not read") : QString());
    }
    for (QWidget *view : dataViews(dialog)) {
        const QString name = view->objectName();
        if (TARNCommon::isNotRead(view))
            lines << name + QStringLiteral(" marked not read");
        auto *list = qobject_cast<QAbstractItemView *>(view);
        if (!list) {
            lines << QStringLiteral("%1: %2").arg(name, figureText(view));
            continue;
        }
        for (const QString &line : shownListLines(list))
            lines << QStringLiteral("%1 %2").arg(name, line);
        const QHeaderView *header = qobject_cast<QTableView *>(view) ? qobject_cast<QTableView *>(view)->horizontalHeader()
                                    : qobject_cast<QTreeView *>(view) ? qobject_cast<QTreeView *>(view)->header()
                                                                      : nullptr;
        if (header && header->isSortIndicatorShown() && header->sortIndicatorSection() >= 0 && list->model())
            lines << QStringLiteral("%1 sorted by %2, %3")
                         .arg(name, list->model()->headerData(header->sortIndicatorSection(), Qt::Horizontal).toString(),
                              header->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("ascending")
                                                                                 : QStringLiteral("descending"));
    }
    for (QString &line : lines)
        line = withoutClockTimes(line);
    return lines;
}

// The lines of one text list that the other lacks, as often as it lacks them.
QStringList linesMissingFrom(QStringList lines, const QStringList &others)
{
    for (const QString &other : others)
        lines.removeOne(other);
    return lines;
}

// A source of data made to fail: put back at the latest when this goes, however the row ends.
class FailedSource
{
public:
    explicit FailedSource(std::function<bool()> putBack) : m_putBack(std::move(putBack)) {}
    ~FailedSource() { restore(); }
    FailedSource(const FailedSource &) = delete;
    FailedSource &operator=(const FailedSource &) = delete;

    // Puts the source back; true once it is back.
    bool restore()
    {
        if (m_putBack && m_putBack())
            m_putBack = nullptr;
        return !m_putBack;
    }

private:
    std::function<bool()> m_putBack;
};

// What a row met: the boxes, the faults found while its windows were open, and what the
// views of its dialog (or the panel) showed.
struct FailureWatch
{
    struct Box
    {
        QString title;
        QString text;
        QString details;
        int step; // the user's step it answers (DemoSession::stepsTaken)
    };
    QList<Box> boxes;
    QStringList faults;
    ShownData shown;
};

} // namespace

// The demo's commands with the data they read failing: a stand-in answering 500, or a
// head-office or console table made unreadable. A command that reads the failing source says
// so, and nothing it shows passes for data: no view keeps rows or figures under its mark "Not
// read", none is left empty, blank or at zero without the mark where it shows data when its
// data is read, no report is printed or exported from views not read, the failure comes in one
// box, and every box fits, with its details shown too, on the 1366x768 screen that this
// program runs on (an X server of that size: test.sh starts one). The today-at-a-glance
// panel, which stays on screen from one read to the next, shows no earlier figure, nor
// another venue's, after a failed read.
class TestDemoFailures : public QObject, protected DemoSession
{
    Q_OBJECT
    // One sign-in per user serves the commands of every test function, as a user opens one
    // command after another; stopDemo signs out.
    Q_CLASSINFO("keepsWidgetsAcrossFunctions", "yes")

private:
    // What each command's dialog shows with its data read, by user, button and steps.
    QHash<QString, ShownData> readDialogs;

    // Makes a source fail while the returned one lives: a stand-in ("api"), one route of it
    // ("storage:/*"), a head-office table ("Order") or a console table ("console.VenueData").
    std::unique_ptr<FailedSource> failSource(const QString &source, QString *error)
    {
        const QString service = source.section(QLatin1Char(':'), 0, 0);
        if (QFileInfo::exists(routesDir + QLatin1Char('/') + service + QStringLiteral(".json"))) {
            if (!setFailing(service, true, source.section(QLatin1Char(':'), 1)))
                *error = QStringLiteral("the routes of %1 could not be written").arg(service);
            return std::make_unique<FailedSource>([this, service] { return setFailing(service, false); });
        }
        const bool inConsole = source.startsWith(QLatin1String("console."));
        const auto hidden = std::make_shared<HiddenTable>(inConsole ? *console : *headOffice,
                                                          inConsole ? source.section(QLatin1Char('.'), 1) : source);
        if (!hidden->isHidden())
            *error = hidden->error();
        return std::make_unique<FailedSource>([hidden] { return hidden->restore(); });
    }

    // Whether a box's words name the failure: a stand-in's words or status, or the database's
    // word that the table is not there (also through a stand-in).
    static bool namesFailure(const QString &text)
    {
        return namesTheFailure(text) || text.contains(QLatin1String("doesn't exist"));
    }

    // Notes each box and measures it on its screen, its details shown too.
    static std::function<void(QMessageBox *)> boxMeasure(FailureWatch *watch)
    {
        return [watch](QMessageBox *box) {
            watch->boxes.append({box->windowTitle(), box->text(), box->detailedText(), stepsTaken()});
            watch->faults << boxTooLarge(box, QString()) << materialInSummary(box);
            if (QAbstractButton *details = detailsButton(box)) {
                UserDuringWork::click(details);
                auto *shown = box->findChild<QTextEdit *>();
                QElapsedTimer waited;
                waited.start();
                while ((!shown || !shown->isVisible()) && waited.elapsed() < TestBudgets::ComingMs)
                    QTest::qWait(10);
                watch->faults << boxTooLarge(box, QStringLiteral(" with its details shown"));
            }
            watch->faults.removeAll(QString());
        };
    }

    // The row with the test's looks: each box is measured; the command's dialog (or the panel)
    // is searched for data that passes for read, and its reports are asked for where a view
    // they are made from was not read.
    Row watched(Row row, FailureWatch *watch)
    {
        row.inspectBox = boxMeasure(watch);
        const Row shape = row;
        row.inspect = [this, watch, shape](QWidget *dialog) {
            watch->shown = shownData(dialog);
            QStringList unread;
            for (QWidget *view : dataViews(dialog)) {
                if (!markedNotRead(view))
                    continue;
                unread << view->objectName();
                const QString held = dataUnderMark(view);
                if (!held.isEmpty())
                    watch->faults << QStringLiteral("%1 is marked not read but still shows %2").arg(view->objectName(), held);
            }
            for (const QString &name : parts(shape.shows)) {
                QWidget *view = dialog->findChild<QWidget *>(name);
                if (!view || dataItems(view) >= shape.minimum)
                    continue;
                unread << name;
                if (!markedNotRead(view))
                    watch->faults << QStringLiteral("%1 shows %2 items (\"%3\") without the mark \"%4\"")
                                         .arg(name).arg(dataItems(view))
                                         .arg(shownTexts(view).mid(0, 3).join(QStringLiteral("\", \"")),
                                              TARNCommon::notReadText());
            }
            askForReports(dialog, unread, watch);
        };
        return row;
    }

    // Each report of the dialog made from a view not read is asked for as a user asks: it must
    // be refused with the warning "Report Not Made", and no report may be opened or saved.
    void askForReports(QWidget *dialog, const QStringList &unread, FailureWatch *watch)
    {
        for (const Report &report : Reports) {
            if (QLatin1String(report.dialog) != QLatin1String(dialog->metaObject()->className()))
                continue;
            QStringList unreadViews = parts(QString::fromLatin1(report.views));
            unreadViews.erase(std::remove_if(unreadViews.begin(), unreadViews.end(),
                                             [&unread](const QString &name) { return !unread.contains(name); }),
                              unreadViews.end());
            auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(report.button));
            // A report that cannot be asked for is refused as well.
            if (unreadViews.isEmpty() || !button || !button->isVisible() || !button->isEnabled())
                continue;
            const QString asked = QStringLiteral("%1 with %2 not read").arg(button->text().remove(QLatin1Char('&')).simplified(),
                                                                            unreadViews.join(QStringLiteral(", ")));
            const int boxesBefore = watch->boxes.size();
            const int openedBefore = openedUrls->urls().size();
            UserDuringWork::click(button);
            QStringList titles;
            for (int i = boxesBefore; i < watch->boxes.size(); ++i)
                titles << watch->boxes.at(i).title;
            for (const QUrl &url : openedUrls->urls().mid(openedBefore))
                watch->faults << QStringLiteral("%1 made the report %2").arg(asked, url.fileName());
            if (!titles.contains(QStringLiteral("Report Not Made")))
                watch->faults << QStringLiteral("%1 gave no warning \"Report Not Made\" (boxes: %2)")
                                     .arg(asked, titles.join(QStringLiteral(" | ")));
        }
    }

    // The files that the dialog's exports write, each line of each, as a user asks for them.
    QStringList exportedLines(QWidget *dialog)
    {
        QStringList lines;
        for (const Report &report : Reports) {
            if (QLatin1String(report.dialog) != QLatin1String(dialog->metaObject()->className())
                || !QLatin1String(report.button).contains(QLatin1String("Export")))
                continue;
            auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(report.button));
            const int openedBefore = openedUrls->urls().size();
            if (button)
                UserDuringWork::click(button);
            const QList<QUrl> opened = openedUrls->urls().mid(openedBefore);
            QFile file(opened.isEmpty() ? QString() : opened.last().toLocalFile());
            if (!file.open(QIODevice::ReadOnly)) {
                lines << QStringLiteral("%1 wrote no file").arg(QLatin1String(report.button));
                continue;
            }
            for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")))
                lines << QStringLiteral("%1: %2").arg(QLatin1String(report.button), withoutClockTimes(line));
        }
        return lines;
    }

    // What the command's dialog shows with its data read, read once a process.
    ShownData readData(const Row &row)
    {
        const QString key = QStringList{row.user, row.button, row.steps}.join(QLatin1Char('|'));
        if (!readDialogs.contains(key)) {
            Row again = row;
            again.inspect = [this, &key](QWidget *dialog) { readDialogs.insert(key, shownData(dialog)); };
            press(again);
        }
        return readDialogs.value(key);
    }

    // The failure rows: each command's row for each stand-in it uses and each table it reads,
    // and the further steps that meet failures of their own.
    static void addFailureRows()
    {
        addCommandColumns();
        QTest::addColumn<QString>("source");
        for (bool changes : {false, true})
            for (const Command &command : Commands)
                if (command.changes == changes)
                    for (const QString &source : parts(QString::fromLatin1(command.uses)) + parts(QString::fromLatin1(command.reads)))
                        addRow(command, false, QStringLiteral(" with %1 failing").arg(source)) << source;
        for (const StepFailure &step : StepFailures)
            for (const Command &command : Commands)
                if (QLatin1String(command.button) == QLatin1String(step.button)) {
                    Command further = command;
                    further.steps = step.steps;
                    addRow(further, false, QStringLiteral(" then %1 with %2 failing").arg(QLatin1String(step.steps), QLatin1String(step.source)))
                        << QString::fromLatin1(step.source);
                }
    }

private slots:
    void initTestCase()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY2(screen && screen->geometry().size() == MeasuredScreen,
                 qPrintable(QStringLiteral("The boxes are measured on a %1x%2 screen, this one is %3x%4 (%5): run "
                                           "on an X server of that size (xvfb-run -s \"-screen 0 1366x768x24\", "
                                           "QT_QPA_PLATFORM=xcb)")
                                .arg(MeasuredScreen.width()).arg(MeasuredScreen.height())
                                .arg(screen ? screen->geometry().width() : 0).arg(screen ? screen->geometry().height() : 0)
                                .arg(QGuiApplication::platformName())));
        startDemo();
    }

    void cleanupTestCase()
    {
        stopDemo();
    }

    void failedReadShows_data()
    {
        addFailureRows();
    }

    void failedReadShows()
    {
        const Row row = fetchRow();
        QFETCH(QString, source);
        // The command starts from the demo's days as loaded: after an invoice run of an earlier
        // row its days would be today's alone, where a view may be empty with no failure.
        QString restoreError;
        if (invoiceTimesMoved)
            QVERIFY2(restoreInvoiceTimes(&restoreError), qPrintable(restoreError));
        invoiceTimesMoved |= changesData(row.button);
        // The venue is chosen while its data can be read: what choosing it shows is no command's.
        QVERIFY(chooseVenue(row.user, venueText(row.user)));
        // What the dialog shows with its data read comes first: data read later may only have
        // grown (sales up to now). The panel, whose figures follow the clock either way, has a
        // test of its own below.
        const bool comparable = row.opens != QLatin1String("-") && row.opens != QLatin1String("pdf")
                                && row.opens != QLatin1String("panel");
        const ShownData read = comparable ? readData(row) : ShownData();

        FailureWatch watch;
        QString sourceError;
        const std::unique_ptr<FailedSource> failed = failSource(source, &sourceError);
        QVERIFY2(sourceError.isEmpty(), qPrintable(sourceError));
        const int sentBefore = sentTo().size();
        const CommandRun run = press(watched(row, &watch));
        QVERIFY(failed->restore());

        QStringList faults = watch.faults;
        if (run.problems.isEmpty())
            faults << QStringLiteral("it showed nothing wrong");
        if (run.overran)
            faults << QStringLiteral("it did not end ") + run.overrun;
        QStringList boxes;
        // The boxes that name the failure, counted for each thing the user did: the command,
        // then each step in its dialog that reads again.
        QMap<int, int> namingAt;
        for (const FailureWatch::Box &box : qAsConst(watch.boxes)) {
            boxes << QStringLiteral("%1: %2").arg(box.title, box.text.left(120));
            if (namesFailure(box.text + QLatin1Char('\n') + box.details))
                ++namingAt[box.step];
        }
        const int naming = namingAt.isEmpty() ? 0 : *std::max_element(namingAt.cbegin(), namingAt.cend());
        if (!run.shortViews.isEmpty() && naming == 0)
            faults << QStringLiteral("it showed %1 without a word of the failure").arg(run.shortViews.join(QStringLiteral(", ")));
        if (!run.unmarkedViews.isEmpty())
            faults << QStringLiteral("it left %1 empty or at zero without saying that it could not be read")
                          .arg(run.unmarkedViews.join(QStringLiteral(", ")));
        if (naming > 1)
            faults << QStringLiteral("it told the failure in %1 boxes, not one, for one thing the user did").arg(naming);
        // A box that tells a read that failed ("<what> could not be read.") gives its reason.
        for (const FailureWatch::Box &box : qAsConst(watch.boxes))
            if (box.text.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1String("could not be read."))
                && !namesFailure(box.text + QLatin1Char('\n') + box.details))
                faults << QStringLiteral("the box \"%1\" told the failure without its reason (\"%2\")")
                              .arg(box.title, box.text.simplified().left(160));
        // Head office hears of a failed read once, not once a box.
        const auto sent = sentTo().mid(sentBefore);
        const int errorMails = std::count_if(sent.cbegin(), sent.cend(), [](const QPair<QString, QString> &entry) {
            return entry.first == QLatin1String("gateway") && entry.second.contains(QLatin1String("Error in "));
        });
        if (errorMails > 1)
            faults << QStringLiteral("it sent %1 error e-mails, not one").arg(errorMails);
        for (const QString &file : run.savedFiles)
            if (QFileInfo(file).size() > 0)
                faults << QStringLiteral("it saved %1 from views not read").arg(QFileInfo(file).fileName());
        if (comparable)
            faults += unreadPassingForData(watch.shown, read);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1 with %2 failing: %3\n(seen: %4)\n(boxes: %5)")
                                .arg(row.button, source, faults.join(QStringLiteral("; ")),
                                     run.seen.join(QStringLiteral(" | ")), boxes.join(QStringLiteral(" | ")))));
    }

    // The panel stays on screen from one read to the next: after its figures were read, a
    // failed read (pressed again, or another venue chosen) leaves none of them standing, and
    // none of the earlier venue's: each says "Not read".
    void todayAtAGlanceShowsNoEarlierFigures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("figures");
        const QString penrith = QStringLiteral("Penrith (PEN01)");
        QTest::newRow("Order unreadable, pressed again") << "Order" << QString() << EntrantFigures;
        QTest::newRow("Order unreadable, Penrith chosen") << "Order" << penrith << EntrantFigures;
        QTest::newRow("api failing, pressed again") << "api" << QString() << StaffFigures;
        QTest::newRow("api failing, Penrith chosen") << "api" << penrith << StaffFigures;
    }

    void todayAtAGlanceShowsNoEarlierFigures()
    {
        QFETCH(QString, source);
        QFETCH(QString, venue);
        QFETCH(QString, figures);
        const Row today = administratorRow(QStringLiteral("pushButtonTodayAtAGlance"), QStringLiteral("panel"), QString(),
                                           QStringLiteral("lineEditEntrantsToday|lineEditNumSetupStaff"), 1,
                                           QStringLiteral("api"));
        const QString earlierVenue = venueText(today.user);
        QVERIFY(chooseVenue(today.user, earlierVenue));
        const CommandRun read = press(today);
        QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(QLatin1Char('\n'))));
        auto *panel = signedIn(today.user)->findChild<QWidget *>(QStringLiteral("widgetTodayAtAGlance"));
        QVERIFY(panel);
        QMap<QString, QString> earlier;
        for (const QString &name : parts(figures)) {
            auto *field = panel->findChild<QWidget *>(name);
            QVERIFY2(field, qPrintable(name));
            earlier.insert(name, figureText(field));
        }

        FailureWatch watch;
        QString sourceError;
        const std::unique_ptr<FailedSource> failed = failSource(source, &sourceError);
        QVERIFY2(sourceError.isEmpty(), qPrintable(sourceError));
        Row measured = today;
        measured.inspectBox = boxMeasure(&watch);
        if (venue.isEmpty()) {
            press(measured);
        } else {
            // Choosing a venue refreshes the panel; a box it shows is answered as a user does.
            ModalAnswerer answerer;
            for (int i = 0; i < 4; ++i)
                answerer.handle([&measured](QWidget *window) {
                    if (auto *box = qobject_cast<QMessageBox *>(window)) {
                        measured.inspectBox(box);
                        box->accept();
                    } else {
                        TARN_CALL_BY_NAME(window, "reject");
                    }
                });
            QVERIFY(chooseVenue(today.user, venue));
        }
        QStringList faults = watch.faults;
        for (const QString &name : parts(figures)) {
            auto *field = panel->findChild<QWidget *>(name);
            if (figureSaysNotRead(field))
                continue;
            const QString shown = figureText(field);
            faults << (shown == earlier.value(name)
                           ? QStringLiteral("%1 still shows \"%2\", %3's figure read before").arg(name, shown, earlierVenue)
                           : QStringLiteral("%1 shows \"%2\", not \"%3\"").arg(name, shown, TARNCommon::notReadText()));
        }
        QVERIFY(failed->restore());
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("Today At A Glance with %1 failing, %2: %3")
                                                  .arg(source, venue.isEmpty() ? QStringLiteral("pressed again")
                                                                               : venue + QStringLiteral(" chosen"),
                                                       faults.join(QStringLiteral("; ")))));
    }

    // A venue that cannot be made current (its row deleted since the list was read) stops each
    // command that needs the current venue, and the command says so; nothing of the venue
    // chosen before stands in for it: no dialog opens on that venue's data under this one's
    // name, no box names it, and the panel drops its figures and says "Not read".
    void commandWithVenueNotCurrent_data()
    {
        addCommandColumns();
        for (const char *button : CurrentVenueCommands)
            for (const Command &command : Commands)
                if (QLatin1String(command.button) == QLatin1String(button))
                    addRow(command, false, QStringLiteral(" with the chosen venue gone"));
    }

    void commandWithVenueNotCurrent()
    {
        Row row = fetchRow();
        QString restoreError;
        if (invoiceTimesMoved)
            QVERIFY2(restoreInvoiceTimes(&restoreError), qPrintable(restoreError));
        // The venue read first, whose figures and name the panel then shows.
        const QString earlierVenue = venueText(row.user);
        const Row today = administratorRow(QStringLiteral("pushButtonTodayAtAGlance"), QStringLiteral("panel"), QString(),
                                           QStringLiteral("lineEditEntrantsToday|lineEditNumSetupStaff"), 1,
                                           QStringLiteral("api"));
        const CommandRun read = press(today);
        QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(QLatin1Char('\n'))));
        TARNAdmin *window = signedIn(row.user);
        QVERIFY(window);
        auto *panel = window->findChild<QWidget *>(QStringLiteral("widgetTodayAtAGlance"));
        QVERIFY(panel);
        // What marks the earlier venue's data: its name and its code.
        const QStringList earlierMarks = {earlierVenue.section(QStringLiteral(" ("), 0, 0),
                                          earlierVenue.section(QLatin1Char('('), 1).remove(QLatin1Char(')'))};

        // The venue chosen next has lost its row since the list was read.
        row.venue = pickText(row.user);
        const QString chosenName = row.venue.section(QStringLiteral(" ("), 0, 0);
        HiddenRow gone(*headOffice, QStringLiteral("Venue"), QStringLiteral("venueDbId"), venueId(row.venue));
        QVERIFY2(gone.isHidden(), qPrintable(gone.error()));
        QStringList boxes;
        {
            // Choosing it reads it for the panel; the box that says it could not is answered.
            ModalAnswerer answerer;
            for (int i = 0; i < 4; ++i)
                answerer.handle([&boxes](QWidget *modal) {
                    if (auto *box = qobject_cast<QMessageBox *>(modal))
                        boxes << box->text() + QLatin1Char('\n') + box->informativeText();
                    TARN_CALL_BY_NAME(modal, "reject");
                });
            QVERIFY(chooseVenue(row.user, row.venue));
        }
        const CommandRun run = press(row);

        QStringList faults;
        if (run.overran)
            faults << QStringLiteral("it did not end ") + run.overrun;
        // Told: a box of the command names the venue as not read.
        const bool told = std::any_of(run.boxTexts.cbegin(), run.boxTexts.cend(), [&chosenName](const QString &text) {
            return text.contains(chosenName) && text.contains(QLatin1String("could not be read"));
        });
        if (!told)
            faults << QStringLiteral("it did not say that %1 could not be read").arg(row.venue);
        if (row.opens != QLatin1String("panel")
            && std::any_of(run.seen.cbegin(), run.seen.cend(),
                           [&row](const QString &seen) { return seen.startsWith(row.opens + QLatin1Char(':')); }))
            faults << QStringLiteral("it opened %1 with no venue current").arg(row.opens);
        const QStringList shown = run.texts + boxes + shownTexts(panel);
        for (const QString &mark : earlierMarks)
            for (const QString &text : shown)
                if (text.contains(mark))
                    faults << QStringLiteral("it showed \"%1\", of %2 chosen before").arg(text.left(120), earlierVenue);
        for (const QString &name : parts(QStringLiteral("%1|%2|%3").arg(EntrantFigures, StaffFigures, VenueDetails))) {
            auto *view = panel->findChild<QWidget *>(name);
            if (!view)
                faults << QStringLiteral("the panel has no %1").arg(name);
            else if (!figureSaysNotRead(view))
                faults << QStringLiteral("the panel's %1 shows \"%2\", not \"%3\"").arg(name, figureText(view), TARNCommon::notReadText());
        }
        auto *title = panel->findChild<QGroupBox *>(QStringLiteral("groupBoxTodayAtAGlance"));
        if (!title || title->title().contains(QRegularExpression(QStringLiteral("\\d"))))
            faults << QStringLiteral("the panel's title reads \"%1\"").arg(title ? title->title() : QString());
        QVERIFY(gone.restore());
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 with %2 gone: %3\n(seen: %4)")
                                                  .arg(row.button, row.venue, faults.join(QStringLiteral("; ")),
                                                       run.seen.join(QStringLiteral(" | ")))));
    }

    // A read that fails, then works again: the dialog shows what a fresh one shows, the same
    // columns (none that it hides, none moved), headers, sort and rows, and exports the same
    // file. The read fails as the dialog opens, or at a later read after one that worked.
    void readAgainShowsAFreshView_data()
    {
        addCommandColumns();
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("readAgain");
        QTest::addColumn<bool>("failsAtOpening");
        for (const ReadAgain &again : ReadsAgain)
            for (const Command &command : Commands)
                if (QLatin1String(command.button) == QLatin1String(again.button))
                    for (const QString &source : parts(QString::fromLatin1(command.uses)) + parts(QString::fromLatin1(command.reads)))
                        for (bool atOpening : {true, false})
                            addRow(command, false, QStringLiteral(" with %1 failing %2").arg(source, atOpening ? QStringLiteral("as it opens")
                                                                                                      : QStringLiteral("at a later read")))
                                << source << QString::fromLatin1(again.step) << atOpening;
    }

    void readAgainShowsAFreshView()
    {
        const Row row = fetchRow();
        QFETCH(QString, source);
        QFETCH(QString, readAgain);
        QFETCH(bool, failsAtOpening);
        QString restoreError;
        if (invoiceTimesMoved)
            QVERIFY2(restoreInvoiceTimes(&restoreError), qPrintable(restoreError));
        QVERIFY(chooseVenue(row.user, venueText(row.user)));

        QStringList fresh;
        Row freshRow = row;
        freshRow.inspect = [&](QWidget *dialog) {
            CommandRun steps;
            doSteps(dialog, readAgain, &steps);
            fresh = shownView(dialog) + exportedLines(dialog);
        };
        const CommandRun freshRun = press(freshRow);
        QVERIFY2(freshRun.problems.isEmpty(), qPrintable(freshRun.problems.join(QLatin1Char('\n'))));
        QVERIFY2(!fresh.isEmpty(), qPrintable(row.opens + QStringLiteral(" did not open")));

        QString sourceError;
        std::unique_ptr<FailedSource> failed;
        if (failsAtOpening)
            failed = failSource(source, &sourceError);
        QStringList readAgainShows;
        bool failureShown = false;
        bool restored = false;
        Row again = row;
        again.inspect = [&](QWidget *dialog) {
            CommandRun steps;
            if (!failsAtOpening) {
                failed = failSource(source, &sourceError);
                doSteps(dialog, readAgain, &steps);
            }
            failureShown = markedNotRead(dialog) || saysNotRead(dialog);
            restored = failed && failed->restore();
            doSteps(dialog, readAgain, &steps);
            readAgainShows = shownView(dialog) + exportedLines(dialog);
        };
        press(again);
        QVERIFY2(sourceError.isEmpty(), qPrintable(sourceError));
        QVERIFY2(restored, qPrintable(source + QStringLiteral(" was not put back")));
        QVERIFY2(failureShown, qPrintable(row.opens + QStringLiteral(" showed no view not read with ") + source + QStringLiteral(" failing")));

        const QStringList missing = linesMissingFrom(fresh, readAgainShows);
        const QStringList extra = linesMissingFrom(readAgainShows, fresh);
        QVERIFY2(missing.isEmpty() && extra.isEmpty(),
                 qPrintable(QStringLiteral("%1 with %2 failing, then read again (%3): %4 lines of a fresh dialog are missing:\n  %5\n"
                                           "%6 lines are not a fresh dialog's:\n  %7")
                                .arg(row.button, source, readAgain).arg(missing.size())
                                .arg(missing.mid(0, 8).join(QStringLiteral("\n  "))).arg(extra.size())
                                .arg(extra.mid(0, 8).join(QStringLiteral("\n  ")))));
    }

    // The boxes of the commands that tell their outcome in boxes fit on the screen as well:
    // the commands of the table that show boxes, and the deposit check.
    void commandBoxesFit_data()
    {
        addCommandColumns();
        for (bool changes : {false, true})
            for (const Command &command : Commands)
                if (command.changes == changes && *command.boxes)
                    addRow(command, false);
        for (const Command &command : Commands)
            if (QLatin1String(command.button) == QLatin1String("pushButtonGenerateAuditSummaryAU")) {
                Command depositCheck = command;
                depositCheck.steps = "click:pushButtonVerifyDeposits";
                // The count, the first booking offered (a box without a title) and the sites compared.
                depositCheck.boxes = "Here=There are |=|Size OK=Good";
                addRow(depositCheck, false, QStringLiteral(" then the deposit check"));
            }
    }

    void commandBoxesFit()
    {
        const Row row = fetchRow();
        QString restoreError;
        if (invoiceTimesMoved)
            QVERIFY2(restoreInvoiceTimes(&restoreError), qPrintable(restoreError));
        invoiceTimesMoved |= changesData(row.button);
        FailureWatch watch;
        Row measured = row;
        measured.inspectBox = boxMeasure(&watch);
        const CommandRun run = press(measured);
        QVERIFY2(!watch.boxes.isEmpty(),
                 qPrintable(row.button + QStringLiteral(" showed no box (seen: ") + run.seen.join(QStringLiteral(" | ")) + QLatin1Char(')')));
        QVERIFY2(watch.faults.isEmpty(), qPrintable(row.button + QStringLiteral(": ") + watch.faults.join(QStringLiteral("; "))));
    }
};

TARN_APP_TEST_MAIN(TestDemoFailures)

#include "tst_DemoFailures.moc"
