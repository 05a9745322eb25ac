// The daily sales dialog against the test database and the fake API server: its two modes,
// the period, the staff lists, errors, window state, the CSV export and the print command;
// and the ranks of its proxy.

#include "CutOffControls.h"
#include "DailySalesDlg.h"
#include "FailedCallReplies.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "PrintedText.h"
#include "RankedSortFilterProxyModel.h"
#include "SalesTestFixture.h"
#include "SeenMessageBox.h"
#include "ShownList.h"
#include "TestBudgets.h"
#include "UserDuringWork.h"

#include <QtCrypto>
#include <QtTest>

#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>

Q_DECLARE_METATYPE(FakeReply)

namespace {

const QDate ReportDay(2024, 3, 10);
const QString Australia = QStringLiteral("Venue.country='Australia'");

QByteArray staffReply(const QList<QPair<QString, int>> &types)
{
    QStringList entries;
    for (const auto &type : types) {
        QStringList staff;
        for (int i = 1; i <= type.second; ++i) {
            staff << QStringLiteral(R"({"staffName": "%1 %2", "dob": "2001-02-03T00:00:00", )"
                                    R"("signonDateTimeSystem": "2024-03-10T09:1%2:00"})")
                         .arg(type.first)
                         .arg(i);
        }
        entries << QStringLiteral(R"({"staffType": "%1", "staff": [%2]})")
                       .arg(type.first, staff.join(QLatin1Char(',')));
    }
    return QStringLiteral(R"({"success": true, "resource": [%1]})")
        .arg(entries.join(QLatin1Char(',')))
        .toUtf8();
}

QTableView *view(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QTableView *>(name);
}

QLabel *label(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QLabel *>(name);
}

QStringList column(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Prints the dialog's report as the user does and reads its text back; blank when no report
// was opened.
PrintedText printedReport(QWidget *dialog)
{
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return PrintedText();
    OpenedUrlRecorder opened;
    UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonPrintReport"));
    if (opened.urls().size() != 1)
        return PrintedText();
    const QString file = opened.urls().first().toLocalFile();
    const PrintedText text = PdfReadBack::printedText(file);
    QFile::remove(file);
    return text;
}

// Presses Print as the user does where the report must be refused: the box that came (its
// title blank where none did, or where a report was opened all the same).
SeenMessageBox printRefusal(QWidget *dialog)
{
    OpenedUrlRecorder opened;
    ModalAnswerer refusal;
    SeenMessageBox refused;
    refusal.handle(noteMessageBox(&refused));
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return SeenMessageBox();
    UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonPrintReport"));
    return refusal.pendingCount() == 0 && opened.urls().isEmpty() ? refused : SeenMessageBox();
}

QList<int> hiddenColumns(QTableView *table)
{
    QList<int> hidden;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (table->isColumnHidden(column))
            hidden << column;
    }
    return hidden;
}

} // namespace

class TestDailySalesDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void ranks_data();
    void ranks();

    void modes_data();
    void modes();
    void periodEnd_data();
    void periodEnd();
    void staffReplies_data();
    void staffReplies();
    void staffMembersOfAnotherForm_data();
    void staffMembersOfAnotherForm();
    void staffReadAgainSaysNotReadNoMore();
    void typeLeftOutByALaterReadCountsNobody();
    void typesTheWindowDoesNotShow_data();
    void typesTheWindowDoesNotShow();
    void summaryOfSeveralVenuesListsNoVenuesStaff_data();
    void summaryOfSeveralVenuesListsNoVenuesStaff();
    void failedSalesReadLeavesNothingAndMakesNoReport();
    void salesAndStaffNotReadAreToldInOneBox();
    void readAgainShowsWhatAFreshDialogShows_data();
    void readAgainShowsWhatAFreshDialogShows();
    void windowStatePerGroup();
    void dateClickDuringRefreshIsDropped();

    void csvExactFile();
    void csvEmptySalesTable();
    void csvNamedByTheDaysRead();
    void csvCancelledOrUnwritable_data();
    void csvCancelledOrUnwritable();
    void printOpensTheWrittenReport();

private:
    // A dialog as the main window's country button makes it, or as a single-venue view.
    std::unique_ptr<DailySalesDlg> openDialog(bool globalMode, bool fullView, const QString &caption,
                                              const QDate &from = ReportDay,
                                              const QDate &to = ReportDay);

    SalesTestFixture fixture;
};

