/*
 * Opens the party audit dialog on a fixed date range against two local fake bookings servers and
 * checks what it sends, lists, adds up, warns about and prints. A test sets the server's reply
 * and, where a warning is due, queues an answer for the box. It then builds the dialog, which
 * sends its request and takes the reply while it is being constructed. Results are read back
 * through the table's model, the total labels, the warning boxes seen and the text of the printed
 * report. The last two tests leave the dialog out and drive the report printer with a hand-made
 * model and a formatter that records the calls. The servers and the deployment settings are shared
 * by the tests, so their state is put back between runs.
 */
#include "BookingsSite.h"
#include "ClockHelpers.h"
#include "CutOffControls.h"
#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "PartyAuditDlg.h"
#include "PartyAuditReportPrinter.h"
#include "PdfReadBack.h"
#include "RecordingReportFormatter.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtCrypto>
#include <QtTest>

// Qt Test keeps the cells of a data table as meta types, so this must stand before FakeReply is
// used in addColumn and QFETCH.
Q_DECLARE_METATYPE(FakeReply)

// The party audit against a fake bookings site: the signed query, the host by country, the
// counts and totals, failures, the filter, and the printed report.
class TestPartyAuditDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test. What it sets is not set again by init, so a
    // test that changes it must put it back.
    void initTestCase();
    // Qt Test calls this before each test function and again before each row of a data table, so a
    // reply set in one run does not reach the next.
    void init();

    void querySignsIdsAndDays();
    void rangeEndingTodaySendsToday();
    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // per row.
    void hostByCountry_data();
    void hostByCountry();
    void countsAndTotals();
    void venueWithoutItsCountsIsNamed();
    void largeCountsSumExactly_data();
    void largeCountsSumExactly();
    void totalsBeyondTheIntRange();
    void sumsPastWhat64BitsHoldAreNotMade_data();
    void sumsPastWhat64BitsHoldAreNotMade();
    void noControlIsCutOff();
    void failedRequests_data();
    void failedRequests();
    void missingHostIsNamed();
    void countsOfAnotherFormAreNotRead_data();
    void countsOfAnotherFormAreNotRead();
    void filterFindsTheHiddenId();
    void printingWithFilterKeepsAllTotals();
    void reportOfEmptyModel();
    void reportPrintsTheSelectedLocalDays();

private:
    // Each pair is a venue id and the id of its bookings site. Two venues may name the same site.
    static QMap<int, VenueRecord> venues(const QList<QPair<int, int>> &idsAndSites);
    // The caller owns the dialog. Any box the opening request leads to appears inside this call,
    // so its answer has to be queued beforehand.
    std::unique_ptr<PartyAuditDlg> open(const QMap<int, VenueRecord> &venueMap,
                                        const QString &country = QStringLiteral("Australia"),
                                        const QDate &from = QDate(2026, 2, 1),
                                        const QDate &to = QDate(2026, 2, 3));
    // The texts of a venue's row without the hidden id: name, total, requested, confirmed, deposit
    // paid, cancelled, unknown. Empty when the venue is not listed, which includes a row the
    // filter has taken out.
    static QStringList row(PartyAuditDlg &dialog, int venueId);
    static QStringList totals(PartyAuditDlg &dialog);
    // Presses Print as a user does: the report must be refused, told in the next box.
    static void printIsRefused(PartyAuditDlg &dialog, ModalAnswerer &answerer);

    // Both servers live as long as the test object, so the addresses written to the settings at
    // the start hold for the whole run.
    FakeHttpServer m_au;
    FakeHttpServer m_nz;
};

namespace {
// The usual reply. A venue's total is requested plus confirmed plus deposit paid, so site 12 gives
// 2 + 3 + 1 = 6, with its 4 cancelled and 1 unknown left out. Site 7 gives 0 + 3 + 5 = 8, from one
// count sent as text and one status missing. Site 9 carries an error beside a count of 50, and
// that count must not be shown. Changing a number here changes the expected figures in many tests.
const QByteArray Sites = R"({"sites": {
    "12": {"name": "Kew site", "Requested": 2, "Confirmed": 3, "Deposit Paid": 1, "Cancelled": 4, "Unknown": 1},
    "7": {"Confirmed": "3", "Deposit Paid": 5, "Cancelled": 0},
    "9": {"Error": "Site closed for maintenance", "Requested": 50}}})";
}

void TestPartyAuditDlg::initTestCase()
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QLatin1String(BookingsSite::AustraliaHostKey), m_au.hostAndPort());
    config.setValue(QLatin1String(BookingsSite::NewZealandHostKey), m_nz.hostAndPort());
    // The tag goes into the signature that querySignsIdsAndDays compares with a fixed text.
    // Another tag here needs another expected value there.
    config.setValue(QLatin1String(BookingsSite::QueryTagKey), QStringLiteral("TAGTAG12"));
}

