#include "AppTestMain.h"
#include "DemoActSteps.h"
#include "DemoCommandTable.h"
#include "DemoRoundTrips.h"
#include "DemoFlowSession.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "PushButtonDelegate.h"
#include "StoredRow.h"
#include "TARNServer.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrlQuery>
#include <QVector>
#include <QtTest>

#include <algorithm>

namespace {

// One set of edge values for a record: its name and, for a database row, its assignments; for
// a service, the values its route serves in place of each text.
struct EdgeValues
{
    QString name;
    QString assignments;
    QJsonValue served;
};

// The kinds of edge values that a database row's columns get from their types.
enum class ColumnKind { Whole, Decimal, Flag, Text, Other };

struct Column
{
    QString name;
    ColumnKind kind = ColumnKind::Other;
    int length = 0; // of a text column: the characters it holds
    bool nullable = false;
};

const RoundTrip *roundTripNamed(const QString &name)
{
    for (const RoundTrip &trip : RoundTrips)
        if (name == QLatin1String(trip.name))
            return &trip;
    return nullptr;
}

// The store's parts: kind ("db", "console", "sent"), then the table and the condition, or the
// service and the kind of what it keeps.
QStringList storeParts(const RoundTrip &trip)
{
    const QString store = QLatin1String(trip.store);
    const int first = store.indexOf(QLatin1Char(':'));
    const int second = store.indexOf(QLatin1Char(':'), first + 1);
    return {store.left(first), store.mid(first + 1, second - first - 1), store.mid(second + 1)};
}

QStringList leftAlone(const RoundTrip &trip)
{
    QStringList columns;
    for (const QString &entry : parts(QLatin1String(trip.leaveAlone)))
        columns << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    return columns;
}

// A text of exactly length characters that is no word of any list: two-byte characters among
// plain ones, so that a field counting bytes would cut it.
QString fullText(int length)
{
    const QString pattern = QStringLiteral("Zé listed nowhere ");
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

// A text of at most length characters (as the server counts them, by code point) that holds
// characters of four bytes in UTF-8: an emoji and an ideograph beyond the basic plane first, so
// that a column of one character holds one of them.
QString fourByteText(int length)
{
    const QVector<uint> pattern = QStringLiteral("🎈𠮷 See you soon, Zé").toUcs4();
    return QString::fromUcs4(pattern.constData(), qMin(length, pattern.size())).trimmed();
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The value of a kind of edge for a column, as SQL; empty where the kind has none for it.
QString edgeValue(const QString &kind, const Column &column)
{
    // A text beyond what a one-line field takes (32,767 characters), where the column holds it.
    const int longest = column.length > 65535 ? 40020 : qMin(column.length, 40020);
    if (kind == QLatin1String("fractions"))
        return column.kind == ColumnKind::Decimal ? QStringLiteral("7.5") : QString();
    if (kind == QLatin1String("negatives"))
        return column.kind == ColumnKind::Whole || column.kind == ColumnKind::Flag ? QStringLiteral("-1")
               : column.kind == ColumnKind::Decimal                              ? QStringLiteral("-12.5")
                                                                                 : QString();
    if (kind == QLatin1String("beyond the editors' ranges"))
        return column.kind == ColumnKind::Whole     ? QStringLiteral("2147483647")
               : column.kind == ColumnKind::Flag    ? QStringLiteral("2")
               : column.kind == ColumnKind::Decimal ? QStringLiteral("1440.25")
                                                    : QString();
    if (kind == QLatin1String("no values"))
        return column.nullable ? QStringLiteral("NULL") : QString();
    if (kind == QLatin1String("texts at the column's length"))
        return column.kind == ColumnKind::Text ? quoted(fullText(longest)) : QString();
    if (kind == QLatin1String("texts holding four-byte characters"))
        return column.kind == ColumnKind::Text ? quoted(fourByteText(column.length)) : QString();
    if (kind == QLatin1String("choices not in the lists"))
        return column.kind == ColumnKind::Text ? quoted(QStringLiteral("Zz not listed").left(column.length)) : QString();
    return QString();
}

// The columns of a table as its schema file writes them (the head office's or the console's),
// its key left out: the rows of the test are known without a database.
QList<Column> schemaColumns(const QString &database, const QString &table)
{
    QFile file(TestEnvironment::sourceDir() + (database == QLatin1String("console") ? QStringLiteral("/database/schema/console.sql")
                                                                                   : QStringLiteral("/database/schema/headoffice.sql")));
    QList<Column> columns;
    if (!file.open(QIODevice::ReadOnly))
        return columns;
    const QString name = QString(table).remove(QLatin1Char('`'));
    const QString schema = QString::fromUtf8(file.readAll());
    const QRegularExpression start(QStringLiteral("CREATE TABLE (?:IF NOT EXISTS )?`?%1`? \\(").arg(name));
    const QRegularExpressionMatch found = start.match(schema);
    if (!found.hasMatch())
        return columns;
    const int end = schema.indexOf(QStringLiteral(") ENGINE"), found.capturedEnd());
    QString key;
    static const QRegularExpression columnLine(QStringLiteral("^\\s*`?(\\w+)`?\\s+(\\w+)(?:\\((\\d+)[^)]*\\))?(.*)$"));
    static const QRegularExpression primary(QStringLiteral("PRIMARY KEY \\(`?(\\w+)`?"));
    for (const QString &line : schema.mid(found.capturedEnd(), end - found.capturedEnd()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        const QRegularExpressionMatch isKey = primary.match(trimmed);
        if (isKey.hasMatch()) {
            key = isKey.captured(1);
            continue;
        }
        const QRegularExpressionMatch match = columnLine.match(trimmed);
        const QString type = match.captured(2).toLower();
        // A column's line names a type; the rest are keys and the lines a long type goes on.
        static const QStringList types = {"int", "bigint", "smallint", "tinyint", "mediumint", "double", "float", "decimal",
                                          "varchar", "char", "text", "mediumtext", "longtext", "datetime", "date",
                                          "timestamp", "time", "enum", "blob", "mediumblob", "longblob"};
        if (!match.hasMatch() || !types.contains(type))
            continue;
        Column column;
        column.name = match.captured(1);
        column.nullable = !match.captured(4).contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive);
        column.length = match.captured(3).toInt();
        if (type == QLatin1String("tinyint") && column.length == 1)
            column.kind = ColumnKind::Flag;
        else if (QStringList{"int", "bigint", "smallint", "tinyint", "mediumint"}.contains(type))
            column.kind = ColumnKind::Whole;
        else if (QStringList{"double", "float", "decimal"}.contains(type))
            column.kind = ColumnKind::Decimal;
        else if (type == QLatin1String("varchar") || type == QLatin1String("char"))
            column.kind = ColumnKind::Text;
        else if (type == QLatin1String("text")) {
            column.kind = ColumnKind::Text;
            column.length = 65535;
        }
        columns << column;
    }
    columns.erase(std::remove_if(columns.begin(), columns.end(), [&key](const Column &column) { return column.name == key; }),
                  columns.end());
    return columns;
}

const char *const ColumnKinds[] = {"fractions", "negatives", "beyond the editors' ranges", "no values",
                                   "texts at the column's length", "texts holding four-byte characters",
                                   "choices not in the lists"};

// The values a service's route serves for each kind of edge: in place of every text it serves.
QList<EdgeValues> servedEdges()
{
    return {{QStringLiteral("a number"), QString(), QJsonValue(4321)},
            {QStringLiteral("a fraction"), QString(), QJsonValue(7.5)},
            {QStringLiteral("no value"), QString(), QJsonValue(QJsonValue::Null)},
            {QStringLiteral("a text longer than a field takes"), QString(), QJsonValue(fullText(40020))},
            {QStringLiteral("a text with spaces around"), QString(), QJsonValue(QStringLiteral("  spaced  "))},
            {QStringLiteral("a text holding four-byte characters"), QString(), QJsonValue(fourByteText(40))}};
}

// Whether a button's words say that it stores what its form holds: the acts of a form. (A
// button that writes, sends or deletes anything says so by running once a press.)
bool actsByItsWords(QString text)
{
    static const QRegularExpression acting(QStringLiteral("\\b(save|submit|ok|apply|go|update|park|finalise)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return acting.match(text.remove(QLatin1Char('&'))).hasMatch();
}

// Whether a button's words say that it leaves its window (Close, Cancel).
bool leavesByItsWords(QString text)
{
    static const QRegularExpression leaving(QStringLiteral("^(close|cancel|help|exit|quit)\\b"), QRegularExpression::CaseInsensitiveOption);
    return leaving.match(text.remove(QLatin1Char('&')).trimmed()).hasMatch();
}

// A push or tool button that writes, sends or deletes (it runs once a press) or whose words
// say that it stores its form; a tick is no act, whatever its words.
bool isAct(const QAbstractButton *button)
{
    if (!qobject_cast<const QPushButton *>(button) && !qobject_cast<const QToolButton *>(button))
        return false;
    return button->property("commandRunsOnce").toBool() || (actsByItsWords(button->text()) && !leavesByItsWords(button->text()));
}

// A window's acts, "Class>name" ("Class>ok" for a button box's OK), each with its button (the
// first of that name).
QList<QPair<QString, QAbstractButton *>> actButtons(QWidget *window)
{
    const QString windowClass = QLatin1String(window->metaObject()->className());
    QList<QPair<QString, QAbstractButton *>> acts;
    QSet<QString> named;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!reachable(button, window) || !isAct(button))
            continue;
        auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
        const QString act = box && box->standardButton(button) == QDialogButtonBox::Ok
                                ? windowClass + QStringLiteral(">ok")
                                : windowClass + QLatin1Char('>')
                                      + (button->objectName().isEmpty() ? QStringLiteral("(unnamed) ") + button->text()
                                                                        : button->objectName());
        if (!named.contains(act))
            acts.append({act, button});
        named.insert(act);
    }
    return acts;
}

QStringList actsOf(QWidget *window)
{
    QStringList acts;
    for (const auto &act : actButtons(window))
        acts << act.first;
    return acts;
}

// A button that opens a further window rather than act: a plain push or tool button whose words
// are no act's and that closes nothing.
bool opensMore(const QAbstractButton *button, const QWidget *window)
{
    if (!qobject_cast<const QPushButton *>(button) && !qobject_cast<const QToolButton *>(button))
        return false;
    if (button->isCheckable() || !button->isEnabled() || !reachable(button, window) || isAct(button))
        return false;
    if (qobject_cast<const QDialogButtonBox *>(button->parentWidget()))
        return false;
    return !leavesByItsWords(button->text()) && !button->objectName().contains(QLatin1String("Close"));
}

// Answers a box that a walk meets as a user who changes nothing: No, else Cancel, else as it
// closes.
void answerWithoutChange(QMessageBox *box)
{
    for (QMessageBox::StandardButton choice : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Close, QMessageBox::Ok}) {
        if (QAbstractButton *button = box->button(choice)) {
            UserDuringWork::click(button);
            return;
        }
    }
    box->reject();
}

} // namespace

// Every form of the demo that opens a stored record and saves it writes back what it read: the
// record's values at the edges of what its columns (or the service) hold, and OK pressed on the
// untouched form changes nothing stored, byte for byte, or the save is refused and says which
// field. The forms come from the program: a walk presses each command of the main window and
// the Today panel, and in each window they open the buttons, list buttons and menu entries that
// open further windows; every act it finds in a form (a save, an OK, an apply) has a round trip
// (DemoRoundTrips.h) or says why it writes back no record it read, and an act that says why is
// pressed untouched and must write nothing, or only what its reason names.
class TestDemoRoundTrip : public QObject, protected DemoFlowSession
{
    Q_OBJECT

private:
    // What the walk found: where each act was found ("Class>act" -> the way to it), what each
    // act it pressed wrote (as the read table names writes, each once), and what kept it from
    // walking a command.
    struct Walk
    {
        QMap<QString, QString> acts;
        QMap<QString, QStringList> pressed;
        // Acts left unpressed because an act pressed before them closed their window (a
        // regions' offsets moved back closes the dialog before they can be moved on): act ->
        // the act that closed it.
        QMap<QString, QString> closedBefore;
        QStringList trouble;
    };
    Walk walk;
    bool walkedOnce = false;
    // The requests that reached the stand-ins while the walk went.
    QList<StandInRequest> walkRequests;
    // A press under way: the windows it opens are closed, not walked, so no act is pressed
    // within another.
    bool pressing = false;

