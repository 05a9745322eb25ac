/*
 * Keeps window geometry and column widths as byte arrays in one QSettings group. The constructor
 * opens that group, so later keys are relative to it: a fixed key for the geometry, the view's
 * objectName for its widths. The public overloads pass tables and trees to two templates, which
 * read and write the widths as one QList<int> in a stream version both must share.
 */
#include "WindowSettings.h"

#include <QBuffer>
#include <QDataStream>
#include <QList>
#include <QTableView>
#include <QTreeView>

namespace Kalvex {

namespace {
// Widths are stored in the Qt 4.6 stream format so older settings stay readable.
constexpr int ColumnWidthStreamVersion = QDataStream::Qt_4_6;
const char *const GeometryKey = "geometry";
} // namespace

WindowSettings::WindowSettings(const QString &group)
{
    settings.beginGroup(group);
}

void WindowSettings::restoreWindowGeometry(QWidget *widget)
{
    widget->restoreGeometry(settings.value(QLatin1String(GeometryKey)).toByteArray());
}

void WindowSettings::saveWindowGeometry(QWidget *widget)
{
    settings.setValue(QLatin1String(GeometryKey), widget->saveGeometry());
}

template <typename View> void WindowSettings::restoreWidths(View *view)
{
    // The object name is the whole key, so two views saved in one group need different names.
    QByteArray stored = settings.value(view->objectName()).toByteArray();
    QBuffer buffer(&stored);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(ColumnWidthStreamVersion);
    QList<int> widths;
    // With nothing stored the read fails and leaves the list empty, so the view keeps its present
    // widths.
    stream >> widths;
    for (int column = 0; column < widths.size(); ++column)
        view->setColumnWidth(column, widths.at(column));
}

template <typename View> void WindowSettings::saveWidths(View *view)
{
    QList<int> widths;
    const QAbstractItemModel *model = view->model();
    // Without a model or columns, an empty list is stored in place of earlier widths.
    if (model && model->columnCount() > 0) {
        // The column count is asked again for each column, as the model may change meanwhile.
        for (int column = 0; column < model->columnCount(); ++column)
            widths.append(view->columnWidth(column));
    }
    QByteArray stored;
    QBuffer buffer(&stored);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(ColumnWidthStreamVersion);
    stream << widths;
    buffer.close();
    settings.setValue(view->objectName(), stored);
}

void WindowSettings::restoreColumnWidths(QTableView *view)
{
    restoreWidths(view);
}

void WindowSettings::restoreColumnWidths(QTreeView *view)
{
    restoreWidths(view);
}

void WindowSettings::saveColumnWidths(QTableView *view)
{
    saveWidths(view);
}

void WindowSettings::saveColumnWidths(QTreeView *view)
{
    saveWidths(view);
}

} // namespace Kalvex
