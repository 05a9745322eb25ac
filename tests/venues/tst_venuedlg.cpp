/*
 * Runs the venue form against a real test database and compares what the form shows with what the
 * Venue table holds before and after a save. A typical test inserts a row with SQL, opens VenueDlg
 * on its id (or on -1 for a new venue), changes fields, presses OK through save or clickOk, and
 * reads the row back over a connection of its own. Message boxes block, so their answers are
 * queued in a ModalAnswerer before the action that opens them. The tests share one TestDatabase,
 * and the tables are emptied before each of them.
 */
#include "CallByName.h"
#include "CountryGroups.h"
#include "CutOffControls.h"
#include "Database.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "ReadBackField.h"
#include "ReadFailure.h"
#include "StoredRow.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"
#include "VenueDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringListModel>
#include <QtCrypto>
#include <QKeySequence>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// The venue editor against the test database: new venues, edits, the notification lists and
// their prompts, and what a failed load or save does.
class TestVenueDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the tests, and init and cleanup around each test, or
    // around each data row when the test has a table.
    void initTestCase();
    void init();
    void cleanup();

    void noControlIsCutOff();
    void newVenueSavedUntouched();
    // Qt Test pairs a slot ending in _data with the slot of the same name: the first fills a
    // table, and the second runs once for each of its rows.
    void regionChoiceIsSavedAsShown_data();
    void regionChoiceIsSavedAsShown();
    void editedVenueLoadsAndSavesBack();
    void countryListOffersOnlyCountriesSeen_data();
    void countryListOffersOnlyCountriesSeen();
    void storedValueShownMarkedAndKept_data();
    void storedValueShownMarkedAndKept();
    void editedFieldSavesWhatTheUserGave_data();
    void editedFieldSavesWhatTheUserGave();
    void listRoundTrips_data();
    void listRoundTrips();
    void emailAndPhonePrompts_data();
    void emailAndPhonePrompts();
    void duplicatesAreRemovedTogether();
    void removeWithoutSelectionIsTold();
    void bookingIdIsStoredAsShownOrRefused_data();
    void bookingIdIsStoredAsShownOrRefused();
    void passwordDigestKeptOrReplaced_data();
    void passwordDigestKeptOrReplaced();
    void failedLoadDisablesOk();
    void failedSaveKeepsTheDialogOpen();
    void keysAreTrimmedOrRefused_data();
    void keysAreTrimmedOrRefused();

private:
    // Gives the row's columns by name, or an empty map when no row has this id.
    QVariantMap storedVenue(int venueDbId);
    // Takes the part of an INSERT after SET, such as "name='V', taxRate=7", and returns the new
    // row's id.
    int insertVenue(const QString &assignments);
    void execute(const QString &sql);
    static QPushButton *button(VenueDlg &dialog, const char *name);
    static QStringListModel *listModel(VenueDlg &dialog, const char *name);
    // Presses OK and answers the outcome box; returns the dialog's result.
    static int save(VenueDlg &dialog, ModalAnswerer &answerer);
    // The same, with the OK button clicked as a user does, in a dialog on screen.
    static int clickOk(VenueDlg &dialog, ModalAnswerer &answerer);
    // Types a new venue's name and user id, which no venue is stored without.
    static void giveKeys(VenueDlg &dialog, const QString &name);
    // A venue of the test data with the given columns, and its row as the server stores it.
    int insertEdgeVenue(const QString &assignments, QStringList *row);
    QStringList storedRow(int venueDbId);

    // Used for setting up and checking, apart from the Database object that the dialog works with.
    TestDatabase m_testDb;
    // The connection under test, opened afresh in init and dropped in cleanup.
    std::unique_ptr<Database> m_db;
    // True while the Venue table goes by another name, so that cleanup knows it has to be put
    // back.
    bool m_tableRenamed = false;
};

void TestVenueDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_testDb);
}

void TestVenueDlg::init()
{
    TestEnvironment::clearSettings();
    // The deployment has to be set up before fromDeployment opens the database from it.
    m_testDb.configureDeployment();
    // Emptying the tables lets later checks take the highest venue id as the one just made,
    // whatever an earlier test left behind.
    QVERIFY(m_testDb.truncateAll());
    QString error;
    m_db = Database::fromDeployment(nullptr, &error);
    // Opening can fail in two ways, with no object at all or with an object that carries an error
    // text, so both are checked.
    QVERIFY2(m_db, qPrintable(error));
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    // An administrator who sees every venue, so every country group is offered.
    m_db->adminUser.canAddEditAdminUsers = true;
}

void TestVenueDlg::cleanup()
{
    // Cleanup runs after a failed test too. Without the rename back, the tests that follow would
    // find no Venue table.
    if (m_tableRenamed)
        execute(QStringLiteral("RENAME TABLE VenueAway TO Venue"));
    m_tableRenamed = false;
    m_db.reset();
}

// QVERIFY2 by default leaves only the function it stands in. After a failed statement the test is
// marked as failed, but the caller goes on with its next line.
void TestVenueDlg::execute(const QString &sql)
{
    QString error;
    QVERIFY2(m_testDb.execute(sql, &error), qPrintable(error));
}

int TestVenueDlg::insertVenue(const QString &assignments)
{
    execute(QStringLiteral("INSERT INTO Venue SET ") + assignments);
    // The highest id is taken to be the new row's, which holds as long as ids grow with each
    // insert and nothing else inserts in between.
    return m_testDb.scalar(QStringLiteral("SELECT MAX(venueDbId) FROM Venue")).toInt();
}

QVariantMap TestVenueDlg::storedVenue(int venueDbId)
{
    // The row is read over a named connection of its own, so the check does not rest on anything
    // the dialog's database object remembers.
    QSqlQuery query(m_testDb.connection(QStringLiteral("venue-check")));
    query.exec(QStringLiteral("SELECT * FROM Venue WHERE venueDbId = %1").arg(venueDbId));
    QVariantMap values;
    // In the empty map each value reads as an empty text or 0, so a check that expects one of
    // these would not notice a missing row.
    if (!query.next())
        return values;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        values.insert(record.fieldName(i), record.value(i));
    return values;
}