void TestPartyAuditDlg::init()
{
    TestEnvironment::clearSettings();
    // One test sets another offset and does not put it back, so the zero is set again here before
    // the next test.
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    m_au.reset();
    m_nz.reset();
    m_au.setDefaultReply(FakeReply::json(Sites));
    // The New Zealand server knows no sites by default. A test that opens the dialog for that
    // country has to set a fuller reply first or expect a warning box.
    m_nz.setDefaultReply(FakeReply::json(R"({"sites": {}})"));
}

// Names follow the order of the list while the map sorts by venue id. {{5, 7}, {3, 12}} makes
// venue 5 "Venue A" and venue 3 "Venue B", but the map gives venue 3 first. The letter comes from
// the size of the map, so an id listed twice would replace its record and leave the next venue
// with the same letter. Ids in one list should differ.
QMap<int, VenueRecord> TestPartyAuditDlg::venues(const QList<QPair<int, int>> &idsAndSites)
{
    QMap<int, VenueRecord> map;
    for (const auto &idAndSite : idsAndSites) {
        VenueRecord venue;
        venue.venueDbId = idAndSite.first;
        venue.name = QStringLiteral("Venue %1").arg(QChar('A' + map.size()));
        venue.userId = QStringLiteral("user");
        venue.bookingSiteUniqueId = idAndSite.second;
        map.insert(idAndSite.first, venue);
    }
    return map;
}

std::unique_ptr<PartyAuditDlg> TestPartyAuditDlg::open(const QMap<int, VenueRecord> &venueMap,
                                                       const QString &country, const QDate &from,
                                                       const QDate &to)
{
    // The condition text stays the same whatever the country, so the host tests depend on the
    // country argument alone.
    return std::make_unique<PartyAuditDlg>(nullptr, from, to, QStringLiteral("v.country='Australia'"),
                                           venueMap, country);
}

QStringList TestPartyAuditDlg::row(PartyAuditDlg &dialog, int venueId)
{
    // This is the model the view shows, after the filter, so row numbers are not fixed and the
    // venue is found by the id in hidden column 0.
    QAbstractItemModel *model = dialog.findChild<QTableView *>()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toInt() != venueId)
            continue;
        QStringList cells;
        for (int c = 1; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        return cells;
    }
    return {};
}

// Returns the label texts in the order of the number columns, so they can be set beside a row:
// total, requested, confirmed, deposit paid, cancelled, unknown. The labels are found by object
// name, so renaming one in the dialog breaks this lookup.
QStringList TestPartyAuditDlg::totals(PartyAuditDlg &dialog)
{
    QStringList texts;
    for (const char *name : {"labelTotal", "labelRequested", "labelConfirmed", "labelDepositPaid",
                             "labelCancelled", "labelUnknown"})
        texts << dialog.findChild<QLabel *>(QLatin1String(name))->text();
    return texts;
}

void TestPartyAuditDlg::querySignsIdsAndDays()
{
    auto dialog = open(venues({{5, 7}, {3, 12}}));
    // The count is already 1 when open returns, which shows that the request is made during
    // construction and not when the dialog is shown.
    QCOMPARE(m_au.requestCount(), 1);
    const FakeRequest request = m_au.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/bookings-query"));
    QVERIFY(request.body.isEmpty());
    // In venue id order, not booking-site id order; k over the tag as md5sum computes it.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("i")), QStringLiteral("12,7"));
    // Days travel as day/month/year. 1 February 2026 goes out as 01/02/2026, and with the two
    // swapped it would mean 2 January.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("f")), QStringLiteral("01/02/2026"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("t")), QStringLiteral("03/02/2026"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("k")),
             QStringLiteral("45529edb09749a5ce8b561ee16e76d12"));
    // The range takes in both end days whole, from the first midnight to the last millisecond of 3
    // February.
    QCOMPARE(dialog->rangeStart(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    QCOMPARE(dialog->rangeEnd(), QDateTime(QDate(2026, 2, 3), QTime(23, 59, 59, 999)));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Party Audit - Australia"));
}

// A range that ends today stops at the present moment and not at the end of the day. Opened at
// 14:05, rangeEnd is about 14:05 and not 23:59:59.999, while the query still sends today's date.
void TestPartyAuditDlg::rangeEndingTodaySendsToday()
{
    const QDate today = QDate::currentDate();
    // Taken before the dialog is built, so that rangeEnd must fall between this moment and the one
    // read after opening.
    const QDateTime before = QDateTime::currentDateTime();
    auto dialog = open(venues({{3, 12}}), QStringLiteral("Australia"), today.addDays(-2), today);
    QCOMPARE(m_au.lastRequest().query.queryItemValue(QStringLiteral("t")),
             today.toString(QStringLiteral("dd/MM/yyyy")));
    QVERIFY(dialog->rangeEnd() >= before);
    QVERIFY(dialog->rangeEnd() <= QDateTime::currentDateTime());
}

void TestPartyAuditDlg::hostByCountry_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("newZealand");
    QTest::newRow("New Zealand") << "New Zealand" << true;
    QTest::newRow("Australia") << "Australia" << false;
    // A country name that is neither of the two goes to the Australian server.
    QTest::newRow("Testing Venues") << "Testing Venues" << false;
}

