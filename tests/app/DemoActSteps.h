#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

// One step of what a user does in the demo's windows: the window class it is done in, what and
// with what. An act is a list of steps, "|"-separated, each done in the command's dialog, or,
// prefixed "Class>", in the window of that class that an earlier step opened (an editor, a menu):
//   click:name          a button or check box
//   tab:title           the tab of that title
//   ok                  the OK button of the window's button box
//   item:view:row       a row of a list or tree (its first column)
//   itemText:view:text  the first item of a list or tree whose text begins so
//   menu:view:row       the right button on a row, which asks for its menu
//   menuText:view:text  the right button on the first row with a cell that reads text
//   choose:text         the entry of a menu
//   key:name:key        a key pressed in a field, which gets the keyboard ("Down", "End"); with
//                       no name, where the window has the keyboard
//   type:name:text      text typed into a field (with no name, the window's one field)
struct ActStep
{
    QString window;
    QString action;
    QStringList arguments;
};

// The steps of an act; those without a window prefix are done in commandWindow.
QList<ActStep> actSteps(const QString &act, const QString &commandWindow);

// The first item, depth first, whose first column's text begins with text.
QModelIndex itemBeginning(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {});

// Whether a user can reach a widget of window: it is not hidden, nor is any widget around it
// but the pages of a stack (a tab not shown yet) that the user turns to.
bool reachable(const QWidget *widget, const QWidget *window);

// Clicks the button that a list's delegate draws in a cell, as a user does.
void clickCellButton(QAbstractItemView *view, const QModelIndex &cell);

// Does one step in window as a user does; a step that cannot be done is noted in trouble.
void doActStep(QWidget *window, const ActStep &step, QStringList *trouble);
