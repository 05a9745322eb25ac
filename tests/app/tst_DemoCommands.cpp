#include "AppTestMain.h"
#include "DemoSession.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QColor>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTreeView>
#include <QtTest>

// The demo as run.sh starts it (DemoSession). Every command of the main window is pressed as a
// user does, for the administrator and for the New Zealand manager; its row says what the user
// must see (the data of named lists and fields, its own boxes and no other) and which
// stand-ins it uses.
class TestDemoCommands : public QObject, protected DemoSession
{
    Q_OBJECT
    // One sign-in per user serves the commands of every test function, as a user opens one
    // command after another; stopDemo signs out.
    Q_CLASSINFO("keepsWidgetsAcrossFunctions", "yes")

private slots:
    void initTestCase()
    {
        startDemo();
    }

    void cleanupTestCase()
    {
        stopDemo();
    }

    // The demo's sales reach back more than a year, so a comparison with the same days of the
    // year before has sales on both sides.
    void comparisonsHaveSalesInBothYears_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Australia") << "pushButtonGenerateSalesSummaryComparisonAU";
        QTest::newRow("New Zealand") << "pushButtonGenerateSalesSummaryComparisonNZ";
    }

    void comparisonsHaveSalesInBothYears()
    {
        QFETCH(QString, button);
        Row row = administratorRow(button, QStringLiteral("DailySalesComparisonDlg"), QStringLiteral("click:pushButtonRefresh"),
                                   QStringLiteral("tableViewTotalsComparison"), 1, QStringLiteral("api"));
        QMap<QString, double> totals;
        row.inspect = [&totals](QWidget *dialog) {
            auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("tableViewTotalsComparison"));
            QAbstractItemModel *model = view ? view->model() : nullptr;
            for (int column = 0; model && column < model->columnCount(); ++column)
                totals.insert(model->headerData(column, Qt::Horizontal).toString(), model->index(0, column).data().toDouble());
        };
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY2(totals.value(QStringLiteral("Total Price Date Range 1")) > 0, qPrintable(QStringList(totals.keys()).join(',')));
        QVERIFY(totals.value(QStringLiteral("Total Price Date Range 2")) > 0);
    }

    // The sizes of the newest backups are those of the stored objects: each backup is served
    // whole, so none is flagged as too small.
    void backupSizesAreTheObjects()
    {
        Row row = administratorRow(QStringLiteral("pushButtonManageVenueBackups"), QStringLiteral("BackupsDlg"),
                                   QStringLiteral("click:pushButtonRefreshWithFileSizes"),
                                   QStringLiteral("treeViewVenueBackups"), 3, QStringLiteral("storage"));
        QStringList lines;
        QList<QColor> colours;
        row.inspect = [&](QWidget *dialog) {
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeViewVenueBackups"));
            const QAbstractItemModel *model = view ? view->model() : nullptr;
            for (int r = 0; model && r < model->rowCount(); ++r) {
                lines << model->index(r, 1).data().toString();
                colours << model->index(r, 1).data(Qt::ForegroundRole).value<QBrush>().color();
            }
        };
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(lines.size() >= 3);
        static const QRegularExpression bytes(QStringLiteral(" (-?\\d+) bytes$"));
        QSet<qint64> sizes;
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = bytes.match(lines.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
            QVERIFY2(match.captured(1).toLongLong() >= 10000, qPrintable(lines.at(i)));
            QVERIFY2(colours.at(i) != QColor(Qt::red), qPrintable(lines.at(i)));
            sizes.insert(match.captured(1).toLongLong());
        }
        // Each venue's backup is an object of its own, not one answer for every name.
        QCOMPARE(sizes.size(), lines.size());
    }

    // The deposit check reads every window of days from the bookings site (a window it could not
    // read would come as a box of its own) and finds the bookings the head office lacks: the
    // demo's site holds one web booking of each venue beyond the head office's own. The user
    // leaves at the first booking offered.
    void depositCheckReadsItsWindows()
    {
        Row row = administratorRow(QStringLiteral("pushButtonGenerateAuditSummaryAU"), QStringLiteral("AuditReportDlg"),
                                   QStringLiteral("click:pushButtonVerifyDeposits"),
                                   QStringLiteral("tableViewAuditResults"), 3, QStringLiteral("bookings"));
        // The count, the first booking offered (a box without a title) and the sites compared.
        row.boxes = QStringLiteral("Here=There are |=|Size OK=Good");
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QSqlQuery venues(headOffice->connection());
        QVERIFY(venues.exec(QStringLiteral("SELECT COUNT(*) FROM Venue WHERE country = 'Australia'")) && venues.next());
        QVERIFY2(run.boxTexts.contains(QStringLiteral("There are %1 bookings not in the database").arg(venues.value(0).toInt())),
                 qPrintable(run.boxTexts.join(QStringLiteral(" | "))));
    }

    // The marketing account's lists and campaigns are Australia's: the New Zealand manager's
    // marketing window neither counts, lists nor offers to delete them, and nothing of his
    // reaches the e-mail gateway; a campaign for his own venues is still offered.
    void marketingAccountOnlyForWhoSeesAustralia()
    {
        Row row;
        row.user = QStringLiteral("nzmanager");
        row.button = QStringLiteral("pushButtonManageMarketing");
        row.opens = QStringLiteral("ManageMarketingDlg");
        row.noData = QStringLiteral("the marketing account's lists and campaigns are Australia's");
        QStringList accountViewsShown;
        bool campaignOffered = false;
        row.inspect = [&](QWidget *dialog) {
            for (const char *name : {"labelContactListCount", "labelCampaignCount", "pushButtonDeleteContactLists",
                                     "pushButtonDeleteCampaigns"}) {
                auto *view = dialog->findChild<QWidget *>(QLatin1String(name));
                if (!view || view->isVisible())
                    accountViewsShown << QLatin1String(name);
            }
            auto *send = dialog->findChild<QWidget *>(QStringLiteral("pushButtonSendTemplateEmail"));
            campaignOffered = send && send->isVisible() && send->isEnabled();
            // Counts started now would reach the gateway within a moment.
            QTest::qWait(500);
        };
        const CommandRun run = press(row);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY2(run.seen.contains(QStringLiteral("ManageMarketingDlg: Manage Marketing")),
                 qPrintable(run.seen.join(QLatin1String(" | "))));
        QCOMPARE(accountViewsShown, QStringList());
        QVERIFY(campaignOffered);
        QVERIFY2(!run.services.contains(QStringLiteral("gateway")),
                 qPrintable(QStringList(run.services.values()).join(QLatin1Char(','))));
    }

    void commandShowsItsDemoData_data()
    {
        addCommandColumns();
        for (bool changes : {false, true}) {
            for (const Command &command : Commands)
                if (command.changes == changes)
                    addRow(command, false);
            for (const Command &command : Commands)
                if (command.changes == changes && command.manager == HisData)
                    addRow(command, true);
        }
    }

    void commandShowsItsDemoData()
    {
        const Row row = fetchRow();
        invoiceTimesMoved |= changesData(row.button);
        QVERIFY2((row.minimum > 0) != !row.noData.isEmpty(),
                 qPrintable(row.button + QStringLiteral(": a row asks for data or says why the command shows none")));
        const CommandRun run = press(row);
        QStringList problems = run.problems + run.standInLines;
        const QStringList uses = parts(row.uses);
        if (run.services != QSet<QString>(uses.begin(), uses.end())) {
            QStringList used = run.services.values();
            used.sort();
            problems << QStringLiteral("it called the stand-ins \"%1\", the table says \"%2\"").arg(used.join(QLatin1Char('|')), row.uses);
        }
        if (row.user == QLatin1String("nzmanager")) {
            for (const QString &text : run.texts)
                for (const QString &mark : qAsConst(australianMarks))
                    if (text.contains(mark, Qt::CaseInsensitive))
                        problems << QStringLiteral("Australia's \"%1\" shown: %2").arg(mark, text.left(200));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1: %2\n(seen: %3)")
                                                    .arg(row.button, problems.mid(0, 10).join(QLatin1Char('\n')),
                                                         run.seen.join(QLatin1String(" | ")))));
    }
};

TARN_APP_TEST_MAIN(TestDemoCommands)

#include "tst_DemoCommands.moc"