void TestPartyAuditDlg::hostByCountry()
{
    QFETCH(QString, country);
    QFETCH(bool, newZealand);
    // Gives the New Zealand server the counts too. With its default reply the venue's site would
    // be missing, and a warning box would open that nothing here answers.
    m_nz.setDefaultReply(FakeReply::json(Sites));
    auto dialog = open(venues({{3, 12}}), country);
    QCOMPARE(m_nz.requestCount(), newZealand ? 1 : 0);
    QCOMPARE(m_au.requestCount(), newZealand ? 0 : 1);
}

// The answerer must be the one already in use, because the new box is found by its place after
// those seen so far. A failed check in here marks the test as failed but returns only from this
// helper, so the caller runs on.
void TestPartyAuditDlg::printIsRefused(PartyAuditDlg &dialog, ModalAnswerer &answerer)
{
    OpenedUrlRecorder opened;
    // The number of boxes seen so far is the index of the next one. If no box opens, value() gives
    // an empty text and the comparison fails without reading past the list.
    const int boxes = answerer.seenTitles().size();
    // Queued before the click, since the box is modal and the click does not return until it is
    // closed.
    answerer.pressButton(QMessageBox::Ok);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport")));
    QCOMPARE(answerer.seenTitles().value(boxes), QStringLiteral("Report Not Made"));
    QVERIFY(opened.urls().isEmpty());
}

void TestPartyAuditDlg::countsAndTotals()
{
    // Venue 4 shares site 12 with venue 3.
    auto dialog = open(venues({{3, 12}, {4, 12}, {5, 7}}));
    QCOMPARE(row(*dialog, 3), (QStringList{"Venue A (user)", "6", "2", "3", "1", "4", "1"}));
    QCOMPARE(row(*dialog, 4), (QStringList{"Venue B (user)", "6", "2", "3", "1", "4", "1"}));
    // A status the site leaves out has no bookings; a count sent as its digits is read.
    QCOMPARE(row(*dialog, 5), (QStringList{"Venue C (user)", "8", "0", "3", "5", "0", "0"}));
    // Site 12 counts twice because two venues use it: 6 + 6 + 8 = 20 in all, 2 + 2 + 0 = 4
    // requested, 3 + 3 + 3 = 9 confirmed.
    QCOMPARE(totals(*dialog), (QStringList{"20", "4", "9", "7", "8", "2"}));

    auto *table = dialog->findChild<QTableView *>();
    QVERIFY(table->isColumnHidden(0));
    QAbstractItemModel *model = table->model();
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Total"));
    // Looks the row up by id so that the checks of font and colour do not depend on how the table
    // is sorted.
    int venue3 = 0;
    while (venue3 < model->rowCount() && model->index(venue3, 0).data().toInt() != 3)
        ++venue3;
    QVERIFY2(venue3 < model->rowCount(), "venue 3 is not listed");
    QVERIFY(model->index(venue3, 2).data(Qt::FontRole).value<QFont>().bold());
    // Column 6 holds the cancelled count: the hidden id is 0, the name 1, the total 2, then
    // requested, confirmed, deposit paid, cancelled and unknown.
    QCOMPARE(model->index(venue3, 6).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    // The count columns show their numbers grouped, a site's message as written.
    QAbstractItemDelegate *delegate = table->itemDelegateForColumn(2);
    QVERIFY(delegate);
    // The cast is there because displayText belongs to QStyledItemDelegate and not to the abstract
    // delegate the view returns.
    QCOMPARE(static_cast<QStyledItemDelegate *>(delegate)->displayText(QStringLiteral("Site closed"), QLocale()),
             QStringLiteral("Site closed"));
}

// The expected row leaves out the name and starts with the total. Three counts of 2147483647 add
// up to 6442450941, and the two venues together to 12884901882. Cancelled and unknown are as large
// in the first row but do not enter the total.
void TestPartyAuditDlg::largeCountsSumExactly_data()
{
    QTest::addColumn<QByteArray>("site");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QStringList>("totals");
    // Two venues share the site, so every column's total is twice the row.
    QTest::newRow("each count at the 32-bit limit")
        << QByteArray(R"({"Requested": 2147483647, "Confirmed": 2147483647, "Deposit Paid": 2147483647,
                          "Cancelled": 2147483647, "Unknown": 2147483647})")
        << QStringList{"6442450941", "2147483647", "2147483647", "2147483647", "2147483647", "2147483647"}
        << QStringList{"12884901882", "4294967294", "4294967294", "4294967294", "4294967294", "4294967294"};
    // 2147483647 + 1 is the smallest sum a signed 32-bit number cannot hold. The two statuses left
    // out read as 0.
    QTest::newRow("just past the limit when added")
        << QByteArray(R"({"Requested": 2147483647, "Confirmed": 1, "Deposit Paid": 0})")
        << QStringList{"2147483648", "2147483647", "1", "0", "0", "0"}
        << QStringList{"4294967296", "4294967294", "2", "0", "0", "0"};
    // Here the count itself is one past the 32-bit limit, so reading it has to be as wide as
    // adding it: 2147483648 + 4 = 2147483652, and twice that is 4294967304.
    QTest::newRow("a count beyond an int is read as sent")
        << QByteArray(R"({"Requested": 2147483648, "Confirmed": 4, "Deposit Paid": 0})")
        << QStringList{"2147483652", "2147483648", "4", "0", "0", "0"}
        << QStringList{"4294967304", "4294967296", "8", "0", "0", "0"};
}

