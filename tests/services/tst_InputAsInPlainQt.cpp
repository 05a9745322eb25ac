// Outside work the program's application delivers input exactly as a plain Qt program does:
// the same input, given through the window system with real time stamps to a catalogue of
// standard widgets, leaves each widget in the same state under the program's application base
// as under a plain QApplication (this test runs itself once more for that, as a child
// process). During a wait the same input changes nothing.

#include "CommandInputFilter.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "QtAppTestMain.h"
#include "TestBudgets.h"
#include "UserDuringWork.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <qpa/qwindowsysteminterface_p.h>

#include <functional>

namespace {

// Builds a table of input cases, where a case pairs a widget factory, a script of user input and a
// reader that turns the widget into one line of text. run() shows the widget in a fresh window,
// reads its state, plays the script and reads the state again. The child process prints these
// results as tab-separated lines, and initTestCase() parses them into m_plainQt, keyed by case
// name. The data-driven tests then look up their case by name, run it in this process and compare
// strings. A state text therefore has to stay free of tabs and line breaks, and case names have to
// be unique.
const char *const PlainQtArgument = "--plain-qt-outcomes";
// Far more rows than a window 280 pixels high can show, so the views have room to scroll.
const int Rows = 300;

// One widget of the catalogue and what a user does with it.
struct InputCase
{
    // Serves as test row name, window title, lookup key and first field of the child's output
    // line, so it must hold no tab or line break.
    QString name;
    // Called anew for a run. The widget must come from new, because the window's layout gives it a
    // parent that deletes it.
    std::function<QWidget *()> make;
    // The input, given to the widget that make made.
    std::function<void(QWidget *, UserDuringWork &)> give;
    // What the input changes, as one line of text.
    std::function<QString(QWidget *)> state;
};

// The widget's state before and after the input; during a wait, whether the input was given
// while the wait went on, and how the wait ended.
struct Outcome
{
    QString before;
    QString after;
    // Stays false in a run without a wait, and also when the window never became active.
    bool givenDuringTheWait = false;
    // Read as soon as the request has returned, before settling, so actions that run later are not
    // counted.
    int actionsDone = 0;
    QString waitError;
};

// The numbers are scroll bar values, whose unit depends on the widget: a plain text edit counts
// lines vertically, a rich text edit pixels. They compare only between runs of the same case.
QString scrolled(const QAbstractScrollArea *area)
{
    return QStringLiteral("scrolled %1 down, %2 right")
        .arg(area->verticalScrollBar()->value())
        .arg(area->horizontalScrollBar()->value());
}

// Without a current item the index is invalid and reads "current -1,-1". In a tree the row counts
// within the parent, so Venue 0 and its child Console 0 both read "0,0".
QString viewState(QWidget *widget)
{
    auto *view = static_cast<QAbstractItemView *>(widget);
    const QModelIndex current = view->currentIndex();
    return QStringLiteral("%1; current %2,%3")
        .arg(scrolled(view))
        .arg(current.row())
        .arg(current.column());
}

// Thirty columns make the table wider than its window, which the horizontal wheel case needs. The
// table takes ownership of its items.
QTableWidget *makeTable()
{
    auto *table = new QTableWidget(Rows, 30);
    for (int row = 0; row < Rows; ++row) {
        // Filling the cells matters beyond looks: item() returns null for a cell without an item,
        // and the editing case reads the text of cell 2,1 through it.
        for (int column = 0; column < 30; ++column)
            table->setItem(row, column,
                           new QTableWidgetItem(QStringLiteral("%1,%2").arg(row).arg(column)));
    }
    return table;
}

QTreeWidget *makeTree()
{
    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Venue"), QStringLiteral("Region")});
    for (int row = 0; row < Rows; ++row) {
        auto *item = new QTreeWidgetItem(
            tree, {QStringLiteral("Venue %1").arg(row), QStringLiteral("Region")});
        // The parent item passed to the constructor adopts the child, so no pointer is kept.
        // Without a child a venue could not be opened.
        new QTreeWidgetItem(item, {QStringLiteral("Console %1").arg(row)});
    }
    return tree;
}

QListWidget *makeList()
{
    auto *list = new QListWidget;
    for (int row = 0; row < Rows; ++row)
        list->addItem(QStringLiteral("Item %1").arg(row));
    return list;
}

QString manyLines()
{
    QStringList lines;
    for (int row = 0; row < Rows; ++row)
        lines << QStringLiteral("Line %1 of the venue's daily checks").arg(row);
    return lines.join(QLatin1Char('\n'));
}

// Keeps a state on one line and in one field of the child's output. Backslashes go first: done
// last, they would double the backslash just written for a line break, and a real line break would
// look like a typed backslash and n.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

// The two editors share no base class with toPlainText(), hence the two casts. For a widget that
// is neither, the text stays empty.
QString textState(QWidget *widget)
{
    QString text;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        text = plain->toPlainText();
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        text = rich->toPlainText();
    // The start and the length: the rest is the fixture's own lines.
    return QStringLiteral("%1; %2 characters, starting \"%3\"")
        .arg(scrolled(static_cast<QAbstractScrollArea *>(widget)))
        .arg(text.size())
        .arg(escaped(text.left(40)));
}

// The selection and cursor are part of the state because some input, such as Select All, leaves
// the text as it was.
QString lineEditState(QWidget *widget)
{
    auto *edit = static_cast<QLineEdit *>(widget);
    return QStringLiteral("\"%1\", selected \"%2\", cursor %3")
        .arg(escaped(edit->text()), escaped(edit->selectedText()))
        .arg(edit->cursorPosition());
}

// An angle delta of 120 is one notch. A negative y scrolls down and a negative x scrolls right.
// The notches go out as separate events rather than as one large delta.
void wheel(QWidget *widget, int notches, const QPoint &angleDelta = QPoint(0, -120))
{
    for (int i = 0; i < notches; ++i)
        UserDuringWork::wheel(widget, angleDelta);
}

void type(QWidget *widget, const QList<Qt::Key> &keys)
{
    for (Qt::Key key : keys)
        UserDuringWork::pressKey(widget, key);
}

// Chooses the entry of the context menu whose text starts with entry, once the menu is open.
void chooseFromMenu(UserDuringWork &user, const QString &entry)
{
    // This only plans the choice, so it has to be called before the click that opens the menu.
    user.when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
              [entry] {
                  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                  const auto actions = menu->actions();
                  for (QAction *action : actions) {
                      // Matching the start is enough because a menu text may continue with a tab
                      // and its shortcut. The ampersand that marks a mnemonic is taken out of a
                      // copy, so the action keeps its text.
                      if (action->text().remove(QLatin1Char('&')).startsWith(entry)) {
                          UserDuringWork::clickAt(menu, menu->actionGeometry(action).center());
                          return;
                      }
                  }
                  // With no matching entry the popup is closed, so that it does not stay open over
                  // the rest of the case. The widget is then left unchanged, which
                  // sameAsInPlainQt() reports.
                  menu->close();
              });
}

