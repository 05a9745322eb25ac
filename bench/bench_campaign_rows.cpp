// Splits and filters a campaign run's export rows against this year's bookers, as the run
// does for one window: prints "campaign_rows_<rows>: N ms".

#include "CampaignExportReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

// The whole export body is built before the timer starts, so the figure covers registering the
// bookers, splitting the body into lines and fields, and reading each row.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rowCount = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 50000;
    const int bookerCount = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 5000;

    QByteArray body = "Id,Date,Time,Package,First,Last,Email,Phone,Guests,Paid,Status,Child,Born,Notes,A,B,\n";
    for (int i = 0; i < rowCount; ++i) {
        // The quoted comma and the doubled quotes give the splitter both quoting cases. Addresses
        // repeat halfway: with 50000 rows, row 25001 is Parent0 again. Birth years run from 2010
        // to 2024.
        body += QStringLiteral("%1,2023-05-06,10:00,\"Gold, with food\",First%1,Last%1,Parent%2@Example.com,0400,12,"
                               "100.00,ok,Child%1,%3/05/20%4,\"said \"\"hi\"\"\",,,\n")
                    .arg(i)
                    .arg(i % (rowCount / 2 + 1))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(10 + i % 15)
                    .toUtf8();
    }

    QElapsedTimer timer;
    timer.start();
    CampaignExportReader reader;
    reader.setCurrentYear(2024);
    // Bookers take every third number in lower case, parent0, parent3 and so on, while the rows
    // spell the same addresses with capitals.
    for (int i = 0; i < bookerCount; ++i)
        reader.addBooker(QStringLiteral("parent%1@example.com").arg(i * 3));
    int accepted = 0;
    bool header = true;
    for (const QString &line : CampaignExportReader::lines(body)) {
        const QStringList fields = CampaignExportReader::splitCsvLine(line);
        if (fields.size() != CampaignExportReader::FieldCount)
            continue;
        // The header is the first line with the expected field count; lines dropped above do not
        // use up the flag.
        if (header) {
            header = false;
            continue;
        }
        QJsonObject recipient;
        CampaignRecipient record;
        QString logLine;
        if (reader.readRow(fields, line, &recipient, &record, &logLine) == CampaignExportReader::Accepted)
            ++accepted;
    }
    const qint64 elapsed = timer.elapsed();
    QTextStream(stdout) << "campaign_rows_" << rowCount << ": " << elapsed << " ms\n"
                        << "campaign_rows_accepted: " << accepted << " rows\n";
    return 0;
}
