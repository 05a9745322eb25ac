/*
 * Tests the backups dialog against a fake storage server that serves a bucket listing and the
 * objects in it. Before each run the server is reset and the deployment settings point at it; a
 * test then sets the replies and builds the dialog, which lists the bucket in its constructor. The
 * rows are read back from the tree view's model as plain records and compared with the expected
 * text, order and colour. Object names carry dates counted from today, because the highlight
 * depends on the day. Where a message box is expected, its answer is queued before the step that
 * opens it.
 */
#include "BackupsDlg.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "LocalTimeZone.h"
#include "ModalAnswerer.h"
#include "SeenMessageBox.h"
#include "TARNBackupProcess.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QBrush>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QPushButton>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

namespace {

// The foregrounds the rows are compared with: Green for a venue whose newest backup is later than
// yesterday, Red for a newest backup that is too small, Black for the rest.
const QColor Black(Qt::black);
const QColor Green(Qt::darkGreen);
const QColor Red(Qt::red);

// Gives the time part of an object name, yyyyMMdd followed by hhmm: stamp(1, "2359") is yesterday
// at 23:59. The day is counted back from today's local date, so the names keep their distance from
// the highlight day.
QString stamp(int daysAgo, const QString &time)
{
    return QDate::currentDate().addDays(-daysAgo).toString("yyyyMMdd") + time;
}

// North's newest backup is on the highlight day (yesterday), North Shore's the day after;
// Inland has none; one object belongs to a venue that is not shown.
QStringList bucket()
{
    // Tests pick these names by position: 0 and 1 are North's, newest first, 2 is North Shore's
    // and 3 has no venue among those shown. A new name belongs at the end.
    return {"tarn_north_" + stamp(1, "2359") + ".sql.gz", "tarn_north_" + stamp(2, "0100") + ".sql.gz",
            "tarn_northshore_" + stamp(0, "0001") + ".sql.gz", "tarn_archived_" + stamp(0, "0500")};
}

// Builds one reply of the storage's listing. The names go in without XML escaping, so a test name
// must hold no & or <. The truncated flag just announces that more follows; the names are written
// in full either way. The Size of 1 is a filler: the sizes the tests expect in the rows come from
// the replies for the objects themselves.
QByteArray listing(const QStringList &names, bool truncated = false)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                     "<Name>tarn-backups</Name><IsTruncated>";
    xml += truncated ? "true" : "false";
    xml += "</IsTruncated>";
    for (const QString &name : names)
        xml += "<Contents><Key>" + name.toUtf8() + "</Key><Size>1</Size></Contents>";
    return xml + "</ListBucketResult>";
}

VenueRecord venue(int id, const QString &name, const QString &userId)
{
    VenueRecord record;
    record.venueDbId = id;
    record.name = name;
    record.userId = userId;
    return record;
}

QMap<int, VenueRecord> venues()
{
    // The map runs by id: North, Inland, North Shore. The rows are expected as Inland, North,
    // North Shore, so an order left as the map gives it would be noticed.
    return {{3, venue(3, "North Shore", "nsh")}, {1, venue(1, "North", "nth")}, {2, venue(2, "Inland", "inl")}};
}

QColor colour(const QModelIndex &index)
{
    // A cell that sets no foreground gives a default QBrush, whose colour is black, so plain text
    // compares equal to Black.
    return index.data(Qt::ForegroundRole).value<QBrush>().color();
}

// One venue row as shown: its two texts, its colour, and its backup rows with their colours.
struct VenueRow
{
    QString venue;
    QString summary;
    // Invalid when the cells of the row differ in colour, so that it equals none of Black, Green
    // and Red and a comparison with any of them fails.
    QColor colour;
    QStringList backups;
    QList<QColor> backupColours;
};

QList<VenueRow> shownRows(BackupsDlg &dlg)
{
    // The model is taken from the view, so the rows come as the view has them: sorted, and without
    // those a filter removed.
    const QAbstractItemModel *model = dlg.findChild<QTreeView *>("treeViewVenueBackups")->model();
    QList<VenueRow> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex venueIndex = model->index(row, 0);
        // Column 0 holds the venue's name with its user id, column 1 the summary of its backups.
        // The colour is taken from the summary and checked against the name's below.
        VenueRow shown{venueIndex.data().toString(), model->index(row, 1).data().toString(),
                       colour(model->index(row, 1)), {}, {}};
        if (colour(venueIndex) != shown.colour)
            shown.colour = QColor(); // the two cells disagree
        for (int child = 0; child < model->rowCount(venueIndex); ++child) {
            // The backups are children of the venue's column 0 index, and their names stand in
            // column 1.
            const QModelIndex backup = model->index(child, 1, venueIndex);
            shown.backups.append(backup.data().toString());
            shown.backupColours.append(colour(backup));
        }
        rows.append(shown);
    }
    return rows;
}

} // namespace

// Lets a FakeReply be stored in a QVariant, which a test data column of that type and its QFETCH
// need.
Q_DECLARE_METATYPE(FakeReply)

class TestBackupsDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void nameParts_data();
    void nameParts();
    void venuesWithTheirBackups();
    void venueKeysAreComparedWhole_data();
    void venueKeysAreComparedWhole();
    void fileSizes_data();
    void fileSizes();
    void sizeIsAskedForTheWholeName_data();
    void sizeIsAskedForTheWholeName();
    void sizesNotFetchedAreOneWarning();
    void sizesNotFetchedAlikeAreToldOnce();
    void lastIsTheNewestByTheTimeInTheName_data();
    void lastIsTheNewestByTheTimeInTheName();
    void failedListingIsAWarningAndCountsNothing_data();
    void failedListingIsAWarningAndCountsNothing();
    void venuesSortingLateKeepTheirBackups();
    void filterKeepsTheVenueAndExpands();
    void readsWhole();

private:
    void serveBucket(const QStringList &names, const QMap<QString, FakeReply> &objects = {});

    // Shared by all the tests of the class, so replies and recorded requests would carry over from
    // one to the next without the reset in init().
    FakeHttpServer m_server;
};

// Qt Test runs this before every test function and every data row. All four settings are written
// again each time, so a row that blanks one of them, as "storage not configured" does, leaves
// nothing behind for the next.
void TestBackupsDlg::init()
{
    m_server.reset();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QLatin1String(TARNBackupProcess::EndpointKey), m_server.hostAndPort());
    config.setValue(QLatin1String(TARNBackupProcess::BucketKey), QStringLiteral("tarn-backups"));
    config.setValue(QLatin1String(TARNBackupProcess::AccessKeyIdKey), QStringLiteral("AKIDTEST"));
    config.setValue(QLatin1String(TARNBackupProcess::SecretKeyKey), QStringLiteral("storage-secret"));
}

void TestBackupsDlg::serveBucket(const QStringList &names, const QMap<QString, FakeReply> &objects)
{
    const QByteArray xml = listing(names);
    // The handler runs long after this call has returned, when the dialog asks, so it holds its
    // own copies of the listing and the objects.
    m_server.setHandler([xml, objects](const FakeRequest &request) {
        if (request.path == QLatin1String("/"))
            return FakeReply::ok(xml, "application/xml");
        // The path without its leading slash is the object's whole name, folders included. A name
        // that is listed but has no entry in objects is answered with 404, which is how a test
        // makes a size fetch fail.
        return objects.value(request.path.mid(1),
                             FakeReply::withStatus(404, "<Error><Code>NoSuchKey</Code></Error>"));
    });
}

// The first two columns pair a venue's name with the key made from it, the next two an object's
// name with the key read from it; a venue's backups are found where the two keys are equal. A null
// time stands for a name that holds no readable time.
void TestBackupsDlg::nameParts_data()
{
    QTest::addColumn<QString>("venueName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("objectKey");
    QTest::addColumn<QDateTime>("time");
    // "North  Shore Park" loses all three blanks and its capitals and gets the prefix:
    // tarn_northshorepark. 29 February checks that a leap day is read as a date.
    QTest::newRow("blanks removed, lower case")
        << "North  Shore Park" << "tarn_northshorepark" << "tarn_northshorepark_202402291530.sql.gz"
        << "tarn_northshorepark" << QDateTime(QDate(2024, 2, 29), QTime(15, 30), Qt::UTC);
    QTest::newRow("path before the name")
        << "Inland" << "tarn_inland" << "daily/tarn_inland_202312312359.sql" << "tarn_inland"
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC);
    QTest::newRow("no extension") << "Inland" << "tarn_inland" << "tarn_inland_202312312359"
                                  << "tarn_inland" << QDateTime(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC);
    // The time starts after the last underscore, not the first or second: what stands before it,
    // tarn_north_shore, is the key with its own underscore kept.
    QTest::newRow("underscore in the name")
        << "North_Shore" << "tarn_north_shore" << "tarn_north_shore_202401020304.sql.gz"
        << "tarn_north_shore" << QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    // The dot after "st" belongs to the key. Cutting an extension at the first dot of the name
    // would leave "tarn_st" and lose the time.
    QTest::newRow("dot in the name")
        << "St. Kilda" << "tarn_st.kilda" << "tarn_st.kilda_202401020304.sql.gz" << "tarn_st.kilda"
        << QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    // Here the one dot stands in the folder and the name itself has no extension, so the folder
    // has to go before a dot is taken for the start of one.
    QTest::newRow("dot in a folder") << "Inland" << "tarn_inland" << "v1.2/tarn_inland_202401020304"
                                     << "tarn_inland" << QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    // With no time in the name, the last underscore is the one after "tarn", so the key read is
    // "tarn", which differs from the venue's tarn_inland: such an object is not counted as
    // Inland's.
    QTest::newRow("no time part") << "Inland" << "tarn_inland" << "tarn_inland.sql" << "tarn"
                                  << QDateTime();
    // The key is still read when the part after the last underscore is no time; the time alone is
    // null.
    QTest::newRow("time that is no time") << "Inland" << "tarn_inland" << "tarn_inland_2023ab.sql"
                                          << "tarn_inland" << QDateTime();
    QTest::newRow("no underscore at all") << "Inland" << "tarn_inland" << "inland.sql" << ""
                                          << QDateTime();
    // The hour Sydney's clock skips (the test runs in Sydney) is a time of the name's clock.
    QTest::newRow("time in the gap") << "Inland" << "tarn_inland" << "tarn_inland_202610040230.sql"
                                     << "tarn_inland" << QDateTime(QDate(2026, 10, 4), QTime(2, 30), Qt::UTC);
}