// The caller owns the result, and both callers hold it in a scoped pointer that deletes it once
// the drop has been given.
QMimeData *droppedText()
{
    auto *data = new QMimeData;
    data->setText(QStringLiteral("dropped"));
    return data;
}

// Built on the first call and kept for the life of the process, so pointers into it stay valid. It
// holds only names and functions; a widget comes into being when run() calls make.
const QList<InputCase> &catalogue()
{
    static const QList<InputCase> cases = {
        {QStringLiteral("table, wheel down three notches"), [] { return makeTable(); },
         [](QWidget *table, UserDuringWork &) { wheel(table, 3); }, viewState},
        {QStringLiteral("table, wheel down and up"), [] { return makeTable(); },
         [](QWidget *table, UserDuringWork &) {
             // Four notches down and one up end three notches from the top, away from the start,
             // so a lost wheel-up shows as well as a lost wheel-down.
             wheel(table, 4);
             wheel(table, 1, QPoint(0, 120));
         },
         viewState},
        {QStringLiteral("table, horizontal wheel"), [] { return makeTable(); },
         [](QWidget *table, UserDuringWork &) { wheel(table, 2, QPoint(-120, 0)); }, viewState},
        {QStringLiteral("table, click and keys"), [] { return makeTable(); },
         [](QWidget *widget, UserDuringWork &) {
             auto *table = static_cast<QTableWidget *>(widget);
             // From cell 1,1 the two Downs and the Right lead to 3,2, and Page Down then moves on
             // by a page.
             UserDuringWork::clickItem(table, table->model()->index(1, 1));
             type(table, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown});
         },
         viewState},
        {QStringLiteral("table, double click edits a cell"), [] { return makeTable(); },
         [](QWidget *widget, UserDuringWork &) {
             auto *table = static_cast<QTableWidget *>(widget);
             const QModelIndex cell = table->model()->index(2, 1);
             // visualRect() is relative to the viewport as it is scrolled now, so the cell is
             // brought into view before its rectangle is taken.
             table->scrollTo(cell);
             const QPoint at = table->visualRect(cell).center();
             UserDuringWork::clickAt(table->viewport(), at);
             UserDuringWork::clickAgainOn(table);
             // The double click opens an editor that takes the focus, so the keys go to the focus
             // widget and not to the table. The editor starts with "2,1" selected: X replaces it
             // and Return commits it.
             type(QApplication::focusWidget(), {Qt::Key_X, Qt::Key_Return});
         },
         [](QWidget *widget) {
             auto *table = static_cast<QTableWidget *>(widget);
             return viewState(table)
                    + QStringLiteral("; cell \"%1\"").arg(table->item(2, 1)->text());
         }},
        {QStringLiteral("table, menu of its own closed by a click beside it"),
         [] {
             // As the program's lists do: the menu runs while its request is delivered.
             QTableWidget *table = makeTable();
             table->setContextMenuPolicy(Qt::CustomContextMenu);
             QObject::connect(table, &QWidget::customContextMenuRequested, table,
                              [table](const QPoint &at) {
                                  QMenu menu;
                                  menu.addAction(QStringLiteral("Remove Entry"));
                                  // Runs an event loop of its own and returns null when the menu
                                  // closes without a choice.
                                  QAction *chosen = menu.exec(table->viewport()->mapToGlobal(at));
                                  // Before the menu has run the property is unset and the state
                                  // ends in "chose ". Afterwards it reads "chose nothing", or
                                  // "chose Remove Entry" if the click hit the entry, so the state
                                  // tells these three apart.
                                  table->setProperty("chosen", chosen ? chosen->text()
                                                                      : QStringLiteral("nothing"));
                              });
             return table;
         },
         [](QWidget *table, UserDuringWork &user) {
             QWidget *window = table->window();
             // Planned before the right click, because the menu's exec() holds up its handler
             // until something closes the menu.
             user.when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
                       [window] {
                           // Close to the window's lower left corner: at a height of 280 this is
                           // the point 4,276.
                           UserDuringWork::clickAt(window, QPoint(4, window->height() - 4));
                       });
             UserDuringWork::rightClick(table);
             type(table, {Qt::Key_Down, Qt::Key_Down});
         },
         [](QWidget *table) {
             return viewState(table)
                    + QStringLiteral("; chose %1").arg(table->property("chosen").toString());
         }},
        {QStringLiteral("tree, wheel"), [] { return makeTree(); },
         [](QWidget *tree, UserDuringWork &) { wheel(tree, 3); }, viewState},
        {QStringLiteral("tree, double click and keys open venues"), [] { return makeTree(); },
         [](QWidget *widget, UserDuringWork &) {
             auto *tree = static_cast<QTreeWidget *>(widget);
             const QRect first = tree->visualItemRect(tree->topLevelItem(0));
             UserDuringWork::clickAt(tree->viewport(), first.center());
             UserDuringWork::clickAgainOn(tree);
             // With Venue 0 opened by the double click, the first Down reaches its child Console
             // 0, the second reaches Venue 1, and Right opens Venue 1. The state goes from "opened
             // 0 0" to "opened 1 1".
             type(tree, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right});
         },
         [](QWidget *widget) {
             auto *tree = static_cast<QTreeWidget *>(widget);
             return viewState(tree)
                    + QStringLiteral("; opened %1 %2")
                          .arg(tree->topLevelItem(0)->isExpanded())
                          .arg(tree->topLevelItem(1)->isExpanded());
         }},
        {QStringLiteral("list, wheel"), [] { return makeList(); },
         [](QWidget *list, UserDuringWork &) { wheel(list, 3); }, viewState},
        {QStringLiteral("list, held key"), [] { return makeList(); },
         [](QWidget *widget, UserDuringWork &) {
             auto *list = static_cast<QListWidget *>(widget);
             // Gives the held key a known start in row 0.
             UserDuringWork::clickItem(list, list->model()->index(0, 0));
             UserDuringWork::holdKey(list, Qt::Key_Down, 5);
         },
         viewState},
        {QStringLiteral("check boxes, a finger's and a pen's taps"),
         [] {
             auto *boxes = new QWidget;
             auto *layout = new QVBoxLayout(boxes);
             // As wide as their text: the tap on their centre hits them.
             layout->addWidget(new QCheckBox(QStringLiteral("Touched")), 0, Qt::AlignLeft);
             layout->addWidget(new QCheckBox(QStringLiteral("Penned")), 0, Qt::AlignLeft);
             return boxes;
         },
         [](QWidget *boxes, UserDuringWork &) {
             // Children are found in the order they were added, so index 0 is "Touched" and index
             // 1 is "Penned".
             const auto checkBoxes = boxes->findChildren<QCheckBox *>();
             UserDuringWork::fingerTap(checkBoxes.at(0));
             // A check box does not handle tablet events. The tap works through the mouse press
             // that Qt makes from it, which penPressesAsMouse() allows.
             UserDuringWork::penTap(checkBoxes.at(1));
         },
         [](QWidget *boxes) {
             QStringList checked;
             for (const QCheckBox *box : boxes->findChildren<QCheckBox *>())
                 checked << QStringLiteral("%1 %2").arg(box->text()).arg(box->isChecked());
             return checked.join(QStringLiteral(", "));
         }},
        {QStringLiteral("plain text, wheel"),
         [] { return new QPlainTextEdit(manyLines()); },
         [](QWidget *text, UserDuringWork &) { wheel(text, 3); }, textState},
        {QStringLiteral("plain text, typing, held keys and a drop"),
         [] {
             auto *text = new QPlainTextEdit(manyLines());
             // Text typed here falls within the first 40 characters, which textState() prints.
             text->moveCursor(QTextCursor::Start);
             return text;
         },
         [](QWidget *text, UserDuringWork &) {
             type(text, {Qt::Key_A, Qt::Key_B});
             UserDuringWork::holdKey(text, Qt::Key_C, 3);
             UserDuringWork::holdKey(text, Qt::Key_Return, 2);
             QScopedPointer<QMimeData> data(droppedText());
             UserDuringWork::drop(text, data.data());
         },
         textState},
        {QStringLiteral("rich text, wheel"),
         [] {
             auto *text = new QTextEdit;
             // The constructor that takes a text reads it as HTML, where line breaks count as
             // spaces and the lines would run together.
             text->setPlainText(manyLines());
             return text;
         },
         [](QWidget *text, UserDuringWork &) { wheel(text, 3); }, textState},
        {QStringLiteral("rich text, input-method text"),
         [] {
             auto *text = new QTextEdit;
             text->setPlainText(QStringLiteral("Party notes"));
             return text;
         },
         [](QWidget *text, UserDuringWork &) {
             // End puts the cursor behind the 11 characters of "Party notes". The two commits add
             // 4 and 1, so the state should report 16.
             type(text, {Qt::Key_End});
             UserDuringWork::commitText(text, QStringLiteral(" 日本語"));
             UserDuringWork::commitText(text, QStringLiteral("é"));
         },
         textState},
        {QStringLiteral("scroll area, wheel both ways"),
         [] {
             auto *area = new QScrollArea;
             auto *inner = new QWidget;
             // Larger than the window in both directions, so that both scroll bars have a range.
             inner->setFixedSize(1200, 2000);
             area->setWidget(inner);
             return area;
         },
         [](QWidget *area, UserDuringWork &) {
             wheel(area, 3);
             wheel(area, 2, QPoint(-120, 0));
         },
         [](QWidget *area) { return scrolled(static_cast<QScrollArea *>(area)); }},
        {QStringLiteral("combo box, wheel and list"),
         [] {
             auto *combo = new QComboBox;
             for (int i = 0; i < 10; ++i)
                 combo->addItem(QStringLiteral("Region %1").arg(i));
             return combo;
         },
         [](QWidget *widget, UserDuringWork &user) {
             auto *combo = static_cast<QComboBox *>(widget);
             // Two notches move from index 0 to 2, and the list then picks 7. A final index of 2
             // would mean that the list's part was lost.
             wheel(combo, 2);
             UserDuringWork::click(combo);
             user.when([combo] { return combo->view()->isVisible(); }, [combo] {
                 UserDuringWork::clickItem(combo->view(), combo->model()->index(7, 0));
             });
         },
         [](QWidget *combo) {
             return QStringLiteral("index %1").arg(static_cast<QComboBox *>(combo)->currentIndex());
         }},
        {QStringLiteral("spin box, wheel both ways and keys"),
         [] {
             auto *spin = new QSpinBox;
             spin->setRange(0, 100);
             spin->setValue(50);
             return spin;
         },
         [](QWidget *spin, UserDuringWork &) {
             // Three steps up and one down take 50 to 52, and the held Up key goes on from there.
             wheel(spin, 3, QPoint(0, 120));
             wheel(spin, 1);
             UserDuringWork::holdKey(spin, Qt::Key_Up, 2);
         },
         [](QWidget *spin) {
             return QStringLiteral("value %1").arg(static_cast<QSpinBox *>(spin)->value());
         }},
        {QStringLiteral("date edit, wheel and keys"),
         [] { return new QDateEdit(QDate(2024, 3, 15)); },
         [](QWidget *date, UserDuringWork &) {
             wheel(date, 2, QPoint(0, 120));
             type(date, {Qt::Key_Down});
         },
         [](QWidget *date) {
             // The ISO form does not depend on the locale, unlike the text the widget shows.
             return static_cast<QDateEdit *>(date)->date().toString(Qt::ISODate);
         }},
        {QStringLiteral("calendar, click, keys and wheel"),
         [] {
             auto *calendar = new QCalendarWidget;
             calendar->setSelectedDate(QDate(2024, 3, 15));
             return calendar;
         },
         [](QWidget *widget, UserDuringWork &) {
             auto *calendar = static_cast<QCalendarWidget *>(widget);
             UserDuringWork::clickDate(calendar, QDate(2024, 3, 20));
             // The keys go to the table view inside the calendar, which holds the grid of days.
             // From 20 March, Right leads to the 21st and Down to the 28th, a week later.
             type(calendar->findChild<QTableView *>(), {Qt::Key_Right, Qt::Key_Down});
             // The wheel turns the page of months, which is why the state also gives the year and
             // month shown.
             wheel(calendar->findChild<QTableView *>(), 1, QPoint(0, 120));
         },
         [](QWidget *widget) {
             auto *calendar = static_cast<QCalendarWidget *>(widget);
             return QStringLiteral("%1, showing %2-%3")
                 .arg(calendar->selectedDate().toString(Qt::ISODate))
                 .arg(calendar->yearShown())
                 .arg(calendar->monthShown());
         }},
        {QStringLiteral("slider, wheel, keys and a click"),
         [] {
             auto *slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(50);
             return slider;
         },
         [](QWidget *slider, UserDuringWork &) {
             wheel(slider, 2);
             type(slider, {Qt::Key_Right, Qt::Key_Right});
             // Near the left end of the groove, well away from a handle that stands around the
             // middle.
             UserDuringWork::clickAt(slider, QPoint(5, slider->height() / 2));
         },
         [](QWidget *slider) {
             return QStringLiteral("value %1").arg(static_cast<QSlider *>(slider)->value());
         }},
        {QStringLiteral("line edit, input-method text and keys"), [] { return new QLineEdit; },
         [](QWidget *edit, UserDuringWork &) {
             UserDuringWork::commitText(edit, QStringLiteral("Café "));
             type(edit, {Qt::Key_A, Qt::Key_B});
             UserDuringWork::holdKey(edit, Qt::Key_Backspace, 1);
             UserDuringWork::commitText(edit, QStringLiteral("日本"));
         },
         lineEditState},
        {QStringLiteral("line edit, context menu"),
         [] { return new QLineEdit(QStringLiteral("Penrith")); },
         [](QWidget *edit, UserDuringWork &user) {
             chooseFromMenu(user, QStringLiteral("Select All"));
             UserDuringWork::rightClick(edit);
         },
         lineEditState},
        {QStringLiteral("line edit, drop"), [] { return new QLineEdit(QStringLiteral("Venue ")); },
         [](QWidget *edit, UserDuringWork &) {
             QScopedPointer<QMimeData> data(droppedText());
             UserDuringWork::drop(edit, data.data());
         },
         lineEditState},
    };
    return cases;
}