void TestDailySalesDlg::initTestCase()
{
    QString reason;
    if (!fixture.setUp(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

void TestDailySalesDlg::init()
{
    fixture.resetServer();
    TestEnvironment::clearSettings();
    QVERIFY(fixture.db->setVenueId(1));
}

std::unique_ptr<DailySalesDlg> TestDailySalesDlg::openDialog(bool globalMode, bool fullView,
                                                             const QString &caption,
                                                             const QDate &from, const QDate &to)
{
    auto dialog = std::make_unique<DailySalesDlg>(fixture.db.get(), from, to, nullptr);
    if (globalMode) {
        dialog->setGlobalMode(true);
        dialog->setVenueWhereClause(Australia);
    }
    dialog->initialise(fullView, caption);
    return dialog;
}

void TestDailySalesDlg::ranks_data()
{
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("descending") << Qt::DescendingOrder << "" << QStringList({"d", "c", "b", "a"});
    QTest::newRow("ascending") << Qt::AscendingOrder << "" << QStringList({"a", "b", "c", "d"});
    QTest::newRow("first rows filtered") << Qt::AscendingOrder << "[cd]" << QStringList({"c", "d"});
    QTest::newRow("all filtered") << Qt::AscendingOrder << "x" << QStringList();
}

void TestDailySalesDlg::ranks()
{
    QFETCH(Qt::SortOrder, order);
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QStandardItemModel source;
    for (const char *name : {"b", "d", "a", "c"})
        source.appendRow(new QStandardItem(name));
    source.setHorizontalHeaderLabels({"Venue Name"});
    RankedSortFilterProxyModel proxy(nullptr);
    proxy.setSourceModel(&source);
    proxy.sort(0, order);
    proxy.setFilterRegularExpression(filter);
    QCOMPARE(column(&proxy, 0), shown);
    for (int row = 0; row < proxy.rowCount(); ++row)
        QCOMPARE(proxy.headerData(row, Qt::Vertical).toInt(), row + 1);
    QCOMPARE(proxy.headerData(0, Qt::Horizontal).toString(), QString("Venue Name"));
    QCOMPARE(proxy.headerData(0, Qt::Vertical, Qt::ToolTipRole),
             source.headerData(0, Qt::Vertical, Qt::ToolTipRole));
}

void TestDailySalesDlg::modes_data()
{
    QTest::addColumn<bool>("globalMode");
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<int>>("hiddenSales");
    QTest::addColumn<QList<int>>("hiddenTotals");
    QTest::addColumn<bool>("ranksAndFilter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all venues, full view")
        << true << true << "Australia" << "Daily Sales - Australia" << QList<int>({0})
        << QList<int>() << true
        << QStringList({"Bravo <B> (bravo)", "Fun, \"Jump\" & Co (fun)", "Level (level)",
                        "Newbie (newbie)"});
    QTest::newRow("all venues, short view")
        << true << false << "Australia" << "Daily Sales" << QList<int>({0, 3, 6, 8})
        << QList<int>({4}) << false
        << QStringList({"Bravo <B> (bravo)", "Fun, \"Jump\" & Co (fun)", "Level (level)",
                        "Newbie (newbie)"});
    QTest::newRow("one venue, full view")
        << false << true << "Fun, \"Jump\" & Co (fun)" << "Daily Sales - Fun, \"Jump\" & Co (fun)"
        << QList<int>({0, 9}) << QList<int>() << true
        << QStringList({"Jump Pass", "Refund <Pass>"});
    QTest::newRow("panel before it knows its venue")
        << false << false << "" << "Daily Sales" << QList<int>({0, 3, 6, 8, 9}) << QList<int>({4})
        << false << QStringList({"Jump Pass", "Refund <Pass>"});
}

void TestDailySalesDlg::modes()
{
    QFETCH(bool, globalMode);
    QFETCH(bool, fullView);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QList<int>, hiddenSales);
    QFETCH(QList<int>, hiddenTotals);
    QFETCH(bool, ranksAndFilter);
    QFETCH(QStringList, names);
    auto dialog = openDialog(globalMode, fullView, caption);
    QCOMPARE(dialog->windowTitle(), title);
    QTableView *sales = view(dialog.get(), "tableViewDailySales");
    QCOMPARE(hiddenColumns(sales), hiddenSales);
    QCOMPARE(hiddenColumns(view(dialog.get(), "tableViewTotals")), hiddenTotals);
    QCOMPARE(sales->verticalHeader()->isVisibleTo(dialog.get()), ranksAndFilter);
    QCOMPARE(dialog->findChild<QFrame *>("frameFilter")->isVisibleTo(dialog.get()), ranksAndFilter);
    QStringList shown = column(sales->model(), 1);
    shown.sort();
    QCOMPARE(shown, names);
    QVERIFY(view(dialog.get(), "tableViewTotals")->model()->rowCount() > 0);
    dialog->show();
    TARN_VERIFY_READS_WHOLE(dialog.get());
    // The filter is case-insensitive over every column.
    if (ranksAndFilter) {
        dialog->findChild<QLineEdit *>("lineEditFilter")->setText(globalMode ? "*LEVEL*" : "*refund*");
        QCOMPARE(sales->model()->rowCount(), 1);
    }
}

void TestDailySalesDlg::periodEnd_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::newRow("today ends now") << 0;
    QTest::newRow("yesterday ends at midnight") << 1;
}

void TestDailySalesDlg::periodEnd()
{
    QFETCH(int, daysBack);
    const QDate to = QDate::currentDate().addDays(-daysBack);
    const QDateTime before = QDateTime::currentDateTime();
    auto dialog = openDialog(false, true, "Venue", to.addDays(-2), to);
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(dialog->periodStartLocal(), QDateTime(to.addDays(-2), QTime(0, 0)));
    if (daysBack == 0) {
        QVERIFY(dialog->periodEndLocal() >= before.addMSecs(-1));
        QVERIFY(dialog->periodEndLocal() <= after);
    } else {
        QCOMPARE(dialog->periodEndLocal(), QDateTime(to, QTime(23, 59, 59, 999)));
    }
    // The staff request gets the local dates.
    const FakeRequest request = fixture.server.lastRequest();
    QCOMPARE(request.path, QString("/api/Staff/getStadiumStaffDetails/1"));
    QCOMPARE(request.query.queryItemValue("fromDateAsYYYYMMDD"), to.addDays(-2).toString("yyyyMMdd"));
    QCOMPARE(request.query.queryItemValue("toDateAsYYYYMMDD"), to.toString("yyyyMMdd"));
}

void TestDailySalesDlg::staffReplies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QStringList>("counts");      // setup, floor, reception, duty manager
    QTest::addColumn<QStringList>("firstNames");
    QTest::addColumn<QList<bool>>("red");
    QTest::addColumn<QString>("reason"); // what the warning that the staff were not read says
    // Lists not read show no staff and say so; their counts are no numbers.
    const QStringList notRead = {"", "", "", ""};
    const QStringList countsNotRead = {"Not read", "Not read", "Not read", "Not read"};
    QTest::newRow("four types")
        << FakeReply::json(staffReply({{"Setup Staff", 2}, {"Floor Staff", 1}, {"Reception Staff", 3},
                                       {"Duty Manager", 1}, {"Cleaner", 2}}))
        << QStringList({"(2)", "(1)", "(3)", "(1)"})
        << QStringList({"Setup Staff 1", "Floor Staff 1", "Reception Staff 1", "Duty Manager 1"})
        << QList<bool>({false, false, false, false}) << "";
    // A type that the reply leaves out had nobody sign on, as an empty list says.
    QTest::newRow("a missing type and an empty list")
        << FakeReply::json(staffReply({{"Setup Staff", 1}, {"Floor Staff", 0}, {"Duty Manager", 2}}))
        << QStringList({"(1)", "(0)", "(0)", "(2)"})
        << QStringList({"Setup Staff 1", "", "", "Duty Manager 1"})
        << QList<bool>({false, true, true, false}) << "";
    // A type listed twice has no one list and count: neither list is the type's.
    QTest::newRow("a type listed twice")
        << FakeReply::json(staffReply({{"Setup Staff", 1}, {"Floor Staff", 2}, {"Setup Staff", 3}}))
        << countsNotRead << notRead << QList<bool>({false, false, false, false})
        << "resource[2].staffType repeats a key";
    QTest::newRow("error reply")
        << FakeReply::json(R"({"success": false, "message": "no such venue"})")
        << countsNotRead << notRead << QList<bool>({false, false, false, false})
        << "no such venue";
    QTest::newRow("not JSON")
        << FakeReply::json("<html>gateway</html>") << countsNotRead << notRead
        << QList<bool>({false, false, false, false}) << "<html>gateway</html>";
    QTest::newRow("server error")
        << FakeReply::withStatus(500, "staff table offline") << countsNotRead << notRead
        << QList<bool>({false, false, false, false}) << "staff table offline";
    // An HTTP error status fails the read whatever the body says.
    for (const FailedCallReply &failed : failedCallReplies())
        QTest::newRow(qPrintable(failed.tag)) << failed.reply << countsNotRead << notRead
                                              << QList<bool>({false, false, false, false}) << failed.status;
    // Staff that are no list are not read, not nobody signed on.
    for (const NotAListReply &notAList : notAListReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << countsNotRead << notRead
                                                << QList<bool>({false, false, false, false}) << notAList.reason;
    // A reply without its list of staff types, or with null for it, is not read: never a day
    // on which nobody signed on.
    QTest::newRow("staff types null")
        << FakeReply::json(R"({"success": true, "resource": null})")
        << countsNotRead << notRead << QList<bool>({false, false, false, false}) << "resource is null";
    QTest::newRow("staff types left out")
        << FakeReply::json(R"({"success": true})")
        << countsNotRead << notRead << QList<bool>({false, false, false, false}) << "resource is missing";
    // A type's staff told as an object, or a type that is no text, is not read either.
    QTest::newRow("a type's staff as an object")
        << FakeReply::json(R"({"success": true, "resource": [{"staffType": "Setup Staff", "staff": {"staffName": "Ann"}}]})")
        << countsNotRead << notRead << QList<bool>({false, false, false, false}) << "resource[0].staff ";
    QTest::newRow("a type's staff missing")
        << FakeReply::json(R"({"success": true, "resource": [{"staffType": "Setup Staff"}]})")
        << countsNotRead << notRead << QList<bool>({false, false, false, false}) << "resource[0].staff is missing";
    QTest::newRow("a type that is a number")
        << FakeReply::json(R"({"success": true, "resource": [{"staffType": 1, "staff": []}]})")
        << countsNotRead << notRead << QList<bool>({false, false, false, false}) << "resource[0].staffType ";
}

void TestDailySalesDlg::staffReplies()
{
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, firstNames);
    QFETCH(QList<bool>, red);
    QFETCH(QString, reason);
    fixture.server.setDefaultReply(reply);
    ModalAnswerer answerer;
    if (!reason.isEmpty())
        answerer.pressButton(QMessageBox::Ok);
    auto dialog = openDialog(false, true, "Venue");
    // A list that could not be read is told of, with the server's words.
    QCOMPARE(answerer.seenTitles(), reason.isEmpty() ? QStringList() : QStringList("Staff Not Read"));
    if (!reason.isEmpty()) {
        QVERIFY2(answerer.seenTexts().first().startsWith("The staff signed on could not be read."),
                 qPrintable(answerer.seenTexts().first()));
        QVERIFY2(answerer.seenTexts().first().contains(reason), qPrintable(answerer.seenTexts().first()));
    }
    const QStringList types = {"SetupStaff", "FloorStaff", "ReceptionStaff", "DutyManager"};
    for (int i = 0; i < types.size(); ++i) {
        QLabel *count = label(dialog.get(), "labelNum" + types[i]);
        QCOMPARE(count->text(), counts[i]);
        QTableView *list = view(dialog.get(), "tableView" + types[i]);
        QCOMPARE(list->model()->index(0, 0).data().toString(), firstNames[i]);
        QCOMPARE(notReadMarkText(list),
                 reason.isEmpty() ? QString() : QString("The staff signed on could not be read."));
        const QColor expected = red[i] ? Qt::red : Qt::black;
        if (counts[i].startsWith("(")) {
            QCOMPARE(count->palette().color(QPalette::Active, QPalette::WindowText), expected);
            QCOMPARE(label(dialog.get(), "label" + types[i])->palette().color(QPalette::Inactive,
                                                                               QPalette::WindowText),
                     expected);
        }
        if (firstNames[i].startsWith(types[i].left(4))) {
            // Dates shown in the lists' own forms, under the lists' headers.
            QCOMPARE(list->model()->index(0, 1).data().toString(), QString("03/02/2001"));
            QCOMPARE(list->model()->index(0, 2).data().toString(), QString("10/03/2024 09:11"));
            QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(),
                     QString("Date/Time Signed On"));
        }
    }
}