void TestBackupsDlg::nameParts()
{
    QFETCH(QString, venueName);
    QFETCH(QString, key);
    QFETCH(QString, objectName);
    QFETCH(QString, objectKey);
    QFETCH(QDateTime, time);
    // Sets the zone for the rest of the function, so that a time wrongly read as local time would
    // differ from the expected UTC one.
    const LocalTimeZone zone("Australia/Sydney");
    QCOMPARE(BackupsDlg::venueKey(venueName), key);
    QCOMPARE(BackupsDlg::backupKey(objectName), objectKey);
    const QDateTime read = BackupsDlg::backupTime(objectName);
    QCOMPARE(read, time);
    // QDateTimes are equal when they mean the same moment, whatever zone they are held in: 02:30
    // UTC on 4 October 2026 equals 13:30 in Sydney. Comparing the text as well pins the clock
    // reading and the UTC mark.
    QCOMPARE(read.toString(Qt::ISODate), time.toString(Qt::ISODate));
}

void TestBackupsDlg::venuesWithTheirBackups()
{
    serveBucket(bucket());
    BackupsDlg dlg(venues());
    // The backups of the venues shown are counted; that of a venue not shown is not.
    QCOMPARE(dlg.findChild<QLabel *>("labelNumBackups")->text(), QStringLiteral("3"));
    // The constructor has read the listing by itself, in one request; opening the dialog asks for
    // no object's size.
    QCOMPARE(m_server.requestCount(), 1);

    const QList<VenueRow> rows = shownRows(dlg);
    QCOMPARE(rows.size(), 3);
    // The rows stand in the order of the venue names. A venue without backups still has its row,
    // in black and with no children.
    QCOMPARE(rows.at(0).venue, QStringLiteral("Inland (inl)"));
    QCOMPARE(rows.at(0).summary, QStringLiteral("Backups - 0 (Last <None>)"));
    QCOMPARE(rows.at(0).colour, Black);
    QVERIFY(rows.at(0).backups.isEmpty());

    // North's key is part of North Shore's, yet North lists only its own backups, newest
    // first; the newest is on the highlight day, so nothing is highlighted.
    const QStringList north = bucket().mid(0, 2);
    QCOMPARE(rows.at(1).venue, QStringLiteral("North (nth)"));
    QCOMPARE(rows.at(1).summary, "Backups - 2 (Last " + north.first() + ")");
    QCOMPARE(rows.at(1).colour, Black);
    QCOMPARE(rows.at(1).backups, north);
    QCOMPARE(rows.at(1).backupColours, (QList<QColor>{Black, Black}));

    // North Shore's newest is the day after the highlight day: the venue and its backups are green.
    QCOMPARE(rows.at(2).venue, QStringLiteral("North Shore (nsh)"));
    QCOMPARE(rows.at(2).summary, "Backups - 1 (Last " + bucket().at(2) + ")");
    QCOMPARE(rows.at(2).colour, Green);
    QCOMPARE(rows.at(2).backupColours, QList<QColor>{Green});
}

void TestBackupsDlg::venueKeysAreComparedWhole_data()
{
    QTest::addColumn<QStringList>("venueNames");
    QTest::addColumn<QStringList>("objects");
    // Per venue row in the order shown: "<number of backups> <black|green>".
    QTest::addColumn<QStringList>("expected");
    // "Total Backups Found:", each backup counted once.
    QTest::addColumn<QString>("total");
    // tarn_north is the beginning of tarn_north_shore, so matching by prefix would give North
    // three backups and turn it green. North's own backup is two days old, before the highlight
    // day, hence black.
    QTest::newRow("one key begins another at an underscore")
        << QStringList{"North", "North_Shore"}
        << QStringList{"tarn_north_shore_" + stamp(0, "0100") + ".sql.gz",
                       "tarn_north_shore_" + stamp(3, "0100") + ".sql.gz",
                       "tarn_north_" + stamp(2, "0100") + ".sql.gz"}
        << QStringList{"1 black", "2 green"} << "3";
    // "St" sorts before "St. Kilda", so its row comes first although its name is given second. The
    // object's key is tarn_st.kilda, and tarn_st, which ends where the dot begins, must not take
    // it.
    QTest::newRow("a dot in the key")
        << QStringList{"St. Kilda", "St"} << QStringList{"tarn_st.kilda_" + stamp(0, "0100") + ".sql.gz"}
        << QStringList{"0 black", "1 green"} << "1";
    // The venue's key is tarn_shore. The second object holds that text in its middle, yet the key
    // read from it is old_tarn_shore, so neither object counts.
    QTest::newRow("a key inside another key")
        << QStringList{"Shore"} << QStringList{"tarn_northshore_" + stamp(0, "0100"),
                                               "old_tarn_shore_" + stamp(0, "0100")}
        << QStringList{"0 black"} << "0";
    // The folder is no part of the key, so the backup counts for Inland, and the time in its name
    // still makes the row green.
    QTest::newRow("backups in a folder")
        << QStringList{"Inland"} << QStringList{"daily/tarn_inland_" + stamp(0, "0100") + ".sql"}
        << QStringList{"1 green"} << "1";
    // Both venues' keys are "tarn_northshore": each lists the two backups, which the total
    // counts once.
    QTest::newRow("two venues with one key")
        << QStringList{"Northshore", "North Shore"}
        << QStringList{"tarn_northshore_" + stamp(0, "0100") + ".sql.gz",
                       "tarn_northshore_" + stamp(3, "0100") + ".sql.gz",
                       "tarn_north_" + stamp(2, "0100") + ".sql.gz"}
        << QStringList{"2 green", "2 green"} << "2";
}