// Finds a button by its object name in the form, and gives null when there is none.
QPushButton *TestVenueDlg::button(VenueDlg &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// The view must exist, as its model is asked for without a check. The result is null when the
// model is not a QStringListModel.
QStringListModel *TestVenueDlg::listModel(VenueDlg &dialog, const char *name)
{
    return qobject_cast<QStringListModel *>(
        dialog.findChild<QListView *>(QLatin1String(name))->model());
}

int TestVenueDlg::save(VenueDlg &dialog, ModalAnswerer &answerer)
{
    // The answer is queued first because the click does not return until the box it opens has been
    // answered.
    answerer.pressButton(QMessageBox::Ok);
    // Accepted is 1 and Rejected is 0, so -1 fits neither. If it is still there after the click,
    // the dialog has not been closed, which is how the tests recognise a refused or failed save.
    dialog.setResult(-1);
    button(dialog, "pushButtonOK")->click();
    return dialog.result();
}

int TestVenueDlg::clickOk(VenueDlg &dialog, ModalAnswerer &answerer)
{
    answerer.pressButton(QMessageBox::Ok);
    dialog.setResult(-1);
    // Unlike click() on the button object, this goes through the click helper for users, which is
    // why the dialog has to be shown first.
    UserDuringWork::click(button(dialog, "pushButtonOK"));
    return dialog.result();
}

// Gives the whole row as a list of texts, so that two readings can be compared column by column.
// It is empty when the reading failed, and the reason is then logged.
QStringList TestVenueDlg::storedRow(int venueDbId)
{
    QString error;
    const QStringList row = StoredRow::read(m_testDb.connection(QStringLiteral("venue-row")), QStringLiteral("Venue"),
                                            QStringLiteral("venueDbId = %1").arg(venueDbId), &error);
    if (row.isEmpty())
        qWarning("%s", qPrintable(error));
    return row;
}

int TestVenueDlg::insertEdgeVenue(const QString &assignments, QStringList *row)
{
    // Every column the form shows holds a value its field takes as it is, but those the row
    // gives.
    const QStringList plain = {
        QStringLiteral("name='Edge'"), QStringLiteral("taxRate=10"), QStringLiteral("numberOfCourts=3"),
        QStringLiteral("userId='edge'"), QStringLiteral("defaultMessage='Hello'"), QStringLiteral("country='Test'"),
        QStringLiteral("region='Test'"), QStringLiteral("address='1 Road'"), QStringLiteral("sessionDurationMinutes=120"),
        QStringLiteral("xeroCustomerId='X1'"), QStringLiteral("bookingsURL='https://b.test'"),
        QStringLiteral("stadiumEmailAddress='s@e.test'"), QStringLiteral("licenseeEmailAddress='l@e.test'"),
        QStringLiteral("gmtOffsetHours=10"), QStringLiteral("bookingSiteUniqueId=31"),
        QStringLiteral("maxFailedUploadAttemptsBeforeWarning=3"), QStringLiteral("syncIntervalMinutes=20"),
        QStringLiteral("debugKeywords='k'"), QStringLiteral("siteNameForXero='Edge'"), QStringLiteral("siteCommissionRate=40"),
        QStringLiteral("nonComplianceNotificationEmails='a@e.test'"), QStringLiteral("nonComplianceNotificationPhones='6421'"),
        QStringLiteral("publicSiteURL='https://p.test'"), QStringLiteral("senderId='s'"), QStringLiteral("enablePassport=0"),
        QStringLiteral("targetNumPartiesSat=2"), QStringLiteral("targetNumPartiesSun=2"), QStringLiteral("allowInvoiceLater=0"),
        QStringLiteral("allowUnder21SetupInspectors=0")};
    // The caller's columns come first, and the plain ones are added only where the caller gave
    // none, since the server refuses an INSERT that names a column twice.
    QStringList all{assignments};
    for (const QString &assignment : plain) {
        const QString column = assignment.section(QLatin1Char('='), 0, 0);
        // The word boundary keeps a column from matching the tail of a longer name. With
        // "country='New Zealand', region='Nelson'" given, the plain country and region are left
        // out and the rest are added. The caller must write no space before the equals sign.
        if (!assignments.contains(QRegularExpression(QStringLiteral("\\b%1=").arg(column))))
            all << assignment;
    }
    // The row is read back after the insert, so the caller compares later readings with what the
    // server made of the values and not with the SQL text.
    const int id = insertVenue(all.join(QStringLiteral(", ")));
    *row = storedRow(id);
    return id;
}

namespace {

// What a field of the venue form shows, as a user reads it: a box's text, a choice's, a tick
// as "ticked", "unticked" or "neither", a list's entries joined by "|".
QString shownText(QWidget *field)
{
    // QAbstractSpinBox covers the whole-number boxes and the decimal ones alike. The text is read
    // instead of the value, because a box may show a stored value that its number range cannot
    // hold.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        return spin->text().trimmed();
    if (auto *choice = qobject_cast<QComboBox *>(field))
        return choice->currentText();
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    // The third state is Qt's partly checked one, which the form uses for a stored NULL.
    if (auto *tick = qobject_cast<QCheckBox *>(field))
        return tick->checkState() == Qt::Checked     ? QStringLiteral("ticked")
               : tick->checkState() == Qt::Unchecked ? QStringLiteral("unticked")
                                                     : QStringLiteral("neither");
    // Blank entries stay visible in the joined text: "a", "" and "b" give "a||b".
    if (auto *list = qobject_cast<QListView *>(field))
        return qobject_cast<QStringListModel *>(list->model())->stringList().join(QLatin1Char('|'));
    // A widget of another kind reads as empty text.
    return QString();
}

QString markOf(QWidget *field)
{
    // A field that never had the property gives an invalid variant, and so an empty string, which
    // counts as not marked.
    return field->property(Kalvex::ReadBackField::MarkProperty).toString();
}

// The fields of the form that show a mark.
QStringList markedFields(QWidget *dialog)
{
    QStringList marked;
    // The search goes through all levels below the dialog, so a mark on a field the test did not
    // expect is found too.
    for (QWidget *widget : dialog->findChildren<QWidget *>())
        if (!markOf(widget).isEmpty())
            marked << widget->objectName();
    return marked;
}

} // namespace

void TestVenueDlg::giveKeys(VenueDlg &dialog, const QString &name)
{
    // The user id is the name in lower case: "Opened" gives "opened".
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditVenueName"))->setText(name);
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditUserId"))->setText(name.toLower());
}

void TestVenueDlg::noControlIsCutOff()
{
    // The id -1 opens the form for a new venue; any other id loads that venue.
    VenueDlg dialog(m_db.get(), -1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

void TestVenueDlg::newVenueSavedUntouched()
{
    VenueDlg dialog(m_db.get(), -1);
    // Only its keys typed: every other field is saved as the form shows it.
    giveKeys(dialog, QStringLiteral("Opened"));
    ModalAnswerer answerer;
    // The form must have closed as accepted; a refused save would have left the -1 set in save.
    QCOMPARE(save(dialog, answerer), int(QDialog::Accepted));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Created")});
    QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("Venue Created")});

    // The table was emptied in init, so the highest id is the venue that was just created.
    const int id = m_testDb.scalar(QStringLiteral("SELECT MAX(venueDbId) FROM Venue")).toInt();
    const QVariantMap venue = storedVenue(id);
    QCOMPARE(venue.value("name").toString(), QStringLiteral("Opened"));
    QCOMPARE(venue.value("userId").toString(), QStringLiteral("opened"));
    // Nobody chose a country, so the form's first one is saved, together with its one region.
    QCOMPARE(venue.value("country").toString(), QStringLiteral("0 New Stadiums"));
    QCOMPARE(venue.value("region").toString(), QStringLiteral("New Stadiums"));
    QCOMPARE(venue.value("taxRate").toDouble(), 10.0);
    QCOMPARE(venue.value("numberOfCourts").toInt(), 3);
    QCOMPARE(venue.value("sessionDurationMinutes").toInt(), 120);
    QCOMPARE(venue.value("syncIntervalMinutes").toInt(), 20);
    QCOMPARE(venue.value("siteCommissionRate").toDouble(), 40.0);
    QCOMPARE(venue.value("defaultMessage").toString(),
             QStringLiteral("{MULTILINE VORNHOLM} {DATE} {TIME}"));
    // An empty QString equals a null one, and toInt gives 0 for NULL, so these checks do not tell
    // an empty value or 0 from NULL.
    QCOMPARE(venue.value("nonComplianceNotificationEmails").toString(), QString());
    QCOMPARE(venue.value("nonComplianceNotificationPhones").toString(), QString());
    QCOMPARE(venue.value("password").toString(), QString());
    QCOMPARE(venue.value("bookingSiteUniqueId").toInt(), 0);
    QCOMPARE(venue.value("enabled").toInt(), 1);
}

void TestVenueDlg::regionChoiceIsSavedAsShown_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("region");
    // The placeholder is a region like the others to the form: left as it is, the text "<Select
    // One>" is what gets stored.
    QTest::newRow("Australia preselects") << "Australia" << "<Select One>";
    QTest::newRow("New Zealand preselects") << "New Zealand" << "<Select One>";
    QTest::newRow("Test") << "Test" << "Test";
    QTest::newRow("NZ unallocated") << "Z NZ Unallocated" << "Sold";
}