// Each sign-on's name, date of birth and sign-on time is shown and printed as the service sent
// it, in its form; one of another form, or left out, is not read: one box names the member and
// its record, the lists say they were not read and print makes no report of them.
void TestDailySalesDlg::staffMembersOfAnotherForm_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("json"); // the member's value in the second sign-on; empty: left out
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown"); // as the list shows it; empty where it is not read
    QTest::newRow("date of birth") << "dob" << R"("1990-01-15T00:00:00")" << 1 << "15/01/1990";
    QTest::newRow("sign-on time") << "signonDateTimeSystem" << R"("2024-03-10T09:05:00")" << 2
                                  << "10/03/2024 09:05";
    QTest::newRow("name") << "staffName" << R"("Jo Smith")" << 0 << "Jo Smith";
    const QStringList otherDates = {R"("15/01/1990")", R"("1990-01-15")", R"("1990-01-15 00:00:00")",
                                    R"("1990-02-30T00:00:00")", R"("")", "null", "19900115",
                                    R"(["1990-01-15T00:00:00"])", ""};
    for (const char *member : {"dob", "signonDateTimeSystem"}) {
        for (const QString &json : otherDates) {
            QTest::addRow("%s %s", member, json.isEmpty() ? "left out" : qPrintable(json))
                << member << json << (QString(member) == "dob" ? 1 : 2) << "";
        }
    }
    for (const QString &json : {QString("7"), QString("null"), QString(R"({"first": "Jo"})"), QString()})
        QTest::addRow("staffName %s", json.isEmpty() ? "left out" : qPrintable(json))
            << "staffName" << json << 0 << "";
}

