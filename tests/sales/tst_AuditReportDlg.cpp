#include "AuditReportDlg.h"
#include "AuditSummaryTable.h"
#include "AuditTestFixture.h"
#include "CallByName.h"
#include "CodePlaces.h"
#include "CutOffControls.h"
#include "HiddenTable.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "ReportPdfOutput.h"
#include "SeenMessageBox.h"
#include "TestBudgets.h"
#include "UserDuringWork.h"

#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtCrypto>
#include <QtTest>

// The audit report dialog and its summary: the three sources side by side, the signed bookings
// query, failures of each source, the filter and the remembered window.
class TestAuditReportDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void bookingSiteText_data();
    void bookingSiteText();
    void wristbandDifference_data();
    void wristbandDifference();
    void lateCategoryAndGapFill();
    void printedWristbandsShownWhole_data();
    void printedWristbandsShownWhole();

    void summaryOfAllSources();
    void requestDays_data();
    void requestDays();
    void hostByCountry_data();
    void hostByCountry();
    void unusableBookingSite_data();
    void unusableBookingSite();
    void sitesOutOfTheReplyAreNotRead_data();
    void sitesOutOfTheReplyAreNotRead();
    void failedAuditQueryIsShown();
    void failedReadsAfterAReadAreToldOnceAndNotPrinted();
    void staffSignonsNotReadSaySo();
    void cellsNotReadMakeNoReport_data();
    void cellsNotReadMakeNoReport();
    void unwrittenReportIsToldAfterTheBusyScreen();
    void missingValuesAreNamed();
    void keyAndTagStayOutOfTheLog();
    void filter();
    void windowStateIsRemembered();
    void setupPhotosOfTheVenues_data();
    void setupPhotosOfTheVenues();
    void clickDuringTheBookingsWaitStartsNothing();

private:
    std::unique_ptr<AuditReportDlg> open(const QString &country = QStringLiteral("Australia"),
                                         const QDate &from = QDate(2024, 3, 10),
                                         const QDate &to = QDate(2024, 3, 10),
                                         const QString &condition = QStringLiteral("Venue.country='Australia'"));
    static QAbstractItemModel *shown(AuditReportDlg &dialog);
    // The shown row of a venue, every cell's text.
    static QStringList row(AuditReportDlg &dialog, int venueId);

    AuditTestFixture fixture;
};

namespace {
const QByteArray Sites = AuditTestFixture::sitesReply();
// Venue ids with their booking-site ids.
using VenueSites = QList<QPair<int, int>>;
}