void TestBackupsDlg::venueKeysAreComparedWhole()
{
    QFETCH(QStringList, venueNames);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, expected);
    QFETCH(QString, total);
    QMap<int, VenueRecord> shown;
    // Ids start at 1 and follow the order of the names given, which need not be the order of the
    // rows; the expected list follows the rows.
    for (int id = 0; id < venueNames.size(); ++id)
        shown.insert(id + 1, venue(id + 1, venueNames.at(id), QStringLiteral("u%1").arg(id)));
    serveBucket(objects);
    BackupsDlg dlg(shown);
    QStringList seen;
    for (const VenueRow &row : shownRows(dlg)) {
        // Split at blanks, "Backups - 2 (Last ...)" has the fields "Backups", "-" and "2", so
        // field 2 is the number of backups.
        const QString count = row.summary.section(QLatin1Char(' '), 2, 2);
        // "mixed" covers whatever is neither green nor black, such as the invalid colour of a row
        // whose cells differ. No expected value uses it, so such a row fails the comparison.
        seen.append(count + (row.colour == Green ? " green" : row.colour == Black ? " black" : " mixed"));
        // The number told in the summary has to match the child rows, and each child has to be an
        // object the server listed.
        QCOMPARE(row.backups.size(), count.toInt());
        for (const QString &backup : row.backups)
            QVERIFY2(objects.contains(backup), qPrintable(backup));
    }
    QCOMPARE(seen, expected);
    QCOMPARE(dlg.findChild<QLabel *>("labelNumBackups")->text(), total);
}

// North Shore's newest backup is from today, so its row is green unless the size overrules it. A
// size of -1 leaves its object off the server; boxes is the number of warnings expected.
void TestBackupsDlg::fileSizes_data()
{
    QTest::addColumn<int>("northShoreBytes");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<QColor>("northShoreColour");
    QTest::addColumn<int>("boxes");
    // These two rows hold the limit between them: 9999 bytes turns the venue red, 10000 bytes
    // leaves it green.
    QTest::newRow("9999 bytes") << 9999 << " 9999 bytes" << Red << 0;
    QTest::newRow("10000 bytes") << 10000 << " 10000 bytes" << Green << 0;
    // A size that was not fetched is told and reads as such, neither as a size nor as small.
    QTest::newRow("size not read") << -1 << " size not read" << Green << 1;
}

void TestBackupsDlg::fileSizes()
{
    QFETCH(int, northShoreBytes);
    QFETCH(QString, sizeText);
    QFETCH(QColor, northShoreColour);
    QFETCH(int, boxes);
    // North's newest backup is 20000 bytes in every row, so what changes from row to row is North
    // Shore's alone.
    QMap<QString, FakeReply> objects{{bucket().at(0), FakeReply::ok(QByteArray(20000, 'x'))}};
    if (northShoreBytes >= 0)
        objects.insert(bucket().at(2), FakeReply::ok(QByteArray(northShoreBytes, 'x')));
    serveBucket(bucket(), objects);
    BackupsDlg dlg(venues());
    // Building the dialog has already made a listing request. The reset drops it from the record,
    // so the requests compared below are those the button causes; the bucket then has to be served
    // again.
    m_server.reset();
    serveBucket(bucket(), objects);

    ModalAnswerer answerer;
    // The answers are queued before the click because the box opens while the click is still being
    // handled, and the titles are compared as soon as it returns.
    for (int box = 0; box < boxes; ++box)
        answerer.pressButton(QMessageBox::Ok);
    dlg.findChild<QPushButton *>("pushButtonRefreshWithFileSizes")->click();
    QStringList expectedBoxes;
    for (int box = 0; box < boxes; ++box)
        expectedBoxes.append(QStringLiteral("Backup Result"));
    QCOMPARE(answerer.seenTitles(), expectedBoxes);

    // One object asked for per venue with backups, its newest only.
    QStringList asked;
    for (const FakeRequest &request : m_server.requests())
        asked.append(request.path);
    // The listing is read anew first, then North's newest and North Shore's newest. North's older
    // backup is not asked for, and Inland, which has none, causes no request.
    QCOMPARE(asked, (QStringList{"/", "/" + bucket().at(0), "/" + bucket().at(2)}));

    QList<VenueRow> rows = shownRows(dlg);
    QCOMPARE(rows.at(0).summary, QStringLiteral("Backups - 0 (Last <None>)"));
    QCOMPARE(rows.at(1).summary, "Backups - 2 (Last " + bucket().at(0) + ") 20000 bytes");
    // North's size is well above the limit and its newest backup is from the highlight day itself,
    // so a good size does not turn the row green.
    QCOMPARE(rows.at(1).colour, Black);
    QCOMPARE(rows.at(2).summary, "Backups - 1 (Last " + bucket().at(2) + ")" + sizeText);
    QCOMPARE(rows.at(2).colour, northShoreColour);
    // The backup rows keep the highlight of the day whatever the size.
    QCOMPARE(rows.at(2).backupColours, QList<QColor>{Green});

    // A plain refresh drops the sizes again.
    dlg.findChild<QPushButton *>("pushButtonRefresh")->click();
    rows = shownRows(dlg);
    QCOMPARE(rows.at(2).summary, "Backups - 1 (Last " + bucket().at(2) + ")");
    QCOMPARE(rows.at(2).colour, Green);
}