void TestDailySalesDlg::staffMembersOfAnotherForm()
{
    QFETCH(QString, member);
    QFETCH(QString, json);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QJsonObject second{{"staffName", "Jo Smith"}, {"dob", "1990-01-15T00:00:00"},
                       {"signonDateTimeSystem", "2024-03-10T09:05:00"}};
    second.remove(member);
    QString secondText = QString::fromUtf8(QJsonDocument(second).toJson(QJsonDocument::Compact));
    if (!json.isEmpty())
        secondText.replace(0, 1, QString(R"({"%1": %2, )").arg(member, json));
    const QString reply =
        QString(R"({"success": true, "resource": [{"staffType": "Setup Staff", "staff": []},)"
                R"( {"staffType": "Floor Staff", "staff": [{"staffName": "Ann Lee", "dob": "1991-02-15T00:00:00",)"
                R"( "signonDateTimeSystem": "2024-03-10T08:55:00"}, %1]}]})")
            .arg(secondText);
    fixture.server.setDefaultReply(FakeReply::json(reply.toUtf8()));
    ModalAnswerer answerer;
    SeenMessageBox box;
    if (shown.isEmpty())
        answerer.handle(noteMessageBox(&box));
    auto dialog = openDialog(false, true, "Venue");
    QTableView *floor = view(dialog.get(), "tableViewFloorStaff");
    QCOMPARE(answerer.pendingCount(), 0);
    if (!shown.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), QStringList());
        QCOMPARE(label(dialog.get(), "labelNumFloorStaff")->text(), QString("(2)"));
        QCOMPARE(floor->model()->index(1, column).data().toString(), shown);
        const PrintedText printed = printedReport(dialog.get());
        QVERIFY2(printed.contains("Ann Lee") && printed.contains(shown), qPrintable(printed.asRead()));
        return;
    }
    QCOMPARE(answerer.seenTitles(), QStringList("Staff Not Read"));
    QVERIFY2(box.text.startsWith("The staff signed on could not be read."), qPrintable(box.text));
    const QString path = "resource[1].staff[1]." + member;
    QVERIFY2((box.text + box.details).contains(path), qPrintable(box.text + "\n" + box.details));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    for (const char *name : {"tableViewSetupStaff", "tableViewFloorStaff", "tableViewReceptionStaff",
                             "tableViewDutyManager"}) {
        QCOMPARE(view(dialog.get(), name)->model()->rowCount(), 0);
        QCOMPARE(notReadMarkText(view(dialog.get(), name)), QString("The staff signed on could not be read."));
    }
    QCOMPARE(label(dialog.get(), "labelNumFloorStaff")->text(), QString("Not read"));
    // Print makes no report of lists that were not read.
    const SeenMessageBox refused = printRefusal(dialog.get());
    QCOMPARE(refused.title, QString("Report Not Made"));
    QVERIFY2(refused.text.contains("The staff signed on could not be read"), qPrintable(refused.text));
}

