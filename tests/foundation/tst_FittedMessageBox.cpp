#include "FittedMessageBox.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtCrypto>
#include <QtTest>

using Kalvex::FittedMessageBox;

namespace {

// A box's size and place as the user meets them: once shown, and again with its details shown.
struct SeenBox
{
    QString text;
    QString details;
    QRect shown;
    QRect expanded;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Shows the box as exec() does and looks at it: its text, its details, its frame before and
// after the details are asked for, then closes it with its default answer.
SeenBox look(QMessageBox *box)
{
    SeenBox seen;
    ModalAnswerer answerer;
    answerer.handle([&seen](QWidget *window) {
        auto *shown = qobject_cast<QMessageBox *>(window);
        QVERIFY(shown);
        seen.text = shown->text();
        seen.details = shown->detailedText();
        seen.icon = shown->icon();
        seen.shown = shown->frameGeometry();
        seen.expanded = seen.shown;
        for (QAbstractButton *button : shown->buttons())
            if (shown->buttonRole(button) == QMessageBox::ActionRole) {
                UserDuringWork::click(button);
                QTRY_VERIFY_WITH_TIMEOUT(shown->frameGeometry() != seen.shown, 2000);
                seen.expanded = shown->frameGeometry();
            }
        QMetaObject::invokeMethod(shown, "accept");
    });
    box->exec();
    return seen;
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString lines(const QString &word, int count)
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all << QStringLiteral("%1 %2").arg(word).arg(i);
    return all.join(QLatin1Char('\n'));
}

} // namespace

// The program's message box fits its screen, whatever it is given to say, and says it all:
// what stays out of its text stands whole in its details. A box that fits already is the
// box plain Qt shows.
class TestFittedMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void shortBoxIsPlainQts()
    {
        const QString text = QStringLiteral("The invoices were sent.\n\nThree venues, no failures.");
        QMessageBox plain(QMessageBox::Information, QStringLiteral("Done"), text, QMessageBox::Ok);
        FittedMessageBox fitted(QMessageBox::Information, QStringLiteral("Done"), text);
        const SeenBox plainSeen = look(&plain);
        const SeenBox fittedSeen = look(&fitted);
        QCOMPARE(fittedSeen.text, plainSeen.text);
        QCOMPARE(fittedSeen.details, QString());
        QCOMPARE(fittedSeen.shown.size(), plainSeen.shown.size());
    }

