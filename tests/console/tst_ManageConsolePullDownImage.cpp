/*
 * Checks how the console dialog fetches a stored picture and what it shows for it.
 * ConsolePictureQuery is tested alone, for the statement and the bound values it builds from a
 * record kind. The dialog is then tested as a whole: scripted answers give the kind, the venue and
 * the record id, and the test notes whether a picture or a warning box comes up. The tables are
 * created once, in initTestCase(), and are only read after that, so the data rows do not depend on
 * each other's order.
 */
#include "ConsoleDialogFixture.h"
#include "ConsolePictureQuery.h"
#include "ConsoleTestDatabase.h"
#include "ImagePreview.h"
#include "ModalAnswerer.h"
#include "QtAppTestMain.h"
#include "TestImages.h"
#include "VenuePicking.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QInputDialog>
#include <QMessageBox>

using namespace ConsoleDialogFixture;

namespace {

// Picture tables of venue 12 (signon table spelled in lower case, training table without a
// picture column, as the tables the program creates) and the staff table of venue 13.
QString fixture()
{
    // The three pictures differ in size, so the size shown tells which record was read. Two go in
    // as hexadecimal literals, which MySQL stores as bytes, and one as Base64 text. Row 4 of
    // Staff_12 carries the venue id 13 on purpose: it stands in the right table but belongs to
    // another venue.
    return QStringLiteral(
               "CREATE TABLE Staff_12 (staffDbId INT PRIMARY KEY, stadiumId INT, signature LONGBLOB);\n"
               "CREATE TABLE Staff_13 (staffDbId INT PRIMARY KEY, stadiumId INT, signature LONGBLOB);\n"
               "CREATE TABLE InventoryFaultImage_12 (inventoryFaultImageDbId INT PRIMARY KEY, image LONGTEXT);\n"
               "CREATE TABLE staffsignon_12 (staffSignonDbId INT PRIMARY KEY, stadiumId INT, signature LONGBLOB);\n"
               "CREATE TABLE StaffTrainingDocuments_12 (staffTrainingDocumentsDbId INT PRIMARY KEY, "
               "stadiumId INT, dataFilePath TEXT);\n"
               "INSERT INTO Staff_12 VALUES (1, 12, X'%1'), (4, 13, X'%1');\n"
               "INSERT INTO Staff_13 VALUES (2, 13, X'%2');\n"
               "INSERT INTO InventoryFaultImage_12 VALUES (5, '%3');\n"
               "INSERT INTO staffsignon_12 VALUES (3, 12, 'not a picture');\n"
               "INSERT INTO StaffTrainingDocuments_12 VALUES (1, 12, 'sig/1.png');\n")
        .arg(QString::fromLatin1(TestImages::pngBytes(4, 3).toHex()), QString::fromLatin1(TestImages::pngBytes(5, 5).toHex()),
             QString::fromLatin1(TestImages::pngBytes(6, 2).toBase64()));
}

} // namespace

// The console dialog's picture viewer: the statement per record kind, and what it shows for
// pictures stored as files, as Base64 text, or not at all.
class TestManageConsolePullDownImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void statementPerKind_data();
    void statementPerKind();
    void unknownKindBuildsNothing();
    void pullDownImage_data();
    void pullDownImage();

private:
    FakeHttpServer m_server;
    ConsoleTestDatabase m_consoleDb;
};

void TestManageConsolePullDownImage::initTestCase()
{
    configure(m_server);
    // Without a database the statement tests can still run, so the tables are simply not made.
    if (!m_consoleDb.isAvailable())
        return;
    m_consoleDb.configureConsoleDeployment();
    QString error;
    // A fixture that cannot be built ends the run here with the database's own message, before
    // tests fail for want of tables.
    QVERIFY2(m_consoleDb.execute(fixture(), &error), qPrintable(error));
}