void TestPartyAuditDlg::largeCountsSumExactly()
{
    QFETCH(QByteArray, site);
    QFETCH(QStringList, row);
    QFETCH(QStringList, totals);
    m_au.setDefaultReply(FakeReply::json(R"({"sites": {"12": )" + site + "}}"));
    auto dialog = open(venues({{3, 12}, {4, 12}}));
    // The fetched values are local variables named row and totals, which hide the helpers, so
    // those are called through this.
    QCOMPARE(this->row(*dialog, 3), QStringList{"Venue A (user)"} + row);
    QCOMPARE(this->row(*dialog, 4), QStringList{"Venue B (user)"} + row);
    QCOMPARE(this->totals(*dialog), totals);
}

// 2147483647 + 2147483647 + 2 is 4294967296, which is 2 to the power 32 and would come out as 0 if
// kept in 32 bits. Both venues together make 8589934592, and that figure must reach the printed
// report as well.
void TestPartyAuditDlg::totalsBeyondTheIntRange()
{
    // Each count fits an int; a venue's total and the sums over venues do not.
    m_au.setDefaultReply(FakeReply::json(R"({"sites": {
        "12": {"Requested": 2147483647, "Confirmed": 2147483647, "Deposit Paid": 2,
               "Cancelled": 2147483647, "Unknown": 2147483647}}})"));
    auto dialog = open(venues({{3, 12}, {4, 12}}));
    QCOMPARE(row(*dialog, 3), (QStringList{"Venue A (user)", "4294967296", "2147483647",
                                           "2147483647", "2", "2147483647", "2147483647"}));
    QCOMPARE(totals(*dialog), (QStringList{"8589934592", "4294967294", "4294967294", "4",
                                           "4294967294", "4294967294"}));

    OpenedUrlRecorder opened;
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport"))->click();
    QCOMPARE(opened.urls().size(), 1);
    // The address the dialog opens is the finished report file, so the check reads what a user
    // would see and not the values handed to the printer.
    const PrintedText text = PdfReadBack::printedText(opened.urls().first().toLocalFile());
    QVERIFY2(text.contains(QStringLiteral("8589934592")), qPrintable(text.asRead()));
}

// Venue 8 uses the site with the error, so a long message stands in a column made for numbers, the
// case most likely to be cut.
void TestPartyAuditDlg::noControlIsCutOff()
{
    // A site's error stands in its row (and is told).
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open(venues({{3, 12}, {4, 12}, {5, 7}, {8, 9}}));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Party Data")});
    dialog->show();
    // Widgets have their final sizes only once the window is laid out and shown, so the measuring
    // waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    TARN_VERIFY_READS_WHOLE(dialog.get());
}

// An empty reason means that only the common opening of the message is checked and the rest of the
// wording is left free.
void TestPartyAuditDlg::failedRequests_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("reason");
    QTest::newRow("dropped connection") << FakeReply::drop() << "";
    QTest::newRow("time-out") << FakeReply::never()
                              << QStringLiteral("Specified timeout reached (%1 ms)").arg(TestBudgets::TimedOutCallMs);
    // The body holds good counts, so this row shows that an error status is enough to refuse a
    // reply whatever it carries.
    QTest::newRow("error status") << FakeReply::withStatus(500, Sites) << "";
    // The site's own words reach the user.
    QTest::newRow("refused by the site")
        << FakeReply::json(R"({"success": false, "message": "Bookings database offline"})")
        << "Bookings database offline";
    QTest::newRow("reply without sites") << FakeReply::json(R"({"counts": {}})") << "The reply holds no sites.";
    QTest::newRow("reply that does not parse") << FakeReply::ok("<html>busy</html>") << "";
}

