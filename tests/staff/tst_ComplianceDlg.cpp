/*
 * Drives the compliance checklist dialog and its certificate printer against a real test database,
 * comparing what the widgets and the PDF show with the rows stored. The tests share one fixture
 * and its Database; init() puts the settings, the clock offset and the current venue back before
 * each run, so a test may leave another venue current. Tests of stored submissions open the dialog
 * with a submission id, while tests of storing get an editable form from failedLoadForm(). Answers
 * to message boxes are queued on a ModalAnswerer before the action that opens them, because a
 * modal box holds up the test until it is answered. Stored rows are checked through testDb rather
 * than through the dialog, so a mistake in the dialog's own reading cannot hide one in its
 * writing.
 */
#include "ComplianceDlg.h"
#include "ComplianceHelpers.h"
#include "ComplianceReportPrinter.h"
#include "ComplianceTestFixture.h"
#include "CutOffControls.h"
#include "DatabaseTestFixture.h"
#include "HiddenRow.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "MysqlDropProxy.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "ReadFailure.h"
#include "ReadBackField.h"
#include "RecordingReportFormatter.h"
#include "StatementSummary.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QtCrypto>
#include <QtTest>

namespace {

QGridLayout *questionGrid(ComplianceDlg &dialog)
{
    // Looked up by object name at each call, so the name must match the one the dialog gives its
    // layout. The helpers below use the result without a null check.
    return dialog.findChild<QGridLayout *>(QStringLiteral("gridLayoutQuestions"));
}

// The question labels of the grid, top to bottom.
QStringList questionTexts(ComplianceDlg &dialog)
{
    QGridLayout *grid = questionGrid(dialog);
    // The grid hands out its items in its own index order, which need not be the order on screen.
    // Keying by row lets values() return the texts sorted from top to bottom. A second label in
    // the same row would replace the first, so each row gives one text at most.
    QMap<int, QString> byRow;
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        // Items that are spacers or nested layouts have no widget; the cast of null gives null,
        // and they are skipped like widgets that are not labels.
        if (auto *label = qobject_cast<QLabel *>(grid->itemAt(i)->widget()))
            byRow.insert(row, label->text());
    }
    return byRow.values();
}

// The widget in a column of the row whose label reads text.
QWidget *besideQuestion(ComplianceDlg &dialog, const QString &text, int column, int *span = nullptr)
{
    // The first label with exactly this text decides, so a question standing twice in the grid is
    // answered from its first find. Null means either that no label matches or that the asked cell
    // is empty.
    QGridLayout *grid = questionGrid(dialog);
    for (int i = 0; i < grid->count(); ++i) {
        int row, labelColumn, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &labelColumn, &rowSpan, &columnSpan);
        auto *label = qobject_cast<QLabel *>(grid->itemAt(i)->widget());
        if (!label || label->text() != text)
            continue;
        // Set before the cell is looked up, so the caller gets the label's width even when the
        // function then returns null.
        if (span)
            *span = columnSpan;
        // A label spanning several columns also covers the cells to its right. For "Safety", which
        // spans 3 columns, the item at column 1 is the label itself, and that must count as
        // nothing beside it.
        QLayoutItem *item = grid->itemAtPosition(row, column);
        return item && item->widget() != label ? item->widget() : nullptr;
    }
    return nullptr;
}

QPushButton *button(QWidget &dialog, const char *name)
{
    // Null when no such button is left, which the paging test uses to see that Continue has gone.
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

QStringList comboTexts(ComplianceDlg &dialog, const QStringList &names)
{
    // The texts come back in the order of names, which lets callers compare them with a list such
    // as 09, 00, AM. Each name must be that of a combo box in the dialog, as the pointer found is
    // used at once.
    QStringList texts;
    for (const QString &name : names)
        texts << dialog.findChild<QComboBox *>(name)->currentText();
    return texts;
}

void chooseHours(ComplianceDlg &dialog, const QString &open, const QString &openHalf,
                 const QString &close, const QString &closeHalf)
{
    // findText() gives -1 for a text the box does not hold, and setting index -1 leaves the box
    // without a choice. The hour must therefore be spelled as in the box, "06" and not "6". The
    // minutes are not touched, so they stay at what the form shows.
    auto pick = [&](const char *name, const QString &text) {
        auto *box = dialog.findChild<QComboBox *>(QLatin1String(name));
        box->setCurrentIndex(box->findText(text));
    };
    pick("comboBoxOpenHour", open);
    pick("comboBoxOpenAMPM", openHalf);
    pick("comboBoxCloseHour", close);
    pick("comboBoxCloseAMPM", closeHalf);
}

// Stores, while it lives, a submission of venue 1 (id 30) with the comments given and answers
// "question id:response" to its questions; an empty response is no answer.
class StoredSubmission
{
public:
    // The id 30 is fixed, so only one of these can live at a time. A constructor cannot return a
    // failure; the outcome is kept for isStored() and error(), which a test must check before it
    // opens the dialog.
    StoredSubmission(TestDatabase &database, const QString &comments, const QStringList &answers)
        : m_database(database)
    {
        // The answer "3:Yes" becomes (1, 30, 3, 'Yes', ''), and each further one is put behind a
        // comma. Everything after the first colon is the response, so a response may hold colons
        // itself. Answers are not escaped as the comments are, so they must be free of quotes and
        // backslashes.
        QString values;
        for (const QString &answer : answers)
            values += QStringLiteral("%1(1, 30, %2, '%3', '')")
                          .arg(values.isEmpty() ? QString() : QStringLiteral(", "), answer.section(QLatin1Char(':'), 0, 0),
                               answer.section(QLatin1Char(':'), 1));
        QString statement = QStringLiteral(
                                "INSERT INTO ComplianceSubmission (complianceSubmissionDbId, venueDbId, managerOnDuty, "
                                "tarnConsoleStateAtSubmission, additionalComments, updatedDateTimeUTC, submittedDateTimeUTC) "
                                "VALUES (30, 1, 'Kim', 'Completed', %1, '2026-03-09 21:00:00', '2026-03-09 21:05:00');")
                                .arg(quoted(comments));
        // Without answers the second INSERT is left out altogether, as VALUES with no rows behind
        // it is not valid SQL.
        if (!values.isEmpty())
            statement += QStringLiteral("INSERT INTO ComplianceSubmissionResponse (venueDbId, complianceSubmissionDbId, "
                                        "complianceQuestionDbId, response, responseComments) VALUES %1;")
                             .arg(values);
        m_stored = m_database.execute(statement, &m_error);
    }
    ~StoredSubmission()
    {
        // The answers go before the submission they refer to by id. This also runs when a failed
        // check leaves the test early or when only part of the rows was stored, so the next data
        // row can use id 30 again.
        m_database.execute(QStringLiteral("DELETE FROM ComplianceSubmissionResponse WHERE complianceSubmissionDbId = 30;"
                                          "DELETE FROM ComplianceSubmission WHERE complianceSubmissionDbId = 30"));
    }
    bool isStored() const { return m_stored; }
    QString error() const { return m_error; }

private:
    // A text as an SQL literal: its quotes and backslashes escaped.
    static QString quoted(QString text)
    {
        // Backslashes must be doubled first. For it's this gives it\'s; the other way round, the
        // backslash just put before the quote would be doubled too, and the quote would end the
        // literal.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QStringLiteral("'%1'").arg(text);
    }

    // Only referred to: the test database must outlive this object, whose destructor still uses
    // it.
    TestDatabase &m_database;
    bool m_stored = false;
    QString m_error;
};

// Fills what a new submission needs: the manager, the hours (morning to afternoon) and the
// console confirmation.
void fillRequired(ComplianceDlg &dialog, const QString &manager, const QString &openHour,
                  const QString &closeHour)
{
    // setText() replaces whatever the field holds, the "not read" mark of a failed load included.
    // With the hours "10" and "06" the form then stands for 10:00 to 18:00, as the minutes keep
    // their "00".
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"))->setText(manager);
    chooseHours(dialog, openHour, QStringLiteral("AM"), closeHour, QStringLiteral("PM"));
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxConsoleNotSubmittedConfirmed"))->setChecked(true);
}

} // namespace