// Staff read after a failure: the lists lose their marks, and a count the reply leaves out
// keeps no "Not read" of the failure.
void TestDailySalesDlg::staffReadAgainSaysNotReadNoMore()
{
    fixture.server.setDefaultReply(FakeReply::withStatus(500, "staff table offline"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    auto dialog = openDialog(false, true, "Venue");
    QCOMPARE(label(dialog.get(), "labelNumDutyManager")->text(), QString("Not read"));
    fixture.server.setDefaultReply(FakeReply::json(staffReply({{"Setup Staff", 2}})));
    dialog->updateDailySales();
    QCOMPARE(answerer.seenTitles().size(), 1);
    QCOMPARE(label(dialog.get(), "labelNumSetupStaff")->text(), QString("(2)"));
    QCOMPARE(notReadMarkText(view(dialog.get(), "tableViewSetupStaff")), QString());
    QCOMPARE(label(dialog.get(), "labelNumDutyManager")->text(), QString("(0)"));
    QCOMPARE(notReadMarkText(view(dialog.get(), "tableViewDutyManager")), QString());
    QCOMPARE(view(dialog.get(), "tableViewDutyManager")->model()->rowCount(), 0);
}

// A later read whose reply leaves a type out: that type had nobody, and its count says so in
// red; no count of the earlier read stays.
void TestDailySalesDlg::typeLeftOutByALaterReadCountsNobody()
{
    fixture.server.setDefaultReply(FakeReply::json(staffReply(
        {{"Setup Staff", 1}, {"Floor Staff", 1}, {"Reception Staff", 1}, {"Duty Manager", 1}})));
    auto dialog = openDialog(false, true, "Venue");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QLabel *floorCount = label(dialog.get(), "labelNumFloorStaff");
    QCOMPARE(floorCount->text(), QString("(1)"));
    QCOMPARE(floorCount->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));

    fixture.server.setDefaultReply(FakeReply::json(
        staffReply({{"Setup Staff", 2}, {"Reception Staff", 1}, {"Duty Manager", 1}})));
    ModalAnswerer answerer;
    UserDuringWork::clickDate(SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom"),
                              ReportDay.addDays(-1));
    QCOMPARE(answerer.seenTitles(), QStringList());
    QCOMPARE(fixture.server.requestCount(), 2);
    QCOMPARE(label(dialog.get(), "labelNumSetupStaff")->text(), QString("(2)"));
    QCOMPARE(floorCount->text(), QString("(0)"));
    QCOMPARE(view(dialog.get(), "tableViewFloorStaff")->model()->rowCount(), 0);
    for (QLabel *shown : {floorCount, label(dialog.get(), "labelFloorStaff")})
        QCOMPARE(shown->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
}

// A staff type the window does not show is left out, as ever; but beside it, a type the window
// shows that no element names was not sent (it may be that one, under a name the window does
// not know): its list and count say they were not read, where they said "(0)" as if nobody had
// signed on, its count's tip names the other types with the staff sent for each, and print makes
// no report of it. A later read that names only the window's types shows each again, unmarked.
void TestDailySalesDlg::typesTheWindowDoesNotShow_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QStringList>("counts"); // setup, floor, reception, duty manager
    QTest::addColumn<QString>("named");      // the types the window does not show, as the tip names them

    const QString markedFloor = QString::fromUtf8("Floor Staff\xE2\x80\x8F");
    QTest::newRow("a known type's name with an invisible mark")
        << FakeReply::json(staffReply({{"Setup Staff", 2}, {markedFloor, 3}, {"Reception Staff", 1}, {"Duty Manager", 1}}))
        << QStringList{"(2)", "Not read", "(1)", "(1)"} << QString("\"%1\" (3)").arg(markedFloor);
    const QString balloonFloor = QString::fromUtf8("Floor \xF0\x9F\x8E\x88Staff");
    QTest::newRow("a known type's name with a four-byte character")
        << FakeReply::json(staffReply({{"Setup Staff", 1}, {balloonFloor, 2}, {"Reception Staff", 1}, {"Duty Manager", 1}}))
        << QStringList{"(1)", "Not read", "(1)", "(1)"} << QString("\"%1\" (2)").arg(balloonFloor);
    QTest::newRow("two types of other kinds, three of the window's left out")
        << FakeReply::json(staffReply({{"Setup Staff", 1}, {"Cleaner", 2}, {"<b>Host</b>", 0}}))
        << QStringList{"(1)", "Not read", "Not read", "Not read"} << "\"Cleaner\" (2), \"<b>Host</b>\" (0)";
}

void TestDailySalesDlg::typesTheWindowDoesNotShow()
{
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, counts);
    QFETCH(QString, named);
    fixture.server.setDefaultReply(reply);
    ModalAnswerer answerer;
    auto dialog = openDialog(false, true, "Venue");
    // The read itself worked: no box, and the lists sent stand.
    QCOMPARE(answerer.seenTitles(), QStringList());
    const QStringList types = {"SetupStaff", "FloorStaff", "ReceptionStaff", "DutyManager"};
    const QStringList typeNames = {"Setup Staff", "Floor Staff", "Reception Staff", "Duty Manager"};
    QStringList shown;
    for (const QString &type : types)
        shown << label(dialog.get(), "labelNum" + type)->text();
    QCOMPARE(shown, counts);
    QStringList notSent;
    for (int i = 0; i < types.size(); ++i) {
        QTableView *list = view(dialog.get(), "tableView" + types[i]);
        QLabel *count = label(dialog.get(), "labelNum" + types[i]);
        QTextDocument tip;
        tip.setHtml(count->toolTip());
        if (counts[i] != "Not read") {
            QCOMPARE(notReadMarkText(list), QString());
            QCOMPARE(count->toolTip(), QString());
            QCOMPARE(list->model()->rowCount(), counts[i].mid(1).chopped(1).toInt());
            continue;
        }
        notSent << typeNames[i];
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(notReadMarkText(list), QString("The %1 signed on could not be read.").arg(typeNames[i]));
        QVERIFY2(tip.toPlainText().contains(named), qPrintable(tip.toPlainText()));
        QVERIFY2(tip.toPlainText().contains(typeNames[i]), qPrintable(tip.toPlainText()));
    }

    // Print makes no report of a list that was not sent.
    const SeenMessageBox refused = printRefusal(dialog.get());
    QCOMPARE(refused.title, QString("Report Not Made"));
    for (const QString &type : notSent)
        QVERIFY2(refused.text.contains(QString("The %1 signed on").arg(type)), qPrintable(refused.text));

    fixture.server.setDefaultReply(FakeReply::json(staffReply({{"Floor Staff", 2}})));
    dialog->updateDailySales();
    shown.clear();
    for (const QString &type : types) {
        shown << label(dialog.get(), "labelNum" + type)->text();
        QCOMPARE(notReadMarkText(view(dialog.get(), "tableView" + type)), QString());
        QCOMPARE(label(dialog.get(), "labelNum" + type)->toolTip(), QString());
    }
    QCOMPARE(shown, (QStringList{"(0)", "(2)", "(0)", "(0)"}));
}

