/*
 * Turns the text of an act into steps and plays each one on live widgets through UserDuringWork's
 * simulated input. actSteps only splits the text; doActStep then looks for the widget a step names
 * inside the window it is handed. It does not read the step's own window field, so the caller has
 * to find that window first. A target that is not found ends the step with a line in trouble,
 * which is the only sign of it, as doActStep returns nothing.
 */
#include "DemoActSteps.h"

#include "DemoCommandTable.h"
#include "PushButtonDelegate.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

namespace {

// The first row, depth first, with a cell whose text is text; its first column.
QModelIndex rowWithCell(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    // A row's own cells are compared before its children, and a cell has to match the whole text.
    // Column 0 is returned whichever cell matched, and it is also the parent under which the
    // children are searched.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column)
            if (model->index(row, column, parent).data().toString() == text)
                return model->index(row, 0, parent);
        const QModelIndex below = rowWithCell(model, text, model->index(row, 0, parent));
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

} // namespace

QList<ActStep> actSteps(const QString &act, const QString &commandWindow)
{
    QList<ActStep> steps;
    for (const QString &part : parts(act)) {
        // "QMenu>choose:Edit" gives the window QMenu, the action choose and the argument Edit. The
        // first '>' ends the prefix, so a step whose own text holds one needs its window written
        // out.
        const int prefix = part.indexOf(QLatin1Char('>'));
        const QString step = prefix < 0 ? part : part.mid(prefix + 1);
        QStringList fields = step.split(QLatin1Char(':'));
        // A split yields at least one field, so there is always an action to take. An argument
        // that held a colon is in pieces from here on, until the type step joins it again.
        const QString action = fields.takeFirst();
        steps.append({prefix < 0 ? commandWindow : part.left(prefix), action, fields});
    }
    return steps;
}

bool reachable(const QWidget *widget, const QWidget *window)
{
    // Climbs from the widget to the window, which is not tested itself. isHidden is asked rather
    // than isVisible because a widget on a page not yet turned to is not visible, though nobody
    // hid it. The page itself is hidden by its stack, so a hidden widget directly inside a
    // QStackedWidget is passed over.
    for (const QWidget *at = widget; at && at != window; at = at->parentWidget())
        if (at->isHidden() && !qobject_cast<const QStackedWidget *>(at->parentWidget()))
            return false;
    return true;
}

void clickCellButton(QAbstractItemView *view, const QModelIndex &cell)
{
    // Scrolling comes before measuring: visualRect is in viewport coordinates, which scrolling
    // shifts, and a cell out of view has no place to click.
    view->scrollTo(cell);
    const QRect area = view->visualRect(cell);
    // A delegate's button stands at the top of its cell, as high as a row of the list.
    auto *buttons = qobject_cast<Kalvex::PushButtonDelegate *>(view->itemDelegateForColumn(cell.column()));
    // With a rowHeight of 30 in a cell 90 high, the click lands 15 below the cell's top, on the
    // button, where the middle of the cell (45) would miss it.
    const int height = buttons ? qMin(buttons->rowHeight, area.height()) : area.height();
    UserDuringWork::clickAt(view->viewport(), QPoint(area.center().x(), area.top() + height / 2));
}

QModelIndex itemBeginning(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        // An item is tested before its children, and the children before the next sibling. An
        // empty text matches the first row, as every text begins with it.
        const QModelIndex item = model->index(row, 0, parent);
        if (item.data().toString().startsWith(text))
            return item;
        const QModelIndex below = itemBeginning(model, text, item);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

void doActStep(QWidget *window, const ActStep &step, QStringList *trouble)
{
    const QString name = step.arguments.value(0);
    // Returns nothing, so that "return missing(...)" both notes the trouble and leaves the step
    // undone.
    const auto missing = [&](const QString &what) {
        *trouble << QStringLiteral("%1 has no %2 for \"%3:%4\"")
                        .arg(QLatin1String(window->metaObject()->className()), what, step.action,
                             step.arguments.join(QLatin1Char(':')));
    };
    if (step.action == QLatin1String("click")) {
        auto *button = window->findChild<QAbstractButton *>(name);
        if (!button)
            return missing(QStringLiteral("button"));
        // A user tries it however it looks; with every read working it has to be there.
        if (!button->isVisible() || !button->isEnabled())
            missing(QStringLiteral("usable button"));
        UserDuringWork::click(button);
    } else if (step.action == QLatin1String("ok")) {
        auto *buttons = window->findChild<QDialogButtonBox *>();
        QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (!ok)
            return missing(QStringLiteral("OK button"));
        UserDuringWork::click(ok);
    } else if (step.action == QLatin1String("tab")) {
        QTabBar *bar = nullptr;
        int index = -1;
        // Tab titles carry '&' to mark their shortcut key, so it is removed before comparing. Once
        // bar is set, the inner loop's condition stops further tests, and the first match stands.
        for (QTabBar *tabs : window->findChildren<QTabBar *>())
            for (int i = 0; !bar && i < tabs->count(); ++i)
                if (tabs->tabText(i).remove(QLatin1Char('&')) == name) {
                    bar = tabs;
                    index = i;
                }
        if (!bar)
            return missing(QStringLiteral("tab"));
        UserDuringWork::clickAt(bar, bar->tabRect(index).center());
    } else if (step.action == QLatin1String("item") || step.action == QLatin1String("menu")
               || step.action == QLatin1String("itemText") || step.action == QLatin1String("menuText")) {
        auto *view = window->findChild<QAbstractItemView *>(name);
        if (!view || !view->model())
            return missing(QStringLiteral("list"));
        const QString where = step.arguments.value(1);
        // A row given by number is a top-level one, since no parent is passed, and a text that is
        // no number reads as row 0. A row beyond the end gives an invalid index, caught below.
        const QModelIndex item = step.action == QLatin1String("itemText") ? itemBeginning(view->model(), where)
                                 : step.action == QLatin1String("menuText") ? rowWithCell(view->model(), where)
                                                                             : view->model()->index(where.toInt(), 0);
        if (!item.isValid())
            return missing(QStringLiteral("such row"));
        // Covers both menu and menuText.
        if (step.action.startsWith(QLatin1String("menu")))
            UserDuringWork::rightClickItem(view, item);
        else
            UserDuringWork::clickItem(view, item);
    } else if (step.action == QLatin1String("choose")) {
        auto *menu = qobject_cast<QMenu *>(window);
        QAction *entry = nullptr;
        // A window that is no menu gives an empty list, so entry stays null and the step is noted
        // as missing. Of entries with the same text the last is taken.
        for (QAction *action : menu ? menu->actions() : QList<QAction *>())
            if (action->text().remove(QLatin1Char('&')) == name)
                entry = action;
        if (!entry)
            return missing(QStringLiteral("menu entry"));
        UserDuringWork::clickAt(menu, menu->actionGeometry(entry).center());
    } else if (step.action == QLatin1String("key")) {
        // Without a name the key goes where the window has the keyboard.
        QWidget *field = name.isEmpty() ? window : window->findChild<QWidget *>(name);
        if (!field)
            return missing(QStringLiteral("field"));
        const QKeySequence key = QKeySequence::fromString(step.arguments.value(1));
        if (key.isEmpty())
            return missing(QStringLiteral("key"));
        // The focus is moved only for a named field; without a name it stays where earlier steps
        // left it.
        if (!name.isEmpty())
            field->setFocus(Qt::TabFocusReason);
        UserDuringWork::pressKey(field, Qt::Key(key[0]));
    } else if (step.action == QLatin1String("type")) {
        auto *field = name.isEmpty() ? window->findChild<QLineEdit *>() : window->findChild<QLineEdit *>(name);
        if (!field)
            return missing(QStringLiteral("field"));
        UserDuringWork::click(field);
        // "type:edit:10:30" arrives as edit, 10 and 30, and is typed as "10:30". A step without a
        // field name still needs its empty place, as in "type::10:30", or the first piece of the
        // text would be taken for the name.
        UserDuringWork::commitText(field, step.arguments.mid(1).join(QLatin1Char(':')));
    } else {
        *trouble << QStringLiteral("no step \"%1\"").arg(step.action);
    }
}