// The compliance checklist: the read-only view of a stored submission, the form left after a
// failed load and what it stores, and the certificate of compliance.
class TestComplianceDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls initTestCase() once and init() before each test function, for data-driven ones
    // before each data row. Rows a test stores in the database are not undone by it; tests that
    // depend on a clean table delete them themselves.
    void init();

    void viewStartsAtPageTwoAndContinueAppendsPageThree();
    void answerFormats_data();
    void answerFormats();
    void storedAnswerTheFormCannotShowIsMarked_data();
    void storedAnswerTheFormCannotShowIsMarked();
    void storedCommentsShownAndPrintedAsTheirKind_data();
    void storedCommentsShownAndPrintedAsTheirKind();
    void textQuestionWithoutAnswerGetsAnEmptyField();
    void storedHoursInVenueTime_data();
    void storedHoursInVenueTime();
    void escapeIsIgnoredAndCloseWarnsNot();
    void unreadStoredSubmissionStaysAView_data();
    void unreadStoredSubmissionStaysAView();

    void formErrorListsEachMissingItem_data();
    void formErrorListsEachMissingItem();
    void unreadChecklistIsMarkedAndNotPrinted();
    void unreadFieldsTakeANewSubmission_data();
    void unreadFieldsTakeANewSubmission();
    void goodSubmissionStoresItsRow();
    void refusedStoreKeepsTheForm_data();
    void refusedStoreKeepsTheForm();
    void submissionSavedDespiteALostAnswerIsNotStoredTwice_data();
    void submissionSavedDespiteALostAnswerIsNotStoredTwice();
    void hoursAreStoredOnTheClock_data();
    void hoursAreStoredOnTheClock();
    void nonOperationalDayStoresOnlyTheName();

    void certificateOfStoredSubmission();
    void certificateOfNonOperationalDay();
    void printedCertificateReadsBack();
    void unreadSubmissionMakesNoCertificate_data();
    void unreadSubmissionMakesNoCertificate();
    void submittedButUnreadCertificateIsTold();
    void helpers();
    void noControlCutOff();
    void copiedChecklistShowsEachQuestionOnce();

private:
    // Owns the test database and the Database opened on it, for as long as the test object lives.
    ComplianceTestFixture fixture;
    // Borrowed from the fixture and null until initTestCase() has opened it; never deleted here.
    Database *db = nullptr;
};

void TestComplianceDlg::initTestCase()
{
    // Comes before open(), which returns false for a test database that is not available just as
    // for one that could not be opened.
    TARN_REQUIRE_DATABASE(fixture.testDb);
    QVERIFY(fixture.open());
    db = fixture.db.get();
}

void TestComplianceDlg::init()
{
    // The clock offset is itself a setting, so it is written after the settings are cleared, not
    // before.
    TestEnvironment::clearSettings();
    ComplianceTestFixture::setUtcOffsetSeconds(0);
    // Other tests leave venue 2, 3 or 5 current. A submission is looked up for the current venue
    // only, so submission 1 would not be found from there.
    QVERIFY(db->setVenueId(1));
}

void TestComplianceDlg::viewStartsAtPageTwoAndContinueAppendsPageThree()
{
    ComplianceDlg dialog(db, 1);
    // The view leaves out "Front door unlocked?", the question of page one, although the
    // submission has it; the certificate test finds it in the printed table.
    QCOMPARE(questionTexts(dialog),
             (QStringList{"Safety", "Fire exits clear?", "Blowers on", "Number of staff",
                          "First aid notes", "Odd one"}));
    // The dialog is never shown in this test, so isVisible() would be false for every button.
    // isHidden() tells whether the button itself was hidden.
    QVERIFY(button(dialog, "pushButtonSubmitAndPrint")->isHidden());
    QVERIFY(button(dialog, "pushButtonNonOperationalSession")->isHidden());
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"))->text(),
             QStringLiteral("Mia <Manager>"));
    QCOMPARE(dialog.findChild<QTextEdit *>(QStringLiteral("textEditAdditionalComments"))->toPlainText(),
             QStringLiteral("All good"));

    QPushButton *next = button(dialog, "pushButtonContinue");
    QVERIFY(next);
    next->click();
    QTest::qWait(0);
    // An object passed to deleteLater() stays a child of the dialog until its deferred delete is
    // delivered. Sending these events here keeps the next line from finding a Continue button that
    // is only waiting to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!button(dialog, "pushButtonContinue"));
    // The six questions of page two are still there, so the new page starts at index 6: pages are
    // added below, not exchanged.
    QCOMPARE(questionTexts(dialog).mid(6), (QStringList{"Toilets clean?", "Notes <b>bold</b>"}));
    // Widgets of a page shown later are read-only too; the markup in a question stays text.
    QVERIFY(!besideQuestion(dialog, QStringLiteral("Toilets clean?"), 1)->isEnabled());
    QVERIFY(!besideQuestion(dialog, QStringLiteral("Notes <b>bold</b>"), 2)->isEnabled());
    // text() returns the same characters whether a label draws them as markup or not, so the
    // comparison of texts above cannot tell the two apart. Only the format shows that the brackets
    // are drawn as brackets.
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == QLatin1String("Notes <b>bold</b>"))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestComplianceDlg::answerFormats_data()
{
    QTest::addColumn<QString>("question");
    // The class expected in column 1; empty means that the cell must hold nothing.
    QTest::addColumn<QString>("answerWidget");
    // The answer as the test reads it from the widget: the chosen radio button, the tick, or
    // "minimum..maximum=value" of the number box.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("comment");

    QTest::newRow("YES_NO") << "Fire exits clear?" << "QGroupBox" << "No" << "blocked";
    QTest::newRow("CHECK") << "Blowers on" << "QCheckBox" << "checked" << "";
    // The minimum that is no number is taken as 0, the maximum 20 is kept, and the stored answer 7
    // lies between them.
    QTest::newRow("NUMBER_ with a word for its minimum") << "Number of staff" << "QSpinBox"
                                                        << "0..20=7" << "";
    // A text question has its answer in the comment column and nothing in the answer column.
    QTest::newRow("TEXT answered") << "First aid notes" << "" << "" << "kit restocked";
    QTest::newRow("unknown format") << "Odd one" << "" << "" << "";
}

void TestComplianceDlg::answerFormats()
{
    QFETCH(QString, question);
    QFETCH(QString, answerWidget);
    QFETCH(QString, state);
    QFETCH(QString, comment);
    ComplianceDlg dialog(db, 1);
    QWidget *widget = besideQuestion(dialog, question, 1);
    if (answerWidget.isEmpty()) {
        QVERIFY(!widget);
    } else {
        QVERIFY(widget);
        // The exact class name is compared, as a cast would also accept a derived class.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), answerWidget);
        QVERIFY(!widget->isEnabled());
        QString seen;
        if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            // With no radio button chosen, seen stays empty and fails against the expected "No".
            for (QRadioButton *radio : box->findChildren<QRadioButton *>())
                if (radio->isChecked())
                    seen = radio->text();
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            seen = check->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            seen = QStringLiteral("%1..%2=%3").arg(spin->minimum()).arg(spin->maximum()).arg(spin->value());
        }
        QCOMPARE(seen, state);
    }
    // A missing field and a blank one both read as empty here, so the rows with an empty comment
    // say nothing about whether a comment field exists.
    auto *commentField = qobject_cast<QLineEdit *>(besideQuestion(dialog, question, 2));
    QCOMPARE(commentField ? commentField->text() : QString(), comment);

    int span = 0;
    // The heading's answer cell is covered by the heading itself, so only the span matters and the
    // returned pointer is dropped.
    besideQuestion(dialog, QStringLiteral("Safety"), 1, &span);
    QCOMPARE(span, 3);
}

