#include "ModalAnswerer.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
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