// Returns null for an unknown name. The tests dereference the result unchecked because their names
// come from the same catalogue through addCases().
const InputCase *caseNamed(const QString &name)
{
    for (const InputCase &inputCase : catalogue()) {
        if (inputCase.name == name)
            return &inputCase;
    }
    return nullptr;
}

// Lets the events that the input caused run, and the planned actions that wait for them.
void settle(UserDuringWork &user, bool actionsDue)
{
    QElapsedTimer waited;
    waited.start();
    // Polls until the planned actions have run or the time is up. Running out of time is not
    // reported here; it shows in the state read afterwards.
    while (actionsDue && user.pending() > 0 && waited.elapsed() < TestBudgets::ComingMs)
        QTest::qWait(10);
    // Another five rounds, about 50 ms, let events run that the last input or action has queued.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(10);
}

// Gives the case's input to its widget, in a window of its own; during runs the input inside a
// server's wait (a request whose reply is held back until the input was given).
Outcome run(const InputCase &inputCase, bool duringAWait)
{
    // On the stack, so the widget under test is deleted with it on return and nothing carries over
    // to the next case.
    QWidget window;
    window.setWindowTitle(inputCase.name);
    auto *layout = new QVBoxLayout(&window);
    QWidget *widget = inputCase.make();
    layout->addWidget(widget);
    // Takes up spare height below short widgets such as a line edit.
    layout->addStretch();
    window.resize(360, 280);
    window.show();
    window.activateWindow();
    // Keyboard input needs an active window. On failure the text stands in for the state before,
    // and givenDuringTheWait stays false, which fails the wait test.
    if (!QTest::qWaitForWindowActive(&window))
        return Outcome{QStringLiteral("window not active"), QString(), false, 0, QString()};
    widget->setFocus();
    // Lets the focus change be handled before the first state is read, so that it does not pass
    // for an effect of the input.
    QTest::qWait(20);

    Outcome outcome;
    outcome.before = inputCase.state(widget);
    UserDuringWork user;
    if (duringAWait) {
        FakeHttpServer server(FakeHttpServer::Http);
        // The reply is held until releaseHeldReplies(), so the wait cannot end before the input
        // has been given.
        server.setDefaultReply(FakeReply::ok("done").heldUntilReleased());
        bool waiting = true;
        // Planned before the request, because the call below does not return until the request has
        // ended. The function refers to server and waiting, which live only in this block.
        user.whenRequests(server, 1, [&] {
            outcome.givenDuringTheWait = waiting;
            inputCase.give(widget, user);
            // Released after the input, never before it: otherwise the request could end while
            // input is still being given.
            server.releaseHeldReplies();
        });
        Kalvex::runQNetworkRequest(server.url(QStringLiteral("/work")), QUrlQuery(), true,
                                   &outcome.waitError, nullptr, 10000, false, Kalvex::HttpGet);
        waiting = false;
        outcome.actionsDone = user.done();
        // Does not wait for planned actions. Input that changes nothing opens no menu or list, so
        // an action waiting for one would use up the whole time limit.
        settle(user, false);
    } else {
        inputCase.give(widget, user);
        settle(user, true);
    }
    outcome.after = inputCase.state(widget);
    return outcome;
}

