/*
 * Checks how an exported CSV body becomes mail recipients, and how a campaign's date window is
 * worked out. A body is cut into lines, a line into fields, and the fields go with their raw line
 * to readRow, which answers with an outcome and fills a JSON recipient, a record and a log line.
 * The reader remembers bookers and the children met earlier, so the tests that read rows build a
 * fresh one per data row and set its year first.
 */
#include "CampaignExportReader.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

namespace {
// A 17-field export row (with its line end) for a parent and a child.
QString row(const QString &first, const QString &last, const QString &email, const QString &child,
            const QString &born)
{
    QStringList fields;
    for (int i = 0; i < 17; ++i)
        fields.append(QString());
    fields[4] = first;
    fields[5] = last;
    fields[6] = email;
    fields[11] = child;
    fields[12] = born;
    // Column 16 holds the line end itself. Were it empty, the line would end in a comma and
    // splitCsvLine would give 16 fields, as it gives two for "a,b,".
    fields[16] = QStringLiteral("\n");
    return fields.join(',');
}
} // namespace

// Qt Test calls a slot once per row of the slot named like it with _data added. The column names
// and types set there must match the QFETCH lines of its partner.
class TestCampaignExportReader : public QObject
{
    Q_OBJECT

private slots:
    void splitCsvLine_data();
    void splitCsvLine();
    void linesKeepTheirEnds();
    void nulBytesKeepEveryRow_data();
    void nulBytesKeepEveryRow();
    void windows_data();
    void windows();
    void windowsNeverEndBeforeTheyStart();
    void rows_data();
    void rows();
    void testRewrites_data();
    void testRewrites();
};

