#include "AppTestMain.h"
#include "DemoSession.h"
#include "DemoShownData.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "ReadFailure.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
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
#include <QTextEdit>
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

// The figure fields of the today-at-a-glance panel, by the source they are read from.
const char *const EntrantFigures =
    "lineEditEntrantsToday|labelSpectatorsToday|lineEditEntrantsInVenue|labelSpectatorsInVenue|"
    "lineEditEntrantsExpiringAtTime1|lineEditEntrantsExpiringAtTime2|lineEditEntrantsExpiringAtTime3";
const char *const StaffFigures = "lineEditNumSetupStaff|lineEditNumFloorStaff|lineEditNumReceptionStaff|lineEditNumDutyManagers";

// The text a field, a label or a choice shows where its figure would stand.
QString figureText(QWidget *view)
{
    if (auto *edit = qobject_cast<QLineEdit *>(view))
        return edit->text();
    if (auto *label = qobject_cast<QLabel *>(view))
        return label->text();
    if (auto *combo = qobject_cast<QComboBox *>(view))
        return combo->currentText();
    return QString();
}

// Whether a view says "Not read" where its figure stands, in its own text or by a mark over it.
bool figureSaysNotRead(QWidget *view)
{
    return figureText(view).contains(TARNCommon::notReadText(), Qt::CaseInsensitive) || !notReadMarkText(view).isEmpty();
}

// Whether a view says, as the one path for failed reads makes it say, that its data could not
// be read: flagged not read, a mark over it (or over a view it holds), or "Not read" where its
// figure stands.
bool markedNotRead(QWidget *view)
{
    if (TARNCommon::isNotRead(view) || figureSaysNotRead(view))
        return true;
    const auto inner = view->findChildren<QWidget *>();
    return std::any_of(inner.cbegin(), inner.cend(), [](QWidget *child) {
        return TARNCommon::isNotRead(child) || !notReadMarkText(child).isEmpty();
    });
}

// The views of a window whose data the user reads: lists, fields, labels and choices that
// have a name of their own.
QList<QWidget *> dataViews(QWidget *window)
{
    QList<QWidget *> views;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("labelNotRead")
            || qobject_cast<QHeaderView *>(widget))
            continue;
        if (qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QLabel *>(widget) || qobject_cast<QComboBox *>(widget))
            views << widget;
    }
    return views;
}

// What a data view marked not read still shows of data: the rows of a list, or the figure of
// a field, a label or a choice; empty where it shows none.
QString dataUnderMark(QWidget *view)
{
    if (auto *list = qobject_cast<QAbstractItemView *>(view)) {
        const int rows = dataItems(list);
        return rows > 0 ? QStringLiteral("%1 rows (\"%2\")").arg(rows).arg(list->model()->index(0, 0).data().toString())
                        : QString();
    }
    return figureText(view).isEmpty() || figureSaysNotRead(view) ? QString() : QStringLiteral("\"%1\"").arg(figureText(view));
}

// Whether a text states a figure of nothing: a number not above zero ("0", "(0 Venue
// Note(s))", "$0.00", "-1 bytes"), not part of a name, a date or a time.
bool holdsNothingFigure(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("(?<![\\w.\\-/:])-?\\d+(?:\\.\\d+)?(?![\\w/:])"));
    for (auto match = number.globalMatch(text); match.hasNext();)
        if (match.next().captured().toDouble() <= 0)
            return true;
    return false;
}

// What the data views of a window show: the texts of each field under its name and of each
// column of a list under its name and header (all its rows, in no order); the rows of each
// list; the views marked not read.
struct ShownData
{
    QMap<QString, QStringList> places;
    QMap<QString, int> rows;
    QSet<QString> marked;
};

// A row that says, in any of its cells, that its data was not read shows no data.
void addColumns(const QAbstractItemModel *model, const QModelIndex &parent, const QString &view, ShownData *shown)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QMap<QString, QString> cells;
        bool saysNotRead = false;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString header = model->headerData(column, Qt::Horizontal).toString().simplified();
            const QString text = index.data().toString();
            cells.insert(QStringLiteral("%1 \"%2\"").arg(view, header.isEmpty() ? QString::number(column) : header), text);
            saysNotRead |= text.contains(TARNCommon::notReadText(), Qt::CaseInsensitive)
                           || text.contains(QLatin1String("could not be read"), Qt::CaseInsensitive);
            if (column == 0 && model->hasChildren(index))
                addColumns(model, index, view, shown);
        }
        for (auto cell = cells.cbegin(); !saysNotRead && cell != cells.cend(); ++cell)
            shown->places[cell.key()] << cell.value();
    }
}