void TestAuditReportDlg::initTestCase()
{
    QString reason;
    if (!fixture.setUpAudit(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

void TestAuditReportDlg::init()
{
    TestEnvironment::clearSettings();
    fixture.configure();
    fixture.australia.setDefaultReply(FakeReply::json(Sites));
}

std::unique_ptr<AuditReportDlg> TestAuditReportDlg::open(const QString &country, const QDate &from,
                                                         const QDate &to, const QString &condition)
{
    auto dialog = std::make_unique<AuditReportDlg>(fixture.db.get(), from, to, condition,
                                                   AuditTestFixture::australianVenues(), country);
    dialog->requestTimeoutMs = 2000;
    return dialog;
}

QAbstractItemModel *TestAuditReportDlg::shown(AuditReportDlg &dialog)
{
    return dialog.findChild<QTableView *>(QStringLiteral("tableViewAuditResults"))->model();
}

QStringList TestAuditReportDlg::row(AuditReportDlg &dialog, int venueId)
{
    QAbstractItemModel *model = shown(dialog);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toInt() != venueId)
            continue;
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        return cells;
    }
    return {};
}

void TestAuditReportDlg::bookingSiteText_data()
{
    QTest::addColumn<QByteArray>("site"); // empty: the reply does not hold the site
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure"); // the member a failure names; empty: read
    QTest::newRow("remarks") << QByteArray(R"({"Confirmed": 12, "Deposit Paid": 3, "Paid In Full": 0, "Unknown": 1, "Requested": 2})")
                             << "15 (1 Unknown) (2 Requested)" << "";
    QTest::newRow("paid in full counts, missing counts are 0")
        << QByteArray(R"({"Paid In Full": 4, "Confirmed": 1})") << "5" << "";
    QTest::newRow("nothing booked") << QByteArray(R"({"name": "x"})") << "0" << "";
    QTest::newRow("error wins") << QByteArray(R"({"Error": "Bad key", "Confirmed": 3})") << "Bad key" << "";
    QTest::newRow("counts at the 32-bit limit sum past it")
        << QByteArray(R"({"Confirmed": 2147483647, "Deposit Paid": 1, "Paid In Full": 2147483647})")
        << "4294967295" << "";
    QTest::newRow("remarks at the 32-bit limit")
        << QByteArray(R"({"Confirmed": 2147483647, "Unknown": 2147483647, "Requested": 2147483647})")
        << "2147483647 (2147483647 Unknown) (2147483647 Requested)" << "";
    QTest::newRow("counts beyond 32 bits") << QByteArray(R"({"Confirmed": 4294967296, "Paid In Full": 7})")
                                           << "4294967303" << "";
    QTest::newRow("counts as texts of digits") << QByteArray(R"({"Confirmed": "12", "Requested": "2"})")
                                               << "12 (2 Requested)" << "";
    // Counts read whole in 64 bits whose sum passes what 64 bits hold are not added up.
    QTest::newRow("bookings at the 64-bit limit")
        << QByteArray(R"({"Confirmed": 9223372036854775806, "Paid In Full": 1})") << "9223372036854775807" << "";
    QTest::newRow("bookings past the 64-bit limit")
        << QByteArray(R"({"Confirmed": 9223372036854775807, "Deposit Paid": 1})") << "Not read"
        << "bookings passes the largest number";
    QTest::newRow("bookings past the 64-bit limit, in text")
        << QByteArray(R"({"Confirmed": "5000000000000000000", "Paid In Full": "5000000000000000000"})") << "Not read"
        << "bookings passes the largest number";
    // Values of another form are not read: never a site without bookings.
    QTest::newRow("site not in the reply") << QByteArray() << "Not read" << "sites.7";
    QTest::newRow("site as a text") << QByteArray(R"("closed")") << "Not read" << "sites.7";
    QTest::newRow("error as true") << QByteArray(R"({"Error": true})") << "Not read" << "sites.7.Error";
    QTest::newRow("count fractional") << QByteArray(R"({"Deposit Paid": 2.5, "Paid In Full": 7})") << "Not read"
                                      << "sites.7.Deposit Paid";
    QTest::newRow("count negative") << QByteArray(R"({"Unknown": -3})") << "Not read" << "sites.7.Unknown";
    QTest::newRow("count as words") << QByteArray(R"({"Confirmed": "twelve"})") << "Not read" << "sites.7.Confirmed";
    QTest::newRow("count null") << QByteArray(R"({"Confirmed": null})") << "0" << "";
}

void TestAuditReportDlg::bookingSiteText()
{
    QFETCH(QByteArray, site);
    QFETCH(QString, text);
    QFETCH(QString, failure);
    QJsonObject sites;
    if (!site.isEmpty())
        sites.insert(QStringLiteral("7"), QJsonDocument::fromJson("[" + site + "]").array().first());
    QString told;
    QCOMPARE(AuditSummaryTable::bookingSiteText(sites, QStringLiteral("7"), &told), text);
    if (failure.isEmpty())
        QVERIFY2(told.isEmpty(), qPrintable(told));
    else
        QVERIFY2(told.contains(failure + QLatin1Char(' ')), qPrintable(told));
    // A venue without a site shows nothing and fails nothing.
    QCOMPARE(AuditSummaryTable::bookingSiteText(sites, QString(), &told), QString());
    QCOMPARE(told, QString());
}

void TestAuditReportDlg::wristbandDifference_data()
{
    QTest::addColumn<double>("sold");
    QTest::addColumn<double>("printed");
    QTest::addColumn<QString>("text");
    QTest::newRow("more printed") << 20.0 << 23.0 << "15.0";
    QTest::newRow("fewer printed") << 3.0 << 2.0 << "-33.3";
    // No finite value: an empty cell, never "inf" or "nan".
    QTest::newRow("none sold, some printed") << 0.0 << 5.0 << "";
    QTest::newRow("none at all") << 0.0 << 0.0 << "";
}

void TestAuditReportDlg::wristbandDifference()
{
    QFETCH(double, sold);
    QFETCH(double, printed);
    QFETCH(QString, text);
    QCOMPARE(AuditSummaryTable::wristbandDifference(sold, printed), text);
}

void TestAuditReportDlg::lateCategoryAndGapFill()
{
    QStandardItemModel table;
    QStandardItemModel header;
    AuditSummaryTable summary(&table, &header);
    StaffSignonCounts counts;
    counts.setupStaff = 1;
    counts.dutyManager = 4;
    summary.begin(QJsonDocument::fromJson(Sites).object().value(QStringLiteral("sites")).toObject(),
                  {{5, 101}, {7, 102}}, QMap<int, StaffSignonCounts>{{5, counts}});
    summary.addRow(5, QStringLiteral("Five"), QStringLiteral("Total Standard Products"), 3, 30.5);
    summary.addRow(5, QStringLiteral("Five"), QStringLiteral("Wristbands Dispensed"), 0, 4);
    summary.addRow(7, QStringLiteral("Seven"), QStringLiteral("Gift Cards"), 2, 20);
    summary.addRow(7, QStringLiteral("Seven"), QStringLiteral("Parties"), 6, 999);
    summary.addRow(9, QStringLiteral("Nine"), QStringLiteral("Passport Signups"), 8, 0);
    summary.finish();

    const auto cells = [&table](int row) {
        QStringList texts;
        for (int c = 0; c < table.columnCount(); ++c)
            texts << table.index(row, c).data().toString();
        return texts;
    };
    QCOMPARE(table.columnCount(), 22);
    // Venue 5: its staff once, the printer count as a number, no difference for 0 sold, and
    // the later category filled with 0.
    QCOMPARE(cells(0), (QStringList{"5", "Five", "3", "$30.50", "0", "$0.00", "0", "$0.00", "0", "$0.00",
                                    "0", "15 (1 Unknown) (2 Requested)", "0", "4", "", "1", "0", "0", "4",
                                    "0", "0", "$0.00"}));
    // Venue 7: no staff counts (empty, not 0), the site's error, parties without a value.
    QCOMPARE(cells(1), (QStringList{"7", "Seven", "0", "$0.00", "0", "$0.00", "0", "$0.00", "0", "$0.00",
                                    "6", "Site <closed>", "0", "0", "", "", "", "", "", "0", "2", "$20.00"}));
    // Venue 9 is not in the venue map: no site.
    QCOMPARE(cells(2).mid(10, 2), (QStringList{"0", ""}));
    QCOMPARE(cells(2).at(19), QStringLiteral("8"));

    // Two-level header: groups 0 to 9 and the late category, one leaf per table column.
    QCOMPARE(header.columnCount(), 11);
    int leaves = 0;
    for (int group = 0; group < header.columnCount(); ++group)
        leaves += qMax(1, header.item(0, group)->columnCount());
    QCOMPARE(leaves, table.columnCount());
    QCOMPARE(header.item(0, 7)->text(), QStringLiteral("Wristbands Dispensed"));
    QCOMPARE(header.item(0, 7)->child(0, 2)->text(), QStringLiteral("Diff(%)"));
    QCOMPARE(header.item(0, 10)->text(), QStringLiteral("Gift Cards"));
    QCOMPARE(header.item(0, 10)->child(0, 1)->text(), QStringLiteral("Value"));

    // A new run starts from the seven categories again.
    summary.begin(QJsonObject(), {}, {});
    summary.finish();
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 20);
    QCOMPARE(header.columnCount(), 10);
}