    QSqlDatabase storeConnection(const QString &kind)
    {
        return kind == QLatin1String("console") ? console->connection(QStringLiteral("round-trip-console"))
                                                : headOffice->connection(QStringLiteral("round-trip-headoffice"));
    }

    TestDatabase *storeDatabase(const QString &kind)
    {
        return kind == QLatin1String("console") ? console : headOffice;
    }

    QString withPlaces(QString text) const
    {
        return text.replace(QLatin1String("{venue}"), QString::number(venueId(venueText(QStringLiteral("demo")))));
    }

    // The edge value sets of a row: those its columns' types give, and its own.
    static QList<EdgeValues> edgesOf(const RoundTrip &trip)
    {
        const QStringList store = storeParts(trip);
        if (store.value(0) == QLatin1String("sent"))
            return servedEdges();
        QList<EdgeValues> edges;
        const QStringList alone = leftAlone(trip);
        if (!alone.contains(QStringLiteral("*"))) {
            const QList<Column> columns = schemaColumns(store.value(0), store.value(1));
            for (const char *kind : ColumnKinds) {
                QStringList assignments;
                for (const Column &column : columns) {
                    const QString value = alone.contains(column.name) ? QString() : edgeValue(QLatin1String(kind), column);
                    if (!value.isEmpty())
                        assignments << QStringLiteral("`%1` = %2").arg(column.name, value);
                }
                if (!assignments.isEmpty())
                    edges.append({QLatin1String(kind), assignments.join(QStringLiteral(", ")), QJsonValue()});
            }
        }
        for (const QString &fixture : QString::fromUtf8(trip.fixtures).split(QStringLiteral(";;"), Qt::SkipEmptyParts))
            edges.append({fixture.section(QLatin1Char('='), 0, 0), fixture.section(QLatin1Char('='), 1), QJsonValue()});
        return edges;
    }

