#include "CutOffControls.h"
#include "ModalAnswerer.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <QtCrypto>
#include <QtTest>

// The shared test helpers are relied on by every other test, so they are checked here.
class TestTestSupport : public QObject
{
    Q_OBJECT

private slots:
    void cutOffControlsFindsOnlyClippedTexts()
    {
        // Controls in a layout read whole; the same kinds squeezed to a fixed width are cut
        // off. Hidden controls are not looked at.
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        const QString longText = QStringLiteral("Venue Country Filter String");
        auto addControl = [&](QWidget *control, const QString &name, bool squeezed) {
            control->setObjectName(name);
            if (squeezed)
                control->setFixedWidth(30);
            layout->addWidget(control);
        };
        addControl(new QLabel(longText), QStringLiteral("labelWhole"), false);
        addControl(new QLabel(longText), QStringLiteral("labelClipped"), true);
        auto *wrapped = new QLabel(longText + QStringLiteral(" ") + longText);
        wrapped->setWordWrap(true);
        addControl(wrapped, QStringLiteral("labelWrapped"), false);
        addControl(new QCheckBox(QStringLiteral("Can Add/Edit Admin Users")),
                   QStringLiteral("checkBoxClipped"), true);
        addControl(new QCheckBox(QStringLiteral("Can &Add/Edit Admin Users")),
                   QStringLiteral("checkBoxWhole"), false);
        addControl(new QRadioButton(longText), QStringLiteral("radioButtonClipped"), true);
        addControl(new QPushButton(QStringLiteral("&Print")), QStringLiteral("pushButtonWhole"), false);
        addControl(new QPushButton(longText), QStringLiteral("pushButtonClipped"), true);
        auto *hidden = new QLabel(longText);
        addControl(hidden, QStringLiteral("labelHidden"), true);
        hidden->hide();
        auto *empty = new QLabel;
        addControl(empty, QStringLiteral("labelEmpty"), true);
        form.show();

        const QStringList cutOff = cutOffControls(&form);
        QCOMPARE(cutOff,
                 (QStringList{QStringLiteral("labelClipped (QLabel): ") + longText,
                              QStringLiteral("checkBoxClipped (QCheckBox): Can Add/Edit Admin Users"),
                              QStringLiteral("radioButtonClipped (QRadioButton): ") + longText,
                              QStringLiteral("pushButtonClipped (QPushButton): ") + longText}));

        // A wrapped label squeezed to less height than its lines need is cut off too.
        wrapped->setFixedSize(60, 10);
        QVERIFY(cutOffControls(&form).contains(QStringLiteral("labelWrapped (QLabel): ")
                                               + wrapped->text()));
    }

    void settingsAndFoldersAreSandboxed()
    {
        QSettings().setValue(QStringLiteral("probe"), 1);
        QVERIFY(QSettings().fileName().startsWith(TestEnvironment::home()));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    .startsWith(TestEnvironment::home()));
        TestEnvironment::clearSettings();
        QVERIFY(!QSettings().contains(QStringLiteral("probe")));
    }

    void programResourcesAreRegistered()
    {
        QVERIFY(!QPixmap(QStringLiteral(":/TARNCommon/TARNLogo")).isNull());
        QVERIFY(!QPixmap(QStringLiteral(":/Vornholm/VornholmLogo")).isNull());
    }

    void modalAnswererPressesButtonsAndFillsInputs()
    {
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::No);
        answerer.fillAndAccept(QStringLiteral("typed"));
        const auto choice = QMessageBox::question(nullptr, QStringLiteral("Delete?"),
                                                  QStringLiteral("Really delete it?"));
        bool ok = false;
        const QString text = QInputDialog::getText(nullptr, QStringLiteral("Name"),
                                                   QStringLiteral("Name:"), QLineEdit::Normal,
                                                   QString(), &ok);
        QCOMPARE(choice, QMessageBox::No);
        QVERIFY(ok);
        QCOMPARE(text, QStringLiteral("typed"));
        QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Delete?"), QStringLiteral("Name")}));
        QCOMPARE(answerer.seenTexts().first(), QStringLiteral("Really delete it?"));
        QCOMPARE(answerer.pendingCount(), 0);
    }

    void statementSplitterRespectsQuotesAndComments()
    {
        const QStringList statements = TestDatabase::splitStatements(QStringLiteral(
            "-- a comment; with a semicolon\nCREATE TABLE a (x VARCHAR(3) DEFAULT ';');\n"
            "/* block; */ INSERT INTO a VALUES ('it''s;'), (\"b;\");\n  \n"));
        QCOMPARE(statements.size(), 2);
        QVERIFY(statements.at(0).startsWith(QStringLiteral("CREATE TABLE a")));
        QVERIFY(statements.at(1).endsWith(QStringLiteral("(\"b;\")")));
    }

    void eachFixtureHasItsOwnDatabase()
    {
        TestDatabase first{QStringList()};
        if (!first.isAvailable())
            QSKIP(qPrintable(first.skipReason()));
        TestDatabase second{QStringList()};
        QVERIFY(second.isAvailable());
        QVERIFY(first.databaseName() != second.databaseName());
        QVERIFY(first.execute(QStringLiteral("CREATE TABLE t (id INT); INSERT INTO t VALUES (7);")));
        QCOMPARE(first.scalar(QStringLiteral("SELECT id FROM t")).toInt(), 7);
        QVERIFY(!second.scalar(QStringLiteral("SELECT id FROM t")).isValid());
        QString error;
        QVERIFY(!first.execute(QStringLiteral("SELECT * FROM missing_table"), &error));
        QVERIFY(error.contains(QStringLiteral("missing_table")));
    }
};

TARN_TEST_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
