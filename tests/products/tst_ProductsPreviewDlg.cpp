/*
 * Checks the products preview against a real test database, from the rows of the Product table to
 * the buttons in the grid and back through the editor into the table. A test inserts products,
 * opens the dialog, queues answers for the windows a click will open, clicks a button and then
 * compares the boxes seen, the stored rows and the rebuilt buttons. An accepted edit adds a new
 * row and switches the old one off, so the tests count rows and look at the active one. Some tests
 * go through a proxy that drops the connection at a chosen command. The fixture, the open database
 * and the captured mail are shared, so init and cleanup put them back around each test.
 */
#include "CallByName.h"
#include "CapturedMail.h"
#include "CodePlaces.h"
#include "DatabaseTestFixture.h"
#include "CutOffControls.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "NotReadMarkText.h"
#include "ProductsPreviewDlg.h"
#include "ProductsWidget.h"
#include "QtAppTestMain.h"
#include "UserDuringWork.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

// The products preview: button texts, style sheets, stretch and font rules, the grid built
// from the test database, and the keypad and editor run from a click with the edit stored.
class TestProductsPreviewDlg : public QObject
{
    Q_OBJECT

private slots:
    // Opens the shared database once for the whole run, as a new connection for every test would
    // only cost time.
    void initTestCase();
    void init();
    // Qt Test calls this after each test even when a check in it failed, which makes it the right
    // place to take back an injected failure.
    void cleanup();

    void styleSheets_data();
    void styleSheets();
    void stretchByRowSpan_data();
    void stretchByRowSpan();
    void fontByDesktopHeight_data();
    void fontByDesktopHeight();

    void gridShowsVisibleActiveProducts();
    void onlyInvisibleProductsGiveAnEmptyGrid();
    void editorCancelledWritesNothing();
    void keypadCancelledStillOpensTheEditor();
    void acceptedEditIsStoredAndRebuilt();
    void failedUpdateIsShownAndRebuilt();
    void failedReadIsShownAndMailed();
    void clickedButtonOutlivesItsClick();
    void colourOnlyEditKeepsTheOtherValues();
    void untouchedEditStoresNothing();
    void valuesLeftAloneKeepWhatIsStored();
    void editOfProductReplacedMeanwhileIsRefused();
    void sameEditSavedMeanwhileIsStoredOnce_data();
    void sameEditSavedMeanwhileIsStoredOnce();
    void unknownProductIsRefused();
    void unreadDetailsEditNothing();

    void noControlIsCutOff();
private:
    // The test venue's database reached through proxy; null where the proxy or the connection
    // did not come up.
    std::unique_ptr<Database> venueThrough(const MysqlDropProxy &proxy);
    // Returns the key of the new row, or -1 when the insert failed. It writes through the
    // fixture's own connection, so the dialog's connection is not involved in setting up the data.
    qint64 insertProduct(const QString &name, double price, bool visible, bool active,
                         int row, int column, int rowspan, bool priceCanBeEdited = false);
    // Gives null when the grid has no button for the product, which acceptedEditIsStoredAndRebuilt
    // uses to show that an old version is gone.
    static QPushButton *button(ProductsPreviewDlg &dialog, qint64 productId);
    static QStringList buttonTexts(ProductsPreviewDlg &dialog);

    // Declared before the open database and therefore destroyed after it, so the database is
    // closed while its fixture still exists.
    DatabaseTestFixture m_fixture;
    // Stays null when the test database could not be opened, a case init allows for.
    std::unique_ptr<Database> m_db;
    CapturedMail m_mail;
};

namespace {
// The products are inserted for this venue and every connection is set to it. If the two differed,
// the dialogs would find no products.
const int kVenue = 8;

// The editor's answer of a user who gives the wristband a text and presses OK: an edit that
// leaves the button as it looks.
void giveWristbandText(QWidget *editor)
{
    // The edit must change some value, since OK on an untouched editor stores nothing. The
    // wristband's text does not appear on the button, so the grid's texts can be compared before
    // and after.
    editor->findChild<QLineEdit *>(QStringLiteral("lineEditExtraText"))->setText(QStringLiteral("Socks"));
    static_cast<QDialog *>(editor)->accept();
}
} // namespace