void TestComplianceDlg::storedAnswerTheFormCannotShowIsMarked_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer"); // question id:response
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("marked"); // the text the mark names; empty: no mark
    QTest::newRow("Yes") << "Fire exits clear?" << "3:Yes" << "Yes" << "";
    // Shown as stored, as a choice of its own, never as neither box ticked.
    QTest::newRow("yes in small letters") << "Fire exits clear?" << "3:yes" << "yes" << "yes";
    QTest::newRow("Y") << "Fire exits clear?" << "3:Y" << "Y" << "Y";
    QTest::newRow("ticked") << "Blowers on" << "4:CHECKED" << "checked" << "";
    // A tick box has no place for the word "true" itself. It stays unticked, and the mark alone
    // tells that something else is stored, so here state and mark must be read together.
    QTest::newRow("ticked in another word") << "Blowers on" << "4:true" << "unchecked" << "true";
    QTest::newRow("number") << "Number of staff" << "5:7" << "7" << "";
    // A number beyond the box's range, or no whole number, is shown as stored, not the
    // nearest the box takes.
    QTest::newRow("number beyond the range") << "Number of staff" << "5:25" << "25" << "25";
    QTest::newRow("fraction") << "Number of staff" << "5:7.5" << "7.5" << "7.5";
}

void TestComplianceDlg::storedAnswerTheFormCannotShowIsMarked()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, state);
    QFETCH(QString, marked);
    // Declared before the dialog, so it is destroyed after it and the rows exist for the dialog's
    // whole life. One answer is enough, as each row looks at a single question.
    StoredSubmission stored(fixture.testDb, QStringLiteral("Fine"), {answer});
    QVERIFY2(stored.isStored(), qPrintable(stored.error()));
    ComplianceDlg dialog(db, 30);
    // isVisible() below is true only while the whole chain of parents is shown, so the window has
    // to be on screen first.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *widget = besideQuestion(dialog, question, 1);
    QVERIFY(widget);
    QString seen;
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        for (QRadioButton *radio : box->findChildren<QRadioButton *>()) {
            // Texts are added up rather than replaced, so two chosen buttons would read "Yesyes"
            // and fail, not pass by the last one.
            if (radio->isChecked())
                seen += radio->text();
            QVERIFY2(radio->isVisible(), qPrintable(radio->text()));
        }
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        // Only a full tick counts as "checked"; a partly ticked box would read as "unchecked"
        // here.
        seen = check->checkState() == Qt::Checked ? QStringLiteral("checked") : QStringLiteral("unchecked");
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        // The text on screen, not value(): a value is an integer held within the range, so it
        // could show neither 25 in a box that ends at 20 nor 7.5.
        seen = spin->text();
    }
    QCOMPARE(seen, state);
    // A widget without the mark has no such property; the empty variant then turns into an empty
    // string, which is what the rows without a mark expect.
    const QString note = widget->property(Kalvex::ReadBackField::MarkProperty).toString();
    if (marked.isEmpty())
        QVERIFY2(note.isEmpty(), qPrintable(note));
    else
        QVERIFY2(note.contains(QStringLiteral("Stored as")) && note.contains(marked), qPrintable(note));
    QVERIFY(!widget->isEnabled());
}

void TestComplianceDlg::storedCommentsShownAndPrintedAsTheirKind_data()
{
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");
    // The form stores its comments as plain text: "<", "&" and line breaks are the words'
    // own, never read as markup.
    const QString plain = QStringLiteral("Water temp < 5 & > 2 ok\nSecond line\n<b>bold?</b>");
    // The two entities must not be on paper: they would show that the text was escaped once and
    // then printed without being read as markup.
    QTest::newRow("plain text") << plain << plain
                                << QStringList{"Water temp < 5 & > 2 ok", "Second line", "<b>bold?</b>"}
                                << QStringList{"&lt;", "&amp;"};
    // The hardest case for telling the kinds apart: the whole comment looks like a tag, and read
    // as markup it would leave nothing to show.
    QTest::newRow("plain text of one word in brackets") << "<p>" << "<p>" << QStringList{"<p>"} << QStringList();
    // A rich-text document, as a rich-text editor writes one, is shown and printed as rich text.
    QTest::newRow("rich text document")
        << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><body><p>Fans &amp; <b>blowers</b> ok</p></body></html>"
        << "Fans & blowers ok" << QStringList{"Fans & blowers ok"} << QStringList{"<b>", "DOCTYPE"};
}

// A stored comment is shown and printed as the kind of text it is stored as.
void TestComplianceDlg::storedCommentsShownAndPrintedAsTheirKind()
{
    QFETCH(QString, comments);
    QFETCH(QString, shown);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    StoredSubmission stored(fixture.testDb, comments, {QStringLiteral("3:Yes")});
    QVERIFY2(stored.isStored(), qPrintable(stored.error()));
    ComplianceDlg dialog(db, 30);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.findChild<QTextEdit *>(QStringLiteral("textEditAdditionalComments"))->toPlainText(), shown);

    OpenedUrlRecorder opened;
    // The recorder has to exist before the click, as it picks up the file that printing opens.
    // Exactly one file is expected.
    UserDuringWork::click(button(dialog, "pushButtonPrint"));
    QCOMPARE(opened.urls().size(), 1);
    const PrintedText text = PdfReadBack::printedText(opened.urls().first().toLocalFile());
    QVERIFY2(text.contains(QStringLiteral("Comments:")), qPrintable(text.asRead()));
    // The phrases are looked for from the "Comments:" heading on, so the same words elsewhere on
    // the certificate do not count. A phrase not found gives -1, which is never greater than the
    // heading's position.
    const int comment = text.indexOf(QStringLiteral("Comments:"));
    for (const QString &phrase : printed)
        QVERIFY2(text.indexOf(phrase, comment) > comment, qPrintable(phrase + QStringLiteral(" in ") + text.asRead()));
    // These may not appear anywhere in the document, not only not behind the heading.
    for (const QString &phrase : notPrinted)
        QVERIFY2(!text.contains(phrase), qPrintable(phrase + QStringLiteral(" in ") + text.asRead()));
}

void TestComplianceDlg::textQuestionWithoutAnswerGetsAnEmptyField()
{
    // Without a submission of today: the venue's current questions without answers.
    HiddenRow noSubmission(fixture.testDb, QStringLiteral("ComplianceSubmission"), QStringLiteral("venueDbId"), 1);
    QVERIFY2(noSubmission.isHidden(), qPrintable(noSubmission.error()));
    // The id -1 asks for no particular submission. Here the questions can be read, unlike in
    // failedLoadForm(), where the same id ends in a form without questions.
    ComplianceDlg dialog(db, -1);
    auto *field = qobject_cast<QLineEdit *>(besideQuestion(dialog, QStringLiteral("First aid notes"), 2));
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), QStringLiteral("Please enter your answer here"));
    QVERIFY(field->text().isEmpty());
    // With its checklist read, the dialog keeps this field locked even though no submission was
    // found.
    QVERIFY(!field->isEnabled());
}

void TestComplianceDlg::storedHoursInVenueTime_data()
{
    QTest::addColumn<int>("venue");
    QTest::addColumn<int>("submission");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("close");
    QTest::addColumn<QString>("date");
    // 23:07 UTC at +10 is 09:07: not a quarter hour, so the minutes stay on "00".
    QTest::newRow("UTC+10, 09:07") << 1 << 1 << QStringList{"09", "00", "AM"}
                                   << QStringList{"06", "00", "PM"} << "Mon 09 Mar 2026";
    // At +9.5 the opening time 09:30 is midnight UTC and the closing time 18:00 is 08:30 UTC. An
    // offset cut to whole hours would show 09:00 and 17:30.
    QTest::newRow("UTC+9.5") << 2 << 3 << QStringList{"09", "30", "AM"}
                             << QStringList{"06", "00", "PM"} << "Mon 09 Mar 2026";
    // Without stored hours the hour boxes stay on "Select", while the half days keep their
    // starting values, AM for opening and PM for closing.
    QTest::newRow("no hours") << 1 << 2 << QStringList{"Select", "00", "AM"}
                              << QStringList{"Select", "00", "PM"} << "Sun 08 Mar 2026";
}

