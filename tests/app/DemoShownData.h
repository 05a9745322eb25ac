#pragma once

#include <QString>
#include <QStringList>

class QCustomPlot;
class QWidget;

// What the windows of a demo command show, read as a user reads them.

// Every text a widget and its children show: captions, fields, lists and graph names.
QStringList shownTexts(QWidget *widget);
// The points a graph shows.
int plotPoints(QCustomPlot *plot);
// A text that says the data could not be had, where the data would stand: no data.
bool isNotReadMark(const QString &text);
// Whether a widget says, where its data would stand, that the data could not be read: a
// mark over it or a text among those it shows.
bool saysNotRead(QWidget *widget);
// The data a widget shows, counted as a user would: the rows of a list, the points of a graph,
// the entries of a choice, a filled field, the number a counter shows, and in a panel of its
// own the filled fields and buttons (a product button, a setting) and graphs it holds.
int dataItems(QWidget *widget);