    // The walk: the acts of the window, and of the windows that its buttons, list buttons and
    // menu entries open, to depth; then the window's acts pressed. The windows that come while
    // it goes are answered by one answerer (answerDuringWalk), as a user who looks and changes
    // nothing.
    void walkWindow(QWidget *window, int depth, const QString &way)
    {
        for (const QString &act : actsOf(window))
            if (!walk.acts.contains(act))
                walk.acts.insert(act, way);
        if (depth < 2)
            walkWindowFurther(window, depth, way);
        pressActs(window, depth, way);
    }

    // The windows that the window's buttons, list buttons and menu entries open, walked.
    void walkWindowFurther(QWidget *window, int depth, const QString &way)
    {
        const QString windowClass = QLatin1String(window->metaObject()->className());
        // Each page of the window's tabs in turn, as a user turns to it.
        QList<QWidget *> pages{window};
        QHash<QWidget *, QPair<QTabBar *, int>> tabOf;
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                pages << tabs->widget(i);
                tabOf.insert(tabs->widget(i), {tabs->tabBar(), i});
            }
        }
        QSet<QObject *> tried;
        const QPointer<QWidget> alive(window);
        for (QWidget *page : qAsConst(pages)) {
            if (!alive || !alive->isVisible())
                return;
            if (tabOf.contains(page)) {
                const QPair<QTabBar *, int> tab = tabOf.value(page);
                if (!tab.first->isVisible())
                    continue;
                UserDuringWork::clickAt(tab.first, tab.first->tabRect(tab.second).center());
            }
            // A user picks a row of each list before a command that works on the chosen one.
            QList<QPointer<QAbstractItemView>> lists;
            for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>())
                if (!tried.contains(view) && view->isVisible() && view->model() && view->model()->rowCount() > 0
                    && !qobject_cast<QMenu *>(view->window()))
                    lists << view;
            for (const QPointer<QAbstractItemView> &view : qAsConst(lists))
                if (view && view->isVisible())
                    UserDuringWork::clickItem(view, view->model()->index(0, 0));
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
                if (!alive || !alive->isVisible())
                    return;
                if (tried.contains(button) || !button->isVisible() || !opensMore(button, window))
                    continue;
                tried.insert(button);
                walkFrom(depth, way + QStringLiteral(" > ") + windowClass + QLatin1Char('>') + button->objectName(),
                         [opener = QPointer<QAbstractButton>(button)] {
                             if (opener && opener->isVisible() && opener->isEnabled())
                                 UserDuringWork::click(opener);
                         });
            }
            for (const QPointer<QAbstractItemView> &view : qAsConst(lists)) {
                if (!view || !view->isVisible() || !view->model() || view->model()->rowCount() == 0)
                    continue;
                tried.insert(view);
                walkList(view, depth, way + QStringLiteral(" > ") + windowClass + QLatin1Char('>') + view->objectName());
            }
        }
    }

    // The list's buttons (the first drawn in each of its button columns) and the entries of its
    // first row's menu that open something by their words (View, Edit, Open, Add).
    void walkList(QAbstractItemView *view, int depth, const QString &way)
    {
        const QPointer<QAbstractItemView> list(view);
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (!qobject_cast<Kalvex::PushButtonDelegate *>(view->itemDelegateForColumn(column)))
                continue;
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                if (view->model()->index(row, column).data().toString().isEmpty())
                    continue;
                walkFrom(depth, way + QStringLiteral(" button %1").arg(column), [list, row, column] {
                    if (list)
                        clickCellButton(list, list->model()->index(row, column));
                });
                break;
            }
        }
        if (!list || view->contextMenuPolicy() == Qt::NoContextMenu)
            return;
        // The entries the menu offers, read from the menu itself.
        menuEntries.clear();
        menuToRead = true;
        UserDuringWork::rightClickItem(view, view->model()->index(0, 0));
        menuToRead = false;
        static const QRegularExpression opening(QStringLiteral("^(view|edit|open|add)\\b"), QRegularExpression::CaseInsensitiveOption);
        const QStringList entries = menuEntries;
        for (const QString &entry : entries) {
            if (!opening.match(entry).hasMatch())
                continue;
            menuEntry = entry;
            walkFrom(depth, way + QStringLiteral(" menu ") + entry, [list] {
                if (list)
                    UserDuringWork::rightClickItem(list, list->model()->index(0, 0));
            });
            menuEntry.clear();
        }
    }

    // Does what opens further windows; each that comes is walked at the next depth.
    void walkFrom(int depth, const QString &way, const std::function<void()> &open)
    {
        const int outerDepth = walkDepth;
        const QString outerWay = walkWay;
        walkDepth = depth + 1;
        walkWay = way;
        open();
        walkDepth = outerDepth;
        walkWay = outerWay;
    }

    // Presses each act of the window that says why it has no round trip and that the walk has
    // not pressed yet, as a user who changes nothing: those on its tabs first (turned to), its
    // own buttons then, a button box's last (its OK closes the window).
    void pressActs(QWidget *window, int depth, const QString &way)
    {
        const QPointer<QWidget> alive(window);
        QList<QPair<QString, QPointer<QAbstractButton>>> acts;
        for (const auto &act : actButtons(window))
            if (!walk.pressed.contains(act.first) && givesAReason(act.first))
                acts.append({act.first, act.second});
        const auto rank = [window](QAbstractButton *button) {
            if (qobject_cast<QDialogButtonBox *>(button->parentWidget()))
                return 2;
            for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
                if (tabs->isAncestorOf(button))
                    return 0;
            return 1;
        };
        std::stable_sort(acts.begin(), acts.end(), [&rank](const auto &a, const auto &b) { return rank(a.second) < rank(b.second); });
        QString lastPressed;
        for (const auto &act : qAsConst(acts)) {
            if (!alive || !alive->isVisible()) {
                if (!lastPressed.isEmpty() && !walk.pressed.contains(act.first))
                    walk.closedBefore.insert(act.first, lastPressed);
                continue;
            }
            QAbstractButton *button = act.second;
            if (!button || walk.pressed.contains(act.first))
                continue;
            for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(button) && tabs->currentIndex() != i && tabs->tabBar()->isVisible())
                        UserDuringWork::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
            if (!button->isVisible())
                continue;
            pressAct(act.first, button, depth, way);
            lastPressed = act.first;
        }
    }

    static bool givesAReason(const QString &act)
    {
        return std::any_of(std::cbegin(FormActsWithoutRoundTrip), std::cend(FormActsWithoutRoundTrip),
                           [&act](const FormActWithoutRoundTrip &exempt) { return act == QLatin1String(exempt.act); });
    }

    // Presses an act and notes what it wrote: what reached a database or a stand-in while it
    // ran.
    void pressAct(const QString &act, QAbstractButton *button, int depth, const QString &way)
    {
        walkRequests += standInLog();
        const qint64 began = steadyNow();
        const QPointer<QAbstractButton> pressed(button);
        pressing = true;
        walkFrom(depth, way + QStringLiteral(" > pressed ") + act, [pressed] {
            if (pressed)
                UserDuringWork::click(pressed);
        });
        pressing = false;
        walkRequests += standInLog();
        const qint64 ended = steadyNow();
        QStringList writes;
        for (const Traffic &entry : trafficOf(walkRequests))
            if (!entry.change.isEmpty() && entry.at >= began && entry.at <= ended)
                writes << entry.change;
        writes.removeDuplicates();
        writes.sort();
        walk.pressed.insert(act, writes);
    }

    // The one answer to every window that comes while a command is walked: its own window is
    // walked, a box is answered without a change (before the command's window: as offered), a
    // menu is read or its entry chosen, any other window is walked and closed.
    void answerDuringWalk(QWidget *window)
    {
        const QString windowClass = QLatin1String(window->metaObject()->className());
        if (auto *menu = qobject_cast<QMenu *>(window)) {
            QAction *entry = nullptr;
            for (QAction *action : menu->actions()) {
                const QString text = action->text().remove(QLatin1Char('&'));
                if (menuToRead && action->isEnabled() && !action->isSeparator() && !text.isEmpty())
                    menuEntries << text;
                if (!menuEntry.isEmpty() && text == menuEntry)
                    entry = action;
            }
            if (entry)
                UserDuringWork::clickAt(menu, menu->actionGeometry(entry).center());
            else
                menu->close();
        } else if (auto *box = qobject_cast<QMessageBox *>(window)) {
            if (commandWindowSeen)
                answerWithoutChange(box);
            else
                UserDuringWork::click(box->defaultButton() ? static_cast<QAbstractButton *>(box->defaultButton())
                                                           : box->buttons().value(0));
        } else if (pressing) {
            // A window that a pressed act opens is left as it came: the press is a user's who
            // changes nothing.
            closeWindow(window);
        } else if (!commandWindowSeen && (windowClass == commandWindow || commandWindow == QLatin1String("*"))) {
            commandWindowSeen = true;
            walkDepth = 1;
            walkWindow(window, 1, walkWay);
            closeWindow(window);
        } else if (commandWindowSeen) {
            walkWindow(window, walkDepth, walkWay);
            closeWindow(window);
        } else {
            closeWindow(window);
        }
    }

    int walkDepth = 0;
    QString walkWay;
    QString commandWindow;
    bool commandWindowSeen = false;
    bool menuToRead = false;
    QStringList menuEntries;
    QString menuEntry;

    // The row of a round trip and its edge values, run as a user does: the command, the steps to
    // the form and its save, each box answered yes (as a user who goes on with the save).
    struct TripRun
    {
        CommandRun command;
        QStringList trouble;
        QStringList boxes;       // "title: text" of each box
        QStringList warnings;    // "title: text" of each box that warns or tells a failure
        QStringList formLabels;  // the texts of the form's labels
        bool formOpened = false;
    };

    TripRun runTrip(const RoundTrip &trip, const QString &key)
    {
        const Command *command = commandOf(QLatin1String(trip.button));
        TripRun result;
        if (!command) {
            result.trouble << QStringLiteral("%1 has no row in DemoCommandTable.h").arg(QLatin1String(trip.button));
            return result;
        }
        Row row = administratorRow(QLatin1String(command->button), QLatin1String(command->opens), QLatin1String(command->steps),
                                   QString(), 0, QString());
        QString act = QLatin1String(trip.act);
        act.replace(QLatin1String("{key}"), key);
        const QList<ActStep> steps = actSteps(act, row.opens);
        int next = 0;
        const QString form = QLatin1String(trip.form);
        const auto stepsIn = [&](QWidget *window) {
            const QString windowClass = QLatin1String(window->metaObject()->className());
            if (windowClass == form) {
                result.formOpened = true;
                for (QLabel *label : window->findChildren<QLabel *>())
                    result.formLabels << label->text();
            }
            while (next < steps.size() && steps.at(next).window == windowClass && window->isVisible())
                doActStep(window, steps.at(next++), &result.trouble);
        };
        row.inspect = stepsIn;
        row.answerWindow = answerWithSteps(steps, next, stepsIn);
        row.inspectBox = [&](QMessageBox *box) {
            const QString seen = box->windowTitle() + QStringLiteral(": ") + box->text();
            result.boxes << seen;
            if (box->icon() == QMessageBox::Warning || box->icon() == QMessageBox::Critical)
                result.warnings << seen;
        };
        result.command = press(row);
        for (int i = next; i < steps.size(); ++i)
            result.trouble << QStringLiteral("no window %1 came for \"%2\"").arg(steps.at(i).window, steps.at(i).action);
        return result;
    }

    // The routes file of a service with its route for what the row keeps served as given.
    bool serve(const QString &service, const QString &kind, const QJsonValue &served, QJsonValue *asServed)
    {
        QFile source(TestEnvironment::sourceDir() + QStringLiteral("/deploy/demo-services/routes/") + service + QStringLiteral(".json"));
        if (!source.open(QIODevice::ReadOnly))
            return false;
        QJsonArray routes = QJsonDocument::fromJson(source.readAll()).array();
        QJsonObject route;
        if (kind == QLatin1String("bookingEmailSettings")) {
            QJsonArray settings;
            for (const char *name : {"Party Booking Template Id", "Reply To Address", "Party Reminder Hours"})
                settings.append(QJsonObject{{"bookingEmailDataName", QLatin1String(name)}, {"bookingEmailDataValue", served}});
            route = {{"method", "GET"}, {"path", "/api/BookingEmail/Settings/*"}, {"resource", settings}};
            *asServed = settings;
        } else {
            const QJsonObject user{{"adminUserDbId", 1}, {"name", served}, {"userId", served}, {"email", served},
                                   {"qualifications", served}};
            route = {{"method", "POST"}, {"path", "/getAdminUsers.php"}, {"reads", true},
                     {"json", QJsonObject{{"success", true}, {"adminUsers", QJsonArray{user}}}}};
            *asServed = user;
        }
        routes.prepend(route);
        QSaveFile routesFile(routesDir + QLatin1Char('/') + service + QStringLiteral(".json"));
        return routesFile.open(QIODevice::WriteOnly) && routesFile.write(QJsonDocument(routes).toJson()) > 0
               && routesFile.commit();
    }

    bool unserve(const QString &service)
    {
        QFile::remove(routesDir + QLatin1Char('/') + service + QStringLiteral(".json"));
        return QFile::copy(TestEnvironment::sourceDir() + QStringLiteral("/deploy/demo-services/routes/") + service
                               + QStringLiteral(".json"),
                           routesDir + QLatin1Char('/') + service + QStringLiteral(".json"));
    }

    // What the stand-ins recorded of the changes sent since sentBefore to the path: each body,
    // or a script's "data".
    QList<QJsonObject> sentBodies(int sentBefore, const QString &path)
    {
        QList<QJsonObject> bodies;
        for (const auto &line : sentTo().mid(sentBefore)) {
            const QJsonObject entry = QJsonDocument::fromJson(line.second.toUtf8()).object();
            if (!entry.value(QStringLiteral("path")).toString().contains(path))
                continue;
            if (entry.contains(QStringLiteral("form")))
                bodies << QJsonDocument::fromJson(
                              entry.value(QStringLiteral("form")).toObject().value(QStringLiteral("data")).toString().toUtf8())
                              .object();
            else
                bodies << QJsonDocument::fromJson(entry.value(QStringLiteral("body")).toString().toUtf8()).object();
        }
        return bodies;
    }

    // The training document's values as the stand-in served them, as its new entry must carry
    // them.
    QJsonObject storedDocument(const QString &condition)
    {
        QSqlQuery query(storeConnection(QStringLiteral("console")));
        const bool read = query.exec(QStringLiteral(
                              "SELECT docName, DATE_FORMAT(releaseDateUTC, '%Y-%m-%dT%H:%i:%s'), version, staffTypeDbId, "
                              "equipmentCode, countryCode, current, trainingDocumentURL FROM TrainingDocument WHERE ")
                          + condition)
                          && query.next();
        if (!read)
            return QJsonObject();
        const auto json = [&query](int column) {
            return query.isNull(column) ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(query.value(column));
        };
        QJsonObject document{{"docName", json(0)}, {"releaseDateUTC", json(1)}, {"version", json(2)},
                             {"staffTypeDbId", json(3)}, {"current", QJsonValue(query.value(6).toInt() != 0)},
                             {"trainingDocumentURL", json(7)}};
        if (!query.isNull(4))
            document.insert(QStringLiteral("equipmentCode"), json(4));
        if (query.value(5).toInt() != 0)
            document.insert(QStringLiteral("countryCode"), json(5));
        return document;
    }

    // Whether a box names a field of the form by its label.
    static bool namesAField(const TripRun &run, const QString &box)
    {
        for (QString label : run.formLabels) {
            label = label.remove(QLatin1Char(':')).simplified();
            if (label.size() > 3 && box.contains(label, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    // The boxes that tell a failure without naming the field it is about: a save that failed
    // is no round trip, whatever it left stored.
    static QStringList failuresNamingNoField(const TripRun &run)
    {
        QStringList failures;
        for (const QString &box : run.warnings)
            if (!namesAField(run, box))
                failures << box;
        return failures;
    }

private:
    // The walk: the main window's commands and the Today panel's, the windows they open and
    // the windows those open, once a process. It notes every act of a form it finds, and presses
    // each as a user who changes nothing does, noting what it writes.
    const Walk &walked()
    {
        if (walkedOnce)
            return walk;
        walkedOnce = true;
        walkRequests.clear();
        standInLog();
        headOfficeProxy->reset();
        consoleProxy->reset();
        // The walk presses the settings' OK after the buttons that fill in a server's address:
        // the demo's own is put back for the rows after it.
        const QString apiServer = TARNServer::apiServer();
        walkCommands();
        TARNServer::setApiServer(apiServer);
        return walk;
    }

    void walkCommands()
    {
        TARNAdmin *mainWindow = chooseVenue(QStringLiteral("demo"), venueText(QStringLiteral("demo")));
        if (!mainWindow) {
            walk.trouble << QStringLiteral("the demo's administrator could not sign in");
            return;
        }
        QSet<QString> windowsSeen;
        QStringList buttons;
        for (QPushButton *button : mainWindow->findChildren<QPushButton *>())
            if (reachable(button, mainWindow) && button->isEnabled() && button->objectName().startsWith(QLatin1String("pushButton"))
                && !button->property("commandRunsOnce").toBool())
                buttons << button->objectName();
        buttons.sort();
        QStringList &trouble = walk.trouble;
        if (buttons.size() <= 20)
            trouble << QStringLiteral("the main window offers only %1").arg(buttons.join(QStringLiteral(", ")));
        for (const QString &name : qAsConst(buttons)) {
            const Command *command = commandOf(name);
            if (!command) {
                trouble << name + QStringLiteral(" has no row in DemoCommandTable.h");
                continue;
            }
            const QString opens = QLatin1String(command->opens);
            if (opens == QLatin1String("pdf") || opens == QLatin1String("-") || windowsSeen.contains(opens))
                continue;
            windowsSeen.insert(opens);
            mainWindow = chooseVenue(QStringLiteral("demo"), venueText(QStringLiteral("demo")));
            if (!mainWindow) {
                trouble << QStringLiteral("the demo's administrator could not choose the venue again");
                return;
            }
            commandWindow = opens;
            commandWindowSeen = false;
            walkWay = name;
            {
                ModalAnswerer answerer;
                for (int i = 0; i < 400; ++i)
                    answerer.handle([this](QWidget *window) { answerDuringWalk(window); });
                UserDuringWork::click(mainWindow->findChild<QPushButton *>(name));
                if (opens == QLatin1String("panel")) {
                    commandWindowSeen = true;
                    if (QWidget *panel = mainWindow->findChild<QWidget *>(QStringLiteral("widgetTodayAtAGlance")))
                        walkWindow(panel, 0, name);
                }
            }
            if (!commandWindowSeen)
                trouble << QStringLiteral("%1 did not open %2").arg(name, opens);
        }
        // The commands of the main window's menus, each entry that does not end the program.
        mainWindow = chooseVenue(QStringLiteral("demo"), venueText(QStringLiteral("demo")));
        if (!mainWindow) {
            trouble << QStringLiteral("the demo's administrator could not choose the venue again");
            return;
        }
        QMenuBar *menus = mainWindow->menuBar();
        int entriesWalked = 0;
        for (QAction *menuAction : menus->actions()) {
            QMenu *menu = menuAction->menu();
            if (!menu)
                continue;
            for (QAction *entry : menu->actions()) {
                const QString text = entry->text().remove(QLatin1Char('&'));
                if (entry->isSeparator() || !entry->isEnabled() || leavesByItsWords(text))
                    continue;
                commandWindow = QStringLiteral("*");
                commandWindowSeen = false;
                walkWay = QStringLiteral("menu ") + text;
                menuEntry = text;
                {
                    ModalAnswerer answerer;
                    for (int i = 0; i < 100; ++i)
                        answerer.handle([this](QWidget *window) { answerDuringWalk(window); });
                    UserDuringWork::clickAt(menus, menus->actionGeometry(menuAction).center());
                    // The menu opens without a wait of its own: its window comes while the
                    // answerer waits (a bound for a hang, not for the machine's speed).
                    if (!QTest::qWaitFor([this] { return commandWindowSeen; }, TestBudgets::AnsweredCallMs))
                        trouble << QStringLiteral("the menu entry %1 opened no window").arg(text);
                }
                menuEntry.clear();
                ++entriesWalked;
            }
        }
        if (entriesWalked == 0)
            trouble << QStringLiteral("the main window's menus offer no command");
        // The walk chose and closed: the rows after it start afresh.
        signedInWindow.reset();
    }

    // What the lists of round trips and of acts without one leave unsaid beside what the walk
    // found: a round trip whose save the walk did not find; a reason for an act it did not find,
    // or could not press; an act with a reason that wrote, when pressed untouched, other than
    // the reason names; an act with a round trip and a reason; an act with neither.
    static QStringList listFaults(const QList<RoundTrip> &trips, const QList<FormActWithoutRoundTrip> &without,
                                  const Walk &walk)
    {
        QStringList faults;
        QSet<QString> covered;
        QSet<QString> saves;
        for (const RoundTrip &trip : trips) {
            const QList<ActStep> steps = actSteps(QLatin1String(trip.act), QLatin1String(trip.form));
            const ActStep &save = steps.last();
            const QString act = save.window + QLatin1Char('>')
                                + (save.action == QLatin1String("ok") ? QStringLiteral("ok") : save.arguments.value(0));
            covered.insert(act);
            saves.insert(act);
            // The walk checks itself: it finds the save of every form that has a round trip.
            if (!walk.acts.contains(act))
                faults << QStringLiteral("the walk did not find %1 (round trip \"%2\")").arg(act, QLatin1String(trip.name));
        }
        for (const FormActWithoutRoundTrip &exempt : without) {
            const QString act = QLatin1String(exempt.act);
            covered.insert(act);
            if (saves.contains(act))
                faults << QStringLiteral("%1 has a round trip and a reason to have none in FormActsWithoutRoundTrip").arg(act);
            // A reason for an act the walk no longer finds is one for nothing; one the walk
            // did not press is taken on its word.
            if (!walk.acts.contains(act)) {
                faults << QStringLiteral("the walk did not find %1, which FormActsWithoutRoundTrip names").arg(act);
                continue;
            }
            if (!walk.pressed.contains(act)) {
                if (walk.closedBefore.contains(act))
                    qInfo("%s", qPrintable(QStringLiteral("%1 was not pressed: %2 closed its window first")
                                               .arg(act, walk.closedBefore.value(act))));
                else
                    faults << QStringLiteral("the walk found %1, which FormActsWithoutRoundTrip names, and could not press it").arg(act);
                continue;
            }
            QStringList named = parts(QLatin1String(exempt.writes));
            named.sort();
            if (walk.pressed.value(act) != named)
                faults << QStringLiteral("%1, which FormActsWithoutRoundTrip says writes back no record it read, wrote %2 when "
                                         "pressed untouched, where it names %3")
                              .arg(act, walk.pressed.value(act).isEmpty() ? QStringLiteral("nothing") : walk.pressed.value(act).join(QStringLiteral(", ")),
                                   named.isEmpty() ? QStringLiteral("nothing") : named.join(QStringLiteral(", ")));
        }
        for (auto it = walk.acts.cbegin(); it != walk.acts.cend(); ++it)
            if (!covered.contains(it.key()))
                faults << QStringLiteral("%1 (found by %2) has no round trip in DemoRoundTrips.h and gives no reason")
                              .arg(it.key(), it.value());
        return faults;
    }

private slots:
    void initTestCase()
    {
        startDemo();
        // The program reaches both databases through proxies, which see each write.
        connectThroughProxies();
    }

    // Every act of a form that the walk finds has a round trip or says why it has none, and
    // every round trip's form and save are among what it finds. An act that says why is
    // pressed, untouched, and must write nothing (or what its reason names). The check sees
    // each way round it: the lists are also tried with what they must not pass planted.
    void everySavingFormHasARoundTrip_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("fault"); // what a fault of the planted lists says; empty: none
        QTest::newRow("as the program has them") << QString() << QString();
        QTest::newRow("a reason planted for a saving act")
            << "party e-mail settings only shown"
            << "EmailDetailsDlg>ok, which FormActsWithoutRoundTrip names, and could not press it";
        QTest::newRow("a reason that leaves a write unsaid")
            << "deployment forced, its write unsaid"
            << "ManageConsoleDlg>pushButtonTrainingForceDeployment, which FormActsWithoutRoundTrip says writes back no "
               "record it read, wrote legacy: POST /updateStadiumAsDirty.php when pressed untouched, where it names nothing";
        QTest::newRow("a reason beside a round trip")
            << "venue settings with a reason too" << "VenueDlg>pushButtonOK has a round trip and a reason";
        QTest::newRow("a round trip of a save that is not there")
            << "round trip of no save" << "the walk did not find VenueDlg>pushButtonNoSuchSave";
        QTest::newRow("a reason for an act that is not there")
            << "reason for no act" << "the walk did not find VenueDlg>pushButtonNoSuchAct";
        QTest::newRow("a reason for an act the walk did not press")
            << "settings OK not pressed" << "SettingsDlg>ok, which FormActsWithoutRoundTrip names, and could not press it";
        QTest::newRow("an act without a reason")
            << "settings OK without a reason" << "SettingsDlg>ok (found by";
    }

    void everySavingFormHasARoundTrip()
    {
        QFETCH(QString, plant);
        QFETCH(QString, fault);
        Walk found = walked();
        QVERIFY2(found.trouble.isEmpty(), qPrintable(found.trouble.join(QLatin1Char('\n'))));
        QVERIFY2(found.acts.size() > 10, qPrintable(QStringList(found.acts.keys()).join(QStringLiteral(", "))));
        QVERIFY2(!found.pressed.isEmpty(), "the walk pressed no act");
        QList<RoundTrip> trips(std::cbegin(RoundTrips), std::cend(RoundTrips));
        QList<FormActWithoutRoundTrip> without(std::cbegin(FormActsWithoutRoundTrip), std::cend(FormActsWithoutRoundTrip));
        const auto withoutAct = [&without](const char *act) {
            without.erase(std::remove_if(without.begin(), without.end(),
                                         [act](const FormActWithoutRoundTrip &exempt) { return qstrcmp(exempt.act, act) == 0; }),
                          without.end());
        };
        if (plant == QLatin1String("party e-mail settings only shown")) {
            trips.erase(std::remove_if(trips.begin(), trips.end(),
                                       [](const RoundTrip &trip) { return qstrcmp(trip.name, "party e-mail settings") == 0; }),
                        trips.end());
            without.append(FormActWithoutRoundTrip{"EmailDetailsDlg>ok", "only shows the settings; nothing is stored"});
        } else if (plant == QLatin1String("venue settings with a reason too")) {
            without.append(FormActWithoutRoundTrip{"VenueDlg>pushButtonOK", "saves the venue the form shows"});
        } else if (plant == QLatin1String("round trip of no save")) {
            trips.append(RoundTrip{"no save", "pushButtonEditVenueDetails", "VenueDlg", "click:pushButtonNoSuchSave",
                          "db:Venue:venueDbId = {venue}", "", ""});
        } else if (plant == QLatin1String("reason for no act")) {
            without.append(FormActWithoutRoundTrip{"VenueDlg>pushButtonNoSuchAct", "stores nothing"});
        } else if (plant == QLatin1String("settings OK not pressed")) {
            found.pressed.remove(QStringLiteral("SettingsDlg>ok"));
        } else if (plant == QLatin1String("deployment forced, its write unsaid")) {
            for (FormActWithoutRoundTrip &exempt : without)
                if (qstrcmp(exempt.act, "ManageConsoleDlg>pushButtonTrainingForceDeployment") == 0)
                    exempt.writes = "";
        } else if (plant == QLatin1String("settings OK without a reason")) {
            withoutAct("SettingsDlg>ok");
        }
        const QStringList faults = listFaults(trips, without, found);
        for (const QString &line : faults)
            qInfo("%s", qPrintable(line));
        if (fault.isEmpty()) {
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        } else {
            QVERIFY2(std::any_of(faults.cbegin(), faults.cend(), [&fault](const QString &line) { return line.contains(fault); }),
                     qPrintable(QStringLiteral("the check passed the planted lists; it said\n%1").arg(faults.join(QLatin1Char('\n')))));
        }
    }

    void untouchedFormChangesNothing_data()
    {
        QTest::addColumn<QString>("trip");
        QTest::addColumn<int>("edge");
        QTest::addColumn<QString>("edgeName");
        for (const RoundTrip &trip : RoundTrips) {
            const QList<EdgeValues> edges = edgesOf(trip);
            for (int i = 0; i < edges.size(); ++i)
                QTest::addRow("%s, %s", trip.name, qPrintable(edges.at(i).name)) << QString::fromLatin1(trip.name) << i
                                                                                 << edges.at(i).name;
        }
    }

    void untouchedFormChangesNothing()
    {
        QFETCH(QString, trip);
        QFETCH(int, edge);
        QFETCH(QString, edgeName);
        const RoundTrip *roundTrip = roundTripNamed(trip);
        QVERIFY(roundTrip);
        const QList<EdgeValues> edges = edgesOf(*roundTrip);
        QVERIFY2(edge < edges.size() && edges.at(edge).name == edgeName, qPrintable(edgeName));
        const EdgeValues values = edges.at(edge);
        const QStringList store = storeParts(*roundTrip);
        const QString kind = store.value(0);
        // Each row signs in afresh: the row before it may have renamed the venue it chose.
        signedInWindow.reset();
        QVERIFY(chooseVenue(QStringLiteral("demo"), venueText(QStringLiteral("demo"))));

        QString error;

        if (kind == QLatin1String("sent")) {
            QJsonValue served;
            QVERIFY(serve(store.value(1), store.value(2), values.served, &served));
            const auto putBack = qScopeGuard([&] { unserve(store.value(1)); });
            const int sentBefore = sentTo().size();
            const TripRun run = runTrip(*roundTrip, QString());
            QVERIFY2(run.trouble.isEmpty(), qPrintable(run.trouble.join(QLatin1Char('\n'))));
            QVERIFY2(run.formOpened, qPrintable(run.command.seen.join(QStringLiteral(" | "))));
            QVERIFY2(failuresNamingNoField(run).isEmpty(), qPrintable(failuresNamingNoField(run).join(QStringLiteral(" | "))));
            if (store.value(2) == QLatin1String("bookingEmailSettings")) {
                const QList<QJsonObject> posts = sentBodies(sentBefore, QStringLiteral("/api/BookingEmail/Settings/"));
                QCOMPARE(posts.size(), 1);
                // The settings by name, as served and as sent back.
                const auto byName = [](const QJsonArray &settings) {
                    QMap<QString, QJsonValue> values;
                    for (const QJsonValue &setting : settings)
                        values.insert(setting.toObject().value(QStringLiteral("bookingEmailDataName")).toString(),
                                      setting.toObject().value(QStringLiteral("bookingEmailDataValue")));
                    return values;
                };
                QVERIFY2(byName(posts.first().value(QStringLiteral("BookingEmailConfigurationSettings")).toArray())
                             == byName(served.toArray()),
                         qPrintable(QString::fromUtf8(QJsonDocument(posts.first()).toJson(QJsonDocument::Compact)).left(400)));
            } else {
                const QList<QJsonObject> posts = sentBodies(sentBefore, QStringLiteral("updateAdminUser.php"));
                QCOMPARE(posts.size(), 1);
                const QJsonObject user = served.toObject();
                const QJsonObject expected{{"adminUserDbId", 1}, {"adminUserName", user.value("name")},
                                           {"adminUserId", user.value("userId")}, {"adminEmail", user.value("email")},
                                           {"adminQualifications", user.value("qualifications")}};
                QVERIFY2(posts.first() == expected,
                         qPrintable(QString::fromUtf8(QJsonDocument(posts.first()).toJson(QJsonDocument::Compact)).left(400)));
            }
            return;
        }

        // A database row: its values as loaded, put back however the row ends.
        const QString table = store.value(1);
        const QString condition = withPlaces(store.value(2));
        QSqlDatabase connection = storeConnection(kind);
        const QStringList loaded = StoredRow::read(connection, QString(table).remove(QLatin1Char('`')), condition, &error);
        QVERIFY2(loaded.size() == 1, qPrintable(QStringLiteral("%1 rows of %2 where %3 %4").arg(loaded.size()).arg(table, condition, error)));
        const auto putBack = qScopeGuard([&] {
            QStringList assignments;
            for (const QString &column : loaded.first().split(QChar(30))) {
                const QString name = column.section(QLatin1Char('='), 0, 0);
                if (!name.isEmpty())
                    assignments << QStringLiteral("`%1` = %2").arg(name, column.section(QLatin1Char('='), 1));
            }
            storeDatabase(kind)->execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments.join(QStringLiteral(", ")), condition));
        });
        QSqlQuery keyQuery(connection);
        QVERIFY(keyQuery.exec(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, condition)) && keyQuery.next());
        const QString key = keyQuery.value(0).toString();
        QVERIFY2(storeDatabase(kind)->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, withPlaces(values.assignments), condition),
                                              &error),
                 qPrintable(error));
        const QStringList before = StoredRow::read(connection, QString(table).remove(QLatin1Char('`')), condition);
        const QJsonObject document = table == QLatin1String("TrainingDocument") ? storedDocument(condition) : QJsonObject();
        const int sentBefore = sentTo().size();

        const TripRun run = runTrip(*roundTrip, key);
        QVERIFY2(run.trouble.isEmpty(), qPrintable(run.trouble.join(QLatin1Char('\n'))));
        QVERIFY2(run.formOpened, qPrintable(run.command.seen.join(QStringLiteral(" | "))));
        QVERIFY2(failuresNamingNoField(run).isEmpty(), qPrintable(failuresNamingNoField(run).join(QStringLiteral(" | "))));
        const QStringList after = StoredRow::read(connection, QString(table).remove(QLatin1Char('`')), condition);
        QVERIFY2(after == before, qPrintable(StoredRow::differences(before, after).join(QLatin1Char('\n'))));
        // A product edit that makes a new version would leave the row as it was: no other row
        // of the venue's products may come.
        if (table == QLatin1String("Product"))
            QCOMPARE(headOffice->scalar(withPlaces(QStringLiteral("SELECT COUNT(*) FROM Product WHERE venueDbId = {venue} AND active = 1 "
                                                                  "AND sortOrder = 1"))).toInt(),
                     1);
        // A document is replaced by a new entry: it holds the document's values, or the
        // release was refused naming the field it could not take.
        if (table == QLatin1String("TrainingDocument")) {
            const QList<QJsonObject> posts = sentBodies(sentBefore, QStringLiteral("/api/TrainingDocuments/AddTrainingDocument"));
            if (posts.isEmpty()) {
                QVERIFY2(!run.warnings.isEmpty(), qPrintable(run.boxes.join(QStringLiteral(" | "))));
            } else {
                QCOMPARE(posts.size(), 1);
                QJsonObject sent = posts.first();
                sent.remove(QStringLiteral("blob"));
                sent.remove(QStringLiteral("extension"));
                QVERIFY2(sent == document, qPrintable(QStringLiteral("sent %1\nstored %2")
                                                          .arg(QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact)).left(300),
                                                               QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)).left(300))));
            }
        }
    }

    void cleanupTestCase()
    {
        stopDemo();
        stopProxies();
    }
};

TARN_APP_TEST_MAIN(TestDemoRoundTrip)

#include "tst_DemoRoundTrip.moc"
