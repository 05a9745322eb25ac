#include "DemoAccessWalk.h"

#include "CallByName.h"
#include "DemoShownData.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "UserDuringWork.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include <chrono>

namespace {

// How deep the walk goes: a command's window, the windows it opens, theirs, and theirs.
const int DeepestWindow = 4;
// Rows of other kinds a list is asked for its menu by, at most.
const int RowsOfOtherKinds = 5;
// Rows of each kind chosen for the acts they offer, at most.
const int RowsOfAKind = 3;
// Rows of a list looked through for their kinds, at most.
const int RowsLookedThrough = 300;
// Answers kept ready for the windows that open.
const int AnswersReady = 40;
// What the user was shown at one place, told at most.
const int ProblemsOfAPlace = 2;

// Whether widget lies inside a widget of a kind whose parts the walk leaves to it (a choice's
// popup list, a calendar's day table and arrows).
bool partOfAnother(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *at = widget->parentWidget(); at && at != window; at = at->parentWidget())
        if (qobject_cast<const QComboBox *>(at) || qobject_cast<const QCalendarWidget *>(at))
            return true;
    return false;
}

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString textOf(const QAbstractButton *button)
{
    return button->text().remove(QLatin1Char('&')).trimmed();
}

bool isEnding(const QAbstractButton *button, const DemoAccessWalk::Ending &ending)
{
    return textOf(button).compare(QLatin1String(ending.act), Qt::CaseInsensitive) == 0
           || button->objectName() == QLatin1String(ending.act);
}

// The ending a button is, by its text or its object name; null where it is none.
const DemoAccessWalk::Ending *endingOf(const QAbstractButton *button)
{
    for (const DemoAccessWalk::Ending &ending : DemoAccessWalk::endings())
        if (isEnding(button, ending))
            return &ending;
    return nullptr;
}

// A button that ends its window (its OK, Cancel or Close): the walk leaves the window by it.
bool endsItsWindow(const QAbstractButton *button)
{
    return qobject_cast<const QDialogButtonBox *>(button->parentWidget()) || endingOf(button);
}

bool usable(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

// The answer of a box that does nothing: its No or Cancel, else the one it offers.
QAbstractButton *negativeAnswer(QMessageBox *box)
{
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::NoRole)
            return button;
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::RejectRole)
            return button;
    if (box->escapeButton())
        return box->escapeButton();
    return box->defaultButton();
}

// The entry of a menu at a path of indices ("3/1": the second entry of the fourth's submenu).
QAction *entryAt(QMenu *menu, const QString &path)
{
    QAction *entry = nullptr;
    for (const QString &step : path.split(QLatin1Char('/'))) {
        const QList<QAction *> entries = menu ? menu->actions() : QList<QAction *>();
        const int index = step.toInt();
        if (index < 0 || index >= entries.size())
            return nullptr;
        entry = entries.at(index);
        menu = entry->menu();
    }
    return entry;
}

// The first-column index of each row of a model, depth first, up to a number of rows.
void rowsOf(const QAbstractItemModel *model, const QModelIndex &parent, QList<QPersistentModelIndex> *rows)
{
    for (int row = 0; row < model->rowCount(parent) && rows->size() < RowsLookedThrough; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows->append(index);
        if (model->hasChildren(index))
            rowsOf(model, index, rows);
    }
}

// What kind of row a row is: how deep it lies, and which of its cells hold something (an item
// at a venue, a spare at none, a venue's row under a country's, a note under a venue's).
QString kindOf(const QModelIndex &row)
{
    int depth = 0;
    for (QModelIndex above = row.parent(); above.isValid(); above = above.parent())
        ++depth;
    QString kind = QString::number(depth) + QLatin1Char(':');
    for (int column = 0; column < row.model()->columnCount(row.parent()); ++column)
        kind += row.sibling(row.row(), column).data().toString().isEmpty() ? QLatin1Char('0') : QLatin1Char('1');
    return kind;
}

// The texts of a row's cells, by which the row is found again once its list was read anew.
QString textsOf(const QModelIndex &row)
{
    QStringList texts;
    for (int column = 0; column < row.model()->columnCount(row.parent()); ++column)
        texts << row.sibling(row.row(), column).data().toString();
    return texts.join(QLatin1Char('\t'));
}

// The first row, depth first, whose cells read texts.
QModelIndex rowWithTexts(const QAbstractItemModel *model, const QString &texts, const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (textsOf(index) == texts)
            return index;
        const QModelIndex below = rowWithTexts(model, texts, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

QString nameOf(const QWidget *window)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(window->metaObject()->className()), window->windowTitle());
}

} // namespace