// A summary of several venues lists no staff: the sign-ins are read for one venue, and would
// stand for all of them. Nothing is asked of the API server, the lists and their labels are not
// shown, and the printed report has no staff page, whichever venue is current.
void TestDailySalesDlg::summaryOfSeveralVenuesListsNoVenuesStaff_data()
{
    QTest::addColumn<int>("currentVenue");
    QTest::newRow("a venue current") << 1;
    QTest::newRow("none current") << -1;
}

void TestDailySalesDlg::summaryOfSeveralVenuesListsNoVenuesStaff()
{
    QFETCH(int, currentVenue);
    if (currentVenue < 0)
        fixture.db->venueId = -1;
    fixture.server.setDefaultReply(FakeReply::json(staffReply({{"Setup Staff", 1}, {"Duty Manager", 1}})));
    auto dialog = openDialog(true, true, "Australia");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(fixture.server.requestCount(), 0);
    for (const char *name : {"label_3", "labelSetupStaff", "labelNumSetupStaff", "labelDutyManager",
                             "labelNumDutyManager"})
        QVERIFY2(!label(dialog.get(), name)->isVisible(), name);
    for (const char *name : {"tableViewSetupStaff", "tableViewFloorStaff", "tableViewReceptionStaff",
                             "tableViewDutyManager"})
        QVERIFY2(!view(dialog.get(), name)->isVisible(), name);
    // Another day read: still nothing asked.
    UserDuringWork::clickDate(SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom"),
                              ReportDay.addDays(-1));
    QCOMPARE(fixture.server.requestCount(), 0);

    const PrintedText printed = printedReport(dialog.get());
    QVERIFY2(printed.contains("Daily Sales Report") && printed.contains("Totals:"),
             qPrintable(printed.asRead()));
    for (const char *staff : {"Staff:", "Setup Staff", "Duty Manager", "Signed On"})
        QVERIFY2(!printed.contains(staff), qPrintable(QString::fromLatin1(staff) + " in " + printed.asRead()));

    // A venue's own daily sales lists and prints its staff.
    auto venue = openDialog(false, true, "Venue");
    QCOMPARE(fixture.server.requestCount(), 1);
    const PrintedText venuePrinted = printedReport(venue.get());
    QVERIFY2(venuePrinted.contains("Staff:") && venuePrinted.contains("Setup Staff 1")
                 && venuePrinted.contains("Duty Manager 1"),
             qPrintable(venuePrinted.asRead()));
}

