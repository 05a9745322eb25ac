#pragma once

#include "DemoListFilter.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QMessageBox;
class QWidget;

// What the demo's failure tests look for in a window whose data could not be read: views that
// say so, views that show data under that word, and views that pass for read.

// What the data views of a window show: the texts of each field under its name and of each
// column of a list under its name and header (all its rows, in no order); the rows of each
// list; the views marked not read; the filters of each list's named proxies, under the list's
// name and the proxy's ("treeView_inventory_Inventory>inventoryTypeProxy").
struct ShownData
{
    QMap<QString, QStringList> places;
    QMap<QString, int> rows;
    QSet<QString> marked;
    QMap<QString, DemoListFilter> filters;
};

// Whether a text states a figure of nothing: a number not above zero ("0", "(0 Venue
// Note(s))", "$0.00", "-1 bytes"), not part of a name, a date or a time.
bool holdsNothingFigure(const QString &text);
// The text a field, a label or a choice shows where its figure would stand.
QString figureText(QWidget *view);
// Whether a view says "Not read" where its figure stands, in its own text or by a mark over it.
bool figureSaysNotRead(QWidget *view);
// Whether a view says, as the one path for failed reads makes it say, that its data could not
// be read: flagged not read, a mark over it (or over a view it holds), or "Not read" where its
// figure stands.
bool markedNotRead(QWidget *view);
// The views of a window whose data the user reads: lists, fields, labels and choices that
// have a name of their own.
QList<QWidget *> dataViews(QWidget *window);
// What a data view marked not read still shows of data: the rows of a list, or the figure of
// a field, a label or a choice; empty where it shows none.
QString dataUnderMark(QWidget *view);
// What the data views of a window show; a view in a part of the window marked not read counts
// as marked.
ShownData shownData(QWidget *window);
// What views show with their data not read that passes for data, beside what they show with
// it read (before: data read later may only have grown): in a view not marked not read, places
// left blank or with a figure of nothing more often than with the data read, and rows left
// out. One entry a view, naming its first such place.
QStringList unreadPassingForData(const ShownData &failed, const ShownData &read);
// The same, by view: each view's places that pass for data.
QMap<QString, QStringList> passingForDataByView(const ShownData &failed, const ShownData &read);
// The faults of each data view of a window marked not read that still shows data.
QStringList dataUnderMarks(QWidget *window);
// The button with which a box shows its details.
QAbstractButton *detailsButton(QMessageBox *box);
// Why a box does not fit on its screen; empty where it fits.
QString boxTooLarge(QMessageBox *box, const QString &state);