void TestCampaignExportReader::splitCsvLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << "a,b,c\n" << QStringList{"a", "b", "c\n"};
    QTest::newRow("empty fields") << ",,x" << QStringList{"", "", "x"};
    // An empty field is kept before a comma but not at the very end: "a,b," gives two fields,
    // while ",,x" gives three.
    QTest::newRow("empty last field dropped") << "a,b," << QStringList{"a", "b"};
    QTest::newRow("quoted comma") << R"("Smith, J",x)" << QStringList{"Smith, J", "x"};
    QTest::newRow("doubled quote") << R"("say ""hi""",y)" << QStringList{R"(say "hi")", "y"};
    // A quote may open and close in the middle of a field and is itself removed. The comma here
    // lies between quotes, so it does not split.
    QTest::newRow("quote mid field") << R"(ab"c,d"e)" << QStringList{"abc,de"};
    QTest::newRow("line end as last field") << "a,\n" << QStringList{"a", "\n"};
}

void TestCampaignExportReader::splitCsvLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(CampaignExportReader::splitCsvLine(line), fields);
}

void TestCampaignExportReader::linesKeepTheirEnds()
{
    // A CRLF is reduced to a single \n, a blank line stays as an entry of its own, and a last line
    // without an end is returned as it is.
    QCOMPARE(CampaignExportReader::lines("a,b\r\nc\n\nd"), QStringList({"a,b\n", "c\n", "\n", "d"}));
    // A row whose last column is empty still has 17 fields thanks to its line end.
    QCOMPARE(CampaignExportReader::splitCsvLine(row("A", "B", "a@x", "C", "")).size(), 17);
}

void TestCampaignExportReader::nulBytesKeepEveryRow_data()
{
    // The export's bytes, and the child names read from its accepted rows in order.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("childNames");
    const QByteArray first = row("A", "One", "a@x.com", "Ann", "05/06/2013").toUtf8();
    const QByteArray second = row("B", "Two", "b@x.com", "Ben", "05/06/2014").toUtf8();
    const QByteArray third = row("C", "Three", "c@x.com", "Cat", "05/06/2015").toUtf8();
    QByteArray nulInName = row("A", "One", "a@x.com", "An", "05/06/2013").toUtf8();
    // The length 4 is needed because the literal holds a NUL: without it QByteArray would stop
    // after "A". The name becomes the three characters A, NUL, n, and the comma is put back behind
    // it.
    nulInName.replace("An,", QByteArray("A\0n,", 4));
    QTest::newRow("no NUL") << first + second + third << QStringList{"Ann", "Ben", "Cat"};
    QTest::newRow("NUL inside a field of the first row")
        << nulInName + second + third << QStringList{QString::fromUtf8("A\0n", 3), "Ben", "Cat"};
    QTest::newRow("NUL between rows")
        << first + QByteArray(1, '\0') + second + third
        << QStringList{"Ann", "Ben", "Cat"};
    QTest::newRow("NUL as the first byte")
        << QByteArray(1, '\0') + first + second + third << QStringList{"Ann", "Ben", "Cat"};
}

void TestCampaignExportReader::nulBytesKeepEveryRow()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, childNames);
    const QStringList lines = CampaignExportReader::lines(body);
    QCOMPARE(lines.size(), 3);
    CampaignExportReader reader;
    // Ages count from this year: births in 2013 to 2015 make 11, 10 and 9, which are accepted. A
    // fixed year keeps that true whenever the test runs.
    reader.setCurrentYear(2024);
    QStringList names;
    for (const QString &line : lines) {
        QJsonObject recipient;
        CampaignRecipient record;
        QString logLine;
        if (reader.readRow(CampaignExportReader::splitCsvLine(line), line, &recipient, &record,
                           &logLine)
            == CampaignExportReader::Accepted)
            names.append(record.childsName);
    }
    QCOMPARE(names, childNames);
}

void TestCampaignExportReader::windows_data()
{
    // The from and to dates carry only a month and a day; their year 2000 is not passed on. Where
    // from comes later in the year than to, the window starts in the year before: for 2024, 1
    // December to 31 January runs from 2023 into 2024.
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // 1 December 2023 is a Friday, 31 January 2024 a Wednesday.
    QTest::newRow("over the new year") << 2024 << QDate(2000, 12, 1) << QDate(2000, 1, 31) << QDate(2023, 12, 2)
                                       << QDate(2024, 2, 4);
    // 7 September 2024 is a Saturday, 15 September a Sunday: both kept.
    QTest::newRow("saturday to sunday") << 2024 << QDate(2000, 9, 7) << QDate(2000, 9, 15) << QDate(2024, 9, 7)
                                        << QDate(2024, 9, 15);
    // 8 September 2024 is a Sunday: six days on.
    QTest::newRow("sunday start") << 2024 << QDate(2000, 9, 8) << QDate(2000, 9, 15) << QDate(2024, 9, 14)
                                  << QDate(2024, 9, 15);
    // 1 January 2023 is a Sunday: the one-day window starts six days on, and ends the day after
    // instead of before it.
    QTest::newRow("one sunday") << 2023 << QDate(2000, 1, 1) << QDate(2000, 1, 1) << QDate(2023, 1, 7)
                                << QDate(2023, 1, 8);
    // 1 January 2022 is a Saturday: the one-day window is that weekend.
    QTest::newRow("one saturday") << 2022 << QDate(2000, 1, 1) << QDate(2000, 1, 1) << QDate(2022, 1, 1)
                                  << QDate(2022, 1, 2);
    // 6 January 2023 is a Friday: the weekend after it.
    QTest::newRow("one friday") << 2023 << QDate(2000, 1, 6) << QDate(2000, 1, 6) << QDate(2023, 1, 7)
                                << QDate(2023, 1, 8);
}

void TestCampaignExportReader::windows()
{
    QFETCH(int, year);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const auto window = CampaignExportReader::yearWindow(year, from.month(), from.day(), to.month(), to.day());
    QCOMPARE(window.first, first);
    QCOMPARE(window.second, last);
}

void TestCampaignExportReader::windowsNeverEndBeforeTheyStart()
{
    // Every from and to day of a year that starts on a Sunday: each window starts on a Saturday
    // and ends on a later Sunday that is on or after the chosen last day, by less than a week
    // unless the window is a single weekend.
    const int year = 2023;
    // Where to lies before from, as with 1 December to 31 January, the window begins in 2022 while
    // to still belongs to 2023, so window.second can be compared with to as it stands.
    for (QDate from(year, 1, 1); from.year() == year; from = from.addDays(1)) {
        for (QDate to(year, 1, 1); to.year() == year; to = to.addDays(1)) {
            const auto window = CampaignExportReader::yearWindow(year, from.month(), from.day(), to.month(), to.day());
            // A single weekend is let off the limit of a week because a lone Sunday needs it: 1
            // January to 1 January 2023 gives 7 to 8 January, whose end is seven days after to.
            const bool sound = window.first < window.second && window.first.dayOfWeek() == Qt::Saturday
                               && window.second.dayOfWeek() == Qt::Sunday && window.second >= to
                               && (to.daysTo(window.second) < 7 || window.first.daysTo(window.second) == 1);
            if (!sound)
                QFAIL(qPrintable(QStringLiteral("%1 to %2 gave %3 to %4")
                                     .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                                          window.first.toString(Qt::ISODate), window.second.toString(Qt::ISODate))));
        }
    }
}

void TestCampaignExportReader::rows_data()
{
    QTest::addColumn<QStringList>("bookers");
    QTest::addColumn<QStringList>("lines");
    // One outcome per line, in the same order and number, as rows() reads both lists with one
    // index. childNames has entries for the accepted lines only.
    QTest::addColumn<QList<int>>("outcomes");
    QTest::addColumn<QStringList>("childNames");

    // Age is the difference between the years: a birth on 31/12/2012 counts as 12 in 2024, even
    // before the birthday. A date in another form, such as 2013-06-05, or an empty one ends in the
    // same outcome as a child too old.
    QTest::newRow("ages 11 and 12, bad date")
        << QStringList() << QStringList{row("A", "One", "a@x.com", "Ann", "05/06/2013"),
                                        row("B", "Two", "b@x.com", "Ben", "31/12/2012"),
                                        row("C", "Three", "c@x.com", "Cat", "2013-06-05"),
                                        row("D", "Four", "d@x.com", "Dan", "")}
        << QList<int>{CampaignExportReader::Accepted, CampaignExportReader::IgnoredDueToAge,
                      CampaignExportReader::IgnoredDueToAge, CampaignExportReader::IgnoredDueToAge}
        << QStringList{"Ann"};
    // Booked this year in capitals: an earlier year's lower-case address still matches.
    QTest::newRow("booked in capitals")
        << QStringList{"Parent@Example.COM"} << QStringList{row("P", "Q", "PARENT@example.com", "Kid", "01/01/2020")}
        << QList<int>{CampaignExportReader::AlreadyBooked} << QStringList();
    // Children are remembered per address without regard to case, so the second line is the same
    // child again. Each further child is accepted with the names joined: the newest comes last
    // after "or", and the earlier ones run from the latest back, hence "Tot, Kid or Bub".
    QTest::newRow("same and second child")
        << QStringList() << QStringList{row("P", "Q", "p@x.com", "Kid", "01/01/2020"),
                                        row("P", "Q", "P@X.com", "Kid", "01/01/2020"),
                                        row("P", "Q", "p@x.com", "Tot", "01/01/2021"),
                                        row("P", "Q", "p@x.com", "Bub", "01/01/2022")}
        << QList<int>{CampaignExportReader::Accepted, CampaignExportReader::SameChild, CampaignExportReader::Accepted,
                      CampaignExportReader::Accepted}
        << QStringList{"Kid", "Kid or Tot", "Tot, Kid or Bub"};
    QTest::newRow("no address") << QStringList() << QStringList{row("P", "Q", "", "Kid", "01/01/2020")}
                                << QList<int>{CampaignExportReader::InvalidEmail} << QStringList();
}

void TestCampaignExportReader::rows()
{
    QFETCH(QStringList, bookers);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, outcomes);
    QFETCH(QStringList, childNames);
    CampaignExportReader reader;
    reader.setCurrentYear(2024);
    for (const QString &booker : bookers)
        reader.addBooker(booker);
    QStringList names;
    for (int i = 0; i < lines.size(); ++i) {
        QJsonObject recipient;
        CampaignRecipient record;
        QString logLine;
        const auto outcome = reader.readRow(CampaignExportReader::splitCsvLine(lines.at(i)), lines.at(i), &recipient,
                                            &record, &logLine);
        QCOMPARE(int(outcome), outcomes.at(i));
        QVERIFY(!logLine.isEmpty());
        if (outcome == CampaignExportReader::Accepted) {
            names.append(recipient.value("childs_name").toString());
            // The name is given twice, in the JSON and in the record; both must carry the joined
            // form, not just this row's own child.
            QCOMPARE(record.childsName, names.last());
            QCOMPARE(recipient.value("email").toString(), record.email);
            QCOMPARE(record.email, record.email.toLower());
        }
    }
    QCOMPARE(names, childNames);
}

void TestCampaignExportReader::testRewrites_data()
{
    QTest::addColumn<bool>("toAddress");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("toDomain");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("result");
    QTest::newRow("to an address") << true << "tester@example.invalid" << false << "" << "tester@example.invalid";
    // The text alone is enough: with neither flag set, a filled address or domain is still used.
    QTest::newRow("address without a domain") << false << "tester@example.invalid" << false << ""
                                              << "tester@example.invalid";
    QTest::newRow("to a domain") << false << "" << true << "test.invalid" << "parent@test.invalid";
    QTest::newRow("domain without the radio") << false << "" << false << "test.invalid" << "parent@test.invalid";
    QTest::newRow("nothing set") << false << "" << false << "" << QString();
}

void TestCampaignExportReader::testRewrites()
{
    QFETCH(bool, toAddress);
    QFETCH(QString, address);
    QFETCH(bool, toDomain);
    QFETCH(QString, domain);
    QFETCH(QString, result);
    CampaignExportReader reader;
    reader.setTestRewrite({true, toAddress, address, toDomain, domain});
    QString email = "parent@home.example";
    // rewrite changes the address in place and returns false when test mode has neither an address
    // nor a domain. What the address holds after a refusal is not checked.
    QCOMPARE(reader.rewrite(&email), !result.isNull());
    if (!result.isNull())
        QCOMPARE(email, result);
    // Outside test mode nothing changes.
    reader.setTestRewrite({});
    email = "parent@home.example";
    QVERIFY(reader.rewrite(&email));
    QCOMPARE(email, QStringLiteral("parent@home.example"));
}

TARN_TEST_MAIN(TestCampaignExportReader)
#include "tst_campaignexportreader.moc"
