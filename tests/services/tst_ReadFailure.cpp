#include "ModalAnswerer.h"
#include "ReadFailure.h"
#include "TestEnvironment.h"

#include <QLabel>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

// A read that failed is told in a warning with its reason, and its list says so over its rows.
class TestReadFailure : public QObject
{
    Q_OBJECT

private:
    static QList<QLabel *> marks(QTreeView &view)
    {
        return view.viewport()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    }

private slots:
    void warningNamesWhatAndWhy()
    {
        ModalAnswerer answerer;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerer.handle([&icon](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            icon = box ? box->icon() : QMessageBox::NoIcon;
            QMetaObject::invokeMethod(window, "accept");
        });
        TARNCommon::showReadFailure(nullptr, QStringLiteral("Staff Not Read"), QStringLiteral("The staff"),
                                    QStringLiteral("server down"));
        QCOMPARE(answerer.seenTitles(), QStringList{"Staff Not Read"});
        QCOMPARE(answerer.seenTexts().first(), QStringLiteral("The staff could not be read.\n\nserver down"));
        QCOMPARE(icon, QMessageBox::Warning);
    }

    // The mark spans the list as it is resized, comes once however often the list is marked,
    // and goes when cleared; the list's model is left alone.
    void markSpansTheListUntilCleared()
    {
        QStandardItemModel model;
        QTreeView view;
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TARNCommon::markNotRead(&view, QStringLiteral("The admin users"));
        TARNCommon::markNotRead(&view, QStringLiteral("The admin users"));
        QCOMPARE(marks(view).size(), 1);
        QLabel *mark = marks(view).first();
        QCOMPARE(mark->text(), QStringLiteral("The admin users could not be read."));
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->geometry(), view.viewport()->rect());
        view.resize(520, 340);
        QTRY_COMPARE_WITH_TIMEOUT(mark->geometry(), view.viewport()->rect(), 2000);
        QCOMPARE(model.rowCount(), 0);
        TARNCommon::clearNotReadMark(&view);
        QCOMPARE(marks(view).size(), 0);
    }

    // A widget that is no list, a graph say, carries the mark across the whole of it, as it
    // is resized, until cleared.
    void markSpansAWidgetThatIsNoList()
    {
        QWidget graph;
        graph.resize(300, 200);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph));
        TARNCommon::markNotRead(&graph, QStringLiteral("The sales"));
        const QList<QLabel *> marks = graph.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first()->text(), QStringLiteral("The sales could not be read."));
        QVERIFY(marks.first()->isVisible());
        QCOMPARE(marks.first()->geometry(), graph.rect());
        graph.resize(480, 360);
        QTRY_COMPARE_WITH_TIMEOUT(marks.first()->geometry(), graph.rect(), 2000);
        TARNCommon::clearNotReadMark(&graph);
        QVERIFY(graph.findChildren<QLabel *>().isEmpty());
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
