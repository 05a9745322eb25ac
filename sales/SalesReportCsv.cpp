/*
 * Builds the lines of a sales report's CSV file and asks where to save it; writing the file is
 * left to the caller. Head lines come first, then the sales table, then the totals.
 */
#include "SalesReportCsv.h"

#include "CsvWriter.h"
#include "TARNCommonFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>

QStringList SalesReportCsv::lines(const QStringList &headLines, const QTableView *salesView,
                                  const QTableView *totalsView)
{
    const QStringList salesLines = Kalvex::CsvWriter::tableLines(salesView);
    QStringList result;
    // Head lines are free text, so each is passed through field() to stand as a single CSV field.
    for (const QString &line : headLines)
        result.append(Kalvex::CsvWriter::field(line));
    result += salesLines;
    // Two line breaks stand between the sections: one ends the last sales row, so without
    // sales rows both show as empty lines.
    if (salesLines.isEmpty())
        result.append(QString());
    result.append(QString());
    result += Kalvex::CsvWriter::tableLines(totalsView);
    return result;
}

QString SalesReportCsv::askForFile(const QString &reportName)
{
    // All values go in by one arg() call, so a "%1" in the folder or report name stays as text.
    const QString proposed =
        QStringLiteral("%1/%2_%3.csv")
            .arg(TARNCommon::desktopLocation(), reportName,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm")));
    return QFileDialog::getSaveFileName(
        nullptr, QCoreApplication::translate("SalesReportCsv", "File To Save As"), proposed,
        QStringLiteral("*.csv"));
}
