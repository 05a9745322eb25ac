#pragma once

#include <QSettings>
#include <QString>

class QTableView;
class QTreeView;
class QWidget;

namespace Kalvex {

// Remembers a dialog's window geometry and the column widths of its tables and trees in the
// application's own settings, under a group named after the dialog. Made on the stack for one
// restore or one save; the settings are written out when it goes.
class WindowSettings
{
public:
    explicit WindowSettings(const QString &group);

    void restoreWindowGeometry(QWidget *widget);
    void saveWindowGeometry(QWidget *widget);

    void restoreColumnWidths(QTableView *view);
    void restoreColumnWidths(QTreeView *view);
    void saveColumnWidths(QTableView *view);
    void saveColumnWidths(QTreeView *view);

private:
    // Tables and trees differ only in the view type whose widths are read or set.
    template <typename View> void restoreWidths(View *view);
    template <typename View> void saveWidths(View *view);

    QSettings settings;
};

} // namespace Kalvex