// Runs through good counts, a failed reading and good counts again in one dialog. A failure has to
// clear the figures already shown and block printing, and the next good reply has to bring both
// back.
void TestPartyAuditDlg::failedRequests()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, reason);
    // The dialog asks once when it opens; that first request is answered, the failure is set for the next.
    m_au.setDefaultReply(FakeReply::json(Sites));
    auto dialog = open(venues({{3, 12}, {5, 7}}));
    m_au.setDefaultReply(reply);
    // A warning, then the venues are listed with their counts not read: no total is 0.
    ModalAnswerer answerer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The handler runs while the box is open, since its icon can be read only then. The check
    // inside returns from the handler alone and not from the test.
    answerer.handle([&icon](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY2(box, widget->metaObject()->className());
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    // Only the request that is never answered times out, however slow the machine.
    dialog->requestTimeoutMs = reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs
                                                                    : TestBudgets::AnsweredCallMs;
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetFrom"));
    // Picking another first day is what sends the second request. The dialog opened on 1 February,
    // so the day clicked has to differ from that.
    UserDuringWork::clickDate(calendar, QDate(2026, 2, 2));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Party Data")});
    QCOMPARE(icon, QMessageBox::Warning);
    const QString text = answerer.seenTexts().value(0);
    QVERIFY2(text.startsWith(QStringLiteral("The party bookings could not be read.\n\n")), qPrintable(text));
    if (!reason.isEmpty())
        QVERIFY2(text.endsWith(reason), qPrintable(text));
    // The message takes the place of the total, and the other cells are empty and not 0, so a
    // failed reading cannot be taken for a venue without bookings.
    QCOMPARE(row(*dialog, 3), (QStringList{"Venue A (user)", "Not read", "", "", "", "", ""}));
    QCOMPARE(row(*dialog, 5), (QStringList{"Venue B (user)", "Not read", "", "", "", "", ""}));
    QCOMPARE(totals(*dialog), (QStringList{"Not read", "Not read", "Not read", "Not read", "Not read", "Not read"}));
    // Counts not read make no report: Print says so.
    auto *print = dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport"));
    OpenedUrlRecorder opened;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(print);
    // Nothing pending means the queued answer was used, so Print did open a box.
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Report Not Made"));
    QVERIFY2(answerer.seenTexts().value(1).startsWith(QStringLiteral("The party bookings could not be read, so no report")),
             qPrintable(answerer.seenTexts().value(1)));
    QVERIFY(opened.urls().isEmpty());

    // Read again, the counts and the report are back. The short time-out was for the failure
    // only: a fresh connection may take longer than that on a loaded machine.
    m_au.setDefaultReply(FakeReply::json(Sites));
    dialog->requestTimeoutMs = 20000;
    // Going back to 1 February is again a change of day and so sends a third request, now with the
    // good reply in place.
    UserDuringWork::clickDate(calendar, QDate(2026, 2, 1));
    // Sites 12 and 7 give 6 + 8 = 14.
    QCOMPARE(totals(*dialog).first(), QStringLiteral("14"));
    UserDuringWork::click(print);
    QCOMPARE(opened.urls().size(), 1);
    // Still the two boxes from the failure: neither the new reading nor the printing opened
    // another.
    QCOMPARE(answerer.seenTitles().size(), 2);
    QFile::remove(opened.urls().first().toLocalFile());
}

void TestPartyAuditDlg::missingHostIsNamed()
{
    DeploymentConfig::instance().setValue(QLatin1String(BookingsSite::NewZealandHostKey), QString());
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open(venues({{3, 12}}), QStringLiteral("New Zealand"));
    // Put back before the first check, because a failed check leaves the test at once and init
    // does not set the hosts. Placed later, a failure here would leave the tests that follow
    // without this host.
    DeploymentConfig::instance().setValue(QLatin1String(BookingsSite::NewZealandHostKey), m_nz.hostAndPort());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Party Data")});
    QVERIFY(answerer.seenTexts().first().contains(QLatin1String("bookings/newZealandHost")));
    // The venue is still listed with its name and six further cells. A venue that was not found
    // would give a size of 0.
    QCOMPARE(row(*dialog, 3).size(), 7);
}

// A venue whose site the reply leaves out, or reports an error for, was not read: its row says
// so, the failure names it, and the totals over the others do not pass for all the venues'.
// Counts are read whole in 64 bits; a sum of them that passes what 64 bits hold is not made:
// the venue whose own total passes it is not read, a total over the venues that passes it is
// not shown, each told, never a total wrapped round to a negative figure.
void TestPartyAuditDlg::sumsPastWhat64BitsHoldAreNotMade_data()
{
    // The columns are the sites of the reply, the row of Venue A without its name, the six totals,
    // and the texts the warning must contain.
    QTest::addColumn<QByteArray>("sites");
    QTest::addColumn<QStringList>("rowA");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QStringList>("told");
    // Venue B's own sum is 9223372036854775807 + 1, one past the signed 64-bit limit. That venue
    // then counts as not read, so all six totals are withheld, even those whose figures would have
    // fitted.
    QTest::newRow("a venue's own total")
        << QByteArray(R"({"12": {"Confirmed": 3}, "7": {"Requested": 9223372036854775807, "Confirmed": 1}})")
        << QStringList{"3", "0", "3", "0", "0", "0"}
        << QStringList{"Not read", "Not read", "Not read", "Not read", "Not read", "Not read"}
        << QStringList{"Venue B: The total of its requested, confirmed and deposit paid bookings passes the largest "
                       "number this program can hold."};
    // Both venues are read here, as cancelled bookings do not enter a venue's own total: 0 for
    // Venue A and 2 for Venue B. Only the cancelled column passes the limit, with
    // 9223372036854775807 + 1, so the other five totals are still shown.
    QTest::newRow("a count's total over the venues")
        << QByteArray(R"({"12": {"Cancelled": 9223372036854775807}, "7": {"Cancelled": 1, "Confirmed": 2}})")
        << QStringList{"0", "0", "0", "0", "9223372036854775807", "0"}
        << QStringList{"2", "0", "2", "0", "Not read", "0"}
        << QStringList{"The Cancelled over all venues passes the largest number this program can hold."};
    // Each venue's total, 4611686018427387904 + 4611686018427387903, lands exactly on the limit
    // and is shown. Over both venues the total passes it, and requested passes it by one.
    // Confirmed comes to 9223372036854775806 and still fits. Figures of this size also show that
    // the counts do not go through a double, which would round them.
    QTest::newRow("the venues' totals and a count over the venues")
        << QByteArray(R"({"12": {"Requested": 4611686018427387904, "Confirmed": 4611686018427387903},
                          "7": {"Requested": 4611686018427387904, "Confirmed": 4611686018427387903}})")
        << QStringList{"9223372036854775807", "4611686018427387904", "4611686018427387903", "0", "0", "0"}
        << QStringList{"Not read", "Not read", "9223372036854775806", "0", "0", "0"}
        << QStringList{"The Total over all venues passes the largest number this program can hold.",
                       "The Requested over all venues passes the largest number this program can hold."};
}