// The database returned talks through the proxy, so a test must declare the proxy first and the
// dialog last. They are then destroyed in the reverse order, and neither outlives what it uses.
std::unique_ptr<Database> TestProductsPreviewDlg::venueThrough(const MysqlDropProxy &proxy)
{
    // Checked before connecting, because the port means nothing when the proxy could not listen.
    if (!proxy.isListening())
        return nullptr;
    std::unique_ptr<Database> database = m_fixture.openThrough(proxy.port());
    // A database object can exist with its connection failed, and lastError tells the two apart.
    // Null for both leaves the caller a single check to make.
    if (!database || !database->lastError.isEmpty())
        return nullptr;
    database->venueId = kVenue;
    return database;
}

void TestProductsPreviewDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

void TestProductsPreviewDlg::init()
{
    // Without a database there is nothing to reset, and the lines below would go through a null
    // pointer.
    if (!m_db)
        return;
    m_db->venueId = kVenue;
    // The database object is shared, so an error left by one test would otherwise still be there
    // for the next one.
    m_db->lastError.clear();
    m_mail.reset();
    // Leaves no products at all, so tests can compare whole tables and count rows without regard
    // to what ran before them.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM Product")));
}

void TestProductsPreviewDlg::cleanup()
{
    // An injected failure makes inserts into Product fail, and the next test begins by inserting
    // its own products.
    m_fixture.clearInjectedFailure();
}

qint64 TestProductsPreviewDlg::insertProduct(const QString &name, double price, bool visible,
                                             bool active, int row, int column, int rowspan,
                                             bool priceCanBeEdited)
{
    QSqlQuery query(m_fixture.testDb.connection(QStringLiteral("fixture-check")));
    // The column names in backquotes include a reserved word of MySQL, which would be a syntax
    // error without them. The fixed values give every product one column of width, a red
    // background, the Rounded shape, one person and one wristband.
    query.prepare(QStringLiteral(
        "INSERT INTO Product (venueDbId, name, sortOrder, active, price, visible, `row`, "
        "`column`, rowspan, colspan, colourCode, shape, priceCanBeEdited, numberOfPeople, "
        "numberOfWristbands) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '255:0:0', 'Rounded', ?, 1, 1)"));
    // The ten values have to stand in the order of the ten question marks, as they are bound by
    // position. The sort order is the row times 10 plus the column, so row 1, column 1 gives 11
    // and comes after everything in row 0 as long as the columns stay below 10.
    for (const QVariant &value :
         QVariantList{kVenue, name, row * 10 + column, active, price, visible, row, column,
                      rowspan, priceCanBeEdited})
        query.addBindValue(value);
    // A failed insert gives -1, a key no product has, so the search for its button fails in the
    // test that made it.
    return query.exec() ? query.lastInsertId().toLongLong() : -1;
}

QPushButton *TestProductsPreviewDlg::button(ProductsPreviewDlg &dialog, qint64 productId)
{
    // Only the grid's current buttons: replaced ones may still wait for their deletion.
    const QString name = QStringLiteral("pushButtonProduct_%1").arg(productId);
    // The buttons carry their product's key in their object name, and that name is how a test gets
    // from a row of the table to its button.
    for (QPushButton *productButton : dialog.findChild<ProductsWidget *>()->buttons()) {
        if (productButton->objectName() == name)
            return productButton;
    }
    return nullptr;
}

// Keeps the order in which the widget holds its buttons, so a comparison with a list also checks
// that order.
QStringList TestProductsPreviewDlg::buttonTexts(ProductsPreviewDlg &dialog)
{
    QStringList texts;
    for (QPushButton *productButton : dialog.findChild<ProductsWidget *>()->buttons())
        texts << productButton->text();
    return texts;
}

// A colour code is three numbers with colons between them, and a missing number counts as zero:
// "10:20" gives 10, 20, 0 and an empty code gives black. The shape is compared with regard to
// case, so "rounded" adds no rounding.
void TestProductsPreviewDlg::styleSheets_data()
{
    QTest::addColumn<QString>("colourCode");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("sheet");
    // Begins with a semicolon because it is added straight after the colour, which itself ends in
    // a blank and no semicolon.
    const QString rounded = QStringLiteral("; border-width: 1px; border-style: ridge; "
                                           "min-height: 30px; min-width: 100px; border-radius: 30px");
    QTest::newRow("red square") << "255:0:0" << "Square" << "background-color: rgb(255, 0, 0) ";
    QTest::newRow("no blue") << "10:20" << "" << "background-color: rgb(10, 20, 0) ";
    QTest::newRow("empty code") << "" << "" << "background-color: rgb(0, 0, 0) ";
    QTest::newRow("Rounded") << "0:0:255" << "Rounded"
                             << "background-color: rgb(0, 0, 255) " + rounded;
    QTest::newRow("rounded lower case") << "0:0:255" << "rounded"
                                        << "background-color: rgb(0, 0, 255) ";
}