DemoAccessWalk::DemoAccessWalk(const QStringList &marks, OpenedUrlRecorder *opened)
    : m_marks(marks), m_opened(opened), m_answerer(std::make_unique<ModalAnswerer>())
{
    if (m_opened)
        m_urlsSearched = m_opened->urls().size();
}

DemoAccessWalk::~DemoAccessWalk() = default;

const QList<DemoAccessWalk::Ending> &DemoAccessWalk::endings()
{
    static const QList<Ending> list{{"OK", false},           {"Cancel", true},           {"Close", true},
                                    {"pushButtonOK", false}, {"pushButtonCancel", true}, {"pushButtonClose", true}};
    return list;
}

void DemoAccessWalk::answerWindows()
{
    while (m_answerer->pendingCount() < AnswersReady)
        m_answerer->handle([this](QWidget *window) { answer(window); });
}

void DemoAccessWalk::walkOpen(QWidget *window)
{
    answerWindows();
    walkWindow(window);
}

void DemoAccessWalk::look(QWidget *window)
{
    m_walked << nameOf(window);
    search(shownTexts(window), nameOf(window));
    noteLists(window);
}

QString DemoAccessWalk::here() const
{
    return m_path.join(QLatin1String(" > "));
}

void DemoAccessWalk::answer(QWidget *window)
{
    answerWindows();
    // The busy screen is the program's own; it goes when the work does.
    if (qobject_cast<QProgressDialog *>(window))
        return;
    if (auto *menu = qobject_cast<QMenu *>(window)) {
        const std::function<void(QMenu *)> plan = std::move(m_menuPlan);
        m_menuPlan = nullptr;
        if (plan)
            plan(menu);
        else
            menu->close();
        return;
    }
    const QString where = here().isEmpty() ? nameOf(window) : here() + QLatin1String(" > ") + nameOf(window);
    search(shownTexts(window), where);
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        if (QAbstractButton *no = negativeAnswer(box))
            UserDuringWork::click(no);
        else
            TARN_CALL_BY_NAME(box, "reject");
        return;
    }
    if (auto *files = qobject_cast<QFileDialog *>(window)) {
        // An export goes to a file of the walk's own, which is searched as a report is.
        if (files->acceptMode() == QFileDialog::AcceptSave) {
            const QString path = m_saved.filePath(QStringLiteral("saved-%1").arg(m_filesSearched.size() + 1));
            files->selectFile(path);
            if (auto *fileName = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                fileName->setText(path);
            TARN_CALL_BY_NAME(files, "accept");
        } else {
            TARN_CALL_BY_NAME(files, "reject");
        }
        return;
    }
    if (qobject_cast<QInputDialog *>(window)) {
        TARN_CALL_BY_NAME(window, "reject");
        return;
    }
    QPointer<QWidget> walked(window);
    const bool first = m_path.isEmpty();
    walkWindow(window);
    if (!walked)
        return;
    auto *dialog = qobject_cast<QDialog *>(walked.data());
    if (first && m_acceptFirstWindows && dialog && dialog->isVisible()) {
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (usable(ok))
            UserDuringWork::click(ok);
        else
            TARN_CALL_BY_NAME(dialog, "accept");
        return;
    }
    if (walked && walked->isVisible() && leave(walked))
        return;
    if (dialog && walked && dialog->isVisible())
        dialog->reject();
    if (walked && walked->isVisible())
        walked->close();
}

bool DemoAccessWalk::leave(QWidget *window)
{
    QPointer<QWidget> alive(window);
    QAbstractButton *leaving = nullptr;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!usable(button) || partOfAnother(button, window) || button->window() != window)
            continue;
        const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
        const Ending *ending = endingOf(button);
        if ((box && box->buttonRole(button) == QDialogButtonBox::RejectRole) || (ending && ending->leaves)) {
            leaving = button;
            break;
        }
    }
    if (!leaving)
        return false;
    m_path << nameOf(window);
    press(leaving, true);
    m_path.removeLast();
    return !alive || !alive->isVisible();
}

void DemoAccessWalk::walkWindow(QWidget *window)
{
    if (m_path.isEmpty() && m_firstLook)
        m_firstLook(window);
    m_path << nameOf(window);
    m_walked << here();
    search(shownTexts(window), here());
    noteLists(window);
    noteEndings(window);
    if (m_path.size() <= DeepestWindow)
        walkWidgets(window);
    searchReports();
    m_path.removeLast();
}