void TestComplianceDlg::storedHoursInVenueTime()
{
    QFETCH(int, venue);
    QFETCH(int, submission);
    QFETCH(QStringList, open);
    QFETCH(QStringList, close);
    QFETCH(QString, date);
    // Has to come before the dialog is made: submission 3 belongs to venue 2 and is reported as
    // not there when read from venue 1.
    QVERIFY(db->setVenueId(venue));
    ComplianceDlg dialog(db, submission);
    QCOMPARE(comboTexts(dialog, {"comboBoxOpenHour", "comboBoxOpenMin", "comboBoxOpenAMPM"}), open);
    QCOMPARE(comboTexts(dialog, {"comboBoxCloseHour", "comboBoxCloseMin", "comboBoxCloseAMPM"}), close);
    QVERIFY(!dialog.findChild<QComboBox *>(QStringLiteral("comboBoxOpenHour"))->isEnabled());
    // The hours of submission 1 fall on the 10th in venue time, 23:07 UTC on the 9th plus ten
    // hours, yet the label shows the 9th. The date is thus not that of the opening hour.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelDate"))->text(), date);
    // Of the submissions used here, only that of venue 2 is expected to have the console
    // confirmation ticked.
    QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxConsoleNotSubmittedConfirmed"))->isChecked(),
             venue == 2);
}

void TestComplianceDlg::escapeIsIgnoredAndCloseWarnsNot()
{
    ComplianceDlg dialog(db, 1);
    ModalAnswerer answerer;
    bool stayedOpen = false;
    // Runs while exec() below is waiting, with the dialog as its widget. Escape and a direct
    // reject() are tried first and the result is noted; the click on Close then ends exec(), which
    // would otherwise not return.
    answerer.handle([&](QWidget *widget) {
        auto *checklist = qobject_cast<ComplianceDlg *>(widget);
        QTest::keyClick(checklist, Qt::Key_Escape);
        checklist->reject();
        stayedOpen = checklist->isVisible();
        button(*checklist, "pushButtonClose")->click();
    });
    dialog.exec();
    QVERIFY(stayedOpen);
    // The only window seen is the checklist itself. A warning on closing would add a second title.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Opening Compliance Checks")});
}

void TestComplianceDlg::unreadStoredSubmissionStaysAView_data()
{
    QTest::addColumn<int>("submission");
    QTest::addColumn<QString>("hiddenTable");
    QTest::addColumn<QString>("reason");
    // Neither the venue's current checklist nor another venue's submission stands in for the
    // submission asked for.
    QTest::newRow("submission not there") << 999 << QString()
                                          << "The compliance submission 999 could not be read: it is not there.";
    // Submission 3 exists, but for venue 2, while init() has made venue 1 current.
    QTest::newRow("another venue's submission") << 3 << QString()
                                                << "The compliance submission 3 could not be read: it is not there.";
    // The hidden table is reported by the server as not existing. The expected words start behind
    // the schema name, so they do not depend on what the test database is called.
    QTest::newRow("submission unreadable") << 1 << "ComplianceSubmission" << "ComplianceSubmission' doesn't exist";
    QTest::newRow("checklist unreadable") << 1 << "ComplianceQuestion" << "ComplianceQuestion' doesn't exist";
}

// A stored submission that could not be read is told once and shown as not read: nothing of
// today's form (date, hours, console state) stands in its place, and the view takes no new
// submission, whatever the user types or presses.
void TestComplianceDlg::unreadStoredSubmissionStaysAView()
{
    QFETCH(int, submission);
    QFETCH(QString, hiddenTable);
    QFETCH(QString, reason);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission");
    // Counted before anything is opened and compared after the typing, to show that no row was
    // added.
    const QVariant before = fixture.testDb.scalar(count);
    std::unique_ptr<ComplianceDlg> dialog;
    ModalAnswerer answerer;
    // Queued before the dialog is made, as the message opens inside the constructor.
    answerer.pressButton(QMessageBox::Ok);
    {
        // The table is hidden only while the dialog is built. Everything checked afterwards, the
        // refused certificate included, therefore comes from what the dialog remembers of its
        // failed load, not from a table still missing.
        std::unique_ptr<HiddenTable> hidden;
        if (!hiddenTable.isEmpty()) {
            hidden.reset(new HiddenTable(fixture.testDb, hiddenTable));
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->error()));
        }
        dialog.reset(new ComplianceDlg(db, submission));
    }
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Loading Questions")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QLatin1String("The compliance submission could not be read.")),
             qPrintable(answerer.seenTexts().value(0)));
    // The reason may stand in the message itself or in its details, so both are searched as one
    // text.
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.contains(reason), qPrintable(told));

    for (const char *name : {"pushButtonSubmitNoPrint", "pushButtonSubmitAndPrint", "pushButtonNonOperationalSession"})
        QVERIFY2(button(*dialog, name)->isHidden(), name);
    QVERIFY(!button(*dialog, "pushButtonClose")->isHidden());
    QVERIFY(questionTexts(*dialog).isEmpty());
    auto *manager = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"));
    auto *comments = dialog->findChild<QTextEdit *>(QStringLiteral("textEditAdditionalComments"));
    const QString notRead = TARNCommon::notReadText();
    QCOMPARE(manager->text(), notRead);
    QCOMPARE(comments->toPlainText(), notRead);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("labelDate"))->text(), notRead);
    const QStringList hourBoxes{"comboBoxOpenHour", "comboBoxOpenMin", "comboBoxOpenAMPM",
                                "comboBoxCloseHour", "comboBoxCloseMin", "comboBoxCloseAMPM"};
    for (const QString &name : hourBoxes) {
        // Read one box at a time, so that a failure points to a single box and not to a list of
        // six.
        QCOMPARE(comboTexts(*dialog, {name}), QStringList{notRead});
        QVERIFY2(!dialog->findChild<QComboBox *>(name)->isEnabled(), qPrintable(name));
    }
    QVERIFY(TARNCommon::isNotRead(dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxConsoleNotSubmittedConfirmed"))));

    // The user clicks into the manager and types: nothing changes, and nothing is filed.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Forgets the load message, so that the titles checked further down are those of the print
    // attempt alone.
    answerer.clearSeen();
    UserDuringWork::click(manager);
    QTest::keyClicks(manager, QStringLiteral("Kim"));
    QCOMPARE(manager->text(), notRead);
    QCOMPARE(fixture.testDb.scalar(count), before);
    // The dialog still names the submission it was asked for, although it could not read it; it
    // does not fall back to -1, the id of a new form.
    QCOMPARE(dialog->currentSubmissionId(), submission);

    // Its certificate is refused, not printed from another submission or none.
    OpenedUrlRecorder opened;
    // Another answer for another box: the print button is expected to open one more message.
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(button(*dialog, "pushButtonPrint"));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Report Not Made")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QLatin1String("The compliance submission could not be read")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(opened.urls().isEmpty());
}

void TestComplianceDlg::formErrorListsEachMissingItem_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<bool>("hours");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("errors");
    const QString noManager = QStringLiteral("You haven't specified the Manager on Duty");
    const QString noHours = QStringLiteral("You haven't set the Operating Hours");
    const QString notConfirmed = QStringLiteral(
        "You haven't confirmed acceptance of TARN Console Tablet not being submitted yet.");
    QTest::newRow("nothing filled") << "" << false << false
                                    << QStringList{noManager, noHours, notConfirmed};
    QTest::newRow("only manager missing") << "" << true << true << QStringList{noManager};
    QTest::newRow("only hours missing") << "Kim" << false << true << QStringList{noHours};
    QTest::newRow("only confirmation missing") << "Kim" << true << false << QStringList{notConfirmed};
}

void TestComplianceDlg::formErrorListsEachMissingItem()
{
    QFETCH(QString, manager);
    QFETCH(bool, hours);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, errors);
    std::unique_ptr<ComplianceDlg> dialog;
    {
        // Hiding this table and asking for no submission leaves the form editable, with its submit
        // buttons shown. A failed load of a given submission, as tested above, hides them.
        HiddenTable hidden(fixture.testDb, QStringLiteral("VenueComplianceQuestion"));
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        // Limited to this block, so the answerer of the load is gone before the one that checks
        // the form error is made.
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        dialog.reset(new ComplianceDlg(db, -1));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Loading Questions")});
    }
    QVERIFY(!button(*dialog, "pushButtonSubmitNoPrint")->isHidden());
    QVERIFY(questionTexts(*dialog).isEmpty());
    // For an empty manager this also wipes the "not read" mark, so the row tests a field that is
    // really blank. A field left with its mark is tested by unreadFieldsTakeANewSubmission().
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"))->setText(manager);
    if (hours)
        chooseHours(*dialog, QStringLiteral("10"), QStringLiteral("AM"), QStringLiteral("06"), QStringLiteral("PM"));
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxConsoleNotSubmittedConfirmed"))->setChecked(confirmed);

    const QVariant before = fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // Called directly rather than through a button, so the return value itself can be checked.
    QVERIFY(!dialog->validateAndSubmit());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Form Error")});
    // All missing items come in one message, in the order manager, hours, confirmation, with a
    // blank line between them.
    QCOMPARE(answerer.seenTexts().value(0), errors.join(QStringLiteral("\n\n")));
    QCOMPARE(fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission")), before);
}