void TestProductsPreviewDlg::styleSheets()
{
    QFETCH(QString, colourCode);
    QFETCH(QString, shape);
    QFETCH(QString, sheet);
    // Calls a static function, so the rule is checked without a widget and without the database.
    QCOMPARE(ProductsWidget::buttonStyleSheet(colourCode, shape), sheet);
}

// For spans of 1 to 3 the stretch is 3 less the span, so a button over more rows asks for less of
// the extra height. A span below 1 counts as 1 and gives 2.
void TestProductsPreviewDlg::stretchByRowSpan_data()
{
    QTest::addColumn<int>("rowspan");
    QTest::addColumn<int>("stretch");
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("0 counts as 1") << 0 << 2;
    QTest::newRow("-1 counts as 1") << -1 << 2;
}

void TestProductsPreviewDlg::stretchByRowSpan()
{
    QFETCH(int, rowspan);
    QFETCH(int, stretch);
    QCOMPARE(ProductsWidget::verticalStretch(rowspan), stretch);
}

// The rows stand on both sides of each limit: below 768 the size is 8, from 768 to 1024 it is 10,
// and above 1024 the form's own size is left as it is.
void TestProductsPreviewDlg::fontByDesktopHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("767") << 767 << 8;
    QTest::newRow("768") << 768 << 10;
    QTest::newRow("1024") << 1024 << 10;
    QTest::newRow("1025 keeps the form's") << 1025 << 10;
}

void TestProductsPreviewDlg::fontByDesktopHeight()
{
    QFETCH(int, height);
    QFETCH(int, pointSize);
    ProductsWidget widget;
    // Back to the form's 10 pt (the constructor applied this screen's height already).
    auto *contents = widget.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"));
    // contents->font() gives a copy, so the changed font has to be set again. Without this step
    // the result for 1025 would depend on the screen the test runs on.
    QFont formFont = contents->font();
    formFont.setPointSize(10);
    contents->setFont(formFont);
    widget.setFontForDesktopHeight(height);
    QCOMPARE(contents->font().pointSize(), pointSize);
    // The static function gives 0 for a height above 1024, meaning that no size is to be set. The
    // widget then keeps the 10 set above, which is why the two expected values differ in that row.
    QCOMPARE(ProductsWidget::buttonPointSize(height), height > 1024 ? 0 : pointSize);
}

void TestProductsPreviewDlg::gridShowsVisibleActiveProducts()
{
    // Of the four products, two must be missing from the grid: one is invisible and one is not
    // active. They stand in columns of their own, so a button for either would not be hidden by
    // another.
    const qint64 tall = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 2);
    insertProduct(QStringLiteral("Hidden"), 1, false, true, 0, 1, 1);
    insertProduct(QStringLiteral("Old"), 1, true, false, 0, 2, 1);
    const qint64 flat = insertProduct(QStringLiteral("Socks"), 3, true, true, 1, 1, 0);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Products for Northside"));
    // The text is the name, a line break and the price with two decimals, so 12.5 is shown as
    // $12.50. The comparison is of the whole list and would also fail on an extra button.
    QCOMPARE(buttonTexts(dialog), (QStringList{"Jump Pass\n$12.50", "Socks\n$3.00"}));

    auto *grid = dialog.findChild<QGridLayout *>(QStringLiteral("gridLayoutProducts"));
    int row, column, rowSpan, columnSpan;
    // The position is asked by the button's index in the layout, so a button that was created but
    // not added to the grid would be noticed here.
    grid->getItemPosition(grid->indexOf(button(dialog, tall)), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 2, 1}));
    // A span of 2 gives a stretch of 1. The button below has a span of 0, which counts as 1 and
    // gives 2.
    QCOMPARE(button(dialog, tall)->sizePolicy().verticalStretch(), 1);
    // A row span of 0 is placed as one row.
    grid->getItemPosition(grid->indexOf(button(dialog, flat)), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 1, 1, 1}));
    QCOMPARE(button(dialog, flat)->sizePolicy().verticalStretch(), 2);
    // The semicolon after the colour belongs to the part for rounded buttons, so this shows that
    // both the colour and the shape were taken from the row.
    QVERIFY(button(dialog, flat)->styleSheet().startsWith(QStringLiteral("background-color: rgb(255, 0, 0) ;")));
}

