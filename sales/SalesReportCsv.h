#pragma once

#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

// The CSV export of the sales report dialogs: lines naming the period, the sales table and
// the totals table as shown, in one file that the user picks on the desktop.
class SalesReportCsv
{
public:
    // The file's lines: the head lines, the sales table (header and rows, when it has rows),
    // two line breaks, then the totals table.
    static QStringList lines(const QStringList &headLines, const QTableView *salesView,
                             const QTableView *totalsView);
    // Asks for the file, proposing "<desktop>/<reportName>_<yyyyMMddhhmm>.csv"; empty when the
    // user cancels.
    static QString askForFile(const QString &reportName);
};
