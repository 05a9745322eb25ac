#include "ModalAnswerer.h"
#include "ReadFailure.h"
#include "TestEnvironment.h"

#include <QLabel>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

#include <memory>

// A read that failed is told in a warning with its reason, and its list says so over its rows.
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
            QMetaObject::invokeMethod(window, "accept");
        });
        TARNCommon::showReadFailure(nullptr, QStringLiteral("Staff Not Read"), QStringLiteral("The staff"),
                                    QStringLiteral("server down"));
        QCOMPARE(answerer.seenTitles(), QStringList{"Staff Not Read"});
        QCOMPARE(answerer.seenTexts().first(), QStringLiteral("The staff could not be read.\n\nserver down"));
        QCOMPARE(icon, QMessageBox::Warning);
    }

    // The mark spans the list's rows, or the whole of a widget that is no list (a graph, say),
    // as it is resized; it comes once however often the widget is marked, and goes when
    // cleared. A list's model is left alone.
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
        QTRY_COMPARE_WITH_TIMEOUT(mark->geometry(), area->rect(), 2000);
        QCOMPARE(model.rowCount(), 0);
        TARNCommon::clearNotReadMark(widget.get());
        QVERIFY(area->findChildren<QLabel *>().isEmpty());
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