void TestVenueDlg::regionChoiceIsSavedAsShown()
{
    QFETCH(QString, country);
    QFETCH(QString, region);
    VenueDlg dialog(m_db.get(), -1);
    auto *countries = dialog.findChild<QComboBox *>(QStringLiteral("comboBoxCountry"));
    QCOMPARE(countries->count(), 7);
    // The form does not list the countries in plain text order, in which Test would come after New
    // Zealand; it puts Test second.
    QCOMPARE(countries->itemText(1), QStringLiteral("Test"));
    // Choosing a country refills the region list, so the region is read only after this.
    countries->setCurrentText(country);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("comboBoxRegion"))->currentText(), region);
    giveKeys(dialog, QStringLiteral("Opened"));
    ModalAnswerer answerer;
    QCOMPARE(save(dialog, answerer), int(QDialog::Accepted));
    const QVariantMap venue = storedVenue(
        m_testDb.scalar(QStringLiteral("SELECT MAX(venueDbId) FROM Venue")).toInt());
    QCOMPARE(venue.value("country").toString(), country);
    QCOMPARE(venue.value("region").toString(), region);
}

void TestVenueDlg::editedVenueLoadsAndSavesBack()
{
    // The columns hold values other than the form's defaults where it has them, such as 15 for the
    // tax rate and 5 courts, so a field that is not loaded would save its default and be noticed.
    const int id = insertVenue(QStringLiteral(
        "name='Riverside', taxRate=15, numberOfCourts=5, userId='river', password='abc', "
        "defaultMessage='Hi', country='New Zealand', region='Nelson', address='1 Road', "
        "sessionDurationMinutes=90, xeroCustomerId='X1', bookingsURL='https://b.test', "
        "stadiumEmailAddress='s@r.test', licenseeEmailAddress='l@r.test', gmtOffsetHours=12.5, "
        "bookingSiteUniqueId=77, maxFailedUploadAttemptsBeforeWarning=4, syncIntervalMinutes=30, "
        "debugKeywords='a;;b', siteNameForXero='RS', siteCommissionRate=35, "
        "nonComplianceNotificationEmails='a@r.test;b@r.test', nonComplianceNotificationPhones='6421', "
        "publicSiteURL='https://p.test', senderId='9', enablePassport=1, targetNumPartiesSat=6, "
        "targetNumPartiesSun=4, allowInvoiceLater=1, allowUnder21SetupInspectors=0"));
    // The row is read before the dialog opens, so the last comparison covers every column,
    // including those the form does not show.
    const QVariantMap before = storedVenue(id);
    VenueDlg dialog(m_db.get(), id);
    // The stored password is never put into its field. The field stays empty, and saving it so
    // must leave the column as it was.
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPassword"))->text(), QString());
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("comboBoxRegion"))->currentText(),
             QStringLiteral("Nelson"));
    QCOMPARE(listModel(dialog, "listViewNonComplianceEmail")->stringList(),
             (QStringList{QStringLiteral("a@r.test"), QStringLiteral("b@r.test")}));
    ModalAnswerer answerer;
    QCOMPARE(save(dialog, answerer), int(QDialog::Accepted));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Updated")});
    QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("Venue Updated")});
    // Equality of the whole maps also proves that "a;;b" kept its blank part and 12.5 its
    // fraction.
    QCOMPARE(storedVenue(id), before);
}