// The newest backup's name holds what a URL would take for a separator ("?", "#", "/", "%"),
// a blank or a four-byte character: its size is asked for by the whole name, one encoded
// segment signed as the storage's rules say, and the row shows that backup's size, never that
// of another backup the cut name reaches.
void TestBackupsDlg::sizeIsAskedForTheWholeName_data()
{
    // The names given here end in 2099-12-31 03:00, later than the backup of today that the test
    // adds, so the odd name is the newest and its size is the one asked for.
    QTest::addColumn<QString>("newest");
    // The path as sent, written out from the storage's rule: every character outside
    // A-Za-z0-9-_.~ percent-encoded.
    QTest::addColumn<QByteArray>("sentPath");
    // Sent as it is, the name would end at the question mark, and the path left,
    // tarn_parramatta_202612170300, looks like a backup of its own.
    QTest::newRow("question mark and slash")
        << "tarn_parramatta_202612170300?/tarn_parramatta_209912310300"
        << QByteArray("/tarn_parramatta_202612170300%3F%2Ftarn_parramatta_209912310300");
    QTest::newRow("hash") << "a#b/tarn_parramatta_209912310300" << QByteArray("/a%23b%2Ftarn_parramatta_209912310300");
    // Sent with a plain slash, the two dots could be resolved away as a parent folder, leaving
    // /tarn_parramatta_209912310300, another object's name. As %2F the slash is a character of the
    // name.
    QTest::newRow("two dots as a folder")
        << "../tarn_parramatta_209912310300" << QByteArray("/..%2Ftarn_parramatta_209912310300");
    // The percent sign itself becomes %25, so "50%41" is sent as 50%2541. Left alone, %41 would be
    // decoded to the letter A and the name would read 50A.
    QTest::newRow("percent") << "50%41/tarn_parramatta_209912310300" << QByteArray("/50%2541%2Ftarn_parramatta_209912310300");
    QTest::newRow("blank") << "daily copies/tarn_parramatta_209912310300"
                           << QByteArray("/daily%20copies%2Ftarn_parramatta_209912310300");
    // U+1F388 is the four bytes F0 9F 8E 88 in UTF-8, and each byte is encoded by itself.
    QTest::newRow("four-byte character") << QStringLiteral("\U0001F388/tarn_parramatta_209912310300")
                                         << QByteArray("/%F0%9F%8E%88%2Ftarn_parramatta_209912310300");
}

void TestBackupsDlg::sizeIsAskedForTheWholeName()
{
    QFETCH(QString, newest);
    QFETCH(QByteArray, sentPath);
    const QString today = QStringLiteral("tarn_parramatta_") + stamp(0, "0300");
    const QStringList names{newest, today};
    // The two backups differ in size, 15000 and 42500 bytes, so the row shows which of them was
    // really fetched.
    serveBucket(names, {{newest, FakeReply::ok(QByteArray(15000, 'x'))}, {today, FakeReply::ok(QByteArray(42500, 'x'))}});
    BackupsDlg dlg({{4, venue(4, "Parramatta", "par")}});
    m_server.reset();
    serveBucket(names, {{newest, FakeReply::ok(QByteArray(15000, 'x'))}, {today, FakeReply::ok(QByteArray(42500, 'x'))}});

    ModalAnswerer answerer;
    // No box is expected. The queued answer closes one that opens all the same, and the next check
    // then fails with that box's text instead of the test waiting on it.
    answerer.pressButton(QMessageBox::Ok);
    dlg.findChild<QPushButton *>("pushButtonRefreshWithFileSizes")->click();
    QCOMPARE(answerer.seenTexts(), QStringList());

    const QList<FakeRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 2);
    // Request 0 is the listing, request 1 the size.
    const FakeRequest &size = requests.at(1);
    QCOMPARE(size.path, QLatin1Char('/') + newest);
    // The path is compared decoded above and here as it was sent, since a decoded path cannot tell
    // %2F from a plain slash. The part from the question mark on is the signed query.
    QCOMPARE(size.target.left(size.target.indexOf('?')), sentPath);
    // What the storage checks: the signature of the same encoded key after the bucket.
    const QByteArray expires = size.query.queryItemValue(QStringLiteral("Expires")).toLatin1();
    // The expiry time is part of the signed text, so it is read back from the request. The
    // signature is computed here from the expected path, not from the one sent, so encoding the
    // key differently for signing and for sending is noticed.
    const QByteArray signature = QMessageAuthenticationCode::hash(
                                     "GET\n\n\n" + expires + "\n/tarn-backups" + sentPath, "storage-secret",
                                     QCryptographicHash::Sha1)
                                     .toBase64();
    // Base64 can hold +, / and =, which may arrive percent-encoded in a query, so the value is
    // decoded fully before the comparison.
    QCOMPARE(size.query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyDecoded).toLatin1(), signature);

    const QList<VenueRow> rows = shownRows(dlg);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).summary, "Backups - 2 (Last " + newest + ") 15000 bytes");
}

