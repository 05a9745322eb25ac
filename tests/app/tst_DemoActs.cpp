#include "AppTestMain.h"
#include "DemoActSteps.h"
#include "DemoSession.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QtTest>

#include <functional>

// What a user does in the healthy demo's windows beyond looking (a test e-mail, a campaign, the
// inventory's menus, a picture pulled down) ends as it should, for the administrator and for
// the New Zealand manager: with the act's own boxes and no other, a request for every step
// that the stand-ins answer, and what the act is for on screen. Its windows include the
// summary editor, a web view: the test runs on the X server.
class TestDemoActs : public QObject, protected DemoSession
{
    Q_OBJECT
    Q_CLASSINFO("keepsWidgetsAcrossFunctions", "yes")

    // What the user saw of the windows the act went through.
    struct Seen
    {
        QList<QStringList> menus; // each menu's entries, in the order the menus came
        int pictures = 0;         // pictures the viewer showed
        QString noteSummary;      // the summary of the note the notes window shows
        QStringList births;       // the dates of birth the staff lists show, one per person
    };

    static QString className(const QWidget *window) { return QLatin1String(window->metaObject()->className()); }

    static void look(QWidget *window, Seen *seen)
    {
        if (auto *menu = qobject_cast<QMenu *>(window)) {
            QStringList entries;
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text().remove(QLatin1Char('&'));
            seen->menus << entries;
        } else if (className(window) == QLatin1String("ImagePreview")) {
            auto *view = window->findChild<QGraphicsView *>();
            for (QGraphicsItem *item : view && view->scene() ? view->scene()->items() : QList<QGraphicsItem *>())
                if (auto *picture = qgraphicsitem_cast<QGraphicsPixmapItem *>(item); picture && !picture->pixmap().isNull())
                    ++seen->pictures;
        } else if (className(window) == QLatin1String("VenueNoteDlg")) {
            if (auto *summary = window->findChild<QLineEdit *>(QStringLiteral("lineEditSummary")))
                seen->noteSummary = summary->text();
        } else if (className(window) == QLatin1String("DailySalesDlg")) {
            for (const char *name : {"tableViewSetupStaff", "tableViewFloorStaff", "tableViewReceptionStaff", "tableViewDutyManager"}) {
                auto *list = window->findChild<QAbstractItemView *>(QLatin1String(name));
                const QAbstractItemModel *model = list ? list->model() : nullptr;
                for (int row = 0; model && row < model->rowCount(); ++row)
                    seen->births << model->index(row, 1).data().toString();
            }
        } else if (className(window) == QLatin1String("VenuePhotosPreviewDlg")) {
            auto *list = window->findChild<QAbstractItemView *>(QStringLiteral("listViewPhotos"));
            const QAbstractItemModel *model = list ? list->model() : nullptr;
            for (int row = 0; model && row < model->rowCount(); ++row)
                if (!model->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().isNull())
                    ++seen->pictures;
        }
    }

    // Presses the row's command and does the act's steps in the windows they name, as a user
    // does who wants the act done: a question is answered Yes, or OK where it has no Yes. A
    // window whose steps are done is closed (a menu is left by its chosen entry).
    CommandRun act(Row row, const QString &act, Seen *seen, QStringList *trouble)
    {
        const QList<ActStep> steps = actSteps(act, row.opens);
        int next = 0;
        const auto stepsIn = [&](QWidget *window) {
            // A menu is looked at before its entry is chosen, a window once its steps are done.
            const bool menu = qobject_cast<QMenu *>(window);
            if (menu)
                look(window, seen);
            // A step that closed the window ends its steps: a later window of the same class
            // takes the next ones.
            while (next < steps.size() && steps.at(next).window == className(window) && window->isVisible())
                doActStep(window, steps.at(next++), trouble);
            if (!menu)
                look(window, seen);
        };
        row.inspect = stepsIn;
        row.answerWindow = [&](QWidget *window) {
            if (next >= steps.size() || steps.at(next).window != className(window)) {
                look(window, seen);
                return false;
            }
            stepsIn(window);
            if (window->isVisible() && !qobject_cast<QMenu *>(window))
                closeWindow(window);
            return true;
        };
        row.answerBox = [](QMessageBox *box) {
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (box->button(QMessageBox::Yes) || !ok || box->buttons().size() == 1)
                return false;
            UserDuringWork::click(ok);
            return true;
        };
        const CommandRun run = press(row);
        for (int i = next; i < steps.size(); ++i)
            *trouble << QStringLiteral("no window %1 came for \"%2\"").arg(steps.at(i).window, steps.at(i).action);
        return run;
    }