// Qt turns a pen's unhandled press into a mouse press itself, as on the platforms that leave
// that to Qt, so that the pen's tap selects in a list.
void penPressesAsMouse()
{
    // A static setting of the process, so the child and the test process each have to make it
    // before they give input.
    QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(false);
}

int printPlainQtOutcomes()
{
    penPressesAsMouse();
    QTextStream out(stdout);
    for (const InputCase &inputCase : catalogue()) {
        const Outcome outcome = run(inputCase, false);
        out << inputCase.name << '\t' << outcome.before << '\t' << outcome.after << '\n';
        // Flushed per case, so finished results reach the parent even if a later case ends the
        // process.
        out.flush();
    }
    // With the filter installed the results would not be those of plain Qt. This line has no tabs,
    // so it fails the parent's check for three fields, and its text appears in the failure
    // message.
    if (Kalvex::CommandInputFilter::installed())
        out << "the command input filter was installed\n";
    return 0;
}

} // namespace

// Qt Test runs initTestCase() first and skips the tests if it fails, so the tests can count on
// m_plainQt being filled.
class TestInputAsInPlainQt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsInPlainQt_data();
    void sameAsInPlainQt();
    void nothingChangesDuringAWait_data();
    void nothingChangesDuringAWait();

private:
    // Not a slot, so Qt Test does not take it for a test.
    void addCases();

    // Filled once and only read afterwards. An absent name yields an Outcome with equal, empty
    // states, which sameAsInPlainQt() rejects.
    QHash<QString, Outcome> m_plainQt;
};