// A refresh whose sales cannot be read, after one that read them: the box names what was not
// read and fits the screen, the database's words and statement in it; no row of the earlier
// read stays and both tables say they were not read; print and export make no report of
// them; the staff lists are still loaded; a refresh that reads them again clears the marks.
void TestDailySalesDlg::failedSalesReadLeavesNothingAndMakesNoReport()
{
    auto dialog = openDialog(false, true, "Venue");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTableView *sales = view(dialog.get(), "tableViewDailySales");
    QTableView *totals = view(dialog.get(), "tableViewTotals");
    QVERIFY(sales->model()->rowCount() > 0);
    QVERIFY(totals->model()->rowCount() > 0);
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom");

    HiddenTable hidden(fixture.testDb, QStringLiteral("OrderProduct"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    SeenMessageBox box;
    answerer.handle(noteMessageBox(&box));
    UserDuringWork::clickDate(from, ReportDay.addDays(-1));
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(box.title, QString("Error"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith("The sales could not be read.\n"), qPrintable(box.text));
    QVERIFY2((box.text + box.details).contains("Error getting Daily Sales Data."), qPrintable(box.text));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    QCOMPARE(sales->model()->rowCount(), 0);
    QCOMPARE(totals->model()->rowCount(), 0);
    QCOMPARE(notReadMarkText(sales), QString("The sales could not be read."));
    QCOMPARE(notReadMarkText(totals), QString("The sales could not be read."));
    // The staff lists are still loaded.
    QCOMPARE(label(dialog.get(), "labelNumSetupStaff")->text(), QString("(0)"));
    QCOMPARE(fixture.server.requestCount(), 2);

    // Neither the printed report nor the export is made of tables that were not read.
    answerer.clearSeen();
    const QString refused = SalesTestFixture::reportsRefused(dialog.get(), "The sales could not be read, so no report is made");
    QVERIFY2(refused.isEmpty(), qPrintable(refused));

    // Read again, the sales are back and unmarked.
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    UserDuringWork::clickDate(from, ReportDay);
    QVERIFY(sales->model()->rowCount() > 0);
    QCOMPARE(notReadMarkText(sales), QString());
    QCOMPARE(notReadMarkText(totals), QString());
    QCOMPARE(answerer.seenTitles(), QStringList());
}

// Sales and staff not read in one refresh: one box names both.
void TestDailySalesDlg::salesAndStaffNotReadAreToldInOneBox()
{
    HiddenTable hidden(fixture.testDb, QStringLiteral("OrderProduct"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    fixture.server.setDefaultReply(FakeReply::withStatus(500, "staff table offline"));
    ModalAnswerer answerer;
    SeenMessageBox box;
    answerer.handle(noteMessageBox(&box));
    auto dialog = openDialog(false, true, "Venue");
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles().size(), 1);
    QVERIFY2(box.text.startsWith("The sales could not be read.\nThe staff signed on could not be read.\n"),
             qPrintable(box.text));
    QVERIFY2((box.text + box.details).contains("staff table offline"), qPrintable(box.text));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    QCOMPARE(notReadMarkText(view(dialog.get(), "tableViewDailySales")), QString("The sales could not be read."));
    QCOMPARE(notReadMarkText(view(dialog.get(), "tableViewDutyManager")),
             QString("The staff signed on could not be read."));
}

void TestDailySalesDlg::windowStatePerGroup()
{
    {
        auto dialog = openDialog(true, true, "Australia");
        dialog->resize(900, 650);
        view(dialog.get(), "tableViewTotals")->setColumnWidth(0, 211);
    }
    QSettings settings;
    QVERIFY(settings.contains("DailySalesDlg global/geometry"));
    QVERIFY(settings.contains("DailySalesDlg global/tableViewDutyManager"));
    QVERIFY(!settings.contains("DailySalesDlg stadium drilldown/geometry"));

    auto again = openDialog(true, true, "Australia");
    QCOMPARE(again->size(), QSize(900, 650));
    QCOMPARE(view(again.get(), "tableViewTotals")->columnWidth(0), 211);
    auto drillDown = openDialog(false, true, "Venue");
    QCOMPARE(drillDown->size(), QSize(1300, 690));
    QCOMPARE(view(drillDown.get(), "tableViewTotals")->columnWidth(0), 300);
}

void TestDailySalesDlg::dateClickDuringRefreshIsDropped()
{
    auto dialog = openDialog(false, true, "Venue");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom");
    QList<bool> busy;
    connect(dialog.get(), &DailySalesDlg::showBusyScreen, [&busy](bool show) { busy << show; });
    fixture.server.reset();
    fixture.server.queueReply(FakeReply::json(R"({"success": true, "resource": []})").heldUntilReleased());
    fixture.server.setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));
    // While the refresh waits for the staff reply, the user clicks another day: like all
    // input during a wait, the click is dropped, and the dialog shows the day it works for.
    UserDuringWork user;
    FakeHttpServer *server = &fixture.server;
    user.whenRequests(fixture.server, 1, [from, server] {
        UserDuringWork::clickDate(from, ReportDay.addDays(-1));
        server->releaseHeldReplies();
    });
    UserDuringWork::clickDate(from, ReportDay.addDays(-2));
    QCOMPARE(user.done(), 1);
    QCOMPARE(busy, QList<bool>({true, false}));
    QCOMPARE(fixture.server.requestCount(), 1);
    QCOMPARE(from->selectedDate(), ReportDay.addDays(-2));
    QCOMPARE(dialog->periodStartLocal().date(), ReportDay.addDays(-2));

    // Once the refresh is over, the same click refreshes again.
    UserDuringWork::clickDate(from, ReportDay.addDays(-1));
    QCOMPARE(fixture.server.requestCount(), 2);
    QCOMPARE(fixture.server.lastRequest().query.queryItemValue("fromDateAsYYYYMMDD"),
             ReportDay.addDays(-1).toString("yyyyMMdd"));
    QCOMPARE(dialog->periodStartLocal().date(), ReportDay.addDays(-1));
}

// Exports the dialog's tables to a new file and returns its lines (split at CR LF), with the
// totals' query time, which changes with every run, replaced by "<now>".
static QStringList exportedLines(DailySalesDlg *dialog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sales.csv");
    ModalAnswerer answerer;
    answerer.chooseFile(path);
    OpenedUrlRecorder opened;
    QSignalSpy busy(dialog, &DailySalesDlg::showBusyScreen);
    dialog->findChild<QPushButton *>("pushButtonExportAsCSV")->click();
    if (opened.urls() != QList<QUrl>({QUrl::fromLocalFile(path)}) || busy.count() != 2)
        return {"not opened or no busy screen"};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"not written"};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QRegularExpression(",\\d{4}-\\d\\d-\\d\\dT[0-9:.]+(\r|$)"), ",<now>\\1");
    return text.split("\r\n");
}

static const QStringList TotalsLines = {
    "Total,Number Of Wristbands,Number Of People,Total Price,Total Price (ex GST),Total Orders,"
    "Date/Time of Query",
    "Total,8,8,190,172.72727272727272,8,<now>",
    "\"Total Wristbands Reported by all Printers (10\"\")\",,,,,,",
    "Total Customers (New),0,0,,,,",
    "Total Customers (New),7,7,,,,",
    "Total Customers (Returning),1,1,,,,"};

void TestDailySalesDlg::csvExactFile()
{
    auto dialog = openDialog(true, true, "Australia");
    view(dialog.get(), "tableViewDailySales")->sortByColumn(5, Qt::DescendingOrder);
    dialog->findChild<QLineEdit *>("lineEditFilter")->setText("*N*");
    // The quoted name, the sort and the filter followed, the hidden id column left out, a
    // missing value as an empty field, and no line end after the last line.
    QCOMPARE(exportedLines(dialog.get()),
             QStringList({"Report for Sun Mar 10 2024 to Sun Mar 10 2024",
                          "Venue Name,Number Of Wristbands,Wristbands Dispensed,Number Of People,"
                          "Total Price,Total Price (ex GST),Orders for Stadium,"
                          "Last Synchronised Date Time (Venue Time)",
                          "\"Fun, \"\"Jump\"\" & Co (fun)\",5,0,5,100,90.9090909090909,5,",
                          "Newbie (newbie),1,0,1,20,18.18181818181818,1,",
                          ""})
                 + TotalsLines);
}

void TestDailySalesDlg::csvEmptySalesTable()
{
    auto dialog = openDialog(true, false, "Australia");
    dialog->findChild<QLineEdit *>("lineEditFilter")->setText("nothing matches");
    // The short view hides columns 3, 6 and 8 and the totals' column 4.
    QStringList totals = TotalsLines;
    totals[0] = "Total,Number Of Wristbands,Number Of People,Total Price,Total Orders,"
                "Date/Time of Query";
    totals[1] = "Total,8,8,190,8,<now>";
    for (int i = 2; i < totals.size(); ++i)
        totals[i].chop(1);
    QCOMPARE(exportedLines(dialog.get()),
             QStringList({"Report for Sun Mar 10 2024 to Sun Mar 10 2024", "", ""}) + totals);
}