void TestVenueDlg::countryListOffersOnlyCountriesSeen_data()
{
    // The right to edit administrators and the country filter together decide the offered list.
    QTest::addColumn<bool>("canAddEditAdminUsers");
    QTest::addColumn<QString>("countryFilter");
    // Whether a venue of New Zealand is edited; otherwise a new venue is made.
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("offered");
    // What a save without a change (but a new venue's name and user id) stores as country and region.
    QTest::addColumn<QString>("savedCountry");
    QTest::addColumn<QString>("savedRegion");

    const QStringList all = CountryGroups::all();
    const QStringList withoutTest = CountryGroups::withoutTest();
    // The right with no filter gives all countries; without the right and with no filter, the test
    // countries are left out.
    QTest::newRow("every venue, new") << true << "" << false << all << "0 New Stadiums"
                                      << "New Stadiums";
    QTest::newRow("no test venues, new") << false << "" << false << withoutTest
                                         << "0 New Stadiums" << "New Stadiums";
    // With one country on offer it is the preselected one, so a new venue starts there and not in
    // "0 New Stadiums".
    QTest::newRow("New Zealand only, new") << false << "New Zealand" << false
                                           << QStringList{"New Zealand"} << "New Zealand"
                                           << "<Select One>";
    QTest::newRow("New Zealand only, editing") << false << "New Zealand" << true
                                               << QStringList{"New Zealand"} << "New Zealand"
                                               << "Nelson";
}

void TestVenueDlg::countryListOffersOnlyCountriesSeen()
{
    QFETCH(bool, canAddEditAdminUsers);
    QFETCH(QString, countryFilter);
    QFETCH(bool, editing);
    QFETCH(QStringList, offered);
    QFETCH(QString, savedCountry);
    QFETCH(QString, savedRegion);
    // The stored region is Nelson and not the first of the list, so a form that reset the region
    // while loading would be caught.
    const int albany = editing ? insertVenue(QStringLiteral(
                                     "name='Albany', country='New Zealand', region='Nelson'"))
                               : -1;
    // The rights are set before the dialog is built, because the list is checked straight after
    // its constructor.
    m_db->adminUser.canAddEditAdminUsers = canAddEditAdminUsers;
    m_db->adminUser.venueCountryFilterString = countryFilter;
    VenueDlg dialog(m_db.get(), albany);
    auto *countries = dialog.findChild<QComboBox *>(QStringLiteral("comboBoxCountry"));
    QStringList items;
    // Compares texts and order, so a country in the wrong place fails as much as a missing one.
    for (int i = 0; i < countries->count(); ++i)
        items << countries->itemText(i);
    QCOMPARE(items, offered);
    if (!editing)
        giveKeys(dialog, QStringLiteral("Opened"));
    ModalAnswerer answerer;
    QCOMPARE(save(dialog, answerer), int(QDialog::Accepted));
    // The highest id serves both cases: it is the new venue, or the edited one, which is then the
    // table's only row.
    const QVariantMap venue = storedVenue(
        m_testDb.scalar(QStringLiteral("SELECT MAX(venueDbId) FROM Venue")).toInt());
    QCOMPARE(venue.value("country").toString(), savedCountry);
    QCOMPARE(venue.value("region").toString(), savedRegion);
}

void TestVenueDlg::storedValueShownMarkedAndKept_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    // Whether the field says that it does not show the stored value as it is.
    QTest::addColumn<bool>("marked");
    // A QLineEdit takes 32767 characters unless told otherwise, so 40020 is well beyond that.
    const QString longText(40020, QLatin1Char('m'));

    // Values the field takes as they are: shown, not marked.
    QTest::newRow("whole tax rate") << "taxRate=15" << "spinBoxTaxRate" << "15" << false;
    // Two decimals hold 12.75 exactly; the row further down with 5.125 needs a third one and is
    // marked for it.
    QTest::newRow("offset in its decimals") << "gmtOffsetHours=12.75" << "spinBoxGmtOffsetHours" << "12.75" << false;
    QTest::newRow("region of the list") << "country='New Zealand', region='Nelson'" << "comboBoxRegion" << "Nelson" << false;
    QTest::newRow("empty text") << "address=''" << "lineEditAddress" << "" << false;
    // Exactly 32767 characters still fit, so this is the longest text that must stay unmarked.
    QTest::newRow("text the field's length") << QStringLiteral("debugKeywords=REPEAT('d', 32767)") << "lineEditDebugStrings"
                                             << QString(32767, QLatin1Char('d')) << false;
    // A stored negative id is shown and kept without a mark, although the minus sign cannot be
    // typed into this field.
    QTest::newRow("booking site below zero") << "bookingSiteUniqueId=-5" << "lineEditBookingSiteUniqueId" << "-5" << false;
    // These characters need four bytes in UTF-8, and both texts must come through loading and
    // saving with none of them lost or replaced.
    QTest::newRow("texts of four-byte characters")
        << QStringLiteral("defaultMessage='See you 🎈 soon!', address='3 High St 🏠, Penrith 𠜎'")
        << "lineEditDefaultMessage|lineEditAddress" << QStringLiteral("See you 🎈 soon!|3 High St 🏠, Penrith 𠜎")
        << false;

    // Values it cannot take as they are: shown as stored, marked, kept.
    QTest::newRow("commission rate with a fraction") << "siteCommissionRate=7.5" << "spinBoxCommissionRate" << "7.5" << true;
    QTest::newRow("tax rate with a fraction") << "taxRate=12.5" << "spinBoxTaxRate" << "12.5" << true;
    QTest::newRow("courts below the range") << "numberOfCourts=-1" << "spinBoxNumCourts" << "-1" << true;
    QTest::newRow("sync interval beyond the range") << "syncIntervalMinutes=1440" << "spinBoxSyncIntervalMinutes" << "1440" << true;
    QTest::newRow("offset beyond its decimals") << "gmtOffsetHours=5.125" << "spinBoxGmtOffsetHours" << "5.125" << true;
    QTest::newRow("offset beyond the range") << "gmtOffsetHours=30" << "spinBoxGmtOffsetHours" << "30" << true;
    // NULL is shown as an empty box, not as 0, and the mark tells it from a number.
    QTest::newRow("no number") << "numberOfCourts=NULL" << "spinBoxNumCourts" << "" << true;
    QTest::newRow("region not in the list") << "country='New Zealand', region='Canterbury'" << "comboBoxRegion" << "Canterbury" << true;
    QTest::newRow("region of another country") << "country='Australia', region='Nelson'" << "comboBoxRegion" << "Nelson" << true;
    QTest::newRow("no region") << "country='New Zealand', region=NULL" << "comboBoxRegion" << "" << true;
    // A country not in the list has no regions: its region is not in the (empty) list either.
    QTest::newRow("country not in the list") << "country='Mars', region='Crater'" << "comboBoxCountry|comboBoxRegion"
                                             << "Mars|Crater" << true;
    // Countries are matched with their case: "australia" is not "Australia", so neither the
    // country nor its region counts as listed.
    QTest::newRow("country in another case") << "country='australia', region='Victoria'"
                                             << "comboBoxCountry|comboBoxRegion" << "australia|Victoria" << true;
    // It looks the same as the empty text above, but NULL and '' are different stored values, so
    // only NULL is marked.
    QTest::newRow("no text") << "address=NULL" << "lineEditAddress" << "" << true;
    QTest::newRow("text longer than the field") << QStringLiteral("defaultMessage=REPEAT('m', 40020)") << "lineEditDefaultMessage"
                                                << longText << true;
    QTest::newRow("no booking site") << "bookingSiteUniqueId=NULL" << "lineEditBookingSiteUniqueId" << "" << true;
    QTest::newRow("no tick") << "enablePassport=NULL" << "checkBoxEnablePassport" << "neither" << true;
    // Any value but 0 shows a tick, yet 2 is not what a tick would save, so it is marked and must
    // go back as 2.
    QTest::newRow("tick neither 0 nor 1") << "allowInvoiceLater=2" << "checkBoxEnableInvoiceLater" << "ticked" << true;
    // A NULL list shows nothing, like an empty one, and only the mark says that no list was
    // stored.
    QTest::newRow("no list") << "nonComplianceNotificationEmails=NULL" << "listViewNonComplianceEmail" << "" << true;
}