void DemoAccessWalk::walkWidgets(QWidget *window)
{
    QPointer<QWidget> alive(window);
    QSet<QWidget *> done;
    const auto lookAgain = [&]() {
        if (!alive)
            return;
        search(shownTexts(window), here());
        noteLists(window);
    };
    const auto pass = [&]() {
        // What check boxes and options add to the lists is read too.
        for (QAbstractButton *option : window->findChildren<QAbstractButton *>()) {
            if (!alive || !usable(option) || done.contains(option) || partOfAnother(option, window))
                continue;
            const bool widens = (qobject_cast<QCheckBox *>(option) || qobject_cast<QRadioButton *>(option))
                                && !option->isChecked();
            if (!widens)
                continue;
            done.insert(option);
            UserDuringWork::click(option);
            lookAgain();
        }
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            if (!alive || !usable(view) || done.contains(view) || partOfAnother(view, window)
                || qobject_cast<QHeaderView *>(view))
                continue;
            done.insert(view);
            walkMenusOf(view, window, &done);
            lookAgain();
        }
        if (!alive)
            return;
        for (QAbstractButton *button : actsOffered(window)) {
            if (!alive || done.contains(button) || !usable(button))
                continue;
            done.insert(button);
            press(button);
            lookAgain();
        }
    };
    pass();
    // Each tab of the window in turn: its lists and buttons are reached there.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int tab = 0; alive && tab < tabs->count(); ++tab) {
            if (!usable(tabs) || !tabs->isTabEnabled(tab) || tabs->currentIndex() == tab)
                continue;
            QTabBar *bar = tabs->tabBar();
            UserDuringWork::clickAt(bar, bar->tabRect(tab).center());
            lookAgain();
            pass();
        }
    }
}

void DemoAccessWalk::noteEndings(QWidget *window)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        for (const Ending &ending : endings())
            if (isEnding(button, ending))
                m_endingsSeen.insert(QLatin1String(ending.act));
}

QList<QAbstractButton *> DemoAccessWalk::actsOffered(QWidget *window) const
{
    QList<QAbstractButton *> acts;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (usable(button) && !partOfAnother(button, window) && !button->isCheckable() && !endsItsWindow(button)
            && (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))
            && !qobject_cast<QTabBar *>(button->parentWidget()))
            acts << button;
    return acts;
}

void DemoAccessWalk::walkMenusOf(QAbstractItemView *view, QWidget *window, QSet<QWidget *> *done)
{
    QPointer<QAbstractItemView> alive(view);
    QPointer<QWidget> windowAlive(window);
    // The acts the window offers before a row is chosen; those a row's choice adds act on
    // that row (a note's Resend), and are pressed with each row chosen.
    const QList<QAbstractButton *> offeredBefore = actsOffered(window);
    QList<QPersistentModelIndex> rows;
    if (view->model())
        rowsOf(view->model(), QModelIndex(), &rows);
    QMap<QString, int> kinds;
    // Each row chosen by its texts: an entry that changes something reads the list anew. The
    // first row of each kind is asked for its menu; the first few of each kind are chosen for
    // the acts that a row offers (one note offers Resend, the next does not).
    QStringList chosen;
    QStringList actRows;
    for (const QPersistentModelIndex &row : qAsConst(rows)) {
        const QString kind = kindOf(row);
        if (!kinds.contains(kind) && kinds.size() == RowsOfOtherKinds)
            continue;
        const int ofTheKind = kinds[kind]++;
        if (ofTheKind == 0)
            chosen << textsOf(row);
        if (ofTheKind < RowsOfAKind)
            actRows << textsOf(row);
    }
    const auto askForMenu = [&](const QString &texts) {
        if (!alive || !usable(view) || !view->model())
            return false;
        const QModelIndex row = rowWithTexts(view->model(), texts);
        if (!row.isValid())
            return false;
        view->scrollTo(row);
        if (!view->visualRect(row).isValid())
            return false;
        UserDuringWork::clickItem(view, row);
        const QModelIndex again = alive && view->model() ? rowWithTexts(view->model(), texts) : QModelIndex();
        if (!again.isValid())
            return false;
        UserDuringWork::rightClickItem(view, again);
        return true;
    };
    for (const QString &row : qAsConst(chosen)) {
        QStringList entries;
        bool menuOpened = false;
        m_menuPlan = [&](QMenu *menu) {
            menuOpened = true;
            entries = menuEntries(menu, QString());
            menu->close();
        };
        const bool asked = askForMenu(row);
        m_menuPlan = nullptr;
        if (!asked || !menuOpened)
            continue;
        for (const QString &entry : qAsConst(entries)) {
            m_menuPlan = [this, entry](QMenu *menu) {
                QAction *action = entryAt(menu, entry);
                // Closed first, so that a window the entry opens is the next one answered.
                menu->close();
                if (action && action->isEnabled()) {
                    Act act{action->text().remove(QLatin1Char('&')), here(), steadyNow(), 0, false, {}};
                    const int at = m_acts.size();
                    m_acts << act;
                    action->trigger();
                    m_acts[at].to = steadyNow();
                }
            };
            const bool again = askForMenu(row);
            m_menuPlan = nullptr;
            searchReports();
            if (!again)
                break;
        }
    }
    for (const QString &texts : qAsConst(actRows)) {
        if (!alive || !windowAlive || !usable(view) || !view->model())
            return;
        const QModelIndex row = rowWithTexts(view->model(), texts);
        if (!row.isValid())
            continue;
        view->scrollTo(row);
        if (!view->visualRect(row).isValid())
            continue;
        UserDuringWork::clickItem(view, row);
        if (!windowAlive)
            return;
        QList<QPointer<QAbstractButton>> rowActs;
        for (QAbstractButton *button : actsOffered(window))
            if (!offeredBefore.contains(button))
                rowActs << button;
        for (const QPointer<QAbstractButton> &button : qAsConst(rowActs)) {
            // The row's other acts are those it offers still.
            if (!button || !usable(button))
                continue;
            done->insert(button);
            press(button);
            if (!windowAlive)
                return;
            search(shownTexts(window), here());
        }
    }
}