// The user moves a calendar with the arrow keys, which reads nothing: the export still holds
// the rows read, and its head line names the days they were read for, not the calendars'.
void TestDailySalesDlg::csvNamedByTheDaysRead()
{
    auto dialog = openDialog(true, true, "Australia");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QStringList read = exportedLines(dialog.get());
    QCOMPARE(read.first(), QString("Report for Sun Mar 10 2024 to Sun Mar 10 2024"));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom");
    UserDuringWork::clickDate(from, ReportDay);
    UserDuringWork::pressKey(from, Qt::Key_Left);
    UserDuringWork::pressKey(from, Qt::Key_Up);
    QCOMPARE(from->selectedDate(), ReportDay.addDays(-8));
    QCOMPARE(dialog->periodStartLocal().date(), ReportDay);
    QCOMPARE(exportedLines(dialog.get()), read);
}

void TestDailySalesDlg::csvCancelledOrUnwritable_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("folder missing") << false;
}

void TestDailySalesDlg::csvCancelledOrUnwritable()
{
    QFETCH(bool, cancel);
    auto dialog = openDialog(true, true, "Australia");
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/sales.csv");
    ModalAnswerer answerer;
    if (cancel) {
        answerer.reject();
    } else {
        answerer.chooseFile(path);
        answerer.pressButton(QMessageBox::Ok);
    }
    OpenedUrlRecorder opened;
    QSignalSpy busy(dialog.get(), &DailySalesDlg::showBusyScreen);
    dialog->findChild<QPushButton *>("pushButtonExportAsCSV")->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pendingCount(), 0, TestBudgets::ComingMs);
    QVERIFY(opened.urls().isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(busy.count(), cancel ? 0 : 2);
    if (!cancel) {
        QCOMPARE(answerer.seenTitles().value(1), QString("Export Error"));
        QVERIFY(answerer.seenTexts().value(1).contains(path));
    }
}

void TestDailySalesDlg::printOpensTheWrittenReport()
{
    auto dialog = openDialog(true, true, "Australia");
    OpenedUrlRecorder opened;
    QSignalSpy busy(dialog.get(), &DailySalesDlg::showBusyScreen);
    dialog->findChild<QPushButton *>("pushButtonPrintReport")->click();
    QCOMPARE(busy.count(), 2);
    QCOMPARE(opened.urls().size(), 1);
    const QString file = opened.urls().first().toLocalFile();
    QVERIFY2(QFileInfo(file).fileName().startsWith("DailySalesReport_"), qPrintable(file));
    QVERIFY(QFileInfo(file).size() > 0);
    QFile::remove(file);
}

// What the sales tables show, their columns and rows, then the exported file's lines.
static QStringList shownSales(DailySalesDlg *dialog)
{
    QStringList lines;
    for (const char *name : {"tableViewDailySales", "tableViewTotals"})
        for (const QString &line : shownListLines(view(dialog, name)))
            lines << QStringLiteral("%1 %2").arg(name, line);
    // The totals' query time changes from one read to the next.
    static const QRegularExpression queryTime("\\d{4}-\\d\\d-\\d\\dT[0-9:.]+");
    for (QString &line : lines)
        line.replace(queryTime, "<now>");
    return lines + exportedLines(dialog);
}

void TestDailySalesDlg::readAgainShowsWhatAFreshDialogShows_data()
{
    QTest::addColumn<bool>("globalMode");
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<bool>("failsAtOpening");
    const struct
    {
        bool globalMode;
        bool fullView;
        const char *name;
    } modes[] = {{true, true, "all venues"}, {false, false, "one venue, short view"}, {false, true, "one venue, full view"}};
    for (const auto &mode : modes) {
        QTest::addRow("%s, failing as it opens", mode.name) << mode.globalMode << mode.fullView << true;
        QTest::addRow("%s, failing at a later read", mode.name) << mode.globalMode << mode.fullView << false;
    }
}

// A read of the sales that fails, then one that works: the tables show the columns, headers
// and rows of a fresh dialog (none of the columns it hides), and the export writes its file.
void TestDailySalesDlg::readAgainShowsWhatAFreshDialogShows()
{
    QFETCH(bool, globalMode);
    QFETCH(bool, fullView);
    QFETCH(bool, failsAtOpening);
    auto fresh = openDialog(globalMode, fullView, "Australia");
    const QStringList freshShows = shownSales(fresh.get());
    QVERIFY2(freshShows.filter("tableViewDailySales").size() > 2, qPrintable(freshShows.join('\n')));

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    std::unique_ptr<HiddenTable> hidden;
    const auto hideOrders = [&hidden, this] {
        hidden = std::make_unique<HiddenTable>(fixture.testDb, QStringLiteral("Order"));
        return hidden->isHidden();
    };
    if (failsAtOpening)
        QVERIFY2(hideOrders(), qPrintable(hidden->error()));
    auto dialog = openDialog(globalMode, fullView, "Australia");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCalendarWidget *from = SalesTestFixture::calendar(dialog.get(), "calendarWidgetFrom");
    if (!failsAtOpening) {
        QVERIFY2(hideOrders(), qPrintable(hidden->error()));
        UserDuringWork::clickDate(from, ReportDay);
    }
    QCOMPARE(answerer.seenTitles(), QStringList{"Error"});
    QCOMPARE(notReadMarkText(view(dialog.get(), "tableViewDailySales")), QString("The sales could not be read."));

    QVERIFY2(hidden->restore(), qPrintable(hidden->error()));
    UserDuringWork::clickDate(from, ReportDay);
    QCOMPARE(answerer.seenTitles().size(), 1);
    QCOMPARE(shownSales(dialog.get()), freshShows);
}

TARN_TEST_MAIN(TestDailySalesDlg)
#include "tst_dailysalesdlg.moc"