void TestAuditReportDlg::printedWristbandsShownWhole_data()
{
    QTest::addColumn<double>("printed");
    QTest::addColumn<QString>("text");
    QTest::newRow("a few") << 4.0 << "4";
    // Six significant digits showed 1.23457e+06 and 12345.7.
    QTest::newRow("seven digits") << 1234567.0 << "1234567";
    QTest::newRow("a million") << 1000000.0 << "1000000";
    QTest::newRow("a fraction of seven digits") << 12345.67 << "12345.67";
}

// The printers' count of wristbands is shown as the database sums it.
void TestAuditReportDlg::printedWristbandsShownWhole()
{
    QFETCH(double, printed);
    QFETCH(QString, text);
    QStandardItemModel table;
    QStandardItemModel header;
    AuditSummaryTable summary(&table, &header);
    summary.begin(QJsonObject(), {}, {});
    summary.addRow(5, QStringLiteral("Five"), QStringLiteral("Wristbands Dispensed"), 2, printed);
    summary.finish();
    int column = -1;
    for (int group = 0, leaf = 0; group < header.columnCount(); ++group) {
        if (header.item(0, group)->text() == QLatin1String("Wristbands Dispensed"))
            column = leaf;
        leaf += qMax(1, header.item(0, group)->columnCount());
    }
    QVERIFY2(column >= 0, "no column of wristbands dispensed");
    QCOMPARE(table.index(0, column + 1).data().toString(), text);
}