// An editable form, as left by a failed load, for venue 3 (UTC+0).
static std::unique_ptr<ComplianceDlg> failedLoadForm(ComplianceTestFixture &fixture, Database *db)
{
    // A venue that cannot be made current fails the test here; the form is made all the same.
    QTest::qVerify(db->setVenueId(3), "db->setVenueId(3)", qPrintable(db->lastError), __FILE__, __LINE__);
    // QVERIFY returns without a value and so cannot stand in a function that returns one; hence
    // the plain qVerify() call above. The table is hidden only until this function returns: the
    // caller gets a form whose load failed but whose database works again. Venue 3 stays current
    // on db afterwards.
    HiddenTable hidden(fixture.testDb, QStringLiteral("VenueComplianceQuestion"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    return std::unique_ptr<ComplianceDlg>(new ComplianceDlg(db, -1));
}

// A checklist that could not be read says so where its questions would stand, and its
// certificate is not printed as if it had none.
void TestComplianceDlg::unreadChecklistIsMarkedAndNotPrinted()
{
    auto dialog = failedLoadForm(fixture, db);
    QWidget *area = dialog->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"));
    QStringList marks;
    // Every widget below the question area is asked, so a second mark, or the same one on a nested
    // widget, would fail the comparison with a list of one.
    for (QWidget *widget : area->findChildren<QWidget *>())
        if (!notReadMarkText(widget).isEmpty())
            marks << notReadMarkText(widget);
    QCOMPARE(marks, QStringList{QStringLiteral("The compliance checklist could not be read.")});
    // The submission's own fields say so too: a blank manager would pass for one not recorded.
    auto *manager = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"));
    auto *comments = dialog->findChild<QTextEdit *>(QStringLiteral("textEditAdditionalComments"));
    QCOMPARE(manager->text(), TARNCommon::notReadText());
    QCOMPARE(comments->toPlainText(), TARNCommon::notReadText());
    QVERIFY(TARNCommon::isNotRead(manager));
    QVERIFY(TARNCommon::isNotRead(comments));
    // The form around it still takes a new submission.
    QVERIFY(manager->isEnabled());
    QVERIFY(comments->isEnabled());

    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    button(*dialog, "pushButtonPrint")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Report Not Made")});
    QVERIFY(answerer.seenTexts().value(0).startsWith(QLatin1String("The compliance checklist could not be read")));
    QVERIFY(opened.urls().isEmpty());
}

void TestComplianceDlg::unreadFieldsTakeANewSubmission_data()
{
    QTest::addColumn<QString>("typedManager");
    QTest::addColumn<QString>("typedComments");
    QTest::addColumn<QString>("formError");
    // Manager and comments joined by "|"; empty when nothing may be stored.
    QTest::addColumn<QString>("stored");
    // The mark is no manager: the form says none was given, and stores nothing.
    QTest::newRow("manager left marked") << QString() << QString()
                                         << "You haven't specified the Manager on Duty" << QString();
    // What the user types over the mark is the new submission's; the comments, still marked,
    // are stored empty, not as the mark's words.
    QTest::newRow("manager typed over the mark") << "Kim Quill" << QString() << QString() << "Kim Quill|";
    QTest::newRow("both typed over the mark") << "Kim Quill" << "Wet floor" << QString() << "Kim Quill|Wet floor";
}

void TestComplianceDlg::unreadFieldsTakeANewSubmission()
{
    QFETCH(QString, typedManager);
    QFETCH(QString, typedComments);
    QFETCH(QString, formError);
    QFETCH(QString, stored);
    // Other tests store submissions for venue 3 as well, and the query at the end puts all rows of
    // the venue into one text.
    QVERIFY(fixture.testDb.execute(QStringLiteral("DELETE FROM ComplianceSubmission WHERE venueDbId = 3")));
    auto dialog = failedLoadForm(fixture, db);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Typed as a user does: the whole mark selected, then the new words over it.
    const auto typeOver = [](QWidget *field, const QString &text) {
        // An empty text means that the user leaves the field alone, mark and all.
        if (text.isEmpty())
            return;
        field->setFocus();
        // Selecting everything first makes the typed words replace the mark instead of being added
        // to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        // Inside a lambda, a failed QVERIFY leaves only the lambda. The test is recorded as failed
        // but goes on.
        QVERIFY(!TARNCommon::isNotRead(field));
    };
    typeOver(dialog->findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty")), typedManager);
    typeOver(dialog->findChild<QTextEdit *>(QStringLiteral("textEditAdditionalComments")), typedComments);
    chooseHours(*dialog, QStringLiteral("10"), QStringLiteral("AM"), QStringLiteral("06"), QStringLiteral("PM"));
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxConsoleNotSubmittedConfirmed"))->setChecked(true);

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    button(*dialog, "pushButtonSubmitNoPrint")->click();
    // A stored submission is followed by the "Compliance" message, a refused one by "Form Error";
    // in both cases it is the only box.
    QCOMPARE(answerer.seenTitles(), QStringList{formError.isEmpty() ? QStringLiteral("Compliance") : QStringLiteral("Form Error")});
    if (!formError.isEmpty())
        QCOMPARE(answerer.seenTexts().value(0), formError);
    // GROUP_CONCAT over no rows gives NULL, which reads as an empty string and matches the row
    // that stores nothing. IFNULL keeps a NULL comment apart from an empty one: "Kim Quill|" is
    // expected, and a NULL would read "Kim Quill|NULL".
    QCOMPARE(fixture.testDb.scalar(QStringLiteral(
                 "SELECT GROUP_CONCAT(managerOnDuty, '|', IFNULL(additionalComments, 'NULL')) FROM "
                 "ComplianceSubmission WHERE venueDbId = 3")).toString(),
             stored);
}

void TestComplianceDlg::goodSubmissionStoresItsRow()
{
    auto dialog = failedLoadForm(fixture, db);
    fillRequired(*dialog, QStringLiteral("Kim"), QStringLiteral("10"), QStringLiteral("06"));
    dialog->findChild<QTextEdit *>(QStringLiteral("textEditAdditionalComments"))->setPlainText(QStringLiteral("Wet floor"));

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    button(*dialog, "pushButtonSubmitNoPrint")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Compliance")});
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const int newId = dialog->currentSubmissionId();
    QVERIFY(newId > 14);
    // Venue 3 is at UTC+0 and the clock offset is 0, so the chosen 10 AM and 06 PM are stored
    // unshifted, as 10:00:00 and 18:00:00 of today.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // CONCAT_WS leaves out NULL values, so a missing hour would shorten the text and fail the
    // comparison. The submission time changes from run to run; only its being set is checked, as
    // the closing 1.
    QCOMPARE(fixture.testDb.scalar(QStringLiteral(
                 "SELECT CONCAT_WS('|', venueDbId, managerOnDuty, operationStartDateTimeUTC, "
                 "operationEndDateTimeUTC, additionalComments, submittedDateTimeUTC IS NOT NULL) "
                 "FROM ComplianceSubmission WHERE complianceSubmissionDbId = %1").arg(newId)).toString(),
             QStringLiteral("3|Kim|%1 10:00:00|%1 18:00:00|Wet floor|1").arg(today));
}

void TestComplianceDlg::refusedStoreKeepsTheForm_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::newRow("Submit (no print)") << "pushButtonSubmitNoPrint";
    QTest::newRow("Submit and Print") << "pushButtonSubmitAndPrint";
    QTest::newRow("Non Operational Day") << "pushButtonNonOperationalSession";
}

void TestComplianceDlg::refusedStoreKeepsTheForm()
{
    QFETCH(QString, buttonName);
    auto dialog = failedLoadForm(fixture, db);
    fillRequired(*dialog, QStringLiteral("Kim"), QStringLiteral("10"), QStringLiteral("06"));

    OpenedUrlRecorder opened;
    // Made after the form and dropped at the end of the test. Only inserts into this table fail,
    // so reading and counting still work.
    ComplianceTestFixture::RefusedInsert refused(fixture.testDb, QStringLiteral("ComplianceSubmission"));
    ModalAnswerer answerer;
    // The non-operational button asks for a name before it stores anything, so its answer is
    // queued ahead of the one for the error.
    if (buttonName == QLatin1String("pushButtonNonOperationalSession"))
        answerer.fillAndAccept(QStringLiteral("Kim"));
    answerer.pressButton(QMessageBox::Ok);
    dialog->show();
    dialog->findChild<QPushButton *>(buttonName)->click();

    // The last box is looked at, as the non-operational row sees the name prompt first.
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Error"));
    QVERIFY(answerer.seenTexts().last().startsWith(QLatin1String("Error adding data to database.\n")));
    QVERIFY(answerer.seenTexts().last().contains(QLatin1String("refused by test")));
    QVERIFY(dialog->isVisible());
    // Rejected is also the result of a dialog that has not finished yet, so it shows only that the
    // form was not accepted. That it is still open follows from isVisible().
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(dialog->currentSubmissionId(), -1);
    QVERIFY(opened.urls().isEmpty());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"))->text(), QStringLiteral("Kim"));
}

void TestComplianceDlg::submissionSavedDespiteALostAnswerIsNotStoredTwice_data()
{
    QTest::addColumn<QString>("changedComments");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("told");
    // Sent again as it was: the same submission, found and told.
    QTest::newRow("unchanged form") << QString() << "pushButtonSubmitNoPrint" << "Already Saved";
    // Corrected before sending again: the submission stored by the first press takes the
    // form's values, and the user is told that the first press had been saved too.
    QTest::newRow("comments changed") << "Mat by the exit is torn" << "pushButtonSubmitNoPrint"
                                      << "Earlier Submission Corrected";
    // The certificate printed after it shows what was stored last.
    QTest::newRow("comments changed, printed") << "Mat by the exit is torn"
                                               << "pushButtonSubmitAndPrint"
                                               << "Earlier Submission Corrected";
}

void TestComplianceDlg::submissionSavedDespiteALostAnswerIsNotStoredTwice()
{
    QFETCH(QString, changedComments);
    QFETCH(QString, buttonName);
    QFETCH(QString, told);
    // The three data rows use the same manager, and the queries below find their rows by that
    // name.
    QVERIFY(fixture.testDb.execute(QStringLiteral("DELETE FROM ComplianceSubmission WHERE managerOnDuty='Noor'")));
    ComplianceTestFixture::ThroughProxy through(fixture.testDb);
    QVERIFY(through.isOpen());
    MysqlDropProxy &proxy = through.proxy;
    // The dialog works through the proxy, while the checks use fixture.testDb, whose connection is
    // not the one cut. init() does not reach this second Database; failedLoadForm() makes venue 3
    // current on it.
    auto dialog = failedLoadForm(fixture, through.db.get());
    fillRequired(*dialog, QStringLiteral("Noor"), QStringLiteral("09"), QStringLiteral("05"));
    auto *comments = dialog->findChild<QTextEdit *>(QStringLiteral("textEditAdditionalComments"));
    comments->setPlainText(QStringLiteral("Slide checked"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Every submission of the form, id and comments, one after the other.
    const QString stored = QStringLiteral("SELECT GROUP_CONCAT(complianceSubmissionDbId, '|', "
                                          "additionalComments) FROM ComplianceSubmission WHERE "
                                          "managerOnDuty='Noor'");

    // The COMMIT reaches the server; its answer never comes back.
    proxy.dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
    // Two stored submissions would show in the query above as two entries joined by a comma, such
    // as "15|Slide checked,16|Slide checked", so comparing the one text also proves that there is
    // one row.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(button(*dialog, "pushButtonSubmitNoPrint"));
    // Without this check the test could pass although the COMMIT was never seen by the proxy and
    // nothing was lost.
    QVERIFY(proxy.hasDropped());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error")});
    QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("may have been saved")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(dialog->isVisible());
    // The row is there although the form reported an error: the server had carried out the COMMIT
    // before its answer was dropped.
    const QString firstStored = fixture.testDb.scalar(stored).toString();
    QVERIFY2(firstStored.endsWith(QLatin1String("|Slide checked")), qPrintable(firstStored));
    // Kept to show that the second press ends at the same row rather than at a new one with the
    // same words.
    const QString id = firstStored.section(QLatin1Char('|'), 0, 0);

    // Sent again later: the same submission, stored once, as the form shows it now.
    QTest::qWait(1100);
    // The wait above is longer than a second, so a time written to the second cannot be the same
    // for both presses; recognising the first submission must not depend on that.
    if (!changedComments.isEmpty())
        comments->setPlainText(changedComments);
    OpenedUrlRecorder opened;
    answerer.clearSeen();
    // Two boxes are expected now: what became of the first press, then the usual "Compliance"
    // message.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog->findChild<QPushButton *>(buttonName));
    QCOMPARE(answerer.seenTitles(), (QStringList{told, QStringLiteral("Compliance")}));
    QVERIFY2(answerer.seenTexts().value(0).contains(changedComments.isEmpty()
                                                        ? QStringLiteral("already saved")
                                                        : QStringLiteral("had been saved after all")),
             qPrintable(answerer.seenTexts().value(0)));
    const QString nowShown = changedComments.isEmpty() ? QStringLiteral("Slide checked") : changedComments;
    // The same id with the comments the form shows now, and no second entry.
    QCOMPARE(fixture.testDb.scalar(stored).toString(), id + QLatin1Char('|') + nowShown);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(QString::number(dialog->currentSubmissionId()), id);
    if (buttonName == QLatin1String("pushButtonSubmitAndPrint")) {
        QCOMPARE(opened.urls().size(), 1);
        const PrintedText text = PdfReadBack::printedText(opened.urls().first().toLocalFile());
        QVERIFY2(text.contains(changedComments), qPrintable(text.asRead()));
        QVERIFY2(!text.contains(QLatin1String("Slide checked")), qPrintable(text.asRead()));
    }
}

void TestComplianceDlg::hoursAreStoredOnTheClock_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("halfDay");
    QTest::addColumn<QString>("stored");
    // On the 12-hour clock 12 counts as 0 and PM adds 12: 12 AM is 0, 12 PM is 0 + 12 = 12, and 01
    // PM is 1 + 12 = 13. Simply adding 12 for PM would turn noon into 24.
    QTest::newRow("12 AM is midnight") << "12" << "AM" << "00:00:00";
    QTest::newRow("12 PM is noon") << "12" << "PM" << "12:00:00";
    QTest::newRow("1 PM") << "01" << "PM" << "13:00:00";
    QTest::newRow("1 AM") << "01" << "AM" << "01:00:00";
}

void TestComplianceDlg::hoursAreStoredOnTheClock()
{
    QFETCH(QString, hour);
    QFETCH(QString, halfDay);
    QFETCH(QString, stored);
    auto dialog = failedLoadForm(fixture, db);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"))->setText(QStringLiteral("Kim"));
    // Closing at 11 PM is later than every opening time in the table, the latest being 13:00, so
    // the hours are in order in each row.
    chooseHours(*dialog, hour, halfDay, QStringLiteral("11"), QStringLiteral("PM"));
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxConsoleNotSubmittedConfirmed"))->setChecked(true);
    // No answer is queued, as no message is expected on this path.
    ModalAnswerer answerer;
    QVERIFY(dialog->validateAndSubmit());
    const int id = dialog->currentSubmissionId();
    QCOMPARE(fixture.testDb.scalar(QStringLiteral("SELECT TIME(operationStartDateTimeUTC) FROM "
                                                  "ComplianceSubmission WHERE complianceSubmissionDbId = %1")
                                       .arg(id)).toString(),
             stored);
    // Read back in the view of a UTC+0 venue, the time reads as it was chosen.
    ComplianceDlg view(db, id);
    // The new dialog reads the stored row back. For midnight, 00:00:00 must become "12" and "AM"
    // again.
    QCOMPARE(comboTexts(view, {"comboBoxOpenHour", "comboBoxOpenAMPM"}), (QStringList{hour, halfDay}));
}

void TestComplianceDlg::nonOperationalDayStoresOnlyTheName()
{
    auto dialog = failedLoadForm(fixture, db);
    ModalAnswerer answerer;
    // Accepts the prompt with nothing typed. The refusal that follows is a second box and needs an
    // answer of its own.
    answerer.fillAndAccept(QString());
    answerer.pressButton(QMessageBox::Ok);
    button(*dialog, "pushButtonNonOperationalSession")->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Submitter Name", "TARN"}));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Submitter Name cannot be blank."));
    QCOMPARE(dialog->currentSubmissionId(), -1);

    answerer.clearSeen();
    answerer.fillAndAccept(QStringLiteral("Lee"));
    // The same dialog is used again: the refused blank name must leave the form ready for another
    // try.
    button(*dialog, "pushButtonNonOperationalSession")->click();
    // Filed without the submission warning.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Submitter Name")});
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // "Lee|none||0" reads as the name, no opening time, no console state and no answers. IFNULL
    // and COALESCE give the empty columns a text, as CONCAT_WS would otherwise drop a NULL and its
    // separator.
    QCOMPARE(fixture.testDb.scalar(QStringLiteral(
                 "SELECT CONCAT_WS('|', managerOnDuty, IFNULL(operationStartDateTimeUTC, 'none'), "
                 "COALESCE(tarnConsoleStateAtSubmission, ''), (SELECT COUNT(*) FROM ComplianceSubmissionResponse r "
                 "WHERE r.complianceSubmissionDbId = s.complianceSubmissionDbId)) FROM "
                 "ComplianceSubmission s WHERE complianceSubmissionDbId = %1")
                                       .arg(dialog->currentSubmissionId())).toString(),
             QStringLiteral("Lee|none||0"));
}

void TestComplianceDlg::certificateOfStoredSubmission()
{
    // Records the calls the printer makes instead of laying out pages, so order and arguments can
    // be compared exactly.
    RecordingReportFormatter formatter;
    ComplianceReportPrinter printer(db, &formatter);
    // read() has to succeed before anything is printed; printReport() works on what was read.
    QVERIFY2(printer.read(1), qPrintable(db->lastError));
    printer.printReport("/tmp/certificate.pdf");

    QCOMPARE(formatter.operations(),
             (QStringList{"begin", "addImageWithCaption", "addHeading2", "addParagraph", "addTable",
                          "addParagraph", "addHeading3", "addParagraph", "end"}));
    QCOMPARE(formatter.callsOf("addImageWithCaption").first().argument(1).toString(),
             QStringLiteral("Certificate of Compliance"));
    // The submitted time, not the updated one; the manager's name as text.
    QCOMPARE(formatter.callsOf("addHeading2").first().argument(0).toString(),
             QStringLiteral("Date: Mon 09 Mar 2026 @ 21:05&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                            "Manager on Duty: Mia &lt;Manager&gt;"));
    const QList<QStringList> cells = RecordingReportFormatter::cellTexts(formatter.tables().first());
    // The certificate gives the exact minute: 23:07 UTC on the 9th plus ten hours is 9:07 AM on
    // the 10th. The dialog, whose minute box cannot show it, stays at "00".
    QCOMPARE(cells.mid(0, 2),
             (QList<QStringList>{{"Opening Time", "10/03/2026 9:07 AM", "KX_MERGE_CELL_ROW_KEYWORD"},
                                 {"Closing Time", "10/03/2026 6:00 PM", "KX_MERGE_CELL_ROW_KEYWORD"}}));
    // Every page, the page-1 question and labels included, in page order.
    QStringList questions;
    // Skips the two rows of hours; each row left starts with its question.
    for (const QStringList &row : cells.mid(2))
        questions << row.first();
    QCOMPARE(questions, (QStringList{"Front door unlocked?", "Safety", "Fire exits clear?", "Blowers on",
                                     "Number of staff", "First aid notes", "Odd one", "Toilets clean?",
                                     "Notes &lt;b&gt;bold&lt;/b&gt;"}));
    // Row 4 follows from two rows of hours, then "Front door unlocked?" and "Safety".
    QCOMPARE(cells.at(4), (QStringList{"Fire exits clear?", "No", "blocked"}));
    QCOMPARE(formatter.callsOf("addParagraph").last().argument(0).toString(), QStringLiteral("All good"));
}

void TestComplianceDlg::certificateOfNonOperationalDay()
{
    RecordingReportFormatter formatter;
    ComplianceReportPrinter printer(db, &formatter);
    QVERIFY2(printer.read(2), qPrintable(db->lastError));
    printer.buildComplianceCertificate();
    // The table ends after the two hours, which are blank: a non-operational day lists no
    // questions.
    QCOMPARE(RecordingReportFormatter::cellTexts(formatter.tables().first()),
             (QList<QStringList>{{"Opening Time", "", "KX_MERGE_CELL_ROW_KEYWORD"},
                                 {"Closing Time", "", "KX_MERGE_CELL_ROW_KEYWORD"}}));
    QVERIFY(formatter.callsOf("addHeading2").first().argument(0).toString().startsWith(
        QLatin1String("Date: Sun 08 Mar 2026 @ 02:00")));

    // A submission that could not be read makes no certificate, not even its head, nor one of
    // the submission read before: the failure says why.
    RecordingReportFormatter nothing;
    ComplianceReportPrinter failing(db, &nothing);
    // A good read first, so that the printer holds a submission which the failed read after it
    // must not leave behind.
    QVERIFY2(failing.read(1), qPrintable(db->lastError));
    {
        HiddenTable hidden(fixture.testDb, QStringLiteral("ComplianceSubmission"));
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        QVERIFY(!failing.read(1));
    }
    QVERIFY2(db->lastError.contains(QLatin1String("ComplianceSubmission' doesn't exist")), qPrintable(db->lastError));
    // The table is back by now, so an empty record can only come from the failed read. Both ways
    // of starting a certificate are tried.
    failing.buildComplianceCertificate();
    failing.printReport("/tmp/certificate.pdf");
    QCOMPARE(nothing.operations(), QStringList());
}

void TestComplianceDlg::printedCertificateReadsBack()
{
    OpenedUrlRecorder opened;
    ComplianceDlg dialog(db, 1);
    button(dialog, "pushButtonPrint")->click();
    QCOMPARE(opened.urls().size(), 1);
    const QString file = opened.urls().first().toLocalFile();
    // The name carries only the day, so a second certificate of the same day goes by the same
    // name.
    QCOMPARE(QFileInfo(file).fileName(),
             QStringLiteral("complianceCertificate_%1.pdf").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    const PrintedText text = PdfReadBack::printedText(file);
    // pdftotext writes the "fi" ligature of the PDF's font as one character.
    QVERIFY2(text.contains(QLatin1String("cate of Compliance")), qPrintable(text.asRead()));
    QVERIFY(text.contains(QLatin1String("exits clear?")));
    // The heading is handed over with its brackets escaped, as "&lt;Manager&gt;"; on paper they
    // must be brackets again.
    QVERIFY(text.contains(QLatin1String("<Manager>")));
}

void TestComplianceDlg::unreadSubmissionMakesNoCertificate_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the submission") << "ComplianceSubmission";
    QTest::newRow("its answers") << "ComplianceSubmissionResponse";
}

// The certificate reads the submission again: when that read fails, the failure is told once,
// with the database's words, and no certificate is made; the day's earlier one stays as it was.
void TestComplianceDlg::unreadSubmissionMakesNoCertificate()
{
    QFETCH(QString, table);
    OpenedUrlRecorder opened;
    ComplianceDlg dialog(db, 1);
    // Makes the day's earlier certificate while the submission can still be read. Its bytes are
    // kept, as a second print would use the same file name.
    button(dialog, "pushButtonPrint")->click();
    QCOMPARE(opened.urls().size(), 1);
    const QString earlier = opened.urls().first().toLocalFile();
    QFile earlierFile(earlier);
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray earlierBytes = earlierFile.readAll();
    earlierFile.close();
    QVERIFY(!earlierBytes.isEmpty());

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    {
        // Hidden only around the second click. The dialog itself was filled before, so what fails
        // is the read made for the certificate.
        HiddenTable hidden(fixture.testDb, table);
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        button(dialog, "pushButtonPrint")->click();
    }
    // Another title than "Report Not Made", which is shown when the dialog had already failed to
    // load.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Certificate Not Printed")});
    QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QLatin1String("The compliance submission could not be read.")),
             qPrintable(answerer.seenTexts().value(0)));
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.contains(table + QLatin1String("' doesn't exist")), qPrintable(told));
    // Still the one file from the first click: the failed certificate was not opened.
    QCOMPARE(opened.urls().size(), 1);
    // The file was closed after the first reading and is opened afresh, so these are the bytes on
    // disk now.
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    QCOMPARE(earlierFile.readAll(), earlierBytes);
}

