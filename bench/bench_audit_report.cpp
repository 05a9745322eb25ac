// Times the audit report of N venue rows (N from the first argument, default 2000) printed to
// a PDF file through the dialog's proxy model; goal under 2 s for 2,000 rows. Needs no
// database.
//
//   bench_audit_report [rows] [runs]
//
// Prints one figure per line, "name: value unit", the median of the runs (default 3).

#include "AuditReportReportPrinter.h"
#include "ReportBenchArguments.h"
#include "ReportBenchRuns.h"
#include "AuditSummaryTable.h"
#include "ClockHelpers.h"
#include "ProxyModelWithHeaderModels.h"
#include "TARNHtmlReportFormatter.h"

#include <QApplication>
#include <QJsonDocument>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtCrypto>


namespace {

// The audit table as the summary builds it: every category for each venue, a booking-site
// text with remarks on every other venue.
void fillTable(int rows, QStandardItemModel *table, QStandardItemModel *header)
{
    QJsonObject sites;
    QMap<int, int> siteIds;
    for (int venue = 0; venue < rows; ++venue) {
        siteIds.insert(venue, venue);
        sites.insert(QString::number(venue),
                     QJsonObject{{"Confirmed", venue % 17}, {"Deposit Paid", 2}, {"Unknown", venue % 2},
                                 {"Requested", venue % 3}});
    }
    AuditSummaryTable summary(table, header);
    summary.begin(sites, siteIds, {});
    const char *categories[] = {"Total Standard Products", "Total Deposits Received", "Less Deposit",
                                "Total Void Transactions", "Parties", "Wristbands Dispensed", "Passport Signups"};
    for (int venue = 0; venue < rows; ++venue) {
        const QString name = QStringLiteral("Venue %1 & <Co> (v%1)").arg(venue);
        for (const char *category : categories)
            summary.addRow(venue, name, QLatin1String(category), 10 + venue % 50, 1234.5 + venue);
    }
    summary.finish();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCA::Initializer cryptoInit;
    QApplication app(argc, argv);
    int rows = 0;
    int runs = 0;
    if (!ReportBenchArguments::read(app.arguments(), "bench_audit_report", &rows, &runs))
        return 2;

    QStandardItemModel table;
    QStandardItemModel header;
    fillTable(rows, &table, &header);
    ProxyModelWithHeaderModels proxy;
    proxy.setSourceModel(&table);
    proxy.setHorizontalHeaderModel(&header);
    proxy.sort(1, Qt::AscendingOrder);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AuditReport.pdf"));
    const QDateTime end = QDateTime::currentDateTime();
    return ReportBenchRuns::timeMedian("audit_report", rows, runs, path, [&] {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        AuditReportReportPrinter printer(&formatter);
        printer.printReport(toUtcDateTime(end.addDays(-7)), toUtcDateTime(end), &proxy, path.toStdString());
    });
}