void TestAuditReportDlg::summaryOfAllSources()
{
    ModalAnswerer answerer;
    auto dialog = open();
    QVERIFY2(answerer.seenTitles().isEmpty(), qPrintable(answerer.seenTitles().join(",")));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Audit Report - Australia"));

    // One signed request, the ids in venue order (a shared site twice).
    QCOMPARE(fixture.australia.requestCount(), 1);
    const FakeRequest request = fixture.australia.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/bookings-query"));
    QVERIFY(request.body.isEmpty());
    QCOMPARE(request.query.queryItemValue(QStringLiteral("i")), QStringLiteral("101,102,104,101"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("k")), QStringLiteral("59f0fd3e2c014c70506d4b7c678fab6d"));

    QAbstractItemModel *model = shown(*dialog);
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->columnCount(), 20);
    const QStringList one = row(*dialog, 1);
    QCOMPARE(one.at(1), QStringLiteral("Fun, \"Jump\" & Co (fun)"));
    // Three sold on the 10th (two lines of order 1001, one of 1002 count 5 wristbands); no
    // printer reading, so the printer counted 0.
    QCOMPARE(one.mid(10, 9), (QStringList{"0", "15 (1 Unknown) (2 Requested)", "5", "0", "-100.0", "1", "2", "0", "1"}));
    QCOMPARE(one.at(19), QStringLiteral("0"));
    QCOMPARE(row(*dialog, 2).mid(11, 8), (QStringList{"Site <closed>", "1", "0", "-100.0", "0", "0", "1", "0"}));
    // Venue 4 has sign-on tables without sign-ons in the range; venue 6 has none at all.
    QCOMPARE(row(*dialog, 4).mid(11, 8), (QStringList{"5", "1", "0", "-100.0", "", "", "", ""}));
    QCOMPARE(row(*dialog, 6).mid(11, 8), (QStringList{"15 (1 Unknown) (2 Requested)", "1", "0", "-100.0", "", "", "", ""}));

    // The header groups reach the view.
    QCOMPARE(model->data(QModelIndex(), ProxyModelWithHeaderModels::HeaderModelRole).isValid(), true);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    TARN_VERIFY_READS_WHOLE(dialog.get());
}

void TestAuditReportDlg::requestDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("earlier days end at 23:59:59.999") << QDate(2024, 3, 9) << QDate(2024, 3, 10);
    QTest::newRow("from after to is sent unchanged") << QDate(2024, 3, 12) << QDate(2024, 3, 10);
    QTest::newRow("to today ends now") << QDate::currentDate().addDays(-1) << QDate::currentDate();
}

void TestAuditReportDlg::requestDays()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const QDateTime before = QDateTime::currentDateTime();
    auto dialog = open(QStringLiteral("Australia"), from, to);
    const QUrlQuery query = fixture.australia.lastRequest().query;
    QCOMPARE(query.queryItemValue(QStringLiteral("f")), from.toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(query.queryItemValue(QStringLiteral("t")), to.toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(dialog->rangeStart(), QDateTime(from, QTime(0, 0)));
    if (to == QDate::currentDate()) {
        QVERIFY(dialog->rangeEnd() >= before.addMSecs(-1));
        QVERIFY(dialog->rangeEnd() <= QDateTime::currentDateTime());
    } else {
        QCOMPARE(dialog->rangeEnd(), QDateTime(to, QTime(23, 59, 59, 999)));
    }

    // A click on a calendar summarises the calendars' dates again.
    SalesTestFixture::clickDate(dialog.get(), QStringLiteral("calendarWidgetFrom"), QDate(2024, 3, 1));
    QCOMPARE(fixture.australia.requestCount(), 2);
    QCOMPARE(fixture.australia.lastRequest().query.queryItemValue(QStringLiteral("f")), QStringLiteral("01/03/2024"));
    QCOMPARE(SalesTestFixture::calendar(dialog.get(), QStringLiteral("calendarWidgetTo"))->maximumDate(),
             QDate::currentDate());
}

void TestAuditReportDlg::hostByCountry_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("newZealand");
    QTest::newRow("New Zealand") << "New Zealand" << true;
    QTest::newRow("Australia") << "Australia" << false;
    QTest::newRow("Testing Venues") << "Testing Venues" << false;
}

void TestAuditReportDlg::hostByCountry()
{
    QFETCH(QString, country);
    QFETCH(bool, newZealand);
    auto dialog = open(country);
    QCOMPARE(fixture.newZealand.requestCount(), newZealand ? 1 : 0);
    QCOMPARE(fixture.australia.requestCount(), newZealand ? 0 : 1);
}