void TestVenueDlg::storedValueShownMarkedAndKept()
{
    QFETCH(QString, assignments);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(bool, marked);
    QStringList before;
    const int id = insertEdgeVenue(assignments, &before);
    // An empty reading here would equal another failed one at the end, and the test would then
    // pass without comparing anything.
    QVERIFY(!before.isEmpty());
    VenueDlg dialog(m_db.get(), id);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The row's fields ("|"-separated) show what they show.
    const QStringList fields = field.split(QLatin1Char('|'));
    // Both texts are split alike, so the n-th field belongs to the n-th shown text. An empty text
    // splits into one empty part, which suits a single field.
    const QStringList texts = shown.split(QLatin1Char('|'));
    for (int i = 0; i < fields.size(); ++i) {
        auto *editor = dialog.findChild<QWidget *>(fields.at(i));
        QVERIFY2(editor, qPrintable(fields.at(i)));
        QCOMPARE(shownText(editor), texts.value(i));
        // The mark's text is also the field's tooltip, so a user can read why the field is marked.
        if (marked)
            QVERIFY2(markOf(editor) == editor->toolTip(), qPrintable(editor->toolTip()));
    }
    // The fields say that they are not as stored, and no field the row leaves alone does.
    QStringList markedOnes = markedFields(&dialog);
    // The fields come in the order of the widget tree, not in that of the row, so both lists are
    // sorted before they are compared.
    markedOnes.sort();
    // For an unmarked row the whole form must be without marks, not just the field named.
    QStringList expected = marked ? fields : QStringList();
    expected.sort();
    QCOMPARE(markedOnes, expected);

    // OK on the untouched form changes nothing stored.
    ModalAnswerer answerer;
    QCOMPARE(clickOk(dialog, answerer), int(QDialog::Accepted));
    QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("Venue Updated")});
    const QStringList after = storedRow(id);
    // On failure this lists the columns that changed, which is easier to read than two whole rows.
    QVERIFY2(after == before, qPrintable(StoredRow::differences(before, after).join(QLatin1Char('\n'))));
}

void TestVenueDlg::editedFieldSavesWhatTheUserGave_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<QString>("field");
    // What the user does in the field: "key:Up" presses a key there, "type:12" types, "click"
    // clicks it.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("column");
    // A condition on the stored row that holds after the save.
    QTest::addColumn<QString>("saved");

    // A box showing a stored value it cannot hold takes the nearest it holds, then the step.
    QTest::newRow("fraction stepped up") << "siteCommissionRate=7.5" << "spinBoxCommissionRate" << "key:Up"
                                         << "siteCommissionRate" << "siteCommissionRate <=> 9";
    QTest::newRow("fraction typed over") << "siteCommissionRate=7.5" << "spinBoxCommissionRate" << "type:12"
                                         << "siteCommissionRate" << "siteCommissionRate <=> 12";
    // 1440 is brought down to the top of the range, 999, and one step down makes 998.
    QTest::newRow("beyond the range stepped down") << "syncIntervalMinutes=1440" << "spinBoxSyncIntervalMinutes"
                                                   << "key:Down" << "syncIntervalMinutes" << "syncIntervalMinutes <=> 998";
    // -1 is brought up to 0, and one step up makes 1. A missing number, in the next row, starts
    // from 0 as well.
    QTest::newRow("below the range stepped up") << "numberOfCourts=-1" << "spinBoxNumCourts" << "key:Up"
                                                << "numberOfCourts" << "numberOfCourts <=> 1";
    QTest::newRow("no number stepped up") << "targetNumPartiesSat=NULL" << "spinBoxTargetNumPartiesSat" << "key:Up"
                                          << "targetNumPartiesSat" << "targetNumPartiesSat <=> 1";
    // The stored region is not in the list, and typing letters into the choice moves it to the
    // entry that starts with them.
    QTest::newRow("region chosen from the list") << "country='New Zealand', region='Canterbury'" << "comboBoxRegion"
                                                 << "type:auck" << "region" << "region <=> 'Auckland'";
    QTest::newRow("text given where none was") << "address=NULL" << "lineEditAddress" << "type:x" << "address"
                                               << "address <=> 'x'";
    // One character goes and 40019 stay, so editing a text that is too long must not cut it to the
    // field's usual length.
    QTest::newRow("long text shortened") << QStringLiteral("defaultMessage=REPEAT('m', 40020)") << "lineEditDefaultMessage"
                                         << "key:Backspace" << "defaultMessage"
                                         << "defaultMessage <=> REPEAT('m', 40019)";
    QTest::newRow("tick given where none was") << "enablePassport=NULL" << "checkBoxEnablePassport" << "key:Space"
                                               << "enablePassport" << "enablePassport <=> 1";
}