// Having nothing to show is no error. The grid stays empty and no box tells of it, which sets this
// case apart from products that could not be read.
void TestProductsPreviewDlg::onlyInvisibleProductsGiveAnEmptyGrid()
{
    insertProduct(QStringLiteral("Hidden"), 1, false, true, 0, 0, 1);
    // Created before the dialog, because a box opened by the constructor would block the test
    // there.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    // Gives a box that was only scheduled during construction the chance to open before the titles
    // are checked.
    QCoreApplication::processEvents();
    QVERIFY(buttonTexts(dialog).isEmpty());
    QVERIFY(answerer.seenTitles().isEmpty());
}

void TestProductsPreviewDlg::editorCancelledWritesNothing()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    QPushButton *before = button(dialog, id);
    ModalAnswerer answerer;
    answerer.reject();
    // The click returns after the editor has been closed, so the results can be checked at once.
    before->click();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Product Editor")});
    // An edit is stored as an additional row, so a count still at 1 means that nothing was
    // written.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 1);
    // The same pointer as before shows that a cancelled edit does not read the products again.
    QCOMPARE(button(dialog, id), before); // not rebuilt
}

void TestProductsPreviewDlg::keypadCancelledStillOpensTheEditor()
{
    // The product's price may be edited, which brings up the keypad before the editor. The price
    // is negative, so the keypad is opened with such a value too.
    const qint64 id = insertProduct(QStringLiteral("Deposit"), -20, true, true, 0, 0, 1, true);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    ModalAnswerer answerer;
    // The first answer cancels the keypad and the second the editor, as answers are used in the
    // order they were queued. Cancelling the price does not end the click.
    answerer.reject();
    answerer.reject();
    button(dialog, id)->click();
    QCOMPARE(answerer.seenTitles(),
             (QStringList{QStringLiteral("Product Price"), QStringLiteral("Product Editor")}));
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 1);
}

void TestProductsPreviewDlg::acceptedEditIsStoredAndRebuilt()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    insertProduct(QStringLiteral("Socks"), 3, true, true, 0, 1, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    ModalAnswerer answerer;
    // Works on the editor's fields and then accepts it. The price is left alone, so that the new
    // button must still show $12.50.
    answerer.handle([](QWidget *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("lineEditButtonText"))->setText(QStringLiteral("Big Jump"));
        editor->findChild<QLineEdit *>(QStringLiteral("lineEditBackgroundColourHex"))->setText(QStringLiteral("#0080ff"));
        static_cast<QDialog *>(editor)->accept();
    });
    answerer.pressButton(QMessageBox::Ok);
    button(dialog, id)->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Updated"}));
    QCOMPARE(answerer.seenTexts().value(1), QStringLiteral("Product updated!"));

    // The new version is found by its name and by being active. The old row is still in the table,
    // but under its old name and switched off.
    const qint64 newId = m_fixture.testDb
                             .scalar(QStringLiteral("SELECT venueProductDbId FROM Product "
                                                    "WHERE active = 1 AND name = 'Big Jump'"))
                             .toLongLong();
    // A key above the old one proves that a row was added. It also fails when the query found
    // nothing, since that converts to 0.
    QVERIFY(newId > id);
    // The editor takes the colour in hexadecimal and the table holds it in decimal: 00, 80 and ff
    // become 0, 128 and 255.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT colourCode FROM Product WHERE venueProductDbId = %1").arg(newId)).toString(),
             QStringLiteral("0:128:255"));
    // The new version takes the old one's place before Socks, so it has kept its position as well
    // as its price.
    QCOMPARE(buttonTexts(dialog), (QStringList{"Big Jump\n$12.50", "Socks\n$3.00"}));
    QVERIFY(button(dialog, newId));
    QVERIFY(!button(dialog, id));
}

