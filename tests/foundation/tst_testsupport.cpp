#include "AutoToolTipDelegate.h"
#include "CutOffControls.h"
#include "HeaderToolTips.h"
#include "ModalAnswerer.h"
#include "ModalDeadline.h"
#include "ModalWindowKinds.h"
#include "PdfReadBack.h"
#include "TestDatabase.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QtCrypto>
#include <QtTest>

namespace {

// The controls the cut-off check looks at beyond labels and buttons, each whole or spoiled.
enum class Control {
    Combo, FlatCombo, DateEdit, SpinBox, LineEdit, LineEditLow, Calendar,
    TableFewRows, TreeUnnamed, HeaderCut, HeaderCutWithToolTip, HeaderCutWithHeaderToolTips,
    CellCut, CellCutWithToolTip, CellCutWithAutoToolTip, DateCellCutWithAutoToolTip,
    WindowTooLarge
};

const QString LongText = QStringLiteral("Total Price (ex GST) of the Wristbands");

QTableWidget *tableOf(int rows, int columns)
{
    auto *table = new QTableWidget(rows, columns);
    for (int column = 0; column < columns; ++column)
        table->setHorizontalHeaderItem(column, new QTableWidgetItem(QStringLiteral("Name")));
    return table;
}

// The control of the case, spoiled when asked; its object name is "probe".
QWidget *makeControl(Control control, bool spoiled)
{
    QWidget *widget = nullptr;
    switch (control) {
    case Control::Combo: {
        auto *combo = new QComboBox;
        combo->addItem(LongText);
        if (spoiled)
            combo->setFixedWidth(40);
        widget = combo;
        break;
    }
    case Control::FlatCombo: {
        auto *combo = new QComboBox;
        combo->addItem(QStringLiteral("Jan"));
        if (spoiled)
            combo->setFixedHeight(5);
        widget = combo;
        break;
    }
    case Control::DateEdit:
        widget = new QDateEdit(QDate(2024, 5, 31));
        if (spoiled)
            widget->setFixedWidth(30);
        break;
    case Control::SpinBox: {
        auto *spin = new QSpinBox;
        spin->setRange(0, 1000000);
        if (spoiled)
            spin->setFixedWidth(30);
        widget = spin;
        break;
    }
    case Control::LineEdit:
        widget = new QLineEdit(LongText);
        if (spoiled)
            widget->setFixedWidth(30);
        else
            widget->setMinimumWidth(400);
        break;
    case Control::LineEditLow:
        // A compact row: the text still fits, the style's extra air does not.
        widget = new QLineEdit(QStringLiteral("12:30"));
        widget->setFixedHeight(spoiled ? 10 : widget->fontMetrics().height() + 6);
        break;
    case Control::Calendar:
        widget = new QCalendarWidget;
        break;
    case Control::TableFewRows: {
        QTableWidget *table = tableOf(5, 1);
        table->setFixedHeight(spoiled ? 45 : 200);
        widget = table;
        break;
    }
    case Control::TreeUnnamed: {
        auto *tree = new QTreeWidget;
        tree->setColumnCount(2);
        if (!spoiled)
            tree->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Size")});
        widget = tree;
        break;
    }
    case Control::HeaderCut:
    case Control::HeaderCutWithToolTip:
    case Control::HeaderCutWithHeaderToolTips: {
        QTableWidget *table = tableOf(1, 1);
        auto *header = new QTableWidgetItem(LongText);
        if (control == Control::HeaderCutWithToolTip)
            header->setToolTip(LongText);
        if (control == Control::HeaderCutWithHeaderToolTips)
            Kalvex::HeaderToolTips::install(table->horizontalHeader());
        table->setHorizontalHeaderItem(0, header);
        table->horizontalHeader()->resizeSection(0, spoiled ? 40 : 400);
        table->setMinimumWidth(500);
        widget = table;
        break;
    }
    case Control::CellCut:
    case Control::CellCutWithToolTip:
    case Control::CellCutWithAutoToolTip:
    case Control::DateCellCutWithAutoToolTip: {
        QTableWidget *table = tableOf(1, 1);
        auto *cell = new QTableWidgetItem(LongText);
        if (control == Control::DateCellCutWithAutoToolTip)
            cell->setData(Qt::DisplayRole, QDateTime(QDate(2024, 3, 10), QTime(16, 0)));
        if (control == Control::CellCutWithToolTip)
            cell->setToolTip(LongText);
        if (control == Control::CellCutWithAutoToolTip
            || control == Control::DateCellCutWithAutoToolTip)
            table->setItemDelegate(new Kalvex::AutoToolTipDelegate(table, true));
        table->setItem(0, 0, cell);
        table->horizontalHeader()->resizeSection(0, spoiled ? 60 : 400);
        table->setMinimumWidth(500);
        widget = table;
        break;
    }
    case Control::WindowTooLarge:
        widget = new QLabel(QStringLiteral("Venue"));
        widget->setMinimumSize(spoiled ? QSize(400, 900) : QSize(400, 600));
        break;
    }
    widget->setObjectName(QStringLiteral("probe"));
    return widget;
}

// A dialog that confirms its own acceptance, as the program's pickers do. Before it closes
// it lets events run for a while, as a loaded machine does between the confirmation box
// going away and the dialog acting on the answer.
class ConfirmingDialog : public QDialog
{
public:
    void accept() override
    {
        if (QMessageBox::question(this, QStringLiteral("Sure?"), QStringLiteral("Save it?"))
            != QMessageBox::Yes)
            return;
        QTest::qWait(100);
        QDialog::accept();
    }
};

// Keeps the time stamp of each press it gets; a double click's second press comes as a
// double click, which QWidget hands on as a press.
class PressStamps : public QWidget
{
public:
    QList<ulong> stamps;
    // Whether the window was on screen at each press.
    QList<bool> onScreen;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        stamps.append(event->timestamp());
        onScreen.append(window()->windowHandle()->isExposed());
    }
};

} // namespace