void TestManageConsolePullDownImage::statementPerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("bound");
    // Fault images are found by their id alone, so a single value is bound. The other kinds are
    // also tied to the venue and bind its id second, in the order of the question marks.
    QTest::newRow("fault image: id only")
        << "InventoryFaultImage"
        << "SELECT image FROM InventoryFaultImage_7 WHERE inventoryFaultImageDbId=? "
        << QVariantList{41};
    QTest::newRow("staff signature")
        << "Staff" << "SELECT signature FROM Staff_7 WHERE staffDbId=?  AND stadiumId=?"
        << QVariantList{41, 7};
    QTest::newRow("sign-on signature")
        << "StaffSignon" << "SELECT signature FROM StaffSignon_7 WHERE staffSignonDbId=?  AND stadiumId=?"
        << QVariantList{41, 7};
    // The statement asks for a signature column whatever the table really holds. The fixture's
    // training table has none, which pullDownImage() uses for its unknown column case.
    QTest::newRow("training signature")
        << "StaffTrainingDocuments"
        << "SELECT signature FROM StaffTrainingDocuments_7 WHERE staffTrainingDocumentsDbId=?  AND stadiumId=?"
        << QVariantList{41, 7};
}

void TestManageConsolePullDownImage::statementPerKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, statement);
    QFETCH(QVariantList, bound);
    // The table name is handed over apart from the kind, because the name found in the database
    // can be spelled differently from the kind.
    const ConsolePictureQuery query(kind, kind + QStringLiteral("_7"), 41, 7);
    QVERIFY(query.isValid());
    // Compared character by character, so the double space before AND and the trailing space of
    // the fault image statement count too.
    QCOMPARE(query.statement(), statement);
    QCOMPARE(query.boundValues(), bound);
    // The whole list is compared, in order. A new kind has to be added here as well as in the
    // table of statements.
    QCOMPARE(ConsolePictureQuery::kinds(),
             (QStringList{"InventoryFaultImage", "Staff", "StaffSignon", "StaffTrainingDocuments"}));
}

void TestManageConsolePullDownImage::unknownKindBuildsNothing()
{
    // Table and column names cannot be bound as values, so they become part of the statement's
    // text. A kind outside the known list therefore has to build no statement at all, even when
    // the table name beside it is a good one.
    const ConsolePictureQuery query(QStringLiteral("Staff_7; DROP TABLE Staff_7"),
                                    QStringLiteral("Staff_7"), 1, 7);
    QVERIFY(!query.isValid());
    QVERIFY(query.statement().isEmpty());
}

void TestManageConsolePullDownImage::pullDownImage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("venue");
    QTest::addColumn<int>("recordId");
    // Either "picture" with width and height, or "box" with the window title, in the form the last
    // handler of pullDownImage() writes.
    QTest::addColumn<QString>("shown");
    // What a box says after "<what> could not be read.": why the picture was not read.
    QTest::addColumn<QString>("reason");
    QTest::newRow("signature stored as PNG") << "Staff" << "Tarn (u12)" << 1 << "picture 4x3" << "";
    QTest::newRow("fault photo stored as Base64")
        << "InventoryFaultImage" << "Tarn (u12)" << 5 << "picture 6x2" << "";
    // Record 2 exists only in Staff_13, so the table of venue 12 has nothing under that id.
    QTest::newRow("id of another venue's table")
        << "Staff" << "Tarn (u12)" << 2 << "box Can't Load Image"
        << "The Staff table of Tarn holds no record 2.";
    // Record 4 is in Staff_12 but carries the venue id 13. The bound venue id filters it out, and
    // it is told as not held.
    QTest::newRow("row of another venue")
        << "Staff" << "Tarn (u12)" << 4 << "box Can't Load Image" << "The Staff table of Tarn holds no record 4.";
    // The fixture's table is named staffsignon_12. The text expected is about the image and not
    // about a missing table, so the look-up has to find it regardless of case.
    QTest::newRow("lower-case table, bytes no image")
        << "StaffSignon" << "Tarn (u12)" << 3 << "box Can't Load Image"
        << "Sorry - this image can't be loaded either with the old or new way.";
    QTest::newRow("table without picture column")
        << "StaffTrainingDocuments" << "Tarn (u12)" << 1 << "box Can't Load Image" << "Unknown column 'signature'";
    // Venue 13 has a staff table and nothing else, so the missing table is told by name.
    QTest::newRow("venue without the table")
        << "InventoryFaultImage" << "Tarn North (u13)" << 5 << "box Can't Load Image"
        << "The console database has no InventoryFaultImage table for Tarn North.";
    // A table that could not be looked for is no missing table.
    QTest::newRow("connection closed") << "Staff" << "Tarn (u12)" << 1 << "box Can't Load Image"
                                       << "The console database's tables could not be listed.";
}