ShownData shownData(QWidget *window)
{
    ShownData shown;
    for (QWidget *view : dataViews(window)) {
        const QString name = view->objectName();
        if (markedNotRead(view))
            shown.marked.insert(name);
        auto *list = qobject_cast<QAbstractItemView *>(view);
        if (!list) {
            shown.places[name] << figureText(view);
        } else if (list->model()) {
            shown.rows.insert(name, list->model()->rowCount());
            addColumns(list->model(), QModelIndex(), name, &shown);
        }
    }
    return shown;
}

// Of the texts, the one that begins most like text: the text that stood in its place.
QString mostAlike(const QString &text, QStringList texts)
{
    const auto sharedStart = [&text](const QString &other) {
        int length = 0;
        while (length < qMin(text.size(), other.size()) && text.at(length) == other.at(length))
            ++length;
        return length;
    };
    texts.sort();
    std::stable_sort(texts.begin(), texts.end(),
                     [&sharedStart](const QString &a, const QString &b) { return sharedStart(a) > sharedStart(b); });
    return texts.value(0);
}

// What views show with their data not read that passes for data, beside what they show with
// it read (before: data read later may only have grown): in a view not marked not read, places
// left blank or with a figure of nothing more often than with the data read, and rows left
// out. One entry a view, naming its first such place.
QStringList unreadPassingForData(const ShownData &failed, const ShownData &read)
{
    QMap<QString, QStringList> byView;
    for (auto place = failed.places.cbegin(); place != failed.places.cend(); ++place) {
        const QString view = place.key().section(QLatin1Char(' '), 0, 0);
        const auto readPlace = read.places.constFind(place.key());
        if (failed.marked.contains(view) || readPlace == read.places.cend()
            || failed.rows.value(view) > read.rows.value(view))
            continue;
        QStringList told;
        for (const QString &text : place.value()) {
            if (told.contains(text) || (!text.isEmpty() && !holdsNothingFigure(text))
                || place.value().count(text) <= readPlace.value().count(text))
                continue;
            told << text;
            const QString readText = mostAlike(text, QSet<QString>(readPlace.value().cbegin(), readPlace.value().cend())
                                                         .subtract(QSet<QString>(place.value().cbegin(), place.value().cend()))
                                                         .values());
            byView[view] << QStringLiteral("%1 %2 %3 times, with its data read %4 times%5")
                                .arg(place.key(), text.isEmpty() ? QStringLiteral("is blank") : QStringLiteral("shows \"%1\"").arg(text))
                                .arg(place.value().count(text)).arg(readPlace.value().count(text))
                                .arg(readText.isEmpty() ? QString() : QStringLiteral(" (read, it shows \"%1\")").arg(readText));
        }
    }
    for (auto view = read.rows.cbegin(); view != read.rows.cend(); ++view)
        if (failed.rows.contains(view.key()) && failed.rows.value(view.key()) < view.value() && !failed.marked.contains(view.key()))
            byView[view.key()] << QStringLiteral("%1 lists %2 rows, read %3").arg(view.key()).arg(failed.rows.value(view.key())).arg(view.value());
    QStringList faults;
    for (auto view = byView.cbegin(); view != byView.cend(); ++view)
        faults << QStringLiteral("%1%2, with no mark \"%3\"")
                      .arg(view.value().first(),
                           view.value().size() > 1 ? QStringLiteral(" (and %1 more like it)").arg(view.value().size() - 1) : QString(),
                           TARNCommon::notReadText());
    return faults;
}

// The button with which a box shows its details.
QAbstractButton *detailsButton(QMessageBox *box)
{
    const auto buttons = box->buttons();
    for (QAbstractButton *button : buttons)
        if (box->buttonRole(button) == QMessageBox::ActionRole && button->text().startsWith(QLatin1String("Show Details")))
            return button;
    return nullptr;
}

// Why a box does not fit on its screen; empty where it fits.
QString boxTooLarge(QMessageBox *box, const QString &state)
{
    const QRect room = box->screen()->availableGeometry();
    const QSize size = box->frameGeometry().size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return QString();
    return QStringLiteral("the box \"%1\"%2 is %3x%4 px, larger than the %5x%6 px free on its screen")
        .arg(box->windowTitle(), state)
        .arg(size.width()).arg(size.height()).arg(room.width()).arg(room.height());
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
            watch->faults << boxTooLarge(box, QString());
            if (QAbstractButton *details = detailsButton(box)) {
                UserDuringWork::click(details);
                auto *shown = box->findChild<QTextEdit *>();
                QElapsedTimer waited;
                waited.start();
                while ((!shown || !shown->isVisible()) && waited.elapsed() < 5000)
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
        const CommandRun run = press(watched(row, &watch));
        QVERIFY(failed->restore());

        QStringList faults = watch.faults;
        if (run.problems.isEmpty())
            faults << QStringLiteral("it showed nothing wrong");
        if (run.overran)
            faults << QStringLiteral("it did not end");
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
                        QMetaObject::invokeMethod(window, "reject");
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