void TestAuditReportDlg::unusableBookingSite_data()
{
    QTest::addColumn<int>("kind");
    // Words the box must hold.
    QTest::addColumn<QString>("reason");
    QTest::newRow("error status") << 500 << "";
    QTest::newRow("dropped connection") << int(FakeReply::DropConnection) << "";
    QTest::newRow("time-out") << int(FakeReply::NeverAnswer) << "";
    QTest::newRow("not JSON") << 200 << "The reply is not readable";
    QTest::newRow("no sites") << 201 << "The reply holds no sites.";
    // The site's own words, not a guess of ours.
    QTest::newRow("refused by the site") << 202 << "Bookings database offline";
}

void TestAuditReportDlg::unusableBookingSite()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    FakeReply reply = kind == 500                          ? FakeReply::withStatus(500, Sites)
                      : kind == int(FakeReply::DropConnection) ? FakeReply::drop()
                      : kind == int(FakeReply::NeverAnswer)    ? FakeReply::never()
                      : kind == 200                            ? FakeReply::ok("<html>Sites</html>")
                      : kind == 202 ? FakeReply::json(R"({"success": false, "message": "Bookings database offline"})")
                                    : FakeReply::json(R"({"venues": {}})");
    ModalAnswerer answerer;
    auto dialog = open();
    QCOMPARE(answerer.seenTitles(), QStringList());
    // The failure is set for the second run, with a short wait that its request still meets.
    fixture.australia.setDefaultReply(reply);
    dialog->requestTimeoutMs = TestBudgets::TimedOutCallMs;
    answerer.pressButton(QMessageBox::Ok);
    dialog->updateAuditSummary();
    // (Qt sends a request again once when the connection drops.)
    QVERIFY(fixture.australia.requestCount() >= 2);
    // The user is told that the bookings column was not read, and why; the table is built
    // with its cells saying so, where the earlier read's counts stood.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Bookings Site Not Read")});
    QVERIFY2(answerer.seenTexts().first().startsWith(
                 QStringLiteral("The parties of the Booking System column could not be read.")),
             qPrintable(answerer.seenTexts().first()));
    QVERIFY2(answerer.seenTexts().first().contains(reason), qPrintable(answerer.seenTexts().first()));
    QCOMPARE(shown(*dialog)->rowCount(), 4);
    const QStringList one = row(*dialog, 1);
    QCOMPARE(one.at(11), QStringLiteral("Not read"));
    QCOMPARE(row(*dialog, 4).at(11), QStringLiteral("Not read"));
    QCOMPARE(one.at(15), QStringLiteral("1"));
}

// A venue whose site the reply leaves out, or gives in another form, was not read: its cell
// says so, one box names each such venue, and the table is no report.
void TestAuditReportDlg::sitesOutOfTheReplyAreNotRead_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("named"); // venues the box names
    QTest::addColumn<QStringList>("cells"); // the Booking System cells of venues 1, 2, 4 and 6
    QTest::newRow("no sites at all") << QByteArray(R"({"sites": {}})")
                                     << QStringList{"sites.101", "sites.102", "sites.104"}
                                     << QStringList{"Not read", "Not read", "Not read", "Not read"};
    QTest::newRow("one site left out")
        << QByteArray(R"({"sites": {"101": {"Confirmed": 2}, "102": {"Error": "Closed"}}})")
        << QStringList{"sites.104"} << QStringList{"2", "Closed", "Not read", "2"};
    QTest::newRow("a site as a text")
        << QByteArray(R"({"sites": {"101": {"Confirmed": 2}, "102": "closed", "104": {"Confirmed": "4"}}})")
        << QStringList{"sites.102"} << QStringList{"2", "Not read", "4", "2"};
}