void TestManageConsolePullDownImage::pullDownImage()
{
    TARN_REQUIRE_DATABASE(m_consoleDb);
    QFETCH(QString, kind);
    QFETCH(QString, venue);
    QFETCH(int, recordId);
    QFETCH(QString, shown);
    QFETCH(QString, reason);

    // This class has no init(), so the load answers are laid here, before the constructor asks for
    // them.
    answerLoads(m_server);
    ManageConsoleDlg dialog(venues(), QString(), nullptr);
    QVERIFY(dialog.loaded);
    // Closed after the dialog has loaded, so that what fails is the look-up of the picture's table
    // and not the opening.
    if (QTest::currentDataTag() == QLatin1String("connection closed"))
        ManageConsoleDlgTestAccess::consoleDb(dialog).db.close();

    ModalAnswerer answerer;
    answerer.fillAndAccept(kind);
    answerVenuePicker(answerer, venue);
    // The third answer types the record id. The id is captured by value, as the handler runs
    // later, inside the click. A QVERIFY that fails here leaves only the handler, so the input box
    // would stay open.
    answerer.handle([recordId](QWidget *widget) {
        auto *input = qobject_cast<QInputDialog *>(widget);
        QVERIFY(input && input->inputMode() == QInputDialog::IntInput);
        input->setIntValue(recordId);
        input->accept();
    });
    QString seen;
    // The fourth handler notes what came up. It writes to a local by reference, which is sound
    // because the click returns before that local goes out of scope.
    answerer.handle([&seen](QWidget *widget) {
        if (auto *preview = qobject_cast<ImagePreview *>(widget)) {
            const QList<QGraphicsItem *> items =
                preview->findChild<QGraphicsView *>()->scene()->items();
            // The preview should hold the picture and nothing else. With any other number of items
            // the note stays empty and the comparison below fails. The cast after this relies on
            // that one item being a pixmap.
            if (items.size() == 1) {
                const QPixmap pixmap = static_cast<QGraphicsPixmapItem *>(items.first())->pixmap();
                seen = QStringLiteral("picture %1x%2").arg(pixmap.width()).arg(pixmap.height());
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            seen = QStringLiteral("box ") + box->windowTitle();
        }
        // Closes the window, be it the preview or a box. A modal window left open would keep the
        // click from returning.
        if (auto *modal = qobject_cast<QDialog *>(widget))
            modal->accept();
    });

    ManageConsoleDlgTestAccess::ui(dialog).pushButtonPullDownImage->click();
    QCOMPARE(seen, shown);
    // Every question answered, and one window after them: the picture or the one box.
    QCOMPARE(answerer.pendingCount(), 0);
    // Four windows: the kind, the venue, the record id, and the one that shows the result.
    QCOMPARE(answerer.seenTitles().size(), 4);
    QCOMPARE(answerer.seenTitles().mid(0, 2), (QStringList{"Select Table", "Select Venue To Get Image From"}));
    // A row without a reason showed a picture, so there is no box text left to check.
    if (reason.isEmpty())
        return;
    // The reason may stand in the text or in the details, so both are searched as one string.
    const QString told = answerer.seenTexts().last() + answerer.seenDetails().last();
    // The first line names what was asked for, such as "The picture of Staff record 2 could not be
    // read.", with a blank line before the reason.
    QVERIFY2(told.startsWith(QStringLiteral("The picture of %1 record %2 could not be read.\n\n").arg(kind).arg(recordId)),
             qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    QCOMPARE(answerer.seenIcons().last(), QMessageBox::Warning);
}

TARN_QTAPP_TEST_MAIN(TestManageConsolePullDownImage)
#include "tst_ManageConsolePullDownImage.moc"