void TestVenueDlg::editedFieldSavesWhatTheUserGave()
{
    QFETCH(QString, assignments);
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, column);
    QFETCH(QString, saved);
    QStringList before;
    const int id = insertEdgeVenue(assignments, &before);
    VenueDlg dialog(m_db.get(), id);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *editor = dialog.findChild<QWidget *>(field);
    QVERIFY(editor);
    // Each of these rows starts with a marked field; without the mark, the later check that it is
    // gone would prove nothing.
    QVERIFY(!markOf(editor).isEmpty());

    const QString action = input.section(QLatin1Char(':'), 0, 0);
    // Takes everything after the first colon, so typed text may itself contain colons.
    const QString argument = input.section(QLatin1Char(':'), 1);
    if (action == QLatin1String("click")) {
        UserDuringWork::click(editor);
    } else if (action == QLatin1String("type")) {
        UserDuringWork::typeText(editor, argument);
    } else {
        // The user goes to the field's end, as a hand does before a key there.
        editor->setFocus();
        // Backspace removes the character before the cursor, so the cursor has to stand at the
        // end. Boxes and ticks do not need this, and for them the key could mean something else.
        if (qobject_cast<QLineEdit *>(editor))
            UserDuringWork::pressKey(editor, Qt::Key_End);
        // Turns a key's name, such as "Up", into its key code; the sequence holds a single key.
        const int key = QKeySequence::fromString(argument)[0];
        UserDuringWork::pressKey(editor, Qt::Key(key));
    }
    // What the user gave is no longer marked as stored.
    QCOMPARE(markOf(editor), QString());

    ModalAnswerer answerer;
    QCOMPARE(clickOk(dialog, answerer), int(QDialog::Accepted));
    // The server evaluates the condition and gives 1 when it holds. The operator <=> treats NULL
    // as an ordinary value, so a column still at NULL gives 0.
    QCOMPARE(m_testDb.scalar(QStringLiteral("SELECT %1 FROM Venue WHERE venueDbId = %2").arg(saved).arg(id)).toInt(), 1);
    // Only that column changed.
    const QStringList differing = StoredRow::differences(before, storedRow(id));
    // The row started with values the form takes as they are, so a second difference would mean
    // that saving changed a field nobody touched.
    QCOMPARE(differing.size(), 1);
    // A difference starts with its column's name and a colon.
    QVERIFY2(differing.first().startsWith(column + QLatin1Char(':')), qPrintable(differing.first()));
}

void TestVenueDlg::listRoundTrips_data()
{
    // The columns hold the stored text, the entries the form must show for it, an address to add
    // (empty for none), and the text expected after saving.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("saved");
    // Splitting an empty text gives one empty entry, so the form shows a blank line where nothing
    // is stored.
    QTest::newRow("empty column unchanged") << "" << QStringList{""} << "" << "";
    QTest::newRow("double separator unchanged")
        << "a@x.com;;b@x.com" << QStringList{"a@x.com", "", "b@x.com"} << "" << "a@x.com;;b@x.com";
    QTest::newRow("adding drops blanks")
        << "a@x.com;;b@x.com" << QStringList{"a@x.com", "", "b@x.com"} << "c@x.org"
        << "a@x.com;b@x.com;c@x.org";
    QTest::newRow("adding to an empty column") << "" << QStringList{""} << "c@x.org" << "c@x.org";
    // An address that is already in the list is added again, not refused.
    QTest::newRow("same address twice") << "c@x.org" << QStringList{"c@x.org"} << "c@x.org"
                                        << "c@x.org;c@x.org";
}

void TestVenueDlg::listRoundTrips()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    QFETCH(QString, added);
    QFETCH(QString, saved);
    const int id = insertVenue(
        QStringLiteral("name='V', country='Test', region='Test', nonComplianceNotificationEmails='%1'")
            .arg(stored));
    VenueDlg dialog(m_db.get(), id);
    QCOMPARE(listModel(dialog, "listViewNonComplianceEmail")->stringList(), shown);
    ModalAnswerer answerer;
    if (!added.isEmpty()) {
        // The prompt opens inside the click, so its text is queued first; save then queues the
        // answer for its own box.
        answerer.fillAndAccept(added);
        button(dialog, "pushButtonAddNonComplianceEmail")->click();
    }
    QCOMPARE(save(dialog, answerer), int(QDialog::Accepted));
    QCOMPARE(storedVenue(id).value("nonComplianceNotificationEmails").toString(), saved);
}

void TestVenueDlg::emailAndPhonePrompts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    const QString email = QStringLiteral("pushButtonAddNonComplianceEmail");
    const QString phone = QStringLiteral("pushButtonAddNonCompliancePhone");
    // An address needs an ending of at most four letters after its last dot: ".INFO" passes in
    // either case, ".zones" does not.
    QTest::newRow("plain address") << email << "ops@venue.co" << true;
    QTest::newRow("upper case") << email << "OPS@VENUE.INFO" << true;
    QTest::newRow("five-letter ending") << email << "ops@venue.zones" << false;
    QTest::newRow("no dot after at") << email << "ops@venue" << false;
    QTest::newRow("text around") << email << "mail ops@venue.co now" << false;
    QTest::newRow("64") << phone << "6421555" << true;
    // Only the first two digits are checked, so letters after 61 are accepted, while "+64" fails
    // because it starts with the plus sign.
    QTest::newRow("61 with letters") << phone << "61abc" << true;
    QTest::newRow("plus sign") << phone << "+6421555" << false;
    QTest::newRow("zero") << phone << "021555" << false;
}