// Every size fetch failing: one warning names each venue whose size was not read, and no row
// shows a size, a "-1" or the red of a small backup.
void TestBackupsDlg::sizesNotFetchedAreOneWarning()
{
    serveBucket(bucket());
    BackupsDlg dlg(venues());
    m_server.reset();
    const QByteArray listingXml = listing(bucket());
    // The listing is answered as usual and every other path with 503, so the venues and their
    // backups are known and just the sizes fail.
    m_server.setHandler([listingXml](const FakeRequest &request) {
        if (request.path == QLatin1String("/"))
            return FakeReply::ok(listingXml, "application/xml");
        return FakeReply::withStatus(503, "<Error><Code>SlowDown</Code></Error>");
    });

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dlg.findChild<QPushButton *>("pushButtonRefreshWithFileSizes")->click();
    // Room for a second box to open, were one shown.
    QTest::qWait(100);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Backup Result")});
    QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
    // The box's text and its details are searched together, so this test does not fix which of the
    // two holds a message.
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    // Inland is left out: with no backups it has no size to read.
    for (const QString &name : {QStringLiteral("North"), QStringLiteral("North Shore")})
        QVERIFY2(told.contains(QStringLiteral("The size of the newest backup of %1 could not be read.").arg(name)),
                 qPrintable(told));
    // The status as a whole phrase: a bare number could stand in a backup's name or a port.
    QVERIFY2(told.contains(QStringLiteral("HTTP status 503")), qPrintable(told));

    const QList<VenueRow> rows = shownRows(dlg);
    // Both rows keep the colour they have without sizes: black for North, whose newest backup is
    // from yesterday, and green for North Shore, whose newest is from today.
    QCOMPARE(rows.at(1).summary, "Backups - 2 (Last " + bucket().at(0) + ") size not read");
    QCOMPARE(rows.at(1).colour, Black);
    QCOMPARE(rows.at(2).summary, "Backups - 1 (Last " + bucket().at(2) + ") size not read");
    QCOMPARE(rows.at(2).colour, Green);
    for (const VenueRow &row : rows)
        QVERIFY2(!row.summary.contains(QStringLiteral("-1")), qPrintable(row.summary));
}

// The sizes of several venues failing alike: the warning's summary names every venue and the
// storage's answer once, with no address in it; the addresses stand in the details.
void TestBackupsDlg::sizesNotFetchedAlikeAreToldOnce()
{
    // As many as a box holds in its summary on this screen, smaller than the program's smallest.
    const QStringList names = {"Albany", "Bunbury", "Cairns", "Perth"};
    QMap<int, VenueRecord> many;
    QStringList objects;
    for (int i = 0; i < names.size(); ++i) {
        many.insert(i + 1, venue(i + 1, names.at(i), names.at(i).left(3).toLower()));
        // The object's name is built with the dialog's own venueKey, so it belongs to the venue by
        // construction: Albany gives tarn_albany_ followed by yesterday's date and 2359.
        objects << BackupsDlg::venueKey(names.at(i)) + QLatin1Char('_') + stamp(1, "2359") + ".sql.gz";
    }
    const QByteArray listingXml = listing(objects);
    m_server.setHandler([listingXml](const FakeRequest &request) {
        if (request.path == QLatin1String("/"))
            return FakeReply::ok(listingXml, "application/xml");
        return FakeReply::withStatus(503, "<Error><Code>SlowDown</Code></Error>");
    });
    BackupsDlg dlg(many);
    // The click below goes through the window system, so the window must be on the screen before
    // it.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    ModalAnswerer answerer;
    SeenMessageBox seen;
    // The box is gone by the time the checks run, so its text, details and size are noted in seen
    // while it is open. For that seen has to live as long as the answerer may use it.
    answerer.handle(noteMessageBox(&seen));
    UserDuringWork::click(dlg.findChild<QPushButton *>("pushButtonRefreshWithFileSizes"));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTitles(), QStringList{QStringLiteral("Backup Result")}, TestBudgets::AnsweredCallMs);
    const QString summary = seen.text;
    const QString details = seen.details;
    QVERIFY2(seen.fitsScreen(), qPrintable(seen.sizeText()));
    for (const QString &name : names)
        QVERIFY2(summary.contains(QStringLiteral("The size of the newest backup of %1 could not be read.").arg(name)),
                 qPrintable(summary + QStringLiteral("\n") + seen.sizeText()));
    // Four fetches fail with the same status, yet the summary gives the status once for all of
    // them.
    QCOMPARE(summary.count(QStringLiteral("HTTP status 503")), 1);
    QVERIFY2(!summary.contains(QStringLiteral("://")), qPrintable(summary));
    for (const QString &object : qAsConst(objects))
        QVERIFY2(details.contains(QLatin1Char('/') + object), qPrintable(details));
}

