#include "CallByName.h"
#include "ModalAnswerer.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtCrypto>
#include <QtTest>

#include <memory>

// A read that failed is told in a warning with its reason, one for all the failures of a
// command; each view that would show the data drops what it showed and says it was not read;
// print and export refuse a view that was not read.
class TestReadFailure : public QObject
{
    Q_OBJECT

private slots:
    void warningNamesWhatAndWhy()
    {
        ModalAnswerer answerer;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerer.handle([&icon](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            icon = box ? box->icon() : QMessageBox::NoIcon;
            TARN_CALL_BY_NAME(window, "accept");
        });
        TARNCommon::showReadFailure(nullptr, QStringLiteral("Staff Not Read"), QStringLiteral("The staff"),
                                    QStringLiteral("server down"));
        QCOMPARE(answerer.seenTitles(), QStringList{"Staff Not Read"});
        QCOMPARE(answerer.seenTexts().first(), QStringLiteral("The staff could not be read.\n\nserver down"));
        QCOMPARE(icon, QMessageBox::Warning);
    }

    // The mark spans the list's rows, or the whole of a widget that is no list (a graph, say),
    // as it is resized; it comes once however often the widget is marked, and goes when
    // cleared. A list's rows of an earlier read are dropped.
    void markSpansTheWidgetUntilCleared_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("list") << true;
        QTest::newRow("widget that is no list") << false;
    }

    void markSpansTheWidgetUntilCleared()
    {
        QFETCH(bool, list);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("an earlier read")));
        std::unique_ptr<QWidget> widget;
        QWidget *area = nullptr;
        if (list) {
            auto *view = new QTreeView;
            view->setModel(&model);
            widget.reset(view);
            area = view->viewport();
        } else {
            widget = std::make_unique<QWidget>();
            area = widget.get();
        }
        const auto marks = [area] {
            return area->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        };
        widget->resize(300, 200);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        TARNCommon::markNotRead(widget.get(), QStringLiteral("The sales"));
        TARNCommon::markNotRead(widget.get(), QStringLiteral("The sales"));
        QCOMPARE(marks().size(), 1);
        QLabel *mark = marks().first();
        QCOMPARE(mark->text(), QStringLiteral("The sales could not be read."));
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->geometry(), area->rect());
        widget->resize(520, 340);
        QTRY_COMPARE_WITH_TIMEOUT(mark->geometry(), area->rect(), TestBudgets::ComingMs);
        QCOMPARE(model.rowCount(), list ? 0 : 1);
        QVERIFY(TARNCommon::isNotRead(widget.get()));
        TARNCommon::clearNotReadMark(widget.get());
        QVERIFY(area->findChildren<QLabel *>().isEmpty());
        QVERIFY(!TARNCommon::isNotRead(widget.get()));
    }

    // The mark takes the input meant for what it covers, a form's fields or a list's rows: a
    // click, a right click, the wheel, a drop and the keyboard reach nothing below it, and a
    // field that had the keyboard loses it; once the mark is cleared, all of them reach the
    // view again.
    void markTakesTheInputOfWhatItCovers()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Before"));
        auto *form = new QWidget;
        auto *formLayout = new QVBoxLayout(form);
        auto *save = new QPushButton(QStringLiteral("Save"));
        auto *amount = new QSpinBox;
        amount->setRange(0, 100);
        amount->setValue(50);
        auto *name = new QLineEdit;
        for (QWidget *field : {static_cast<QWidget *>(save), static_cast<QWidget *>(amount), static_cast<QWidget *>(name)})
            formLayout->addWidget(field);
        QStandardItemModel rows;
        auto *list = new QTreeView;
        list->setModel(&rows);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        auto *after = new QPushButton(QStringLiteral("After"));
        for (QWidget *widget : {static_cast<QWidget *>(before), form, static_cast<QWidget *>(list), static_cast<QWidget *>(after)})
            layout->addWidget(widget);
        window.resize(400, 500);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy saved(save, &QPushButton::clicked);
        QSignalSpy menus(list, &QWidget::customContextMenuRequested);
        QMimeData dropped;
        dropped.setText(QStringLiteral("dropped"));
        // Where Tab and Backtab lead from the first button on, through the whole window.
        const auto keyboardStops = [&window, before]() {
            before->setFocus(Qt::OtherFocusReason);
            QList<QWidget *> stops;
            for (Qt::KeyboardModifiers direction : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)})
                for (int i = 0; i < 8; ++i) {
                    UserDuringWork::pressKey(&window, direction ? Qt::Key_Backtab : Qt::Key_Tab, direction);
                    stops << QApplication::focusWidget();
                }
            return stops;
        };

        name->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), name);
        TARNCommon::markNotRead(form, QStringLiteral("The venue"));
        TARNCommon::markNotRead(list, QStringLiteral("The staff"));
        QVERIFY(QApplication::focusWidget() != name);
        UserDuringWork::click(save);
        UserDuringWork::wheel(amount);
        UserDuringWork::rightClick(list->viewport());
        QVERIFY(!UserDuringWork::drop(name, &dropped));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(amount->value(), 50);
        QCOMPARE(menus.count(), 0);
        QCOMPARE(name->text(), QString());
        for (QWidget *stop : keyboardStops()) {
            QVERIFY2(stop != list && !form->isAncestorOf(stop), stop ? stop->metaObject()->className() : "none");
            QVERIFY(stop == before || stop == after);
        }

        TARNCommon::clearNotReadMark(form);
        TARNCommon::clearNotReadMark(list);
        UserDuringWork::click(save);
        UserDuringWork::wheel(amount);
        UserDuringWork::rightClick(list->viewport());
        QVERIFY(UserDuringWork::drop(name, &dropped));
        QCOMPARE(saved.count(), 1);
        QVERIFY(amount->value() != 50);
        QCOMPARE(menus.count(), 1);
        QCOMPARE(name->text(), QStringLiteral("dropped"));
        const QList<QWidget *> stops = keyboardStops();
        for (QWidget *field : {static_cast<QWidget *>(save), static_cast<QWidget *>(amount), static_cast<QWidget *>(name), static_cast<QWidget *>(list)})
            QVERIFY2(stops.contains(field), field->metaObject()->className());
    }

    // Whatever model a list shows, behind any proxy, the rows of the earlier read go; the
    // columns stay with their headers and the view's set-up of them (a hidden column), also
    // when the next read brings the same columns again.
    void listDropsTheRowsOfEveryModel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("behindProxy");
        for (const char *kind : {"standard", "sql query", "string list"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 behind a proxy").arg(QLatin1String(kind))))
                << QString::fromLatin1(kind) << true;
        }
    }

    void listDropsTheRowsOfEveryModel()
    {
        QFETCH(QString, kind);
        QFETCH(bool, behindProxy);
        QStandardItemModel standard;
        standard.setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Venue"), QStringLiteral("Sales")});
        standard.appendRow({new QStandardItem(QStringLiteral("7")), new QStandardItem(QStringLiteral("Penrith")),
                            new QStandardItem(QStringLiteral("12"))});
        QStringListModel strings({QStringLiteral("Penrith")});
        // A query model that holds rows needs a database; one in memory will do.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        const QString statement = QStringLiteral("SELECT 7 AS venueId, 'Penrith' AS venue, 12 AS sales");
        QSqlQueryModel query;
        query.setQuery(statement, db);
        QCOMPARE(query.rowCount(), 1);
        QVERIFY(query.setHeaderData(2, Qt::Horizontal, QStringLiteral("Sales")));
        QAbstractItemModel *model = kind == QLatin1String("standard") ? static_cast<QAbstractItemModel *>(&standard)
                                    : kind == QLatin1String("sql query") ? static_cast<QAbstractItemModel *>(&query)
                                                                         : &strings;
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(model);
        QTableView view;
        view.setModel(behindProxy ? static_cast<QAbstractItemModel *>(&proxy) : model);
        const bool severalColumns = model->columnCount() > 1;
        if (severalColumns)
            view.hideColumn(0);
        // The columns as the view shows them: each header, "(hidden)" where hidden.
        const auto columns = [&view] {
            QStringList shown;
            for (int column = 0; column < view.model()->columnCount(); ++column)
                shown << (view.isColumnHidden(column) ? QStringLiteral("(hidden)")
                                                      : view.model()->headerData(column, Qt::Horizontal).toString());
            return shown;
        };
        const QStringList read = columns();
        TARNCommon::markNotRead(&view, QStringLiteral("The sales"));
        QCOMPARE(view.model()->rowCount(), 0);
        QCOMPARE(columns(), read);
        if (kind == QLatin1String("sql query")) {
            query.setQuery(statement, db);
            QCOMPARE(view.model()->rowCount(), 1);
            QCOMPARE(columns(), read);
            QCOMPARE(read, QStringList({QStringLiteral("(hidden)"), QStringLiteral("venue"), QStringLiteral("Sales")}));
        }
        query.clear();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    }

    // A field, a label and a choice say "Not read" in place of the value of an earlier read.
    void fieldsSayNotRead()
    {
        QLineEdit edit(QStringLiteral("12"));
        QLabel label(QStringLiteral("12"));
        QComboBox combo;
        combo.addItems({QStringLiteral("2025"), QStringLiteral("2026")});
        for (QWidget *field : {static_cast<QWidget *>(&edit), static_cast<QWidget *>(&label), static_cast<QWidget *>(&combo)})
            TARNCommon::markNotRead(field, QStringLiteral("The entrants"));
        QCOMPARE(edit.text(), QStringLiteral("Not read"));
        QCOMPARE(label.text(), QStringLiteral("Not read"));
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.itemText(0), QStringLiteral("Not read"));
        QCOMPARE(TARNCommon::notReadWhat(&edit), QStringLiteral("The entrants"));
    }

    // The failures of one command come in one box, named in its summary, each reason once;
    // a gathering inside another hands its failures on; without a gathering each is told at once.
    void failuresOfOneCommandShowOneBox()
    {
        ModalAnswerer answerer;
        for (int i = 0; i < 3; ++i)
            answerer.handle([](QWidget *window) { TARN_CALL_BY_NAME(window, "accept"); });
        QTreeView staff;
        QLineEdit entrants;
        {
            TARNCommon::ReadFailureGathering command;
            TARNCommon::showReadFailure(nullptr, QStringLiteral("Staff Not Read"), QStringLiteral("The staff"),
                                        QStringLiteral("server down"), {&staff});
            {
                TARNCommon::ReadFailureGathering inner;
                TARNCommon::showReadFailure(nullptr, QStringLiteral("Orders Not Read"), QStringLiteral("The orders"),
                                            QStringLiteral("table missing"), {&entrants});
            }
            TARNCommon::showReadFailure(nullptr, QStringLiteral("Staff Not Read"), QStringLiteral("The staff"),
                                        QStringLiteral("server down"));
            QVERIFY(answerer.seenTitles().isEmpty());
            // The views say so at once, before the box.
            QVERIFY(TARNCommon::isNotRead(&staff));
            QCOMPARE(entrants.text(), QStringLiteral("Not read"));
        }
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Data Not Read")});
        const QString text = answerer.seenTexts().value(0);
        QVERIFY2(text.startsWith(QStringLiteral("The staff could not be read.\nThe orders could not be read.")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("server down")), 1);
        QCOMPARE(text.count(QStringLiteral("table missing")), 1);

        answerer.clearSeen();
        TARNCommon::showReadFailure(nullptr, QStringLiteral("Staff Not Read"), QStringLiteral("The staff"), QString());
        QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("The staff could not be read.")});
    }

    // Reads that end apart from one another (in the background) gather only what is added to
    // them: a failure told meanwhile by something else comes at once, theirs in one box when
    // they end, and none once the window they concern has gone.
    void backgroundGatheringTakesOnlyItsOwn()
    {
        ModalAnswerer answerer;
        for (int i = 0; i < 2; ++i)
            answerer.handle([](QWidget *window) { TARN_CALL_BY_NAME(window, "accept"); });
        auto counts = std::make_unique<TARNCommon::ReadFailureGathering>(
            nullptr, TARNCommon::ReadFailureGathering::AddedFailures);
        counts->add(QStringLiteral("Get Campaigns Error"), QStringLiteral("The campaigns"), QStringLiteral("500"));
        TARNCommon::showReadFailure(nullptr, QStringLiteral("Venues Not Read"), QStringLiteral("The venues"),
                                    QStringLiteral("down"));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Venues Not Read")});
        counts->add(QStringLiteral("Get Contact Lists Error"), QStringLiteral("The contact lists"), QStringLiteral("500"));
        counts.reset();
        QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Venues Not Read"), QStringLiteral("Data Not Read")}));
        QVERIFY(answerer.seenTexts().value(1).startsWith(
            QStringLiteral("The campaigns could not be read.\nThe contact lists could not be read.")));

        answerer.clearSeen();
        TARNCommon::ReadFailureGathering closed(nullptr, TARNCommon::ReadFailureGathering::AddedFailures);
        closed.add(QStringLiteral("Get Campaigns Error"), QStringLiteral("The campaigns"), QStringLiteral("500"));
        closed.forget();
        closed.tell();
        QVERIFY(answerer.seenTitles().isEmpty());
    }

    // A short reason is read in the box's text; long material (a statement, a page) stands
    // whole in the details, the text keeping its first telling lines, not the program's place.
    void longReasonGoesToTheDetails_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("short") << QStringLiteral("server down") << QStringLiteral("The orders could not be read.\n\nserver down")
                               << QString();
        const QString statement = QStringLiteral("Query is SELECT ") + QStringLiteral("o.orderDbId, ").repeated(30)
                                  + QStringLiteral("1 FROM `Order` o.");
        const QString databaseError = QStringLiteral("Database::getDetailedOrders->612\nError getting Orders.\n"
                                                     "Error is Table 'Order' doesn't exist.\n")
                                      + statement;
        QTest::newRow("database error with its statement")
            << databaseError
            << QStringLiteral("The orders could not be read.\n\nError getting Orders.\nError is Table 'Order' doesn't exist.")
            << databaseError;
        // Short, but with the program's place, an address or the request in it.
        const QString serverRead = QStringLiteral("Database::getDetailedOrders->44\nError getting DetailedOrders.\n"
                                                  "Error is No reply came from the server.");
        QTest::newRow("server read with its place")
            << serverRead
            << QStringLiteral("The orders could not be read.\n\nError getting DetailedOrders.\nError is No reply came from the server.")
            << serverRead;
        const QString callFailure = QStringLiteral("error code: HTTP status 502 Bad Gateway\n"
                                                   "error text: Error transferring https://api.example/api/Orders - server replied: Bad Gateway\n"
                                                   "request was: https://api.example/api/Orders");
        QTest::newRow("call failure with its request")
            << callFailure
            << QStringLiteral("The orders could not be read.\n\nerror code: HTTP status 502 Bad Gateway\n"
                              "error text: Error transferring (address in the details) - server replied: Bad Gateway")
            << callFailure;
    }

    void longReasonGoesToTheDetails()
    {
        QFETCH(QString, reason);
        QFETCH(QString, text);
        QFETCH(QString, details);
        ModalAnswerer answerer;
        QString seenDetails;
        answerer.handle([&seenDetails](QWidget *window) {
            seenDetails = qobject_cast<QMessageBox *>(window)->detailedText();
            TARN_CALL_BY_NAME(window, "accept");
        });
        TARNCommon::showReadFailure(nullptr, QStringLiteral("Orders Not Read"), QStringLiteral("The orders"), reason);
        QCOMPARE(answerer.seenTexts(), QStringList{text});
        QCOMPARE(seenDetails, details);
    }

    // Failures whose reasons read alike (the same answer for different addresses) tell that
    // reason once, naming what it kept from being read where that was not everything; each
    // failure's address stays in the details under what it concerns.
    void reasonsAlikeAreToldOnce_data()
    {
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("why");
        const auto failure = [](const QString &status, const QString &key) {
            return QStringLiteral("%1\nError transferring https://(hidden)/%2 - server replied: %1").arg(status, key);
        };
        const QString shown = QStringLiteral("Error transferring (address in the details) - server replied: ");
        QTest::newRow("all alike") << QStringList{failure("Busy", "albany.sql"), failure("Busy", "bunbury.sql"),
                                                  failure("Busy", "cairns.sql")}
                                   << QStringLiteral("Busy\n") + shown + QStringLiteral("Busy");
        QTest::newRow("two alike, one not")
            << QStringList{failure("Busy", "albany.sql"), failure("Gone", "bunbury.sql"), failure("Busy", "cairns.sql")}
            << QStringLiteral("Albany, Cairns:\nBusy\n%1Busy\n\nBunbury:\nGone\n%1Gone").arg(shown);
    }

    void reasonsAlikeAreToldOnce()
    {
        QFETCH(QStringList, reasons);
        QFETCH(QString, why);
        const QStringList whats = {QStringLiteral("Albany"), QStringLiteral("Bunbury"), QStringLiteral("Cairns")};
        ModalAnswerer answerer;
        answerer.handle([](QWidget *window) { TARN_CALL_BY_NAME(window, "accept"); });
        TARNCommon::ReadFailureGathering::showBox(nullptr, QStringLiteral("Backup Result"), whats, reasons);
        QStringList summary;
        for (const QString &what : whats)
            summary << TARNCommon::couldNotBeRead(what);
        QCOMPARE(answerer.seenTexts().value(0), summary.join(QLatin1Char('\n')) + QLatin1String("\n\n") + why);
        const QString details = answerer.seenDetails().value(0);
        for (int i = 0; i < whats.size(); ++i)
            QVERIFY2(details.contains(whats.at(i) + QLatin1String(":\n") + reasons.at(i)), qPrintable(details));
    }

    // Print and export of views of which one was not read are refused, and so is a save of a
    // form or a choice that shows them, naming each that was not read once; once read again
    // they go ahead.
    void unreadViewsAreRefused_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("two");
        QTest::newRow("report") << false << "Report Not Made"
                                << "The totals could not be read, so no report is made of it.\n\n"
                                   "Read the data again, then make the report."
                                << "These could not be read, so no report is made of them:\nThe totals\nThe years\n\n"
                                   "Read the data again, then make the report.";
        QTest::newRow("save") << true << "Not Saved"
                              << "The totals could not be read, so nothing was saved or sent.\n\n"
                                 "Close the window and open it again to read the data again."
                              << "These could not be read, so nothing was saved or sent:\nThe totals\nThe years\n\n"
                                 "Close the window and open it again to read the data again.";
    }

    void unreadViewsAreRefused()
    {
        QFETCH(bool, save);
        QFETCH(QString, title);
        QFETCH(QString, one);
        QFETCH(QString, two);
        const auto refuses = [save](const QList<QWidget *> &views) {
            return save ? TARNCommon::refuseUnreadSave(nullptr, views) : TARNCommon::refuseUnreadReport(nullptr, views);
        };
        QTableView sales;
        QTableView totals;
        QLineEdit moreTotals;
        QComboBox years;
        ModalAnswerer answerer;
        for (int i = 0; i < 2; ++i)
            answerer.handle([](QWidget *window) { TARN_CALL_BY_NAME(window, "accept"); });
        QVERIFY(!refuses({&sales, &totals, &years}));
        QVERIFY(answerer.seenTitles().isEmpty());
        TARNCommon::markNotRead(&totals, QStringLiteral("The totals"));
        TARNCommon::markNotRead(&moreTotals, QStringLiteral("The totals"));
        QVERIFY(refuses({&sales, &totals, &moreTotals, &years}));
        TARNCommon::markNotRead(&years, QStringLiteral("The years"));
        QVERIFY(refuses({&sales, &totals, &years}));
        QCOMPARE(answerer.seenTitles(), (QStringList{title, title}));
        QCOMPARE(answerer.seenTexts(), (QStringList{one, two}));
        TARNCommon::clearNotReadMark(&totals);
        TARNCommon::clearNotReadMark(&years);
        QVERIFY(!refuses({&sales, &totals, &years}));
    }

    // Print and export of views of which one was not read, or not read yet, are refused,
    // naming it; once read they go ahead. A view not read yet shows no mark.
    void reportOfUnreadViewsIsRefused_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("notYet");
        QTest::addColumn<QString>("text");
        QTest::newRow("not read") << true << false
                                  << "The totals could not be read, so no report is made of it.\n\n"
                                     "Read the data again, then make the report.";
        QTest::newRow("not read yet") << false << true
                                      << "No report is made of data that has not been read yet:\nThe sales\n\n"
                                         "Read the data, then make the report.";
        QTest::newRow("one not read, one not read yet")
            << true << true
            << "The totals could not be read, so no report is made of it.\n\n"
               "No report is made of data that has not been read yet:\nThe sales\n\n"
               "Read the data again, then make the report.";
    }

    void reportOfUnreadViewsIsRefused()
    {
        QFETCH(bool, failed);
        QFETCH(bool, notYet);
        QFETCH(QString, text);
        QTableView sales;
        QTableView totals;
        ModalAnswerer answerer;
        answerer.handle([](QWidget *window) { TARN_CALL_BY_NAME(window, "accept"); });
        QVERIFY(!TARNCommon::refuseUnreadReport(nullptr, {&sales, &totals}));
        QVERIFY(answerer.seenTitles().isEmpty());
        if (notYet)
            TARNCommon::markNotReadYet(&sales, QStringLiteral("The sales"));
        if (failed)
            TARNCommon::markNotRead(&totals, QStringLiteral("The totals"));
        // A view that a dialog has not made (yet) is no view not read.
        QVERIFY(!TARNCommon::refuseUnreadReport(nullptr, {nullptr}));
        QVERIFY(TARNCommon::refuseUnreadReport(nullptr, {&sales, nullptr, &totals}));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Report Not Made")});
        QCOMPARE(answerer.seenTexts().value(0), text);
        QVERIFY(!TARNCommon::isNotRead(&sales));
        QVERIFY(sales.viewport()->findChildren<QLabel *>().isEmpty());
        TARNCommon::clearNotReadMark(&totals);
        TARNCommon::clearNotReadMark(&sales);
        QVERIFY(!TARNCommon::refuseUnreadReport(nullptr, {&sales, &totals}));
        // A read that fails after one not read yet is told as a failure.
        TARNCommon::markNotReadYet(&sales, QStringLiteral("The sales"));
        TARNCommon::markNotRead(&sales, QStringLiteral("The sales"));
        TARNCommon::clearNotReadMark(&sales);
        QVERIFY(!TARNCommon::refuseUnreadReport(nullptr, {&sales, &totals}));
    }

    // The reason keeps the server's own words and the call's error, each once.
    void apiReasonKeepsServerAndCall_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("callError");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("refused") << QByteArray(R"({"success": false, "message": "venue locked"})") << QString()
                                 << QStringList{"venue locked"};
        QTest::newRow("error page") << QByteArray("service down") << QStringLiteral("server replied: Bad Gateway")
                                    << QStringList{"service down", "server replied: Bad Gateway"};
        QTest::newRow("no reply") << QByteArray() << QStringLiteral("Connection refused")
                                  << QStringList{"No reply came from the server", "Connection refused"};
        QTest::newRow("success body with an error status")
            << QByteArray(R"({"success": true})") << QStringLiteral("server replied: Internal Server Error")
            << QStringList{"server replied: Internal Server Error"};
    }

    void apiReasonKeepsServerAndCall()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, callError);
        QFETCH(QStringList, named);
        const QString reason = TARNCommon::apiReadFailureReason(reply, callError);
        for (const QString &text : qAsConst(named))
            QCOMPARE(reason.count(text), 1);
        QVERIFY(!reason.startsWith(QLatin1Char('\n')));
    }
};

TARN_TEST_MAIN(TestReadFailure)

#include "tst_ReadFailure.moc"