void TestPartyAuditDlg::sumsPastWhat64BitsHoldAreNotMade()
{
    QFETCH(QByteArray, sites);
    QFETCH(QStringList, rowA);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, told);
    m_au.setDefaultReply(FakeReply::json(R"({"sites": )" + sites + "}"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open(venues({{3, 12}, {5, 7}}));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Party Data")});
    // Text and details are joined so that a reason is found whichever of the two parts of the box
    // holds it.
    const QString box = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    for (const QString &reason : told)
        QVERIFY2(box.contains(reason), qPrintable(box));
    QCOMPARE(row(*dialog, 3), QStringList{"Venue A (user)"} + rowA);
    QCOMPARE(this->totals(*dialog), totals);
    for (const QString &total : this->totals(*dialog))
        QVERIFY2(!total.startsWith(QLatin1Char('-')), qPrintable(total));

    // Nothing is printed with a total that was not made.
    printIsRefused(*dialog, answerer);
}

// Two ways of lacking counts are told apart. Site 40 is not in the reply, so Venue B reads "Not
// read", while site 9 sends an error and Venue C's row shows the site's own words. Venue A keeps
// its figures and is not named, yet the totals are withheld because they would cover one venue of
// three.
void TestPartyAuditDlg::venueWithoutItsCountsIsNamed()
{
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open(venues({{3, 12}, {6, 40}, {8, 9}}));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Party Data")});
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    QVERIFY2(told.startsWith(QStringLiteral("The party bookings could not be read.")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Venue B: the booking site gave nothing for its site 40.")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Venue C: Site closed for maintenance")), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("Venue A")), qPrintable(told));
    QCOMPARE(row(*dialog, 3), (QStringList{"Venue A (user)", "6", "2", "3", "1", "4", "1"}));
    QCOMPARE(row(*dialog, 6), (QStringList{"Venue B (user)", "Not read", "", "", "", "", ""}));
    QCOMPARE(row(*dialog, 8), (QStringList{"Venue C (user)", "Site closed for maintenance", "", "", "", "", ""}));
    for (const QString &total : totals(*dialog))
        QCOMPARE(total, QStringLiteral("Not read"));

    // Venue A's good figures are not enough: a report is refused while any of these venues lacks
    // its counts.
    printIsRefused(*dialog, answerer);
}