QStringList DemoAccessWalk::menuEntries(QMenu *menu, const QString &prefix)
{
    QStringList paths;
    QStringList texts;
    const QList<QAction *> entries = menu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        QAction *entry = entries.at(i);
        if (entry->isSeparator() || !entry->isVisible())
            continue;
        texts << entry->text() << entry->toolTip();
        const QString path = prefix + QString::number(i);
        if (entry->menu())
            paths += menuEntries(entry->menu(), path + QLatin1Char('/'));
        else if (entry->isEnabled())
            paths << path;
    }
    search(texts, here() + QLatin1String(" > menu"));
    return paths;
}

void DemoAccessWalk::press(QAbstractButton *button, bool leaving)
{
    const QString name = textOf(button).isEmpty() ? button->objectName() : textOf(button);
    const int at = m_acts.size();
    QStringList endings;
    for (const Ending &ending : DemoAccessWalk::endings())
        if (leaving && isEnding(button, ending))
            endings << QLatin1String(ending.act);
    m_acts << Act{name, here(), steadyNow(), 0, leaving, endings};
    UserDuringWork::click(button);
    m_acts[at].to = steadyNow();
    searchReports();
}

void DemoAccessWalk::search(const QStringList &texts, const QString &where)
{
    for (const QString &text : texts)
        for (const QString &mark : qAsConst(m_marks))
            if (text.contains(mark, Qt::CaseInsensitive)) {
                const QString problem = QStringLiteral("%1: \"%2\" shown: %3")
                                            .arg(where, mark, text.simplified().left(160));
                // A few of each place are enough to tell it; the places all stand.
                if (!m_problems.contains(problem) && m_shownAt[where]++ < ProblemsOfAPlace)
                    m_problems << problem;
            }
}

void DemoAccessWalk::searchReports()
{
    if (m_opened) {
        const QList<QUrl> urls = m_opened->urls();
        for (int i = m_urlsSearched; i < urls.size(); ++i) {
            const QString path = urls.at(i).toLocalFile();
            if (path.isEmpty())
                continue;
            const QString text = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                                     ? PdfReadBack::text(path)
                                     : [&path]() {
                                           QFile file(path);
                                           return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                                                 : QString();
                                       }();
            search({text}, here() + QLatin1String(" > ") + QFileInfo(path).fileName());
        }
        m_urlsSearched = urls.size();
    }
    const QDir saved(m_saved.path());
    for (const QString &name : saved.entryList(QDir::Files)) {
        if (m_filesSearched.contains(name))
            continue;
        m_filesSearched.insert(name);
        QFile file(saved.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            search({QString::fromUtf8(file.readAll())}, here() + QLatin1String(" > ") + name);
    }
}

void DemoAccessWalk::noteLists(QWidget *window)
{
    const QString windowClass = QLatin1String(window->metaObject()->className());
    QList<QWidget *> lists;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (!partOfAnother(view, window) && !qobject_cast<QHeaderView *>(view))
            lists << view;
    for (QComboBox *choice : window->findChildren<QComboBox *>())
        lists << choice;
    for (QWidget *list : qAsConst(lists)) {
        const QString key = windowClass + QLatin1Char('>') + list->objectName();
        m_lists[key] = qMax(m_lists.value(key), dataItems(list));
    }
}