Q_DECLARE_METATYPE(Control)

// The shared test helpers are relied on by every other test, so they are checked here.
class TestTestSupport : public QObject
{
    Q_OBJECT

private slots:
    void cutOffControlsFindsOnlyClippedTexts()
    {
        // Controls in a layout read whole; the same kinds squeezed to a fixed width are cut
        // off. Hidden controls are not looked at.
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        const QString longText = QStringLiteral("Venue Country Filter String");
        auto addControl = [&](QWidget *control, const QString &name, bool squeezed) {
            control->setObjectName(name);
            if (squeezed)
                control->setFixedWidth(30);
            layout->addWidget(control);
        };
        addControl(new QLabel(longText), QStringLiteral("labelWhole"), false);
        addControl(new QLabel(longText), QStringLiteral("labelClipped"), true);
        auto *wrapped = new QLabel(longText + QStringLiteral(" ") + longText);
        wrapped->setWordWrap(true);
        addControl(wrapped, QStringLiteral("labelWrapped"), false);
        addControl(new QCheckBox(QStringLiteral("Can Add/Edit Admin Users")),
                   QStringLiteral("checkBoxClipped"), true);
        addControl(new QCheckBox(QStringLiteral("Can &Add/Edit Admin Users")),
                   QStringLiteral("checkBoxWhole"), false);
        addControl(new QRadioButton(longText), QStringLiteral("radioButtonClipped"), true);
        addControl(new QPushButton(QStringLiteral("&Print")), QStringLiteral("pushButtonWhole"), false);
        addControl(new QPushButton(longText), QStringLiteral("pushButtonClipped"), true);
        auto *hidden = new QLabel(longText);
        addControl(hidden, QStringLiteral("labelHidden"), true);
        hidden->hide();
        auto *empty = new QLabel;
        addControl(empty, QStringLiteral("labelEmpty"), true);
        form.show();

        const QStringList cutOff = cutOffControls(&form);
        QCOMPARE(cutOff,
                 (QStringList{QStringLiteral("labelClipped (QLabel): ") + longText,
                              QStringLiteral("checkBoxClipped (QCheckBox): Can Add/Edit Admin Users"),
                              QStringLiteral("radioButtonClipped (QRadioButton): ") + longText,
                              QStringLiteral("pushButtonClipped (QPushButton): ") + longText}));

        // A wrapped label squeezed to less height than its lines need is cut off too.
        wrapped->setFixedSize(60, 10);
        QVERIFY(cutOffControls(&form).contains(QStringLiteral("labelWrapped (QLabel): ")
                                               + wrapped->text()));
    }