void TestVenueDlg::emailAndPhonePrompts()
{
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    VenueDlg dialog(m_db.get(), -1);
    // The button's name tells which of the two lists and messages the row is about.
    const bool isEmail = button.contains(QLatin1String("Email"));
    QStringListModel *model =
        listModel(dialog, isEmail ? "listViewNonComplianceEmail" : "listViewNonCompliancePhone");
    QString refilled;
    ModalAnswerer answerer;
    answerer.fillAndAccept(entry);
    // A refused entry opens three dialogs in turn: the prompt, the warning, and the prompt again.
    // An accepted one opens just the first.
    if (!accepted) {
        answerer.pressButton(QMessageBox::Ok);
        // The prompt comes back with the refused text; Cancel ends it unchanged.
        answerer.handle([&refilled](QWidget *prompt) {
            refilled = prompt->findChild<QLineEdit *>()->text();
            // The call is queued, so the prompt closes after this handler has returned and not in
            // the middle of it.
            TARN_CALL_BY_NAME(prompt, "reject", Qt::QueuedConnection);
        });
    }
    // The fetched name hides the class's own helper called button, so the button is looked up
    // directly here.
    dialog.findChild<QPushButton *>(button)->click();
    // Every queued answer must have been used, which proves that the warning and the second prompt
    // did appear for a refused entry.
    QCOMPARE(answerer.pendingCount(), 0);
    // A new venue's list starts with no entries at all, unlike a loaded empty column, which shows
    // one blank line.
    QCOMPARE(model->stringList(), accepted ? QStringList{entry} : QStringList());
    if (!accepted) {
        QCOMPARE(refilled, entry);
        // Index 1 is the second dialog seen, the warning after the first prompt. If it never came,
        // value() gives an empty text and the check fails without a crash.
        QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Invalid"));
        QCOMPARE(answerer.seenTexts().value(1),
                 isEmail ? QStringLiteral("Invalid Email Address Entered.  Try Again.")
                         : QStringLiteral("Invalid Mobile Entered.  Needs to start with 61 or "
                                          "64.  Try Again."));
    }
}

void TestVenueDlg::duplicatesAreRemovedTogether()
{
    const int id = insertVenue(QStringLiteral(
        "name='V', nonComplianceNotificationPhones='6411;6422;6411'"));
    VenueDlg dialog(m_db.get(), id);
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listViewNonCompliancePhone"));
    // The third row is made current. It holds 6411, as the first does, and removing it must take
    // both, so that 6422 is left alone.
    view->setCurrentIndex(view->model()->index(2, 0));
    // The view's first action is the one that removes an entry; its text is checked below.
    view->actions().first()->trigger();
    QCOMPARE(listModel(dialog, "listViewNonCompliancePhone")->stringList(),
             QStringList{QStringLiteral("6422")});
    QCOMPARE(view->actions().first()->text(), QStringLiteral("Remove Current Entry"));
}

void TestVenueDlg::removeWithoutSelectionIsTold()
{
    const int id = insertVenue(QStringLiteral("name='V', nonComplianceNotificationEmails='a@b.cd'"));
    VenueDlg dialog(m_db.get(), id);
    // The action is triggered with no row chosen, and the box it then opens needs its answer
    // queued beforehand.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QListView *>(QStringLiteral("listViewNonComplianceEmail"))
        ->actions()
        .first()
        ->trigger();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Nothing Selected")});
    // The single entry must survive, so the action does not fall back to the first row.
    QCOMPARE(listModel(dialog, "listViewNonComplianceEmail")->stringList(),
             QStringList{QStringLiteral("a@b.cd")});
}

void TestVenueDlg::bookingIdIsStoredAsShownOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored"); // -1: refused, the stored id stays 31
    QTest::newRow("whole number") << "4321" << "4321" << 4321;
    // Keys are judged one at a time: "1" and "2" are taken, "a" is dropped, and the field holds
    // 12.
    QTest::newRow("letter after digits not taken") << "12a" << "12" << 12;
    // No key is taken, so the field stays empty, and an empty field is stored as 0.
    QTest::newRow("letters only") << "abc" << "" << 0;
    QTest::newRow("minus sign not taken") << "-5" << "5" << 5;
    QTest::newRow("space not taken") << "4 2" << "42" << 42;
    QTest::newRow("emptied") << "" << "" << 0;
    // Ten digits may be typed, but 9999999999 is more than a 32-bit int can hold (2147483647), so
    // it is refused when saving and not while typing.
    QTest::newRow("too large for a number") << "9999999999" << "9999999999" << -1;
    // The field stops at ten digits. What is left, 1234567890, fits into an int and is stored.
    QTest::newRow("eleventh digit not taken") << "12345678901" << "1234567890" << 1234567890;
}

void TestVenueDlg::bookingIdIsStoredAsShownOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    const int id = insertVenue(QStringLiteral("name='V', bookingSiteUniqueId=31"));
    VenueDlg dialog(m_db.get(), id);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditBookingSiteUniqueId"));
    QCOMPARE(field->text(), QStringLiteral("31"));
    // The user selects the stored id, deletes it and types.
    field->setFocus();
    // Key presses are needed because setText puts a text into a QLineEdit without asking its
    // validator, so it would not show which keys are taken.
    UserDuringWork::pressKey(field, Qt::Key_A, Qt::ControlModifier);
    UserDuringWork::pressKey(field, Qt::Key_Backspace);
    UserDuringWork::typeText(field, typed);
    QCOMPARE(field->text(), shown);

    ModalAnswerer answerer;
    const int result = save(dialog, answerer);
    if (stored == -1) {
        // The -1 set in save is still there, so the form stayed open; the typed text and the
        // stored 31 must be unchanged too.
        QCOMPARE(result, -1);
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Booking Site Unique Id")});
        QVERIFY(answerer.seenTexts().first().contains(QStringLiteral("must be a whole number")));
        QCOMPARE(field->text(), shown);
        QCOMPARE(storedVenue(id).value("bookingSiteUniqueId").toInt(), 31);
    } else {
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Updated")});
        QCOMPARE(storedVenue(id).value("bookingSiteUniqueId").toInt(), stored);
    }
}

void TestVenueDlg::passwordDigestKeptOrReplaced_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // An empty field means that the password is not changed, so the digest the INSERT made has to
    // be found again.
    QTest::newRow("empty keeps") << "" << "0cc175b9c0f1b6a831c399e269772661";
    // Typed text is stored as a digest, not as the text itself.
    QTest::newRow("typed replaces") << "secret" << "5eb65d433a752f20d1da4eb86c784c8a";
}