void TestProductsPreviewDlg::failedUpdateIsShownAndRebuilt()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    QPushButton *before = button(dialog, id);
    // Set after the product is in the table, because insertProduct is itself an insert into
    // Product and would fail too.
    m_fixture.injectFailure(QStringLiteral("Product"), QStringLiteral("INSERT"));
    ModalAnswerer answerer;
    answerer.handle(giveWristbandText);
    answerer.pressButton(QMessageBox::Ok);
    before->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Update Error"}));
    QVERIFY2(answerer.seenTexts().value(1).startsWith(
                 QStringLiteral("Couldn't update product.  Error was:\n")),
             qPrintable(answerer.seenTexts().value(1)));
    // The error box passes on the text of the failed step, so the reason is not lost behind a
    // general message.
    QVERIFY(answerer.seenTexts().value(1).contains(QStringLiteral("COPY ABORTED")));
    // After the failure the old version is still the current one, and the grid that was read again
    // shows it as before.
    QCOMPARE(buttonTexts(dialog), QStringList{"Jump Pass\n$12.50"});
}

// A read that fails after one that read the products (as after an edit): no button of the
// earlier read stays, the grid says that the products were not read, the error is mailed; a
// read that works shows the buttons again.
void TestProductsPreviewDlg::failedReadIsShownAndMailed()
{
    insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    QCOMPARE(buttonTexts(dialog), QStringList{"Jump Pass\n$12.50"});
    auto *grid = dialog.findChild<QScrollArea *>(QStringLiteral("scrollAreaProducts"));
    // Hiding the table makes the next read fail with a real error of the database, while the
    // connection itself stays good.
    HiddenTable hidden(m_fixture.testDb, QStringLiteral("Product"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // Calls the read directly, as happens after an edit, so the dialog goes from filled to failed
    // without being opened again.
    dialog.populateProducts();
    // Restored before the other checks, since a failed check leaves the function at once and the
    // following tests need the table.
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN Error")});
    // The database's words come with the box: in its text, or, being long, in its details.
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.startsWith(QStringLiteral("The products could not be read.\n\n"
                                            "TARN has had an error looking up database data.  Please restart TARN\n")),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("doesn't exist")), qPrintable(told));
    QVERIFY(buttonTexts(dialog).isEmpty());
    QCOMPARE(notReadMarkText(grid), QStringLiteral("The products could not be read."));
    const auto mails = m_mail.sent();
    QCOMPARE(mails.size(), 1);
    // The mail names a place in the source that moves with every edit of the code. It is replaced
    // by a fixed mark so that the comparison does not depend on it.
    QVERIFY2(withCodePlacesMarked(mails.first().first).startsWith(QStringLiteral("Error in <place>")),
             qPrintable(mails.first().first));
    QVERIFY(mails.first().second.contains(QStringLiteral("Error getting Products")));

    // The same dialog recovers: the buttons return, the mark goes, and the number of boxes seen
    // stays at 1.
    dialog.populateProducts();
    QCOMPARE(buttonTexts(dialog), QStringList{"Jump Pass\n$12.50"});
    QCOMPARE(notReadMarkText(grid), QString());
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestProductsPreviewDlg::clickedButtonOutlivesItsClick()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    // A QPointer becomes null when its object is deleted, so the test can see the moment of
    // deletion without touching freed memory.
    QPointer<QPushButton> clicked = button(dialog, id);
    ModalAnswerer answerer;
    answerer.handle(giveWristbandText);
    answerer.pressButton(QMessageBox::Ok);
    // The edit rebuilds the grid while this button's clicked signal is still being sent. Deleting
    // the button there would leave Qt returning into a destroyed object.
    clicked->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Updated"}));
    // The grid was rebuilt from the button's own click: it is out of the grid and out of
    // sight, and deleted only once its signal is done.
    QVERIFY(clicked);
    QVERIFY(clicked->isHidden());
    QCOMPARE(dialog.findChild<QGridLayout *>(QStringLiteral("gridLayoutProducts"))->indexOf(clicked), -1);
    QCOMPARE(buttonTexts(dialog), QStringList{"Jump Pass\n$12.50"});
    // Delivers the pending deletions by name, without depending on when an event loop would get to
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!clicked);
}