// A site whose counts come in another form (a text that is no number, a fraction, a negative
// count, an error that is no text, a site told as a text) was not read: its row says so, the box
// names the venue and the member, and the totals over the others pass for no venue's.
void TestPartyAuditDlg::countsOfAnotherFormAreNotRead_data()
{
    // The second column is the path the message must name, down to the member at fault, or to the
    // site alone when the whole site has the wrong form. Text made of digits is a valid count, as
    // in the usual reply, so the text rows here use a word and an empty text.
    QTest::addColumn<QByteArray>("site");
    QTest::addColumn<QString>("member");
    QTest::newRow("count as words") << QByteArray(R"({"Confirmed": "twelve"})") << "sites.7.Confirmed";
    QTest::newRow("count as an empty text") << QByteArray(R"({"Requested": ""})") << "sites.7.Requested";
    QTest::newRow("count a fraction") << QByteArray(R"({"Requested": 2.5})") << "sites.7.Requested";
    QTest::newRow("count negative") << QByteArray(R"({"Deposit Paid": -2147483648})") << "sites.7.Deposit Paid";
    QTest::newRow("count as a list") << QByteArray(R"({"Cancelled": [1]})") << "sites.7.Cancelled";
    // The count beside the bad error is well formed, so this row shows that the count does not
    // rescue the venue.
    QTest::newRow("error as true") << QByteArray(R"({"Error": true, "Confirmed": 1})") << "sites.7.Error";
    QTest::newRow("site as a text") << QByteArray(R"("closed")") << "sites.7";
}

void TestPartyAuditDlg::countsOfAnotherFormAreNotRead()
{
    QFETCH(QByteArray, site);
    QFETCH(QString, member);
    // Site 12 stays readable and only site 7 varies. The last row, for instance, sends {"sites":
    // {"12": {"Confirmed": 3}, "7": "closed"}}.
    m_au.setDefaultReply(FakeReply::json(R"({"sites": {"12": {"Confirmed": 3}, "7": )" + site + "}}"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = open(venues({{3, 12}, {5, 7}}));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Party Data")});
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    // The space after the member makes the path match in full. Without it, "sites.7" would also be
    // found inside "sites.7.Confirmed".
    QVERIFY2(told.contains(QStringLiteral("Venue B: ")) && told.contains(member + QLatin1Char(' ')), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("Venue A")), qPrintable(told));
    QCOMPARE(row(*dialog, 3), (QStringList{"Venue A (user)", "3", "0", "3", "0", "0", "0"}));
    QCOMPARE(row(*dialog, 5), (QStringList{"Venue B (user)", "Not read", "", "", "", "", ""}));
    for (const QString &total : totals(*dialog))
        QCOMPARE(total, QStringLiteral("Not read"));
}

// The name "Venue B (user)" does not contain 105, so the match must come from the hidden id
// column. The second filter shows that case is ignored, that ? stands for one character, and that
// a match may cover part of the name, as " (user)" is left over.
void TestPartyAuditDlg::filterFindsTheHiddenId()
{
    auto dialog = open(venues({{3, 12}, {105, 7}}));
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEditFilter"))->setText(QStringLiteral("105"));
    QAbstractItemModel *model = dialog->findChild<QTableView *>()->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Venue B (user)"));
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEditFilter"))->setText(QStringLiteral("venue ?"));
    QCOMPARE(model->rowCount(), 2);
}

// The filter decides which venues are printed but not what the totals cover. Venue B alone is
// listed with 8, while the totals row adds both: 6 + 8 = 14, then 2 + 0, 3 + 3, 1 + 5, 4 + 0 and 1
// + 0.
void TestPartyAuditDlg::printingWithFilterKeepsAllTotals()
{
    auto dialog = open(venues({{3, 12}, {105, 7}}));
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEditFilter"))->setText(QStringLiteral("Venue B"));
    OpenedUrlRecorder opened;
    // Attached before the click so that both signals sent during the printing are counted.
    QSignalSpy busy(dialog.get(), &PartyAuditDlg::showBusyScreen);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport"))->click();
    QCOMPARE(busy.size(), 2);
    QCOMPARE(opened.urls().size(), 1);
    const QString path = opened.urls().first().toLocalFile();
    QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("AuditReport_")), qPrintable(path));
    const PrintedText text = PdfReadBack::printedText(path);
    QVERIFY2(text.contains(QStringLiteral("Party Audit Report")), qPrintable(text.asRead()));
    QVERIFY(text.contains(QStringLiteral("Venue B (user)")));
    QVERIFY(!text.contains(QStringLiteral("Venue A (user)")));
    QVERIFY(text.contains(QStringLiteral("Date: Sun 01 Feb 2026 to Tue 03 Feb 2026")));
    // The totals row carries both venues (6 + 8 in all), read as the whole row: a bare number
    // could stand in the report's time of printing.
    QVERIFY2(text.contains(QStringLiteral("Total 14 2 6 6 4 1")), qPrintable(text.asRead()));
}