void TestInputAsInPlainQt::initTestCase()
{
    penPressesAsMouse();
    QProcess plain;
    // The child's warnings go straight to this test's error output, which leaves its standard
    // output to the result lines.
    plain.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    plain.start(QCoreApplication::applicationFilePath(), {QLatin1String(PlainQtArgument)});
    QVERIFY2(plain.waitForFinished(120000), "the plain Qt run did not end within two minutes");
    QCOMPARE(plain.exitCode(), 0);
    // Skipping empty parts drops the piece behind the last line break, which would otherwise fail
    // the field count.
    const QStringList lines = QString::fromUtf8(plain.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Empty fields are kept here, so a result whose second state is empty still counts three.
        const QStringList fields = line.split(QLatin1Char('\t'));
        QVERIFY2(fields.size() == 3, qPrintable(QStringLiteral("plain Qt run: ") + line));
        m_plainQt.insert(fields.at(0), Outcome{fields.at(1), fields.at(2), false, 0, QString()});
    }
    // A lost result makes the count too small, and so does a duplicate name, because the second
    // insert replaces the first.
    QCOMPARE(m_plainQt.size(), catalogue().size());
}

void TestInputAsInPlainQt::addCases()
{
    QTest::addColumn<QString>("name");
    for (const InputCase &inputCase : catalogue())
        QTest::newRow(qPrintable(inputCase.name)) << inputCase.name;
}