// Submit and Print stores the submission, then reads it for its certificate: when that read
// fails, the submission stays stored, the failure is told and no certificate is made.
void TestComplianceDlg::submittedButUnreadCertificateIsTold()
{
    ComplianceTestFixture::ThroughProxy through(fixture.testDb);
    QVERIFY(through.isOpen());
    MysqlDropProxy &proxy = through.proxy;
    auto dialog = failedLoadForm(fixture, through.db.get());
    fillRequired(*dialog, QStringLiteral("Kim"), QStringLiteral("10"), QStringLiteral("06"));

    // The first read of a submission after the form was made is the certificate's.
    proxy.reset();
    // Set after the form is made, so the reads of its load do not use up the one failure. The rule
    // looks at the kind of statement and its table, not at the exact columns.
    proxy.failAt(
        [](const MysqlDropProxy::Command &command) {
            // The read may arrive as a prepared statement being executed or as a plain query; both
            // count.
            return (command.description == QLatin1String("execute") || command.description.startsWith(QLatin1String("query:")))
                   && StatementSummary(command.statement).text() == QLatin1String("SELECT FROM ComplianceSubmission");
        },
        1, {1146, "42S02", QStringLiteral("Submission unreadable for the test")});
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    button(*dialog, "pushButtonSubmitAndPrint")->click();
    QVERIFY(proxy.hasFailed());
    // The failed certificate is told first, then the submission is confirmed as usual.
    QCOMPARE(answerer.seenTitles(), (QStringList{"Certificate Not Printed", "Compliance"}));
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.contains(QLatin1String("Submission unreadable for the test")), qPrintable(told));
    QVERIFY(opened.urls().isEmpty());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Read over the direct connection, so the proxy has no part in the proof that the row is
    // stored.
    QCOMPARE(fixture.testDb.scalar(QStringLiteral("SELECT managerOnDuty FROM ComplianceSubmission WHERE "
                                                  "complianceSubmissionDbId = %1")
                                       .arg(dialog->currentSubmissionId())).toString(),
             QStringLiteral("Kim"));
}