// With no venues the report still has its heading row and its totals row. The six totals are
// passed as 1 to 6, all different, so two of them changing places would show in the table.
void TestPartyAuditDlg::reportOfEmptyModel()
{
    // Eight columns as in the dialog's table, with the id first, though the id is not printed.
    QStandardItemModel model(0, 8);
    RecordingReportFormatter formatter;
    PartyAuditReportPrinter printer(&formatter);
    printer.printReport(QDateTime(QDate(2026, 2, 1), QTime(0, 0)), QDateTime(QDate(2026, 2, 3), QTime(23, 59)),
                        &model, 1, 2, 3, 4, 5, 6, "/tmp/x.pdf");
    // The document must be opened before anything is added and closed after the last part, so
    // these two calls have to frame the rest.
    QCOMPARE(formatter.operations().first(), QStringLiteral("begin"));
    QCOMPARE(formatter.operations().last(), QStringLiteral("end"));
    QCOMPARE(formatter.callsOf(QStringLiteral("begin")).first().argument(0).toString(), QStringLiteral("/tmp/x.pdf"));
    QCOMPARE(formatter.callsOf(QStringLiteral("addImageWithCaption")).first().argument(1).toString(),
             QStringLiteral("Party Audit Report"));
    const auto table = RecordingReportFormatter::cellTexts(formatter.tables().first());
    QCOMPARE(table, (QList<QStringList>{{"Venue Name", "Total", "Requested", "Confirmed", "Deposit Paid", "Cancelled", "Unknown"},
                                         {"Total", "1", "2", "3", "4", "5", "6"}}));
    const auto call = formatter.callsOf(QStringLiteral("addTable")).first();
    QCOMPARE(call.argument(2).toInt(), 0); // no shaded header rows
}

void TestPartyAuditDlg::reportPrintsTheSelectedLocalDays()
{
    // The dialog adds the clock offset, the printer takes it off: the selected days print.
    DatabaseTestFixture::setUtcOffsetSeconds(-36000);
    // The model takes over the items appended to it and deletes them. The eight are the id, the
    // name, a site's message where the total would stand, and five empty counts.
    QStandardItemModel model;
    model.appendRow({new QStandardItem("3"), new QStandardItem("Kew <b>&"), new QStandardItem("Site closed"),
                     new QStandardItem(), new QStandardItem(), new QStandardItem(), new QStandardItem(), new QStandardItem()});
    RecordingReportFormatter formatter;
    PartyAuditReportPrinter printer(&formatter);
    // An offset of ten hours shows an uneven conversion at one end or the other: midnight less ten
    // hours falls on 31 January, and the last millisecond of 3 February plus ten hours falls on 4
    // February.
    printer.printReport(toUtcDateTime(QDateTime(QDate(2026, 2, 1), QTime(0, 0))),
                        toUtcDateTime(QDateTime(QDate(2026, 2, 3), QTime(23, 59, 59, 999))), &model,
                        0, 0, 0, 0, 0, 0, "/tmp/x.pdf");
    QVERIFY2(formatter.texts().contains(QStringLiteral("Date: Sun 01 Feb 2026 to Tue 03 Feb 2026")),
             qPrintable(formatter.describe()));
    const auto table = RecordingReportFormatter::cellTexts(formatter.tables().first());
    // The name reaches the formatter with its markup characters escaped, so "<b>" in a venue name
    // prints as typed and does not turn the text bold. The id in the first column is dropped.
    QCOMPARE(table.at(1), (QStringList{"Kew &lt;b&gt;&amp;", "Site closed", "", "", "", "", ""}));
    QCOMPARE(formatter.tables().first().at(1).styles.at(1), 1);
}

// The moc include below is needed because the class with Q_OBJECT is declared in a source file and
// not in a header.
TARN_TEST_MAIN(TestPartyAuditDlg)

#include "tst_PartyAuditDlg.moc"
