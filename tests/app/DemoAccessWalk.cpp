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

namespace {

// How deep the walk goes: a command's window, the windows it opens, theirs, and theirs.
const int DeepestWindow = 4;
// Rows of other kinds a list is asked for its menu by, at most.
const int RowsOfOtherKinds = 3;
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

// A button that ends its window (its OK, Cancel or Close): the walk closes the window itself.
bool endsItsWindow(const QAbstractButton *button)
{
    if (qobject_cast<const QDialogButtonBox *>(button->parentWidget()))
        return true;
    const QString text = button->text().remove(QLatin1Char('&')).trimmed();
    static const QStringList endings{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Close"),
                                     QStringLiteral("Exit"), QStringLiteral("Done")};
    static const QStringList names{QStringLiteral("pushButtonOK"), QStringLiteral("pushButtonOk"),
                                   QStringLiteral("pushButtonCancel"), QStringLiteral("pushButtonClose")};
    return endings.contains(text, Qt::CaseInsensitive) || names.contains(button->objectName());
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

// What kind of row a row is: which of its cells hold something (an item at a venue, a spare
// at none, a venue's row under a country's).
QString kindOf(const QModelIndex &row)
{
    QString kind = QString::number(row.parent().isValid() ? 1 : 0);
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
    if (dialog && dialog->isVisible())
        dialog->reject();
    if (walked && walked->isVisible())
        walked->close();
}

void DemoAccessWalk::walkWindow(QWidget *window)
{
    if (m_path.isEmpty() && m_firstLook)
        m_firstLook(window);
    m_path << nameOf(window);
    m_walked << here();
    search(shownTexts(window), here());
    noteLists(window);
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
            walkMenusOf(view);
            lookAgain();
        }
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!alive || !usable(button) || done.contains(button) || partOfAnother(button, window)
                || button->isCheckable() || endsItsWindow(button)
                || !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))
                || qobject_cast<QTabBar *>(button->parentWidget()))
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

void DemoAccessWalk::walkMenusOf(QAbstractItemView *view)
{
    QPointer<QAbstractItemView> alive(view);
    QList<QPersistentModelIndex> rows;
    if (view->model())
        rowsOf(view->model(), QModelIndex(), &rows);
    QSet<QString> kinds;
    // Each row chosen by its texts: an entry that changes something reads the list anew.
    QStringList chosen;
    for (const QPersistentModelIndex &row : qAsConst(rows)) {
        const QString kind = kindOf(row);
        if (kinds.contains(kind))
            continue;
        kinds.insert(kind);
        chosen << textsOf(row);
        if (chosen.size() == RowsOfOtherKinds)
            break;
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
            m_menuPlan = [entry](QMenu *menu) {
                QAction *action = entryAt(menu, entry);
                // Closed first, so that a window the entry opens is the next one answered.
                menu->close();
                if (action && action->isEnabled())
                    action->trigger();
            };
            const bool again = askForMenu(row);
            m_menuPlan = nullptr;
            searchReports();
            if (!again)
                break;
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

void DemoAccessWalk::press(QWidget *button)
{
    UserDuringWork::click(button);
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