    void cutOffControlsFindsUnusableInputsAndViews_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("combo narrower than its items") << Control::Combo << "squeezed to 40x";
        QTest::newRow("combo squashed flat") << Control::FlatCombo << "squeezed to";
        QTest::newRow("date edit") << Control::DateEdit << "squeezed to 30x";
        QTest::newRow("spin box") << Control::SpinBox << "squeezed to 30x";
        QTest::newRow("line edit") << Control::LineEdit << "squeezed to 30x";
        QTest::newRow("line edit too low for its text") << Control::LineEditLow << "squeezed to";
        QTest::newRow("calendar at its size") << Control::Calendar << QString();
        QTest::newRow("table of one row") << Control::TableFewRows << "shows fewer than 3 rows";
        QTest::newRow("numbered columns") << Control::TreeUnnamed << "column 1 has no name";
        QTest::newRow("header cut") << Control::HeaderCut << "header \"" + LongText + "\" cut";
        QTest::newRow("header cut, with tool tip") << Control::HeaderCutWithToolTip << QString();
        QTest::newRow("header cut, with header tool tips") << Control::HeaderCutWithHeaderToolTips
                                                            << QString();
        QTest::newRow("cell cut") << Control::CellCut << "cell \"" + LongText + "\" cut";
        QTest::newRow("cell cut, with tool tip") << Control::CellCutWithToolTip << QString();
        QTest::newRow("cell cut, with automatic tool tips") << Control::CellCutWithAutoToolTip
                                                             << QString();
        // The tool tip gives the date as the cell shows it, not as ISO text.
        QTest::newRow("date cell cut, with automatic tool tips")
            << Control::DateCellCutWithAutoToolTip << QString();
        QTest::newRow("window taller than a screen") << Control::WindowTooLarge
                                                     << "larger than a screen's 1366x698";
    }

    void cutOffControlsFindsUnusableInputsAndViews()
    {
        // Each control once whole, found fine, and once spoiled, found with its complaint (or,
        // where a tool tip gives the full text, still fine).
        QFETCH(Control, control);
        QFETCH(QString, complaint);
        for (const bool spoiled : {false, true}) {
            QWidget form;
            form.setObjectName(QStringLiteral("form"));
            auto *layout = new QVBoxLayout(&form);
            layout->addWidget(makeControl(control, spoiled));
            form.show();
            const QStringList cutOff = cutOffControls(&form);
            if (!spoiled || complaint.isEmpty()) {
                QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(QStringLiteral("; "))));
                continue;
            }
            const QString found = cutOff.join(QStringLiteral("; "));
            QVERIFY2(cutOff.first().contains(complaint), qPrintable(found));
            for (const QString &entry : cutOff)
                QVERIFY2(entry.startsWith(QStringLiteral("probe (")) ||
                             entry.startsWith(QStringLiteral("form (")),
                         qPrintable(found));
        }
    }

    void cutOffControlsFailsOnAWidgetNotShown()
    {
        QWidget form;
        form.setObjectName(QStringLiteral("neverShown"));
        new QLabel(QStringLiteral("Venue"), &form);
        const QStringList cutOff = cutOffControls(&form);
        QCOMPARE(cutOff.size(), 1);
        QVERIFY2(cutOff.first().startsWith(QStringLiteral("neverShown (QWidget): not shown")),
                 qPrintable(cutOff.first()));
    }

    void settingsAndFoldersAreSandboxed()
    {
        QSettings().setValue(QStringLiteral("probe"), 1);
        QVERIFY(QSettings().fileName().startsWith(TestEnvironment::home()));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    .startsWith(TestEnvironment::home()));
        TestEnvironment::clearSettings();
        QVERIFY(!QSettings().contains(QStringLiteral("probe")));
    }

    void programResourcesAreRegistered()
    {
        QVERIFY(!QPixmap(QStringLiteral(":/TARNCommon/TARNLogo")).isNull());
        QVERIFY(!QPixmap(QStringLiteral(":/Vornholm/VornholmLogo")).isNull());
    }

    void modalAnswererPressesButtonsAndFillsInputs()
    {
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::No);
        answerer.fillAndAccept(QStringLiteral("typed"));
        const auto choice = QMessageBox::question(nullptr, QStringLiteral("Delete?"),
                                                  QStringLiteral("Really delete it?"));
        bool ok = false;
        const QString text = QInputDialog::getText(nullptr, QStringLiteral("Name"),
                                                   QStringLiteral("Name:"), QLineEdit::Normal,
                                                   QString(), &ok);
        QCOMPARE(choice, QMessageBox::No);
        QVERIFY(ok);
        QCOMPARE(text, QStringLiteral("typed"));
        QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Delete?"), QStringLiteral("Name")}));
        QCOMPARE(answerer.seenTexts().first(), QStringLiteral("Really delete it?"));
        QCOMPARE(answerer.pendingCount(), 0);
    }

    void modalAnswererLeavesADialogAloneWhileItsAnswerIsUnderWay()
    {
        ModalAnswerer answerer;
        answerer.handle([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
        answerer.pressButton(QMessageBox::Yes);
        answerer.pressButton(QMessageBox::Ok);
        ConfirmingDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Pick"));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QMessageBox::information(nullptr, QStringLiteral("Saved"), QStringLiteral("It was saved."));
        QCOMPARE(answerer.seenTitles(),
                 (QStringList{QStringLiteral("Pick"), QStringLiteral("Sure?"), QStringLiteral("Saved")}));
        QCOMPARE(answerer.pendingCount(), 0);
    }

    void plannedInputIsStampedWithItsMoment()
    {
        // However late the user's thread gets to a step on a loaded machine, the step keeps
        // the moment the plan gives it, as a platform stamps input when it is made: the gap
        // between two taps decides whether they are a double click.
        PressStamps target;
        target.resize(120, 40);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        UserDuringWork user;
        for (int at : {0, 150, 700, 760})
            user.tapAt(at, &target);
        user.play();
        QThread::msleep(300); // the program is busy: the first taps queue up
        QVERIFY2(user.finishPlaying(), "the taps were not taken");
        QCOMPARE(target.stamps.size(), 4);
        QList<ulong> gaps;
        for (ulong stamp : target.stamps)
            gaps.append(stamp - target.stamps.first());
        QCOMPARE(gaps, (QList<ulong>{0, 150, 700, 760}));
    }

    void aClickWaitsForItsWindowOnScreen()
    {
        // A window just shown is not yet on screen, and the window system may still report the
        // size it had before it was laid out: the user clicks it once it is on screen, and a
        // click right after show() waits for that.
        // The window's button moves when the window comes on screen, as a box's OK button
        // does when the window system reports the box's own size at last: the click is placed
        // where the button is then, not where it was before.
        QWidget window;
        window.resize(240, 80);
        PressStamps target;
        target.setParent(&window);
        target.setGeometry(0, 0, 60, 30);
        window.show();
        QVERIFY(!window.windowHandle()->isExposed());
        struct MoveWhenExposed : QObject {
            QWidget *moved = nullptr;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Expose)
                    moved->move(170, 45);
                return false;
            }
        } mover;
        mover.moved = &target;
        window.windowHandle()->installEventFilter(&mover);
        UserDuringWork::click(&target);
        QCOMPARE(target.onScreen, QList<bool>{true});
    }

    void aClickOnAnotherWindowWaitsForTheReader()
    {
        // A user reads a window before clicking in it: the first click on another window than
        // the one pressed last comes no sooner than the double-click time after that press, by
        // hand or planned. Two clicks on one window need no pause.
        PressStamps first;
        PressStamps second;
        for (PressStamps *target : {&first, &second}) {
            target->resize(120, 40);
            target->show();
            QVERIFY(QTest::qWaitForWindowExposed(target));
        }
        UserDuringWork::click(&first);
        UserDuringWork::click(&first);
        UserDuringWork::click(&second);
        UserDuringWork user;
        user.tapAt(0, &first);
        user.play();
        QVERIFY2(user.finishPlaying(), "the tap was not taken");
        QCOMPARE(first.stamps.size(), 3);
        QCOMPARE(second.stamps.size(), 1);
        const ulong readingMs = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        QVERIFY(first.stamps.at(1) - first.stamps.at(0) < readingMs);
        QVERIFY(second.stamps.at(0) - first.stamps.at(1) >= readingMs);
        QVERIFY(first.stamps.at(2) - second.stamps.at(0) >= readingMs);
    }

    // However long ago the last press was (a slow command, a loaded machine), a window that
    // appeared a moment ago is read before the first click in it, by hand or planned.
    void aWindowIsReadFromWhenItAppeared_data()
    {
        QTest::addColumn<bool>("planned");
        QTest::newRow("by hand") << false;
        QTest::newRow("planned") << true;
    }

    void aWindowIsReadFromWhenItAppeared()
    {
        QFETCH(bool, planned);
        const ulong readingMs = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        PressStamps before;
        before.resize(120, 40);
        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        UserDuringWork::click(&before);
        QThread::msleep(readingMs + 50);
        PressStamps target;
        target.resize(120, 40);
        const ulong shownAt = UserDuringWork::now();
        target.show();
        if (planned) {
            UserDuringWork user;
            user.tapAt(0, &target);
            user.play();
            QVERIFY2(user.finishPlaying(int(readingMs) + TestBudgets::ComingMs), "the tap was not taken");
        } else {
            UserDuringWork::click(&target);
        }
        QCOMPARE(target.stamps.size(), 1);
        QVERIFY2(target.stamps.at(0) - shownAt >= readingMs,
                 qPrintable(QStringLiteral("pressed %1 ms after it appeared").arg(target.stamps.at(0) - shownAt)));
    }

    // A date is clicked in its cell of the calendar's days, whether the calendar shows week
    // numbers (which may read like the day) and week days or not, and whether the day number
    // also stands for a day of the month before or after.
    void clickDateHitsTheDay_data()
    {
        QTest::addColumn<bool>("weekNumbers");
        QTest::addColumn<bool>("weekDays");
        QTest::addColumn<QDate>("date");
        // 9 March 2026 lies in week 11, 1 March in week 9.
        QTest::newRow("day reading like a week number") << true << true << QDate(2026, 3, 9);
        QTest::newRow("without week numbers") << false << true << QDate(2026, 3, 9);
        QTest::newRow("without any header") << false << false << QDate(2026, 3, 9);
        QTest::newRow("week number of the first row") << true << true << QDate(2026, 3, 10);
        QTest::newRow("late day also shown for the month before") << true << true << QDate(2026, 3, 28);
        QTest::newRow("early day also shown for the month after") << true << true << QDate(2026, 3, 2);
    }

    void clickDateHitsTheDay()
    {
        QFETCH(bool, weekNumbers);
        QFETCH(bool, weekDays);
        QFETCH(QDate, date);
        QCalendarWidget calendar;
        calendar.setVerticalHeaderFormat(weekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                     : QCalendarWidget::NoVerticalHeader);
        calendar.setHorizontalHeaderFormat(weekDays ? QCalendarWidget::ShortDayNames
                                                    : QCalendarWidget::NoHorizontalHeader);
        calendar.setCurrentPage(date.year(), date.month());
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QList<QDate> clicked;
        connect(&calendar, &QCalendarWidget::clicked, [&clicked](const QDate &day) { clicked << day; });
        UserDuringWork::clickDate(&calendar, date);
        QCOMPARE(clicked, QList<QDate>{date});
        QCOMPARE(calendar.selectedDate(), date);
    }

    // Typed text arrives as typed, capitals (a letter's key with Shift) included; text typed
    // over a field replaces what it held.
    void typedTextArrivesAsTyped()
    {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QStringList shifted;
        struct ShiftSeen : QObject
        {
            QStringList *seen;
            explicit ShiftSeen(QStringList *seen) : seen(seen) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress) {
                    auto *key = static_cast<QKeyEvent *>(event);
                    if (key->modifiers() & Qt::ShiftModifier)
                        seen->append(key->text());
                }
                return false;
            }
        } filter(&shifted);
        field.installEventFilter(&filter);
        UserDuringWork::typeText(&field, QStringLiteral("  Kew Park 2:b-X "));
        QCOMPARE(field.text(), QStringLiteral("  Kew Park 2:b-X "));
        QCOMPARE(shifted, (QStringList{"K", "P", "X"}));
        // Typed over, what the field held is gone, and an empty text leaves it empty.
        UserDuringWork::typeOver(&field, QStringLiteral("ok"));
        QCOMPARE(field.text(), QStringLiteral("ok"));
        UserDuringWork::typeOver(&field, QString());
        QCOMPARE(field.text(), QString());
    }

    void unansweredWindowFailsTheTestWithinTheDeadline_data()
    {
        QTest::addColumn<ModalKind>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("message box") << ModalKind::MessageBox << "QMessageBox \"Could Not Open\": Nobody reads this";
        QTest::newRow("input dialog") << ModalKind::InputDialog << "QInputDialog \"Campaign Name\"";
        QTest::newRow("file dialog") << ModalKind::FileDialog << "QFileDialog \"Save As\"";
        QTest::newRow("dialog") << ModalKind::Dialog << "QDialog \"Pick One\"";
        QTest::newRow("menu") << ModalKind::Menu << "QMenu \"\": Remove Entry";
    }

    void unansweredWindowFailsTheTestWithinTheDeadline()
    {
        QFETCH(ModalKind, kind);
        QFETCH(QString, named);
        const int deadline = 500;
        const int before = ModalDeadline::setDeadline(deadline);
        const auto restore = qScopeGuard([before] { ModalDeadline::setDeadline(before); });
        // The deadline's failure is this case's expected one; without it the first check
        // below would pass unexpectedly and fail the case.
        QEXPECT_FAIL("", "nothing answers the window", Continue);
        // Should the deadline not close the window, this does, so the case fails instead of
        // hanging.
        QTimer fallback;
        fallback.setSingleShot(true);
        connect(&fallback, &QTimer::timeout, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        fallback.start(15000);
        QElapsedTimer waited;
        waited.start();
        openModalAndWait(kind);
        QVERIFY(waited.elapsed() >= deadline);
        QVERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
        QCOMPARE(ModalDeadline::lastFailure(),
                 QStringLiteral("Nothing answered %1 within %2 ms; closed it").arg(named).arg(deadline));
    }

    void answeredWindowMayStayOpenPastTheDeadline()
    {
        constexpr int deadline = 300;
        const int before = ModalDeadline::setDeadline(deadline);
        const auto restore = qScopeGuard([before] { ModalDeadline::setDeadline(before); });
        ModalAnswerer answerer;
        answerer.handle([](QWidget *window) {
            // The test looks at the window for longer than the deadline before it answers.
            QTest::qWait(3 * deadline);
            qobject_cast<QMessageBox *>(window)->button(QMessageBox::No)->click();
        });
        const auto choice = QMessageBox::question(nullptr, QStringLiteral("Delete?"), QStringLiteral("Really?"));
        QCOMPARE(choice, QMessageBox::No);
    }

    void printedTextIgnoresWhereLinesBreak_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("found");
        QTest::newRow("break inside a word") << "Summary\n<b>Able</\nb>\n" << "<b>Able</b>" << true;
        QTest::newRow("break between words") << "Date: Sun 10\nMar 2024\n" << "Date: Sun 10 Mar 2024" << true;
        QTest::newRow("other spacing") << "Venue  B\t(user)" << "Venue B (user)" << true;
        QTest::newRow("another phrase") << "Venue B (user)" << "Venue A (user)" << false;
        QTest::newRow("nothing looked for") << "Venue B (user)" << "" << false;
    }

    void printedTextIgnoresWhereLinesBreak()
    {
        QFETCH(QString, read);
        QFETCH(QString, phrase);
        QFETCH(bool, found);
        const PrintedText text(read);
        QCOMPARE(text.contains(phrase), found);
        QCOMPARE(text.indexOf(phrase) >= 0, found);
        QCOMPARE(text.asRead(), read);
    }

    // A phrase in a table cell whose line broke: the cells beside it are read back between its
    // parts, a hyphen at the break is not read back, and an emoji reads back only where a face
    // draws it.
    void printedTextFindsAPhraseAcrossCells_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("found");
        QTest::newRow("the other cells' lines between its words")
            << "Name\nSam\nFloor Staff\nDate of Birth Email\nLee 1991-01-15" << "Sam Lee" << true;
        QTest::newRow("a hyphen at the break not read back") << "Sam Lee\n1991%2F01-15\nsam." << "1991-%2F01-15" << true;
        QTest::newRow("an emoji no face drew")
            << "Sam\nFloor Staff\nLee" << QString::fromUtf8("Sam\xF0\x9F\x8E\x88 Lee") << true;
        QTest::newRow("an emoji read back") << QString::fromUtf8("Sam\xF0\x9F\x8E\x88\nLee") << QString::fromUtf8("Sam\xF0\x9F\x8E\x88 Lee") << true;
        QTest::newRow("its words in another order") << "Lee\nFloor Staff\nSam" << "Sam Lee" << false;
        QTest::newRow("a part cut") << "Sam\nFloor Staff\nLe" << "Sam Lee" << false;
        QTest::newRow("a ? where a character was") << "Sam?\nLee" << "Sam/ Lee" << false;
        QTest::newRow("nothing looked for but an emoji") << "Sam Lee" << QString::fromUtf8("\xF0\x9F\x8E\x88") << false;
    }

    void printedTextFindsAPhraseAcrossCells()
    {
        QFETCH(QString, read);
        QFETCH(QString, phrase);
        QFETCH(bool, found);
        QCOMPARE(PrintedText(read).containsAcrossCells(phrase), found);
    }

    void printedTextKeepsOrderAndWords()
    {
        const PrintedText text(QStringLiteral("Training Data Report\nAlbany Apple\nrules Penrith Zebra rules\n"));
        QVERIFY(text.indexOf(QStringLiteral("Apple rules")) >= 0);
        QVERIFY(text.indexOf(QStringLiteral("Apple rules")) < text.indexOf(QStringLiteral("Zebra rules")));
        QCOMPARE(text.indexOf(QStringLiteral("Apple rules"), text.indexOf(QStringLiteral("Zebra"))), -1);
        // Run together, "Training Data" forms "TrainingData", which no printed word holds.
        QVERIFY(text.contains(QStringLiteral("TrainingData")));
        QVERIFY(!text.containsInAWord(QStringLiteral("TrainingData")));
        QVERIFY(text.containsInAWord(QStringLiteral("Penr")));
        QVERIFY(!text.isBlank());
        QVERIFY(PrintedText(QStringLiteral(" \n\f")).isBlank());
    }

    // A column narrower than a word: the page breaks the word over two lines, as the staff
    // summary's "<b>Able</b>" was broken on a machine whose stand-in for Arial was wider.
    void printedTextFindsAWordBrokenOverLines()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("narrow.pdf"));
        const QString name = QStringLiteral("<b>Able</b>");
        {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            painter.scale(writer.resolution() / 96.0, writer.resolution() / 96.0);
            QTextDocument document;
            document.setPlainText(QStringLiteral("Summary Report ") + name + QStringLiteral(" Albany"));
            document.setTextWidth(0.7 * QFontMetricsF(document.defaultFont()).horizontalAdvance(name));
            document.drawContents(&painter);
        }
        const QString read = PdfReadBack::text(pdf);
        QVERIFY2(!read.contains(name), qPrintable(read));
        const PrintedText text = PdfReadBack::printedText(pdf);
        QVERIFY2(text.contains(name), qPrintable(text.asRead()));
        QVERIFY(text.indexOf(QStringLiteral("Summary Report")) < text.indexOf(name));
        QVERIFY(text.indexOf(name) < text.indexOf(QStringLiteral("Albany")));
    }

    void statementSplitterRespectsQuotesAndComments()
    {
        const QStringList statements = TestDatabase::splitStatements(QStringLiteral(
            "-- a comment; with a semicolon\nCREATE TABLE a (x VARCHAR(3) DEFAULT ';');\n"
            "/* block; */ INSERT INTO a VALUES ('it''s;'), (\"b;\");\n  \n"));
        QCOMPARE(statements.size(), 2);
        QVERIFY(statements.at(0).startsWith(QStringLiteral("CREATE TABLE a")));
        QVERIFY(statements.at(1).endsWith(QStringLiteral("(\"b;\")")));
    }

    void eachFixtureHasItsOwnDatabase()
    {
        TestDatabase first{QStringList()};
        TARN_REQUIRE_DATABASE(first);
        TestDatabase second{QStringList()};
        QVERIFY(second.isAvailable());
        QVERIFY(first.databaseName() != second.databaseName());
        QVERIFY(first.execute(QStringLiteral("CREATE TABLE t (id INT); INSERT INTO t VALUES (7);")));
        QCOMPARE(first.scalar(QStringLiteral("SELECT id FROM t")).toInt(), 7);
        QVERIFY(!second.scalar(QStringLiteral("SELECT id FROM t")).isValid());
        QString error;
        QVERIFY(!first.execute(QStringLiteral("SELECT * FROM missing_table"), &error));
        QVERIFY(error.contains(QStringLiteral("missing_table")));
    }

    // A record the tests store gets an id beyond 32 bits wherever the schema generates a 64-bit
    // one, in a table of the schema and in one a test makes itself and empties, and each table
    // from a number of its own: an id the program cut would name another record, or none.
    void generatedIdsOfSixtyFourBitsBeginBeyond32Bits()
    {
        TestDatabase db;
        TARN_REQUIRE_DATABASE(db);
        const qint64 beyond32Bits = Q_INT64_C(1) << 32;
        const auto generated = [&db](const QString &table) {
            if (!db.execute(QStringLiteral("INSERT INTO `%1` (venueDbId) VALUES (1)").arg(table)))
                return qint64(-1);
            return db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
        };
        const qint64 passport = generated(QStringLiteral("PassportUsers"));
        const qint64 printer = generated(QStringLiteral("NumBandsPrintedFromPrinter"));
        QVERIFY2(passport > beyond32Bits, qPrintable(QString::number(passport)));
        QVERIFY2(printer > beyond32Bits, qPrintable(QString::number(printer)));
        QVERIFY(passport != printer);
        // A 32-bit id column is left as the schema makes it.
        QVERIFY(db.execute(QStringLiteral("INSERT INTO Venue (name) VALUES ('Penrith')")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong(), 1);

        QVERIFY(db.execute(QStringLiteral("CREATE TABLE Later (laterDbId BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                          "venueDbId INT NULL)")));
        QVERIFY(db.truncateAll());
        QVERIFY2(generated(QStringLiteral("PassportUsers")) > beyond32Bits, "emptied, the table begins at 1 again");
        QVERIFY2(generated(QStringLiteral("Later")) > beyond32Bits, "a table made after the schema was not reached");
    }
};

TARN_TEST_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