void TestProductsPreviewDlg::colourOnlyEditKeepsTheOtherValues()
{
    const qint64 id = insertProduct(QStringLiteral("Party Room"), 1250, true, true, 0, 0, 1);
    // insertProduct stores 1 for both counts. They are raised to 120, and the price to 1250, so
    // that a field which limited its value or shortened it would change what is stored.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "UPDATE Product SET numberOfPeople = 120, numberOfWristbands = 120 WHERE venueProductDbId = %1").arg(id)));
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    ModalAnswerer answerer;
    answerer.handle([](QWidget *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("lineEditBackgroundColourHex"))->setText(QStringLiteral("#00ff00"));
        static_cast<QDialog *>(editor)->accept();
    });
    answerer.pressButton(QMessageBox::Ok);
    // The price, the people and the wristbands are in the editor but are not touched. They have to
    // come back from it unchanged along with the new colour.
    button(dialog, id)->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Updated"}));
    // fixture rows join their columns with a bar, so this one text holds the new colour followed
    // by the three values that had to stay.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT colourCode, price, numberOfPeople, numberOfWristbands "
                                           "FROM Product WHERE active = 1")),
             QStringList{QStringLiteral("0:255:0|1250|120|120")});
}

// A product whose stored values the editor cannot show as they are: a price beyond the cent,
// no count of people, a colour code beyond what a colour holds, no wristband text.
void TestProductsPreviewDlg::untouchedEditStoresNothing()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 3.456, true, true, 0, 0, 1);
    // insertProduct cannot store these values, so they are set afterwards. Each would change if
    // the editor wrote back what its fields show: NULL could become 0 or an empty text, and 300
    // could be lowered to 255.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "UPDATE Product SET numberOfPeople = NULL, colourCode = '300:0:0', extraTextForWristband = NULL "
        "WHERE venueProductDbId = %1").arg(id)));
    // Every column of every row is noted, so the comparison at the end finds an added row as well
    // as a changed value.
    const QStringList before = m_fixture.rows(QStringLiteral("SELECT * FROM Product"));
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ModalAnswerer answerer;
    QString shownPrice;
    // The price is noted while the editor is open, as its field no longer exists once the editor
    // has closed.
    answerer.handle([&shownPrice](QWidget *editor) {
        shownPrice = editor->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxPrice"))->text();
        UserDuringWork::click(editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    });
    UserDuringWork::click(button(dialog, id));
    // Nothing is left waiting, so the editor really opened and the handler ran. Without this check
    // a click that did nothing would leave the table unchanged too.
    QCOMPARE(answerer.pendingCount(), 0);
    // The price as stored, and OK on the untouched editor changes nothing: no new version.
    QCOMPARE(shownPrice, QStringLiteral("3.456"));
    QCOMPARE(answerer.seenTitles(), QStringList{"Product Editor"});
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT * FROM Product")), before);
}

// The counterpart to untouchedEditStoresNothing, with the same awkward values. One field is
// changed, so a new version has to be written, and it must take the untouched values from the
// stored row and not from the fields.
void TestProductsPreviewDlg::valuesLeftAloneKeepWhatIsStored()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 3.456, true, true, 0, 0, 1);
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "UPDATE Product SET numberOfPeople = NULL, colourCode = '300:0:0', extraTextForWristband = NULL "
        "WHERE venueProductDbId = %1").arg(id)));
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ModalAnswerer answerer;
    answerer.handle([](QWidget *editor) {
        auto *name = editor->findChild<QLineEdit *>(QStringLiteral("lineEditButtonText"));
        UserDuringWork::click(name);
        // Moves the cursor to the end, wherever the click had put it, so the typed text follows
        // "Jump Pass" and does not land within it.
        UserDuringWork::pressKey(name, Qt::Key_End);
        UserDuringWork::typeText(name, QStringLiteral(" plus"));
        UserDuringWork::click(editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    });
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(button(dialog, id));
    QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Updated"}));
    // The new version has the name given, and every other value as the old one held it.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT name, QUOTE(price), QUOTE(numberOfPeople), colourCode, "
                                           "QUOTE(extraTextForWristband), numberOfWristbands FROM Product WHERE active = 1")),
             QStringList{QStringLiteral("Jump Pass plus|'3.456'|NULL|300:0:0|NULL|1")});
}

void TestProductsPreviewDlg::editOfProductReplacedMeanwhileIsRefused()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    // Another session's edit switches the product off while this dialog is open.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("UPDATE Product SET active = 0 WHERE venueProductDbId = %1").arg(id)));
    // Taken after the other session's change, so the comparison below checks what this dialog's
    // refused edit does and nothing else.
    const QStringList before = m_fixture.rows(QStringLiteral("SELECT * FROM Product"));
    ModalAnswerer answerer;
    answerer.handle([](QWidget *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("lineEditButtonText"))->setText(QStringLiteral("Big Jump"));
        static_cast<QDialog *>(editor)->accept();
    });
    answerer.pressButton(QMessageBox::Ok);
    // The button still stands for the product as it was read earlier. The editor therefore opens,
    // and the refusal comes when the edit is to be stored.
    button(dialog, id)->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Update Error"}));
    QVERIFY2(answerer.seenTexts().value(1).contains(QStringLiteral("no longer a current product")),
             qPrintable(answerer.seenTexts().value(1)));
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT * FROM Product")), before);
    // The grid is read again after the refusal. The one product is switched off by then, so no
    // button is left to be clicked.
    QVERIFY(buttonTexts(dialog).isEmpty());
}