void TestVenueDlg::passwordDigestKeptOrReplaced()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const int id = insertVenue(QStringLiteral("name='V', password=MD5('a')"));
    VenueDlg dialog(m_db.get(), id);
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPassword"))->setText(typed);
    ModalAnswerer answerer;
    QCOMPARE(save(dialog, answerer), int(QDialog::Accepted));
    QCOMPARE(storedVenue(id).value("password").toString(), stored);
}

void TestVenueDlg::failedLoadDisablesOk()
{
    const int id = insertVenue(QStringLiteral("name='Kept', taxRate=7"));
    // The venue is loaded while the dialog is being constructed, so the answer to the failure box
    // must be queued before that.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The table holds one row, so the next id is sure to be missing.
    VenueDlg dialog(m_db.get(), id + 1);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Venue Not Loaded")});
    QVERIFY(answerer.seenTexts().first().startsWith(QStringLiteral("The venue could not be read.")));
    QVERIFY(answerer.seenTexts().first().contains(
        QStringLiteral("The venue %1 could not be read: it is not there.").arg(id + 1)));
    // With OK disabled, the empty form cannot be saved over a venue that was never read.
    QVERIFY(!button(dialog, "pushButtonOK")->isEnabled());
    // The form's defaults do not pass for the venue's settings.
    auto *settings = dialog.findChild<QWidget *>(QStringLiteral("scrollAreaSettings"));
    QVERIFY(TARNCommon::isNotRead(settings));
    QCOMPARE(notReadMarkText(settings), QStringLiteral("The venue could not be read."));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditVenueName"))->text(), QString());
    // The failed load must not have touched the venue that does exist.
    QCOMPARE(storedVenue(id).value("name").toString(), QStringLiteral("Kept"));
}

void TestVenueDlg::failedSaveKeepsTheDialogOpen()
{
    VenueDlg dialog(m_db.get(), -1);
    giveKeys(dialog, QStringLiteral("Typed"));
    // The table is moved away only after the form has been built, so opening works and the INSERT
    // is what fails.
    execute(QStringLiteral("RENAME TABLE Venue TO VenueAway"));
    // Tells cleanup to move the table back, even when one of the checks below ends the test early.
    m_tableRenamed = true;
    ModalAnswerer answerer;
    QCOMPARE(save(dialog, answerer), -1);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error")});
    QCOMPARE(answerer.seenTexts().first(), QStringLiteral("Error creating venue."));
    // The details name the function that failed, while the text above them stays readable for the
    // user.
    QVERIFY(answerer.seenDetails().first().startsWith(QStringLiteral("Database::createVenue->")));
    // What the user typed must still be there, so that the save can be tried again.
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditVenueName"))->text(),
             QStringLiteral("Typed"));
}

void TestVenueDlg::keysAreTrimmedOrRefused_data()
{
    QTest::addColumn<bool>("creating");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("title"); // empty: saved
    QTest::addColumn<QString>("stored"); // "name|userId" as stored
    // A venue is found by its name (the services' lists name it) and its user id (its
    // consoles sign in with it): a new one, or one changed, is never stored empty, nor with
    // the spaces typed around it. The venue stored for the edits is "Edge", "edge".
    for (const bool creating : {true, false}) {
        const char *kind = creating ? "new venue" : "edited venue";
        QTest::addRow("%s, empty name", kind) << creating << "" << "kew" << "Venue Name Missing" << "";
        // Spaces are cut off before the check for emptiness, so three spaces count as no name.
        QTest::addRow("%s, name of only spaces", kind) << creating << "   " << "kew" << "Venue Name Missing" << "";
        QTest::addRow("%s, empty user id", kind) << creating << "Kew" << "" << "User Id Missing" << "";
        QTest::addRow("%s, user id of only spaces", kind) << creating << "Kew" << "  " << "User Id Missing" << "";
        // Only the outer spaces go; the one inside "Kew Park" stays.
        QTest::addRow("%s, spaces around", kind) << creating << "  Kew Park " << " kew " << "" << "Kew Park|kew";
    }
}

void TestVenueDlg::keysAreTrimmedOrRefused()
{
    QFETCH(bool, creating);
    QFETCH(QString, name);
    QFETCH(QString, userId);
    QFETCH(QString, title);
    QFETCH(QString, stored);
    QStringList before;
    // The row is read only when editing; for a new venue there is nothing stored to compare with.
    const int id = creating ? -1 : insertEdgeVenue(QStringLiteral("name='Edge'"), &before);
    // Counted after the insert, so it is 0 when creating and 1 when editing.
    const int venuesBefore = m_testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM Venue")).toInt();
    VenueDlg dialog(m_db.get(), id);
    dialog.show();
    // Typed keys go to the active window, so the test asks for that and waits for it before
    // typing.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    UserDuringWork::typeOver(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditVenueName")), name);
    UserDuringWork::typeOver(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditUserId")), userId);
    ModalAnswerer answerer;
    const int result = clickOk(dialog, answerer);
    const QString venueCount = QStringLiteral("SELECT COUNT(*) FROM Venue");
    // A refusal must leave everything in place: the form open, both texts as typed with their
    // spaces, the number of venues unchanged, and an edited row the same in every column.
    if (!title.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), QStringList{title});
        QCOMPARE(result, -1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditVenueName"))->text(), name);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditUserId"))->text(), userId);
        QCOMPARE(m_testDb.scalar(venueCount).toInt(), venuesBefore);
        if (!creating)
            QCOMPARE(storedRow(id), before);
        // The checks below are for a saved venue and would fail after a refusal.
        return;
    }
    QCOMPARE(answerer.seenTitles(), QStringList{creating ? QStringLiteral("Created") : QStringLiteral("Updated")});
    QCOMPARE(result, int(QDialog::Accepted));
    // A new venue has the highest id; an edited one keeps its own.
    const int savedId = creating ? m_testDb.scalar(QStringLiteral("SELECT MAX(venueDbId) FROM Venue")).toInt() : id;
    const QVariantMap venue = storedVenue(savedId);
    QCOMPARE(venue.value("name").toString() + QLatin1Char('|') + venue.value("userId").toString(), stored);
    // Creating adds exactly one row, and editing must not add a second venue beside the first.
    QCOMPARE(m_testDb.scalar(venueCount).toInt(), venuesBefore + (creating ? 1 : 0));
}

TARN_TEST_MAIN(TestVenueDlg)
#include "tst_venuedlg.moc"
