#include "CallByName.h"
#include "FittedMessageBox.h"
#include "ModalAnswerer.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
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
                QTRY_VERIFY_WITH_TIMEOUT(shown->frameGeometry() != seen.shown, TestBudgets::ComingMs);
                seen.expanded = shown->frameGeometry();
            }
        TARN_CALL_BY_NAME(shown, "accept");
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
        // A reply that runs on in one line (statements and addresses go to the details before
        // any fitting: see materialMovesToTheDetails).
        const QString reply = QStringLiteral("The server answered: ") + QStringLiteral("venue locked, ").repeated(400)
                              + QStringLiteral("try later");
        QTest::newRow("many lines") << QStringLiteral("Windows not read:\n") + lines(QStringLiteral("bookings window"), 80)
                                    << QString();
        QTest::newRow("one endless line") << reply << QString();
        QTest::newRow("lead, then an endless line") << QStringLiteral("The orders could not be read.\n\n") + reply << QString();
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

    // Addresses, requests, statements (a server's quote of one too), the values a statement
    // was given, Qt's code for a failed request and places in the program or a server's source
    // that a summary names stand in the details (each line that held one whole, a statement with all its lines, before the
    // details given), and the summary keeps its own words: what failed and why. A text without
    // such material is shown as given.
    void materialMovesToTheDetails_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QString>("shownDetails");
        const QString transfer = QStringLiteral("error text: Error transferring https://api.example/api/Notes?apikey= - "
                                                "server replied: Internal Server Error");
        const QString request = QStringLiteral("request was: https://api.example/api/Notes?apikey=");
        QTest::newRow("request runner's failure")
            << QStringLiteral("The notes could not be read.\n\nerror code: HTTP status 500 Internal Server Error\n%1\n%2")
                   .arg(transfer, request)
            << QString()
            << QStringLiteral("The notes could not be read.\n\nerror code: HTTP status 500 Internal Server Error\n"
                              "error text: Error transferring (address in the details) - server replied: Internal Server Error")
            << transfer + QLatin1Char('\n') + request;
        QTest::newRow("a value that is the whole message")
            << QStringLiteral("1055") << QString() << QStringLiteral("1055") << QString();
        QTest::newRow("place on a line of its own")
            << QStringLiteral("Database::getDetailedOrders->44\nError getting DetailedOrders.\nError is Table 'Order' doesn't exist.")
            << QString() << QStringLiteral("Error getting DetailedOrders.\nError is Table 'Order' doesn't exist.")
            << QStringLiteral("Database::getDetailedOrders->44");
        // The words after a request go on with the sentence it broke.
        const QString sendFailure = QStringLiteral("error text: Error transferring https://gateway.example/send - server replied: Bad Gateway");
        const QString sendRequest = QStringLiteral("request was: https://gateway.example/send). It may have gone out.");
        QTest::newRow("request within a sentence")
            << QStringLiteral("The campaign was not confirmed (error code: HTTP status 502 Bad Gateway\n%1\n%2").arg(sendFailure, sendRequest)
            << QString()
            << QStringLiteral("The campaign was not confirmed (error code: HTTP status 502 Bad Gateway\n"
                              "error text: Error transferring (address in the details) - server replied: Bad Gateway). "
                              "It may have gone out.")
            << sendFailure + QLatin1Char('\n') + sendRequest;
        // A place is no material the user is sent to the details for.
        QTest::newRow("place after a line that introduces the reason")
            << QStringLiteral("Couldn't update product.  Error was:\nDatabase::updateProduct->305\nError copying product.")
            << QString() << QStringLiteral("Couldn't update product.  Error was:\nError copying product.")
            << QStringLiteral("Database::updateProduct->305");
        QTest::newRow("place before the words")
            << QStringLiteral("Not blocked: ManageConsoleDlg::blockConsole->812: console offline") << QString()
            << QStringLiteral("Not blocked: console offline")
            << QStringLiteral("Not blocked: ManageConsoleDlg::blockConsole->812: console offline");
        const QString query = QStringLiteral("Query is SELECT o.orderDbId FROM `Order` o WHERE o.venueId = 3");
        QTest::newRow("statement in a line") << QStringLiteral("The orders could not be read.\n") + query << QString()
                                             << QStringLiteral("The orders could not be read.") << query;
        const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS `WriteAttempt` (\n"
                                              "    `attemptId` CHAR(36) NOT NULL,\n"
                                              "    PRIMARY KEY (`attemptId`)\n"
                                              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;");
        QTest::newRow("statement over lines")
            << QStringLiteral("Ask the database's administrator to run this statement:\n\n%1\n\nNothing was saved.").arg(create)
            << QString()
            << QStringLiteral("Ask the database's administrator to run this statement: (in the details)\n\nNothing was saved.")
            << create;
        QTest::newRow("address on a line of its own")
            << QStringLiteral("The document could not be opened:\nhttps://docs.example/inspection.pdf") << QString()
            << QStringLiteral("The document could not be opened: (in the details)")
            << QStringLiteral("https://docs.example/inspection.pdf");
        QTest::newRow("details given") << QStringLiteral("Database::getVenues->49\nThe venues could not be read.")
                                       << QStringLiteral("the server's page") << QStringLiteral("The venues could not be read.")
                                       << QStringLiteral("Database::getVenues->49\nthe server's page");
        QTest::newRow("nothing but material") << request << QString()
                                              << QStringLiteral("Show the details to see what went wrong.") << request;
        // A place without its line number, and the statement the console database was asked,
        // over its lines: the server's reason stays.
        const QString consoleStatement = QStringLiteral(
            "   SELECT Equipment.equipmentCode,\n"
            "     (SELECT COUNT(*) FROM StadiumEquipmentLog_3 WHERE serialNumber=Inventory.serialNumber) \n"
            "  FROM StadiumEquipment \n"
            "    LEFT JOIN Inventory  ON StadiumEquipment.serialNumber  = Inventory.serialNumber \n"
            "  WHERE  stadiumId=? \n"
            "    AND  Equipment.equipmentType=? \n"
            "  ORDER BY serialNumber");
        QTest::newRow("place without a line number, statement over lines")
            << QStringLiteral("TARNConsoleDB_Public::getStadiumEquipment error.\n"
                              "  Table 'console.StadiumEquipmentLog_3' doesn't exist\n%1").arg(consoleStatement)
            << QString() << QStringLiteral("  Table 'console.StadiumEquipmentLog_3' doesn't exist")
            << QStringLiteral("TARNConsoleDB_Public::getStadiumEquipment error.\n") + consoleStatement;
        // A server's text that names its source file, with or without the line.
        const QString phpFailure = QStringLiteral("Base table or view not found: 1146 Table 'shop.Order' doesn't exist "
                                                  "in /var/www/api/orders.php:41");
        QTest::newRow("server's source file and line") << phpFailure << QString()
                                                        << QStringLiteral("Base table or view not found: 1146 Table "
                                                                          "'shop.Order' doesn't exist")
                                                        << phpFailure;
        const QString scriptNamed = QStringLiteral("The change sent to the console server (console_assign.php) may "
                                                   "not have been made.");
        QTest::newRow("script named in a sentence")
            << scriptNamed << QString()
            << QStringLiteral("The change sent to the console server may not have been made.") << scriptNamed;
        // The server quotes the statement where it stopped reading it, over lines.
        const QString syntax = QStringLiteral(
            "Error is You have an error in your SQL syntax; check the manual that corresponds to your MariaDB "
            "server version for the right syntax to use near '?\n"
            "    AND  removedByCustomer=false \n"
            "    AND  replacedByOrderDbId IS NULL \n"
            "  GROUP BY o.orderDbId' at line 13 QMYSQL: Unable to execute query");
        QTest::newRow("server's quote of a statement")
            << QStringLiteral("Error getting Daily Orders Data.\n") + syntax << QString()
            << QStringLiteral("Error getting Daily Orders Data.\nError is You have an error in your SQL syntax; check "
                              "the manual that corresponds to your MariaDB server version for the right syntax to "
                              "use\nQMYSQL: Unable to execute query")
            << syntax;
        const QString clauses = QStringLiteral("    AND  removedByCustomer=false \n    AND  replacedByOrderDbId IS NULL");
        QTest::newRow("clauses of a statement on their own")
            << QStringLiteral("The orders could not be read.\n") + clauses << QString()
            << QStringLiteral("The orders could not be read.") << clauses;
        // The values a statement was given, on a line after it.
        const QString counted = QStringLiteral(" SELECT COUNT(*) FROM `Order` WHERE dateTimeUTC BETWEEN ? AND ?\n"
                                               "20261216 000000 / 20261216 062304");
        QTest::newRow("statement's values")
            << QStringLiteral("Error getting number of entrants today.\nError is Table 'shop.Order' doesn't exist.\n")
                   + counted
            << QString()
            << QStringLiteral("Error getting number of entrants today.\nError is Table 'shop.Order' doesn't exist.")
            << counted;
        // A request in the server's words: its path, its method, "request was:" after words.
        QTest::newRow("request path in a sentence")
            << QStringLiteral("No route for GET /api/Inventory/logbook/SN-1001 on this server.") << QString()
            << QStringLiteral("No route for (address in the details) on this server.")
            << QStringLiteral("No route for GET /api/Inventory/logbook/SN-1001 on this server.");
        QTest::newRow("request after words")
            << QStringLiteral("Cannot save the note: request was: POST /api/Notes/add") << QString()
            << QStringLiteral("Cannot save the note: (in the details)")
            << QStringLiteral("Cannot save the note: request was: POST /api/Notes/add");
        const QString selectOverLines = QStringLiteral("Query failed: SELECT venueDbId,\n  venueName\nFROM Venue\nWHERE venueDbId = 4");
        QTest::newRow("statement over lines after words")
            << selectOverLines + QStringLiteral("\nTry again later.") << QString()
            << QStringLiteral("Query failed: (in the details)\nTry again later.") << selectOverLines;
        // Qt's number for a failed request says nothing to a user; the words with it stay.
        QTest::newRow("code of a failed request")
            << QStringLiteral("error code: 205\nerror text: The connection closed before the server answered.")
            << QString() << QStringLiteral("error text: The connection closed before the server answered.")
            << QStringLiteral("error code: 205");
        // Paths that are no request, words in capitals and clauses of words are read as written.
        for (const char *words : {"The report could not be written to /tmp/reports/audit.pdf: Permission denied",
                                  "OR try again (later) when the venue is open.\nWHERE is the venue?"})
            QTest::newRow(words) << QString::fromLatin1(words) << QString() << QString::fromLatin1(words) << QString();
        // A statement that a wait of the database ended is told in the program's words, the
        // same in every box, naming the bound (the program's defaults here); the database's own
        // text is material. Told once however many lines say it, and also where only the
        // details given say it.
        const QString lockWaitSentence = QStringLiteral(
            "The database did not answer within 20 seconds: another user's change held the data "
            "that this needs (a lock wait). Try again once the other change is done.");
        const QString lockWait = QStringLiteral(
            "Error is Lock wait timeout exceeded; try restarting transaction QMYSQL: Unable to "
            "execute query.");
        QTest::newRow("lock wait in the database's words")
            << QStringLiteral("The venue could not be read.\n\nIt cannot be saved.\n"
                              "Database::getVenueRecord->78\nError getting Venue.\n%1").arg(lockWait)
            << QString()
            << QStringLiteral("The venue could not be read.\n\nIt cannot be saved.\n"
                              "Error getting Venue.\n%1").arg(lockWaitSentence)
            << QStringLiteral("Database::getVenueRecord->78\n%1").arg(lockWait);
        QTest::newRow("lock wait of two statements")
            << QStringLiteral("Two venues could not be moved.\n%1\n%1").arg(lockWait) << QString()
            << QStringLiteral("Two venues could not be moved.\n%1").arg(lockWaitSentence)
            << lockWait;
        QTest::newRow("lock wait in the details given")
            << QStringLiteral("Error updating venue.")
            << QStringLiteral("Database::updateVenue->310\n%1").arg(lockWait)
            << QStringLiteral("Error updating venue.\n%1").arg(lockWaitSentence)
            << QStringLiteral("Database::updateVenue->310\n%1").arg(lockWait);
        // The program's own words on the line of the database's stay.
        const QString lostCommit = QStringLiteral(
            "Lost connection to MySQL server during query QMYSQL: Unable to commit transaction - "
            "the connection was lost while saving: the change may have been saved");
        QTest::newRow("program's words after the database's")
            << QStringLiteral("Error adding data.\n\n%1").arg(lostCommit) << QString()
            << QStringLiteral("Error adding data.\n\nThe database server did not answer within 300 "
                              "seconds, or the connection to it broke while it worked on a "
                              "statement.\nthe connection was lost while saving: the change may "
                              "have been saved")
            << lostCommit;
        QTest::newRow("server that sent no answer")
            << QStringLiteral("The sales could not be read.\n\nLost connection to server during query")
            << QString()
            << QStringLiteral("The sales could not be read.\n\nThe database server did not answer "
                              "within 300 seconds, or the connection to it broke while it worked "
                              "on a statement.")
            << QStringLiteral("Lost connection to server during query");
        // Capitals that begin no statement, and words around an arrow, are a reason to read.
        for (const char *words : {"SELECT command denied to user 'shop'@'localhost' for table 'Order'",
                                  "Select a venue first.\nThe update -> version 2 is ready."})
            QTest::newRow(words) << QString::fromLatin1(words) << QString() << QString::fromLatin1(words) << QString();
    }

    void materialMovesToTheDetails()
    {
        QFETCH(QString, summary);
        QFETCH(QString, details);
        QFETCH(QString, shownText);
        QFETCH(QString, shownDetails);
        FittedMessageBox box(QMessageBox::Warning, QStringLiteral("Not Read"), summary, details);
        const SeenBox seen = look(&box);
        QCOMPARE(seen.text, shownText);
        QCOMPARE(seen.details, shownDetails);
    }

    // Text from a server or the database is shown as written, never read as markup, however a
    // box is made; a box of the program's own markup asks for it and gets it.
    void textIsShownAsWritten_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("markup");
        QTest::newRow("information") << 0 << -1 << false;
        QTest::newRow("warning") << 1 << -1 << false;
        QTest::newRow("critical") << 2 << -1 << false;
        QTest::newRow("question") << 3 << -1 << false;
        QTest::newRow("showBox") << 4 << -1 << false;
        QTest::newRow("constructed") << 5 << -1 << false;
        QTest::newRow("showBox asking for markup") << 4 << int(Qt::RichText) << true;
    }

    void textIsShownAsWritten()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        QFETCH(bool, markup);
        const QString text = QStringLiteral("<b>x</b> is locked");
        ModalAnswerer answerer;
        bool shownAsMarkup = !markup;
        QString shown;
        answerer.handle([&](QWidget *window) {
            auto *label = window->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            shown = label->text();
            shownAsMarkup = label->textFormat() == Qt::RichText
                            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            TARN_CALL_BY_NAME(window, "accept");
        });
        const QString title = QStringLiteral("Venue Notes");
        switch (kind) {
        case 0: FittedMessageBox::information(nullptr, title, text); break;
        case 1: FittedMessageBox::warning(nullptr, title, text); break;
        case 2: FittedMessageBox::critical(nullptr, title, text); break;
        case 3: FittedMessageBox::question(nullptr, title, text); break;
        case 4:
            if (format < 0)
                FittedMessageBox::showBox(nullptr, QMessageBox::Warning, title, text);
            else
                FittedMessageBox::showBox(nullptr, QMessageBox::Warning, title, text, QString(), QMessageBox::Ok,
                                          QMessageBox::NoButton, Qt::TextFormat(format));
            break;
        default: {
            FittedMessageBox box(QMessageBox::Warning, title, text);
            box.exec();
        }
        }
        QCOMPARE(shown, text);
        QCOMPARE(shownAsMarkup, markup);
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