    // Whether the last command opened a PDF file with pages in it.
    bool opensPdf() const
    {
        for (const QUrl &url : openedUrls->urls())
            if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".pdf"))
                && !PdfReadBack::text(url.toLocalFile()).trimmed().isEmpty())
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        startDemo();
    }

    void cleanupTestCase()
    {
        stopDemo();
    }

    void actEndsAsItShould_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("button");
        // The steps (DemoActSteps.h); "{venue}" is the user's venue as the lists name it,
        // "{serial}" its large castle.
        QTest::addColumn<QString>("act");
        // The boxes that belong to the act, "|"-separated "title=text begins"; each must come.
        QTest::addColumn<QString>("boxes");
        // "service:text" that must reach a stand-in.
        QTest::addColumn<QString>("sends");
        // "menus": the item's menu lists its annual inspections, training documents and data
        // records; "picture": the viewer shows a picture; "photos": the setup photos of the
        // country's venues show; "note": the stored note shows; "born": each person of the
        // staff lists shows a date of birth; "pdf": a report opens.
        QTest::addColumn<QString>("sees");
        for (const QString &user : {QStringLiteral("demo"), QStringLiteral("nzmanager")}) {
            const auto row = [&user](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(user, QLatin1String(name)))) << user;
            };
            row("party e-mail test") << "pushButtonEditVenuePartyEmailDetails"
                                      << "click:pushButtonSendTestEmail|"
                                         "BookingEmailTestSettings>type:lineEditToEmail:guest@example.invalid|"
                                         "BookingEmailTestSettings>click:pushButtonGo"
                                      << "Done=Test has been sent" << "api:SendPartyBookingEmail" << "";
            row("template campaign") << "pushButtonManageMarketing"
                                      << "itemText:treeViewVenueFilter:{venue}|click:pushButtonSendTemplateEmail|"
                                         "SendTemplateEmailDlg>click:pushButtonPartyReminder|"
                                         "SendTemplateEmailDlg>key:comboBoxToMonth:End|"
                                         "SendTemplateEmailDlg>key:comboBoxToDay:End|SendTemplateEmailDlg>click:pushButtonGo"
                                      << "Proceed|Test OK|Complete" << "gateway:sendCampaign" << "";
            row("inventory menus") << "pushButtonManageConsoleStuff"
                                    << "menu:treeView_inventory_Equipment:0|QMenu>key::Esc|"
                                       "menuText:treeView_inventory_Inventory:{serial}|QMenu>choose:Generate LOGBOOK"
                                    << "Creating Logbook" << "" << "menus";
            row("logbook opened") << "pushButtonManageConsoleStuff"
                                  << "menuText:treeView_inventory_Inventory:{serial}|QMenu>choose:Generate LOGBOOK|"
                                     "ConfirmEmailAddressForLogbookDlg>key:radioButtonAcrobat:Space|"
                                     "ConfirmEmailAddressForLogbookDlg>click:pushButtonGo"
                                  << "" << "" << "pdf";
            row("setup photos") << "pushButtonGenerateAuditSummaryNZ" << "click:pushButtonViewSetupPhotos" << ""
                                << "" << "photos";
            // A stored note of the user's venues, with what it lists.
            row("stored note") << "pushButtonVenueNotes"
                               << (user == QLatin1String("demo") ? "itemText:treeViewVenueFilter:2026-11-02 - Summer"
                                                                 : "itemText:treeViewVenueFilter:2026-11-20 - New blower")
                               << "" << "" << "note";
            row("staff dates of birth") << "pushButtonDailySales" << "" << "" << "" << "born";
            row("fault photo") << "pushButtonManageConsoleStuff"
                                << "click:pushButtonPullDownImage|QInputDialog>ok|QInputDialog>key::Up|QInputDialog>ok"
                                << "" << "" << "picture";
            row("sign-in signature") << "pushButtonManageConsoleStuff"
                                      << "click:pushButtonPullDownImage|QInputDialog>key::Down|QInputDialog>key::Down|"
                                         "QInputDialog>ok|QInputDialog>key::Up|QInputDialog>ok"
                                      << "" << "" << "picture";
        }
    }

    void actEndsAsItShould()
    {
        QFETCH(QString, user);
        QFETCH(QString, button);
        QFETCH(QString, act);
        QFETCH(QString, boxes);
        QFETCH(QString, sends);
        QFETCH(QString, sees);
        const Command *command = commandOf(button);
        QVERIFY(command);
        Row row = administratorRow(button, QLatin1String(command->opens), QLatin1String(command->steps),
                                   QLatin1String(command->shows), command->minimum, QLatin1String(command->uses));
        row.user = user;
        row.boxes = boxes;
        row.sends = sends;
        // The marketing account's lists and campaigns are Australia's: an administrator of New
        // Zealand's venues sees no counts of them (the demo commands' test checks that).
        if (user == QLatin1String("nzmanager") && button == QLatin1String("pushButtonManageMarketing")) {
            row.shows.clear();
            row.minimum = 0;
            row.noData = QStringLiteral("the marketing account's lists and campaigns are Australia's");
        }
        const QString venue = venueText(user);
        act.replace(QLatin1String("{venue}"), venue);
        act.replace(QLatin1String("{serial}"), QStringLiteral("TRN-%1-002").arg(venueId(venue), 2, 10, QLatin1Char('0')));

        Seen seen;
        QStringList problems;
        const CommandRun run = this->act(row, act, &seen, &problems);
        problems << run.problems << run.standInLines;
        if (sees == QLatin1String("menus")) {
            const QStringList itemMenu = seen.menus.value(1);
            for (const char *entry : {"Annual Inspections", "Training Docs", "Data Records", "Generate LOGBOOK"})
                if (!itemMenu.contains(QLatin1String(entry)))
                    problems << QStringLiteral("the item's menu has no \"%1\": %2").arg(QLatin1String(entry), itemMenu.join(QLatin1Char('|')));
        } else if (sees == QLatin1String("picture") && seen.pictures != 1) {
            problems << QStringLiteral("the viewer showed %1 pictures").arg(seen.pictures);
        } else if (sees == QLatin1String("note") && seen.noteSummary.isEmpty()) {
            problems << QStringLiteral("the note shows no summary");
        } else if (sees == QLatin1String("born") && (seen.births.isEmpty() || seen.births.contains(QString()))) {
            problems << QStringLiteral("dates of birth shown: \"%1\"").arg(seen.births.join(QStringLiteral("\", \"")));
        } else if (sees == QLatin1String("pdf") && !opensPdf()) {
            problems << QStringLiteral("no report opened: %1").arg(openedUrls->urls().value(0).toString());
        } else if (sees == QLatin1String("photos") && seen.pictures < 3) {
            problems << QStringLiteral("%1 setup photos showed").arg(seen.pictures);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1\n(seen: %2)")
                                                    .arg(problems.mid(0, 10).join(QLatin1Char('\n')),
                                                         run.seen.join(QLatin1String(" | ")))));
    }
};

TARN_APP_WEBENGINE_TEST_MAIN(TestDemoActs)

#include "tst_DemoActs.moc"