void TestComplianceDlg::helpers()
{
    const QDateTime start(QDate(2026, 3, 9), QTime(23, 7), Qt::UTC);
    // 9.5 hours are 9 hours 30 minutes: 23:07 passes midnight and becomes 08:37 on the next day.
    QCOMPARE(addHours(start, 9.5), QDateTime(QDate(2026, 3, 10), QTime(8, 37), Qt::UTC));
    // -0.0001 hours are -0.36 seconds, which must come out as no change and not as a second less.
    QCOMPARE(addHours(start, -0.0001), start.addSecs(0));
    // An invalid time stays invalid instead of turning into some date.
    QVERIFY(!addHours(QDateTime(), 10).isValid());
    QCOMPARE(htmlToPlainText(QStringLiteral("<p>a &amp; <b>b</b></p>")), QStringLiteral("a & b"));
}

void TestComplianceDlg::noControlCutOff()
{
    ComplianceDlg dialog(db, 1);
    dialog.show();
    // The sizes of the controls are settled only once the window is laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// Parramatta answers with Penrith's checklist copied over its own: the copy switched its own
// questions off and added Penrith's, two of which it had already. The view and the
// certificate show each question of the submission once.
void TestComplianceDlg::copiedChecklistShowsEachQuestionOnce()
{
    // Clears up in its destructor, so it also runs when a check below fails and leaves the test.
    // It is made before the first INSERT, so a set-up that stops halfway is removed too.
    struct Parramatta
    {
        TestDatabase &testDb;
        ~Parramatta()
        {
            // The rows that refer to the venue go first and the venue itself last.
            testDb.execute(QStringLiteral(
                "DELETE FROM ComplianceSubmissionResponse WHERE venueDbId = 5;\n"
                "DELETE FROM ComplianceSubmission WHERE venueDbId = 5;\n"
                "DELETE FROM VenueComplianceQuestion WHERE venueDbId = 5;\n"
                "DELETE FROM Venue WHERE venueDbId = 5"));
        }
    } parramatta{fixture.testDb};
    // Questions 3 and 4 are the two that both venues have: after the copy they stand twice in the
    // venue's list, once switched off and once added.
    QVERIFY(fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Venue (venueDbId, name, country, gmtOffsetHours) VALUES "
        "(5, 'Parramatta', 'Australia', 10);\n"
        "INSERT INTO VenueComplianceQuestion (venueDbId, complianceQuestionDbId, sortOrder, enabled) "
        "VALUES (5, 3, 1, 1), (5, 4, 2, 1)")));
    db->copyVenueCompliance(1, 5);
    QVERIFY2(db->lastError.isEmpty(), qPrintable(db->lastError));
    // One answer for each of the questions 1 to 9, those on all three pages. Written directly, so
    // the test does not depend on the form for storing them.
    QVERIFY(fixture.testDb.execute(QStringLiteral(
        "INSERT INTO ComplianceSubmission (complianceSubmissionDbId, venueDbId, managerOnDuty, "
        "tarnConsoleStateAtSubmission, updatedDateTimeUTC, submittedDateTimeUTC) VALUES "
        "(50, 5, 'Pat', 'Completed', '2026-03-11 21:00:00', '2026-03-11 21:05:00');\n"
        "INSERT INTO ComplianceSubmissionResponse (venueDbId, complianceSubmissionDbId, "
        "complianceQuestionDbId, response, responseComments) VALUES "
        "(5, 50, 1, 'Yes', ''), (5, 50, 2, '', ''), (5, 50, 3, 'Yes', 'clear'), "
        "(5, 50, 4, 'CHECKED', ''), (5, 50, 5, '6', ''), (5, 50, 6, '', 'none used'), "
        "(5, 50, 7, 'CHECKED', ''), (5, 50, 8, '', ''), (5, 50, 9, '', 'ok')")));
    QVERIFY(db->setVenueId(5));

    OpenedUrlRecorder opened;
    ComplianceDlg dialog(db, 50);
    // The switched-off rows must not show: read along with the copies, they would list "Fire exits
    // clear?" and "Blowers on" twice.
    QCOMPARE(questionTexts(dialog),
             (QStringList{"Safety", "Fire exits clear?", "Blowers on", "Number of staff",
                          "First aid notes", "Odd one"}));
    button(dialog, "pushButtonPrint")->click();
    QCOMPARE(opened.urls().size(), 1);
    // The printed words read as one text, wherever the lines break.
    QStringList words;
    // The words are joined by single spaces, so a question broken over two lines is still found as
    // one phrase.
    for (const PdfWord &word : PdfReadBack::words(opened.urls().first().toLocalFile()))
        words << word.text;
    const QString printed = words.join(QLatin1Char(' '));
    // A count of exactly 1 fails for a question printed twice and also for one left out.
    for (const char *question : {"exits clear?", "Blowers on", "First aid notes", "Toilets clean?"})
        QVERIFY2(printed.count(QLatin1String(question)) == 1, qPrintable(question + (": " + printed)));
}

// The moc output has to be included below because the Q_OBJECT class is declared in a .cpp file
// and not in a header.
TARN_TEST_MAIN(TestComplianceDlg)
#include "tst_ComplianceDlg.moc"