void TestAuditReportDlg::sitesOutOfTheReplyAreNotRead()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, named);
    QFETCH(QStringList, cells);
    fixture.australia.setDefaultReply(FakeReply::json(reply));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Bookings Site Not Read")});
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    for (const QString &member : named)
        QVERIFY2(told.contains(member + QLatin1Char(' ')), qPrintable(told));
    QCOMPARE((QStringList{row(*dialog, 1).at(11), row(*dialog, 2).at(11), row(*dialog, 4).at(11),
                          row(*dialog, 6).at(11)}),
             cells);
    // The rest of the table stands; print refuses it as a whole report.
    QCOMPARE(row(*dialog, 1).at(15), QStringLiteral("1"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    OpenedUrlRecorder opened;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport")));
    QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Report Not Made"));
    QVERIFY(opened.urls().isEmpty());
}

void TestAuditReportDlg::failedAuditQueryIsShown()
{
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open(QStringLiteral("Australia"), QDate(2024, 3, 10), QDate(2024, 3, 10),
                       QStringLiteral("Venue.noSuchColumn='Australia'"));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error")});
    // The database's words are read in the text; the whole error, with the place that made it
    // and its statement, stands in the details.
    QVERIFY2(answerer.seenTexts().first().startsWith(
                 QStringLiteral("The audit figures could not be read.\n\nError getting Audit Data.\nError is ")),
             qPrintable(answerer.seenTexts().first()));
    QVERIFY2(withCodePlacesMarked(answerer.seenDetails().value(0))
                 .startsWith(QStringLiteral("<place>\nError getting Audit Data.")),
             qPrintable(answerer.seenDetails().value(0)));
    QCOMPARE(shown(*dialog)->rowCount(), 0);
    // The header still shows its groups.
    QCOMPARE(shown(*dialog)->columnCount(), 20);
    QCOMPARE(notReadMarkText(dialog->findChild<QTableView *>(QStringLiteral("tableViewAuditResults"))),
             QStringLiteral("The audit figures could not be read."));
}

// A summary whose figures and bookings cannot be read, after one that read them: one box
// names both and fits the screen, no row of the earlier summary stays, the table says it was
// not read and Print makes no report of it; a summary that reads them clears the mark.
void TestAuditReportDlg::failedReadsAfterAReadAreToldOnceAndNotPrinted()
{
    auto dialog = open();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(shown(*dialog)->rowCount(), 4);
    auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableViewAuditResults"));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), QStringLiteral("calendarWidgetFrom"));

    HiddenTable hidden(fixture.testDb, QStringLiteral("OrderProduct"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    fixture.australia.setDefaultReply(FakeReply::withStatus(500, "bookings offline"));
    ModalAnswerer answerer;
    SeenMessageBox box;
    answerer.handle(noteMessageBox(&box));
    UserDuringWork::clickDate(from, QDate(2024, 3, 9));
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(answerer.seenTitles().size(), 1);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith(QStringLiteral("The parties of the Booking System column could not be read.\n"
                                                "The audit figures could not be read.\n")),
             qPrintable(box.text));
    QVERIFY2((box.text + box.details).contains(QStringLiteral("Error getting Audit Data.")),
             qPrintable(box.text + box.details));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    QCOMPARE(shown(*dialog)->rowCount(), 0);
    QCOMPARE(notReadMarkText(table), QStringLiteral("The audit figures could not be read."));

    OpenedUrlRecorder opened;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport")));
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Report Not Made"));
    QVERIFY(opened.urls().isEmpty());

    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    fixture.australia.setDefaultReply(FakeReply::json(Sites));
    UserDuringWork::clickDate(from, QDate(2024, 3, 10));
    QCOMPARE(shown(*dialog)->rowCount(), 4);
    QCOMPARE(row(*dialog, 1).at(11), QStringLiteral("15 (1 Unknown) (2 Requested)"));
    QCOMPARE(notReadMarkText(table), QString());
    QCOMPARE(answerer.seenTitles().size(), 2);
}

// Sign-on counts of a console database that failed are no venue without staff: the staff cells
// say "Not read", with the failure told, and read again they show their counts.
void TestAuditReportDlg::staffSignonsNotReadSaySo()
{
    auto dialog = open();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(row(*dialog, 1).at(15), QStringLiteral("1"));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), QStringLiteral("calendarWidgetFrom"));
    // A venue without sign-on tables has no console; the staff types every venue shares fail
    // the statement.
    HiddenTable hidden(fixture.console, QStringLiteral("StaffType"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::clickDate(from, QDate(2024, 3, 9));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Staff Sign-ons Not Read")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("The staff signed in could not be read.")),
             qPrintable(answerer.seenTexts().value(0)));
    QCOMPARE(shown(*dialog)->rowCount(), 4);
    for (int venueId : {1, 2, 4, 6})
        QCOMPARE(row(*dialog, venueId).mid(15, 4), (QStringList{"Not read", "Not read", "Not read", "Not read"}));

    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    UserDuringWork::clickDate(from, QDate(2024, 3, 10));
    QCOMPARE(row(*dialog, 1).at(15), QStringLiteral("1"));
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestAuditReportDlg::cellsNotReadMakeNoReport_data()
{
    QTest::addColumn<bool>("bookingsFail");
    QTest::addColumn<QString>("what");
    QTest::newRow("bookings site failing") << true << "The parties of the Booking System column";
    QTest::newRow("sign-ons failing") << false << "The staff signed in";
}

// A summary whose figures were read but whose bookings column or staff counts say "Not read":
// Print makes no report of it and names what was not read; once read again, it prints.
void TestAuditReportDlg::cellsNotReadMakeNoReport()
{
    QFETCH(bool, bookingsFail);
    QFETCH(QString, what);
    auto dialog = open();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), QStringLiteral("calendarWidgetFrom"));
    QPushButton *print = dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport"));
    std::unique_ptr<HiddenTable> hidden;
    if (bookingsFail) {
        fixture.australia.setDefaultReply(FakeReply::withStatus(500, "bookings offline"));
    } else {
        hidden = std::make_unique<HiddenTable>(fixture.console, QStringLiteral("StaffType"));
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->error()));
    }
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::clickDate(from, QDate(2024, 3, 9));
    QCOMPARE(answerer.seenTitles().size(), 1);
    QCOMPARE(shown(*dialog)->rowCount(), 4);
    QVERIFY2(row(*dialog, 1).contains(QStringLiteral("Not read")), qPrintable(row(*dialog, 1).join('|')));

    OpenedUrlRecorder opened;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(print);
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Report Not Made"));
    QVERIFY2(answerer.seenTexts().value(1).startsWith(what + " could not be read, so no report is made of it."),
             qPrintable(answerer.seenTexts().value(1)));
    QVERIFY(opened.urls().isEmpty());

    if (hidden)
        QVERIFY2(hidden->restore(), qPrintable(hidden->error()));
    fixture.australia.setDefaultReply(FakeReply::json(Sites));
    UserDuringWork::clickDate(from, QDate(2024, 3, 10));
    QVERIFY(!row(*dialog, 1).contains(QStringLiteral("Not read")));
    UserDuringWork::click(print);
    QCOMPARE(answerer.seenTitles().size(), 2);
    QCOMPARE(opened.urls().size(), 1);
    QFile::remove(opened.urls().first().toLocalFile());
}