// The objects are in the order the server lists them, and the expected order differs from it
// wherever the times do. The colour follows the newest backup's day.
void TestBackupsDlg::lastIsTheNewestByTheTimeInTheName_data()
{
    QTest::addColumn<QStringList>("objects");
    // North's backups as shown, newest first.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QColor>("northColour");
    // By name "daily" sorts before "weekly", while by time the daily backup is two days newer.
    // Taking the last name in order as the newest would pick the wrong one and leave the venue
    // black.
    const QString weekly = "weekly/tarn_north_" + stamp(2, "0108") + ".sql.gz";
    const QString daily = "daily/tarn_north_" + stamp(0, "0108") + ".sql.gz";
    QTest::newRow("folders that sort against the time") << QStringList{weekly, daily} << QStringList{daily, weekly}
                                                       << Green;
    const QString old = "tarn_north_" + stamp(3, "0100") + ".sql.gz";
    // The folder sorts before "tarn_", so this name comes first in the alphabet although it is the
    // newest by three days.
    const QString archived = "archive/tarn_north_" + stamp(0, "2300") + ".sql.gz";
    QTest::newRow("a folder and none") << QStringList{old, archived} << QStringList{archived, old} << Green;
    const QString yesterday = "tarn_north_" + stamp(1, "0100") + ".sql.gz";
    // The newest is in folder b, between a and c, so neither rising nor falling order of the whole
    // names gives the expected list.
    QTest::newRow("times in order, across folders")
        << QStringList{"b/" + yesterday, "a/tarn_north_" + stamp(2, "0100"), "c/tarn_north_" + stamp(3, "0100")}
        << QStringList{"b/" + yesterday, "a/tarn_north_" + stamp(2, "0100"), "c/tarn_north_" + stamp(3, "0100")}
        << Black;
    // A name without a time cannot be told to be newer than any other: it comes last.
    QTest::newRow("a name without a time")
        << QStringList{"tarn_north_latest.sql.gz", yesterday, "tarn_north_current.sql.gz"}
        << QStringList{yesterday, "tarn_north_latest.sql.gz", "tarn_north_current.sql.gz"} << Black;
}

void TestBackupsDlg::lastIsTheNewestByTheTimeInTheName()
{
    QFETCH(QStringList, objects);
    QFETCH(QStringList, shown);
    QFETCH(QColor, northColour);
    serveBucket(objects);
    BackupsDlg dlg(venues());
    // Row 1 is North: Inland sorts before it. The name is checked next, so a change in the order
    // of the rows fails there and not in a puzzling way further down.
    const VenueRow north = shownRows(dlg).at(1);
    QCOMPARE(north.venue, QStringLiteral("North (nth)"));
    QCOMPARE(north.summary, QStringLiteral("Backups - %1 (Last %2)").arg(shown.size()).arg(shown.first()));
    QCOMPARE(north.backups, shown);
    QCOMPARE(north.colour, northColour);
}

void TestBackupsDlg::failedListingIsAWarningAndCountsNothing_data()
{
    // missingSetting names a setting to blank before the dialog is built, and status is a text the
    // warning must hold. An empty string in either column skips that step or check.
    QTest::addColumn<FakeReply>("listingReply");
    QTest::addColumn<QString>("missingSetting");
    QTest::addColumn<QString>("status");
    QTest::newRow("refused") << FakeReply::withStatus(
        403, "<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>") << QString()
                             << "HTTP status 403";
    QTest::newRow("server error") << FakeReply::withStatus(500, "<Error><Code>InternalError</Code></Error>")
                                  << QString() << "HTTP status 500";
    // The reply says more follows, then breaks off without a transport error.
    const QByteArray truncated = listing(bucket(), true);
    // The cut falls eight characters into North Shore's name, so the document ends in
    // "<Key>tarn_nor". North's two names before it are complete, and the test demands that even
    // these are not counted.
    QTest::newRow("listing that breaks off")
        << FakeReply::ok(truncated.left(truncated.indexOf(bucket().at(2).toUtf8()) + 8), "application/xml")
        << QString() << QString();
    // The reply itself is a good listing, so the failure can come from nothing but the blanked
    // secret key.
    QTest::newRow("storage not configured") << FakeReply::ok(listing(bucket()), "application/xml")
                                            << QString::fromLatin1(TARNBackupProcess::SecretKeyKey) << QString();
    // Answered with status 200, a document that is no listing holds no backups to count.
    QTest::newRow("error document under 200")
        << FakeReply::ok("<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>", "application/xml")
        << QString() << "AccessDenied";
    QTest::newRow("sign-in page under 200")
        << FakeReply::ok("<html><body><form action=\"/login\">Sign in</form></body></html>", "text/html")
        << QString() << "not a listing";
}

