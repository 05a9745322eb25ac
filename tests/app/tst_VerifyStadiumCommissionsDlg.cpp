/*
 * Tests a confirmation dialog built from a list of text lines: its form can be read whole, its
 * list shows the lines unchanged, and its buttons end exec() with the matching result. Each test
 * builds its own dialog, so no state carries over.
 */
#include "CutOffControls.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "VerifyStadiumCommissionsDlg.h"

#include <QApplication>
#include <QListView>
#include <QtCrypto>
#include <QtTest>

class TestVerifyStadiumCommissionsDlg : public QObject
{
    Q_OBJECT

private slots:
    void formReadsWhole()
    {
        VerifyStadiumCommissionsDlg dialog(QStringList{QStringLiteral("Penrith @ 10%")});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TARN_VERIFY_READS_WHOLE(&dialog);
    }

    void showsTheLinesAsGivenWithTheirIndent()
    {
        // The eight leading spaces of the second line are the indent under test: trimming them on
        // the way into the model fails the comparison.
        const QStringList lines{"Northside @ 10%", "        Fri Mar 29 2024 @ 5% (Good Friday)",
                                "Southside @ 7.5%"};
        VerifyStadiumCommissionsDlg dialog(lines);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Verify Stadium Commissions"));
        auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(view);
        // The rows below are read from the model, so this ties them to what the view displays.
        QCOMPARE(view->model(), &dialog.model);
        QStringList shown;
        for (int row = 0; row < dialog.model.rowCount(); ++row)
            shown.append(dialog.model.index(row, 0).data().toString());
        QCOMPARE(shown, lines);
    }

    void proceedAcceptsCancelRejects_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("proceed") << QStringList{"Northside @ 10%"} << QStringLiteral("Proceed")
                                 << int(QDialog::Accepted);
        QTest::newRow("cancel") << QStringList{"Northside @ 10%"} << QStringLiteral("Cancel")
                                << int(QDialog::Rejected);
        // With no lines, Proceed must still accept and the model must hold 0 rows, so a
        // placeholder row would fail.
        QTest::newRow("empty list, proceed") << QStringList() << QStringLiteral("Proceed")
                                             << int(QDialog::Accepted);
    }

    void proceedAcceptsCancelRejects()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, button);
        QFETCH(int, result);
        VerifyStadiumCommissionsDlg dialog(lines);
        ModalAnswerer answerer;
        // Arranged before exec(), which blocks until the dialog closes.
        answerer.pressButton(button);
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(dialog.model.rowCount(), lines.size());
    }
};

TARN_TEST_MAIN(TestVerifyStadiumCommissionsDlg)
#include "tst_VerifyStadiumCommissionsDlg.moc"