void TestProductsPreviewDlg::sameEditSavedMeanwhileIsStoredOnce_data()
{
    QTest::addColumn<bool>("byAnotherAdministrator");
    QTest::addColumn<QString>("told");
    // Two administrators have the products open, and both make the same edit: the second
    // edits a version that is no longer current.
    QTest::newRow("by another administrator") << true << "edited elsewhere";
    // This window's edit reached the server's COMMIT, whose answer never came back.
    QTest::newRow("by this window, its answer lost") << false << "may have been saved";
}

// In both rows the same edit already stands in the table when this window reports its result.
// Storing it again would give two active copies of the product, so the test counts the rows after
// the box has told of the error.
void TestProductsPreviewDlg::sameEditSavedMeanwhileIsStoredOnce()
{
    QFETCH(bool, byAnotherAdministrator);
    QFETCH(QString, told);
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    // Stands between this window and the server in both rows, although just one of them drops the
    // connection. The other window connects directly, so it is not affected.
    MysqlDropProxy proxy(m_fixture.testDb.host(), m_fixture.testDb.port());
    const std::unique_ptr<Database> viaProxy = venueThrough(proxy);
    QVERIFY2(viaProxy, "no connection to the venue through the proxy");
    // Opened before the other edit is made, so that it holds the version which that edit will
    // replace.
    ProductsPreviewDlg mine(viaProxy.get(), QStringLiteral("Northside"));
    mine.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mine));
    const auto sameEdit = [](QWidget *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("lineEditButtonText"))->setText(QStringLiteral("Big Jump"));
        static_cast<QDialog *>(editor)->accept();
    };
    ModalAnswerer answerer;
    if (byAnotherAdministrator) {
        // A connection of its own, like that of a second computer. It and its window end with this
        // block, before the first window is clicked.
        const std::unique_ptr<Database> other = m_fixture.open();
        QVERIFY(other && other->lastError.isEmpty());
        other->venueId = kVenue;
        ProductsPreviewDlg theirs(other.get(), QStringLiteral("Northside"));
        theirs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&theirs));
        answerer.handle(sameEdit);
        answerer.pressButton(QMessageBox::Ok);
        UserDuringWork::click(button(theirs, id));
        QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Updated"}));
        // Forgets the other window's two titles, so the check further down sees those of this
        // window alone.
        answerer.clearSeen();
    } else {
        // The drop comes after the server has answered, so the edit is stored although this window
        // is not told. It can say no more than that the edit may have been saved.
        proxy.dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
    }

    answerer.handle(sameEdit);
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(button(mine, id));
    QCOMPARE(answerer.seenTitles(), (QStringList{"Product Editor", "Update Error"}));
    QVERIFY2(answerer.seenTexts().value(1).contains(told), qPrintable(answerer.seenTexts().value(1)));
    // The edit is stored once, and the buttons, read again, show it.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 2);
    // The new row names the one it replaced by its key, and it is the only active row, so the
    // original has been switched off.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT name, oldVenueProductDbId FROM Product WHERE active = 1")),
             QStringList{QStringLiteral("Big Jump|%1").arg(id)});
    QCOMPARE(buttonTexts(mine), QStringList{"Big Jump\n$12.50"});
}

void TestProductsPreviewDlg::unknownProductIsRefused()
{
    insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // A key the products were not read with (a failed read leaves none): no empty product
    // goes to the editor.
    emit dialog.findChild<ProductsWidget *>()->productSelected(987654);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Product Not Found")});
    // The count shows that the refusal left the table alone and did not store a product made of
    // empty values.
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 1);
}