void TestBackupsDlg::failedListingIsAWarningAndCountsNothing()
{
    QFETCH(FakeReply, listingReply);
    QFETCH(QString, missingSetting);
    QFETCH(QString, status);
    if (!missingSetting.isEmpty())
        DeploymentConfig::instance().setValue(missingSetting, QString());
    // Used for whatever path is asked, as no handler is set in this test yet.
    m_server.setDefaultReply(listingReply);
    ModalAnswerer answerer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Answered by a handler of its own, which notes the icon before it presses OK. It must be
    // queued before the dialog is built, since the listing fails, and the box opens, inside the
    // constructor.
    answerer.handle([&icon](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY2(box, qPrintable(widget->metaObject()->className()));
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    BackupsDlg dlg(venues());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Backup Result")});
    QCOMPARE(icon, QMessageBox::Warning);
    const QString reason = answerer.seenTexts().first();
    QVERIFY(!reason.isEmpty());
    // The text is meant for the user's eyes, so the storage's secret must not appear in it,
    // whichever way the listing failed.
    QVERIFY(!reason.contains(QStringLiteral("storage-secret")));
    // A missing setting is told by its key, so that the reader knows which one to fill in.
    if (!missingSetting.isEmpty())
        QVERIFY2(reason.contains(missingSetting), qPrintable(reason));
    const QString told = reason + QLatin1Char('\n') + answerer.seenDetails().value(0);
    if (!status.isEmpty())
        QVERIFY2(told.contains(status), qPrintable(told));

    // Nothing was read, so nothing is counted: no total, no venue without backups.
    QCOMPARE(dlg.findChild<QLabel *>("labelNumBackups")->text(), QStringLiteral("Not read"));
    const QList<VenueRow> rows = shownRows(dlg);
    // The venues keep their rows after a failed listing. The summary differs from the "Backups - 0
    // (Last <None>)" of a venue that truly has none.
    QCOMPARE(rows.size(), 3);
    for (const VenueRow &row : rows) {
        QCOMPARE(row.summary, QStringLiteral("Backups could not be read"));
        QVERIFY(row.backups.isEmpty());
    }

    // Once the storage answers, a refresh shows the backups again.
    DeploymentConfig::instance().setValue(QLatin1String(TARNBackupProcess::SecretKeyKey),
                                          QStringLiteral("storage-secret"));
    // The secret set just above matters for the row that blanked it; for the others the change is
    // this handler, which now answers in place of the default reply. The same dialog has to
    // recover without being built again.
    serveBucket(bucket());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    UserDuringWork::click(dlg.findChild<QPushButton *>("pushButtonRefresh"));
    QCOMPARE(dlg.findChild<QLabel *>("labelNumBackups")->text(), QStringLiteral("3"));
    QCOMPARE(shownRows(dlg).at(0).summary, QStringLiteral("Backups - 0 (Last <None>)"));
}

// The storage answers at most 1000 names a reply, in name order: the venues whose names
// come late are on the later replies.
void TestBackupsDlg::venuesSortingLateKeepTheirBackups()
{
    QStringList names;
    for (int day = 0; day < 1200; ++day)
        names.append("tarn_inland_" + QDate(2020, 1, 1).addDays(day).toString("yyyyMMdd") + "0100.sql.gz");
    names.append("tarn_north_" + stamp(0, "0100") + ".sql.gz");
    // Sorted by name, Inland's 1200 backups fill positions 0 to 1199 and North's single one is
    // last, at 1200.
    names.sort();
    m_server.setHandler([names](const FakeRequest &request) {
        const QString marker = request.query.queryItemValue(QStringLiteral("marker"), QUrl::FullyDecoded);
        // A reply starts after the name given as marker. The first request has none and gets names
        // 0 to 999; a marker of names.at(999) makes first 1000, and the remaining 201 names
        // follow.
        const int first = marker.isEmpty() ? 0 : names.indexOf(marker) + 1;
        const QStringList page = names.mid(first, 1000);
        // More follows while names remain past this page: 0 + 1000 < 1201 is true for the first
        // reply, 1000 + 201 < 1201 false for the second, which ends the reading.
        return FakeReply::ok(listing(page, first + page.size() < names.size()), "application/xml");
    });
    BackupsDlg dlg(venues());
    QCOMPARE(dlg.findChild<QLabel *>("labelNumBackups")->text(), QStringLiteral("1201"));
    QCOMPARE(m_server.requestCount(), 2);
    const QList<VenueRow> rows = shownRows(dlg);
    // Position 1199 holds Inland's latest day, which is on the second reply, so both replies have
    // to be joined before the newest is chosen.
    QCOMPARE(rows.at(0).summary, "Backups - 1200 (Last " + names.at(1199) + ")");
    QCOMPARE(rows.at(1).summary, "Backups - 1 (Last " + names.last() + ")");
    QCOMPARE(rows.at(1).colour, Green);
}

void TestBackupsDlg::filterKeepsTheVenueAndExpands()
{
    serveBucket(bucket());
    BackupsDlg dlg(venues());
    auto *tree = dlg.findChild<QTreeView *>("treeViewVenueBackups");
    // The filter ignores case, takes * for any run of characters and the bracket as a plain
    // character. "NORTH*(nsh" therefore fits "North Shore (nsh)" but not "North (nth)", and the
    // bracket left open does no harm.
    dlg.findChild<QLineEdit *>("lineEditVenueFilter")->setText("NORTH*(nsh");
    QCOMPARE(tree->model()->rowCount(), 1);
    const QModelIndex northShore = tree->model()->index(0, 0);
    QCOMPARE(northShore.data().toString(), QStringLiteral("North Shore (nsh)"));
    // The venue left by the filter is opened as well, so its backups are in sight without a
    // further click.
    QVERIFY(tree->isExpanded(northShore));
}

void TestBackupsDlg::readsWhole()
{
    serveBucket(bucket());
    BackupsDlg dlg(venues());
    // The dialog is shown and exposed before the check, so that its controls have been laid out at
    // the sizes a user sees.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    TARN_VERIFY_READS_WHOLE(&dlg);
}

// The test class is declared in a .cpp file with Q_OBJECT, so the code moc generates for it is
// included at the end, after the class is complete.
TARN_TEST_MAIN(TestBackupsDlg)
#include "tst_BackupsDlg.moc"