// The box that says the report was not written comes once the busy screen is down, where it
// can be seen and answered.
void TestAuditReportDlg::unwrittenReportIsToldAfterTheBusyScreen()
{
    auto dialog = open();
    QList<bool> busy;
    connect(dialog.get(), &AuditReportDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    QList<bool> busyWhenTold;
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *box) {
        busyWhenTold << busy.value(busy.size() - 1, false);
        qobject_cast<QMessageBox *>(box)->accept();
    });
    // A folder where the report would go: the file cannot be written (the name carries the
    // minute, so the next minute's name is taken too).
    const QDateTime now = QDateTime::currentDateTime();
    QStringList blockers;
    for (const QDateTime &time : {now, now.addSecs(60)}) {
        blockers << Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("AuditReport"), time);
        QVERIFY(QDir().mkpath(blockers.last()));
    }
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport"))->click();
    for (const QString &blocker : qAsConst(blockers))
        QDir(blocker).removeRecursively();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Report Not Written")});
    QCOMPARE(busy, (QList<bool>{true, false}));
    QCOMPARE(busyWhenTold, QList<bool>{false});
}

void TestAuditReportDlg::missingValuesAreNamed()
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QLatin1String(BookingsSite::QueryTagKey), QString());
    config.setValue(QStringLiteral("consoleDatabase/ConsoleDbHost"), QString());
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Audit Report Incomplete")});
    QVERIFY(answerer.seenTexts().first().contains(QLatin1String(BookingsSite::QueryTagKey)));
    QVERIFY(answerer.seenTexts().first().contains(QStringLiteral("consoleDatabase/ConsoleDbHost")));
    // Nothing unsigned goes out, the rest of the table stands, and it is said once only.
    QCOMPARE(fixture.australia.requestCount(), 0);
    QCOMPARE(shown(*dialog)->rowCount(), 4);
    QCOMPARE(row(*dialog, 1).at(15), QString());
    dialog->updateAuditSummary();
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestAuditReportDlg::keyAndTagStayOutOfTheLog()
{
    LogCapture log;
    auto dialog = open();
    const QString key = fixture.australia.lastRequest().query.queryItemValue(QStringLiteral("k"));
    QVERIFY(!key.isEmpty());
    const QStringList lines = log.lines();
    QVERIFY(!lines.filter(QStringLiteral("bookings-query")).isEmpty());
    QCOMPARE(lines.filter(key), QStringList());
    QCOMPARE(lines.filter(QLatin1String(AuditTestFixture::QueryTag)), QStringList());
}