// The products' buttons were read but their details were not (the connection went at that
// read): the grid says so and takes the clicks on its buttons, and a product chosen all the
// same is refused, so no product is edited without the details it is stored with.
void TestProductsPreviewDlg::unreadDetailsEditNothing()
{
    const qint64 id = insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    MysqlDropProxy proxy(m_fixture.testDb.host(), m_fixture.testDb.port());
    const std::unique_ptr<Database> viaProxy = venueThrough(proxy);
    QVERIFY2(viaProxy, "no connection to the venue through the proxy");
    // The products' statement as the server gets it: the details read it first, then the grid.
    // The answer to the details' run of it is lost.
    proxy.reset();
    { ProductsPreviewDlg probe(viaProxy.get(), QStringLiteral("Northside")); }
    // Copied out before the proxy is reset, because the list is still needed to work out where to
    // drop.
    const QStringList commands = proxy.commands();
    // Found by its opening words and not by a fixed number, so a query added before it does not
    // move the drop to the wrong statement. A list search matches the whole entry, hence the open
    // end of the pattern.
    const int products = commands.indexOf(QRegularExpression(QStringLiteral("^prepare: SELECT venueProductDbId.*")));
    QVERIFY2(products >= 0, qPrintable(commands.join(QLatin1Char('\n'))));
    // The first run after that prepare is the one whose answer is to be lost, since the statement
    // is first used for the details.
    const int run = commands.indexOf(QStringLiteral("execute"), products);
    QVERIFY2(run > products, qPrintable(commands.join(QLatin1Char('\n'))));
    proxy.reset();
    // The proxy counts the runs, not the commands. If runs stood at positions 2 and 5 and the
    // wanted one were at 5, the first six commands would hold two of them and the drop would come
    // at the second. The new dialog sends the same commands as the probe, so the count fits it.
    proxy.dropAt(QStringLiteral("execute"), commands.mid(0, run + 1).count(QStringLiteral("execute")),
                 MysqlDropProxy::Drop::AfterAnswer);

    // The read fails inside the dialog's constructor, so the answer has to be waiting before the
    // dialog exists.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ProductsPreviewDlg dialog(viaProxy.get(), QStringLiteral("Northside"));
    // Makes sure that the planned drop took place; otherwise the checks below would be looking at
    // an ordinary dialog.
    QVERIFY(proxy.hasDropped());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("TARN Error")});
    // The buttons come from the later read, which worked, so they are shown although their details
    // are not known.
    QCOMPARE(buttonTexts(dialog), QStringList{"Jump Pass\n$12.50"});
    auto *grid = dialog.findChild<ProductsWidget *>();
    QCOMPARE(notReadMarkText(grid), QStringLiteral("The products' details could not be read."));

    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    answerer.clearSeen();
    // What a user does in the editor, were it to open.
    answerer.handle([](QWidget *window) {
        // The handler may be given the editor or a plain message box, and only the editor has this
        // field. It is therefore looked for before it is used, and the window is accepted either
        // way.
        if (auto *name = window->findChild<QLineEdit *>(QStringLiteral("lineEditButtonText")))
            name->setText(QStringLiteral("Big Jump"));
        TARN_CALL_BY_NAME(window, "accept");
    });
    // The mark lies over the grid and takes the click, so no window opens and the answer queued
    // above is still unused.
    UserDuringWork::click(button(dialog, id));
    QVERIFY2(answerer.seenTitles().isEmpty(), qPrintable(answerer.seenTitles().join(QLatin1String(", "))));
    // Goes past the mark to the check behind it. The refusal box now uses the queued answer, which
    // closes it.
    emit grid->productSelected(id);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Not Saved")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QLatin1String("The products' details could not be read")),
             qPrintable(answerer.seenTexts().value(0)));
    // The name is unchanged and there is one active row, so neither the click nor the signal has
    // led to an edit.
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT name FROM Product WHERE active = 1")), QStringList{"Jump Pass"});
}

// Two buttons stand side by side here, so their texts have to fit in the width they share.
void TestProductsPreviewDlg::noControlIsCutOff()
{
    insertProduct(QStringLiteral("Jump Pass"), 12.5, true, true, 0, 0, 1);
    insertProduct(QStringLiteral("Rounded"), 2, true, true, 0, 1, 1);
    ProductsPreviewDlg dialog(m_db.get(), QStringLiteral("Northside"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList cutOff = cutOffControls(&dialog);
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(QStringLiteral("; "))));
}

// Builds the main function for this test program. The generated file included after it holds the
// meta-object code of the class above, without which its slots could not be found and run.
TARN_QTAPP_TEST_MAIN(TestProductsPreviewDlg)

#include "tst_ProductsPreviewDlg.moc"