void TestInputAsInPlainQt::sameAsInPlainQt_data()
{
    addCases();
}

void TestInputAsInPlainQt::sameAsInPlainQt()
{
    QFETCH(QString, name);
    const Outcome plain = m_plainQt.value(name);
    // Equal results would prove nothing for input without an effect, so such a case fails instead
    // of passing unnoticed.
    QVERIFY2(plain.after != plain.before,
             qPrintable(QStringLiteral("the input changes nothing in plain Qt: ") + plain.after));
    const Outcome here = run(*caseNamed(name), false);
    // Compared first, so that a different starting state is not mistaken for an effect of the
    // input.
    QCOMPARE(here.before, plain.before);
    QCOMPARE(here.after, plain.after);
}

void TestInputAsInPlainQt::nothingChangesDuringAWait_data()
{
    addCases();
}

void TestInputAsInPlainQt::nothingChangesDuringAWait()
{
    QFETCH(QString, name);
    const Outcome outcome = run(*caseNamed(name), true);
    // Unchanged proves nothing unless the input was given while the request waited, and the
    // request was then answered.
    QVERIFY2(outcome.givenDuringTheWait && outcome.actionsDone >= 1,
             qPrintable(QStringLiteral("the input was not given during the wait (%1 actions done, "
                                       "the request ended with \"%2\")")
                            .arg(outcome.actionsDone)
                            .arg(outcome.waitError)));
    // A request that ended in an error was not a completed wait, even if the input came in time.
    QVERIFY2(outcome.waitError.isEmpty(), qPrintable(outcome.waitError));
    QCOMPARE(outcome.after, outcome.before);
}

int main(int argc, char *argv[])
{
    TestEnvironment::prepareProcess();
    // Declared before either application object, so it is destroyed after them.
    QCA::Initializer cryptoInit;
    // Decided before an application object exists, since a process can have only one and the two
    // runs need different ones.
    if (argc > 1 && qstrcmp(argv[1], PlainQtArgument) == 0) {
        QApplication app(argc, argv);
        // Fixes the logical resolution at 96 dpi. Text size depends on it, and with it the rows
        // that fit on a page and the scroll ranges being compared.
        app.setAttribute(Qt::AA_Use96Dpi, true);
        TestEnvironment::prepareApplication();
        // The plain run makes widgets and input too: what it leaves behind fails it alike.
        return TestEnvironment::finish(printPlainQtOutcomes());
    }
    // Held until main() returns, so the application outlives the test and its widgets.
    const auto app = makeTestQtApplication(argc, argv);
    TestEnvironment::prepareApplication();
    WidgetCheckedTest<TestInputAsInPlainQt> test;
    QTEST_SET_MAIN_SOURCE_PATH
    return TestEnvironment::finish(QTest::qExec(&test, argc, argv));
}

#include "tst_InputAsInPlainQt.moc"