    // Too many lines, a line too long to wrap, both, and a summary with given details: the box
    // and its details shown fit the screen; the first line stays the summary; nothing is lost
    // or repeated, and the order is kept.
    void tallOrWideBoxFitsAndKeepsEverything_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("details");
        const QString sql = QStringLiteral("SELECT ") + QStringLiteral("someColumnName, ").repeated(400)
                            + QStringLiteral("x FROM Order");
        QTest::newRow("many lines") << QStringLiteral("Windows not read:\n") + lines(QStringLiteral("https://bookings.example/window"), 80)
                                    << QString();
        QTest::newRow("one endless line") << sql << QString();
        QTest::newRow("lead, then an endless line") << QStringLiteral("The orders could not be read.\n\n") + sql << QString();
        QTest::newRow("given details") << QStringLiteral("The sales could not be read.\n") + lines(QStringLiteral("reason"), 60)
                                       << lines(QStringLiteral("detail"), 20);
    }

    void tallOrWideBoxFitsAndKeepsEverything()
    {
        QFETCH(QString, summary);
        QFETCH(QString, details);
        FittedMessageBox box(QMessageBox::Warning, QStringLiteral("Not Read"), summary, details);
        const SeenBox seen = look(&box);
        const QRect area = box.screen()->availableGeometry();
        QVERIFY2(area.contains(seen.shown),
                 qPrintable(QStringLiteral("%1 outside %2").arg(rectText(seen.shown), rectText(area))));
        QVERIFY2(seen.expanded.height() <= area.height() && seen.expanded.width() <= area.width(),
                 qPrintable(rectText(seen.expanded)));
        QVERIFY(!seen.details.isEmpty());
        QCOMPARE(seen.text.section(QLatin1Char('\n'), 0, 0).left(20), summary.section(QLatin1Char('\n'), 0, 0).left(20));
        // Every line given is in the text whole or in the details whole, in its order.
        const QString everything = summary + QLatin1Char('\n') + details;
        const bool cut = seen.text.endsWith(QChar(0x2026));
        QString told = cut ? seen.details : seen.text + QLatin1Char('\n') + seen.details;
        if (cut && seen.text.contains(QLatin1Char('\n')))
            told = seen.text.section(QLatin1Char('\n'), 0, -2) + QLatin1Char('\n') + seen.details;
        const auto nonEmpty = [](const QString &text) {
            QStringList kept = text.split(QLatin1Char('\n'));
            kept.removeAll(QString());
            return kept;
        };
        QCOMPARE(nonEmpty(told), nonEmpty(everything));
    }

    // Over a window larger than the screen and reaching past it, a box that fits is still placed
    // on the screen.
    void boxOverAWindowLargerThanTheScreenStaysOnIt()
    {
        QWidget window;
        const QRect area = window.screen()->availableGeometry();
        window.setGeometry(area.x() + area.width() / 2, area.y() + area.height() / 2, area.width() * 2, area.height() * 2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FittedMessageBox box(QMessageBox::Information, QStringLiteral("Done"), QStringLiteral("Saved."),
                             QString(), QMessageBox::Ok, &window);
        const SeenBox seen = look(&box);
        QVERIFY2(area.contains(seen.shown), qPrintable(QStringLiteral("%1 outside %2").arg(rectText(seen.shown), rectText(area))));
    }

    // As QMessageBox's own functions: the icon, the buttons offered, the default one, and the
    // button pressed returned.
    void functionsAnswerAsQMessageBoxs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("pressed");
        QTest::newRow("information") << 0 << int(QMessageBox::Information) << int(QMessageBox::Ok) << int(QMessageBox::NoButton)
                                     << int(QMessageBox::Ok);
        QTest::newRow("warning, two buttons") << 1 << int(QMessageBox::Warning) << int(QMessageBox::Ok | QMessageBox::Cancel)
                                              << int(QMessageBox::Cancel) << int(QMessageBox::Cancel);
        QTest::newRow("critical") << 2 << int(QMessageBox::Critical) << int(QMessageBox::Ok) << int(QMessageBox::NoButton)
                                  << int(QMessageBox::Ok);
        QTest::newRow("question, no") << 3 << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
                                      << int(QMessageBox::No) << int(QMessageBox::No);
        QTest::newRow("question, yes") << 3 << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
                                       << int(QMessageBox::NoButton) << int(QMessageBox::Yes);
    }

    void functionsAnswerAsQMessageBoxs()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, pressed);
        using Function = QMessageBox::StandardButton (*)(QWidget *, const QString &, const QString &,
                                                         QMessageBox::StandardButtons, QMessageBox::StandardButton);
        const Function fitted[] = {&FittedMessageBox::information, &FittedMessageBox::warning,
                                   &FittedMessageBox::critical, &FittedMessageBox::question};
        const Function plain[] = {&QMessageBox::information, &QMessageBox::warning, &QMessageBox::critical,
                                  &QMessageBox::question};
        for (const Function function : {fitted[kind], plain[kind]}) {
            ModalAnswerer answerer;
            int seenIcon = -1;
            QMessageBox::StandardButtons offered;
            answerer.handle([&](QWidget *window) {
                auto *box = qobject_cast<QMessageBox *>(window);
                QVERIFY(box);
                seenIcon = box->icon();
                offered = box->standardButtons();
                // The user takes the default answer, with the Enter key.
                UserDuringWork::pressKey(box, Qt::Key_Return);
            });
            const QMessageBox::StandardButton answer =
                function(nullptr, QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::StandardButtons(buttons),
                         QMessageBox::StandardButton(defaultButton));
            QCOMPARE(seenIcon, icon);
            QCOMPARE(int(offered), buttons);
            QCOMPARE(int(answer), pressed);
        }
    }

    // Closed by its close button, a box answers Cancel where it offers no button for it, as
    // QMessageBox's functions do.
    void closedBoxAnswersAsQMessageBox()
    {
        for (bool fitted : {true, false}) {
            ModalAnswerer answerer;
            answerer.handle([](QWidget *window) { UserDuringWork::closeWindow(window); });
            const auto answer = fitted ? FittedMessageBox::question(nullptr, QStringLiteral("T"), QStringLiteral("Go on?"),
                                                                   QMessageBox::Yes | QMessageBox::Cancel)
                                       : QMessageBox::question(nullptr, QStringLiteral("T"), QStringLiteral("Go on?"),
                                                               QMessageBox::Yes | QMessageBox::Cancel);
            QCOMPARE(answer, QMessageBox::Cancel);
        }
    }
};

TARN_TEST_MAIN(TestFittedMessageBox)

#include "tst_FittedMessageBox.moc"