void TestAuditReportDlg::filter()
{
    auto dialog = open();
    auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditFilter"));
    QAbstractItemModel *model = shown(*dialog);
    // Any column, any case: the site's error text finds venue 2.
    filter->setText(QStringLiteral("SITE <CLOSED>"));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("2"));
    filter->setText(QStringLiteral("(2 requested)"));
    QCOMPARE(model->rowCount(), 2);
    filter->clear();
    QCOMPARE(model->rowCount(), 4);
}

void TestAuditReportDlg::windowStateIsRemembered()
{
    {
        auto dialog = open();
        dialog->show();
        dialog->resize(1300, 700);
        dialog->findChild<QTableView *>()->setColumnWidth(1, 321);
    }
    auto dialog = open();
    dialog->show();
    QCOMPARE(dialog->size(), QSize(1300, 700));
    QCOMPARE(dialog->findChild<QTableView *>()->columnWidth(1), 321);
}

void TestAuditReportDlg::setupPhotosOfTheVenues_data()
{
    QTest::addColumn<VenueSites>("venues");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("the venues in id order") << VenueSites{{6, 101}, {1, 101}, {4, 104}}
                                            << QStringList{"1", "4", "6"};
    QTest::newRow("no venues") << VenueSites() << QStringList();
}

void TestAuditReportDlg::setupPhotosOfTheVenues()
{
    QFETCH(VenueSites, venues);
    QFETCH(QStringList, ids);
    AuditReportDlg dialog(fixture.db.get(), QDate(2024, 3, 10), QDate(2024, 3, 10),
                          QStringLiteral("Venue.country='Australia'"), AuditTestFixture::venues(venues),
                          QStringLiteral("Australia"));
    ModalAnswerer answerer;
    QString opened;
    answerer.handle([&opened](QWidget *widget) {
        opened = QString::fromLatin1(widget->metaObject()->className());
        TARN_CALL_BY_NAME(widget, "reject");
    });
    const int before = fixture.server.requestCount();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonViewSetupPhotos"))->click();
    QCOMPARE(opened, QStringLiteral("VenuePhotosPreviewDlg"));
    QCOMPARE(fixture.server.requestCount(), before + 1);
    QCOMPARE(fixture.server.lastRequest().query.allQueryItemValues(QStringLiteral("stadiumIds")), ids);
}

void TestAuditReportDlg::clickDuringTheBookingsWaitStartsNothing()
{
    auto dialog = open();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), QStringLiteral("calendarWidgetFrom"));
    QCOMPARE(fixture.australia.requestCount(), 1);

    // A click on another day while the summary of the first waits for the bookings site.
    fixture.australia.setDefaultReply(FakeReply::json(Sites).heldUntilReleased());
    UserDuringWork user;
    FakeHttpServer *site = &fixture.australia;
    user.whenRequests(fixture.australia, 2, [from, site] {
        UserDuringWork::clickDate(from, QDate(2024, 3, 20));
        site->releaseHeldReplies();
    });
    UserDuringWork::clickDate(from, QDate(2024, 3, 9));
    QTRY_COMPARE_WITH_TIMEOUT(user.done(), 1, TestBudgets::ComingMs);
    QCoreApplication::processEvents();

    // The first click's summary stands whole: the calendar, the range that Print uses and the
    // one request all name the 9th.
    QCOMPARE(fixture.australia.requestCount(), 2);
    QCOMPARE(fixture.australia.lastRequest().query.queryItemValue(QStringLiteral("f")), QStringLiteral("09/03/2024"));
    QCOMPARE(from->selectedDate(), QDate(2024, 3, 9));
    QCOMPARE(dialog->rangeStart(), QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    QCOMPARE(shown(*dialog)->rowCount(), 4);

    // Afterwards the calendar takes clicks again.
    fixture.australia.setDefaultReply(FakeReply::json(Sites));
    UserDuringWork::clickDate(from, QDate(2024, 3, 20));
    QCOMPARE(fixture.australia.requestCount(), 3);
    QCOMPARE(dialog->rangeStart(), QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
}

TARN_TEST_MAIN(TestAuditReportDlg)

#include "tst_AuditReportDlg.moc"
