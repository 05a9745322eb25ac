/*
 * Checks the compliance calls of Database against a real test database. One Database object is
 * opened for the whole class and shared by the tests through m_db, together with its venueId and
 * lastError, so init() puts both back and reloads the tables before a test or data row starts. The
 * tests arrange their rows with SQL that bypasses Database, call submitCompliance,
 * getComplianceQuestions or lookupPlaygroundSupervisors, and then compare the stored rows, the
 * filled records and the error text. Failures come from an injected error on INSERT, a deleted
 * venue, an id that does not fit the venue, or a renamed column, and cleanup() or the test itself
 * undoes the ones that reloading the rows would not.
 */
#include "CodePlaces.h"
#include "DatabaseTestFixture.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

#include <algorithm>

// The compliance checklist: storing a submission with its answers, reading the checklist
// with a submission's answers, and today's playground supervisors.
class TestDatabaseCompliance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the private slots in the order declared here, and a slot ending in _data
    // supplies the rows for the slot of the same name without that ending. Renaming one of a pair
    // means renaming both.
    void submitComplianceStoresSubmissionAndAnswers();
    void submitComplianceWithoutAnswersOrSubmittedTime();
    void submitComplianceFailureWritesNothing_data();
    void submitComplianceFailureWritesNothing();
    void submitComplianceForVenueGoneWritesNothing();

    void questionsWithoutSubmissionAreTheCurrentOnes();
    void todaysSubmissionIsFoundByLastUpdate_data();
    void todaysSubmissionIsFoundByLastUpdate();
    void storedSubmissionGivesOnlyAnsweredQuestions();
    void storedSubmissionNotOfTheVenueIsNotRead_data();
    void storedSubmissionNotOfTheVenueIsNotRead();
    void questionsFailedQuery_data();
    void questionsFailedQuery();
    void copiedChecklistGivesEachQuestionOnce_data();
    void copiedChecklistGivesEachQuestionOnce();

    void supervisorsFromTodaysSubmission();
    void supervisorsWithoutSubmission();
    void supervisorsReportFailedRead();

private:
    static ComplianceResponseRecord answer(int questionId, const QString &response,
                                           const QString &comments);
    static QDateTime utc(const QString &text);
    // A stored submission of the venue, last updated at updatedLocal (this computer's clock).
    int insertSubmission(int venue, const QDateTime &updatedLocal, const QString &manager);
    void insertAnswer(int venue, int submission, int question, const QString &response,
                      const QString &comments);

    // The fixture is declared before the Database it opens: members are destroyed in reverse
    // order, so m_db goes first while the fixture still exists.
    DatabaseTestFixture m_fixture;
    std::unique_ptr<Database> m_db;
};

namespace {
// The two ids also stand as plain 5 and 6 in the SQL of init() and in expected texts such as
// "5|%1|%2", so a new value has to be put there too.
const int kVenue = 5;
const int kOtherVenue = 6;
} // namespace

ComplianceResponseRecord TestDatabaseCompliance::answer(int questionId, const QString &response,
                                                        const QString &comments)
{
    ComplianceResponseRecord record;
    record.complianceQuestionDbId = questionId;
    record.response = response;
    record.responseComments = comments;
    return record;
}

// fromString reads a text without an offset as local time. setTimeSpec then relabels it as UTC
// without moving the clock: 21:00 stays 21:00, whereas a conversion with toUTC() would shift it by
// this computer's offset and the stored times would not match the expected ones.
QDateTime TestDatabaseCompliance::utc(const QString &text)
{
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    dateTime.setTimeSpec(Qt::UTC);
    return dateTime;
}

// Returns the key the database gave the new row, or -1 when the insert failed.
int TestDatabaseCompliance::insertSubmission(int venue, const QDateTime &updatedLocal,
                                             const QString &manager)
{
    QSqlQuery query(m_fixture.testDb.connection(QStringLiteral("fixture-check")));
    query.prepare(QStringLiteral("INSERT INTO ComplianceSubmission (venueDbId, managerOnDuty, "
                                 "tarnConsoleStateAtSubmission, updatedDateTimeUTC, "
                                 "submittedDateTimeUTC) VALUES (?, ?, 'Completed', ?, ?)"));
    query.addBindValue(venue);
    query.addBindValue(manager);
    // The same time goes into the updated and the submitted column, so a submission made here
    // counts as submitted; todaysSubmissionIsFoundByLastUpdate relies on that when it expects a
    // valid submitted time.
    query.addBindValue(updatedLocal);
    query.addBindValue(updatedLocal);
    return query.exec() ? query.lastInsertId().toInt() : -1;
}

void TestDatabaseCompliance::insertAnswer(int venue, int submission, int question,
                                          const QString &response, const QString &comments)
{
    QSqlQuery query(m_fixture.testDb.connection(QStringLiteral("fixture-check")));
    query.prepare(QStringLiteral("INSERT INTO ComplianceSubmissionResponse (venueDbId, "
                                 "complianceSubmissionDbId, complianceQuestionDbId, response, "
                                 "responseComments) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(venue);
    query.addBindValue(submission);
    query.addBindValue(question);
    query.addBindValue(response);
    query.addBindValue(comments);
    // A failed QVERIFY2 returns from this helper only. The calling test is marked as failed but
    // runs on, so further failures after this one may just be its consequences.
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

void TestDatabaseCompliance::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    // Opening once for all tests means that whatever a test leaves in the object is seen by the
    // next one, unless init() resets it.
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

// Qt Test calls this before each test function and again before each data row. The DELETEs do not
// restart the automatic keys, which is why tests compare with the id a call returned and not with
// fixed submission ids. INSERT IGNORE brings venue 5 back after the test that deletes it and
// leaves an existing venue row alone.
void TestDatabaseCompliance::init()
{
    // Local clock equals UTC here, so "today" is this computer's calendar day.
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    // The compliance calls take the venue from this member and not as an argument.
    // supervisorsWithoutSubmission sets it to another id, so it has to be put back for the tests
    // that follow.
    m_db->venueId = kVenue;
    m_db->lastError.clear();
    // Questions: page 2 before page 1 in id order, so the ordering shows; 4 is disabled,
    // 5 removed, 6 to be removed in the future, 7 and 8 belong to the other venue only.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(R"SQL(
DELETE FROM ComplianceSubmissionResponse;
DELETE FROM ComplianceSubmission;
DELETE FROM VenueComplianceQuestion;
DELETE FROM ComplianceQuestion;
INSERT IGNORE INTO Venue (venueDbId, name) VALUES (5, 'Venue Five'), (6, 'Venue Six');
INSERT INTO ComplianceQuestion (complianceQuestionDbId, questionText, responseFormat, pageNumber,
    dateTimeUTCAdded, dateTimeUTCRemoved) VALUES
  (1, 'Playground Supervisor (Morning)', 'TEXT', 2, '2020-01-01', NULL),
  (2, 'Playground Supervisor (Afternoon)', 'TEXT', 2, '2020-01-01', NULL),
  (3, 'Exits clear?', 'YES_NO', 1, '2020-01-01', NULL),
  (4, 'Disabled check', 'CHECK', 1, '2020-01-01', NULL),
  (5, 'Removed question', 'YES_NO', 1, '2020-01-01', '2021-01-01'),
  (6, 'Leaving soon', 'NUMBER_people', 1, '2020-01-01', UTC_TIMESTAMP() + INTERVAL 1 DAY),
  (7, 'playground supervisor morning', 'TEXT', 1, '2020-01-01', NULL);
INSERT INTO VenueComplianceQuestion (venueDbId, complianceQuestionDbId, sortOrder, enabled) VALUES
  (5, 1, 1, 1), (5, 2, 2, 1), (5, 3, 3, 1), (5, 4, 1, 0), (5, 5, 2, 1), (5, 6, 4, 1),
  (6, 7, 1, 1), (6, 3, 2, 1)
)SQL")));
}

void TestDatabaseCompliance::cleanup()
{
    // Done here and not at the end of the test, because a failing QVERIFY leaves the test at once;
    // an injected failure left in place would then break the inserts of later tests.
    m_fixture.clearInjectedFailure();
}

void TestDatabaseCompliance::submitComplianceStoresSubmissionAndAnswers()
{
    ComplianceSubmissionRecord submission;
    // The apostrophe here and the markup in the additional comments must come back character for
    // character: neither may end the SQL text early or be escaped in the stored value. The four
    // times all differ, so that a swapped pair of columns would show.
    submission.managerOnDuty = QStringLiteral("Mia O'Brien");
    submission.tarnConsoleStateAtSubmission = QStringLiteral("Completed");
    submission.operationStartDateTimeUTC = utc(QStringLiteral("2024-03-01T21:00:00"));
    submission.operationEndDateTimeUTC = utc(QStringLiteral("2024-03-02T07:30:00"));
    submission.additionalComments = QStringLiteral("<b>All good</b>");
    submission.updatedDateTimeUTC = utc(QStringLiteral("2024-03-01T20:15:00"));
    submission.submittedDateTimeUTC = utc(QStringLiteral("2024-03-01T20:16:00"));
    // Twelve answers go in one statement, in list order.
    for (int i = 0; i < 12; ++i)
        submission.responses.append(answer(100 + (i * 7) % 12, QStringLiteral("Yes %1").arg(i),
                                           QStringLiteral("note %1").arg(i)));
    // A successful call has to clear an error left by an earlier one; without this text the check
    // for an empty lastError would pass even if the call did not touch it.
    m_db->lastError = QStringLiteral("earlier failure of another operation");

    int id = -1;
    QVERIFY(m_db->submitCompliance(submission, id));
    QVERIFY(m_db->lastError.isEmpty());
    QVERIFY(id > 0);

    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT complianceSubmissionDbId, venueDbId, managerOnDuty, "
                 "tarnConsoleStateAtSubmission, "
                 "operationStartDateTimeUTC, operationEndDateTimeUTC, additionalComments, "
                 "updatedDateTimeUTC, submittedDateTimeUTC FROM ComplianceSubmission")),
             QStringList{QStringLiteral(
                             "%1|5|Mia O'Brien|Completed|2024-03-01 21:00:00|2024-03-02 07:30:00|"
                             "<b>All good</b>|2024-03-01 20:15:00|2024-03-01 20:16:00")
                             .arg(id)});
    // The question ids run 100, 107, 102, 109, 104, 111, 106, 101, 108, 103, 110, 105. They are
    // all different because 7 and 12 share no factor, and they are not ascending, so answers
    // stored in order of question id instead of list order would fail the comparison.
    QStringList expectedAnswers;
    for (int i = 0; i < 12; ++i)
        expectedAnswers.append(
            QStringLiteral("5|%1|%2|Yes %3|note %3").arg(id).arg(100 + (i * 7) % 12).arg(i));
    // Sorting by the row's own key gives the order of insertion; without ORDER BY the server may
    // return the rows in any order.
    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT venueDbId, complianceSubmissionDbId, complianceQuestionDbId, response, "
                 "responseComments FROM ComplianceSubmissionResponse ORDER BY "
                 "complianceSubmissionResponseDbId")),
             expectedAnswers);
}

void TestDatabaseCompliance::submitComplianceWithoutAnswersOrSubmittedTime()
{
    // A day on which the venue does not operate: the submitter's name, the two times, an
    // empty console state and no answers.
    ComplianceSubmissionRecord submission;
    submission.managerOnDuty = QStringLiteral("Closed by Sam");
    submission.tarnConsoleStateAtSubmission = QStringLiteral("");
    submission.operationStartDateTimeUTC = utc(QStringLiteral("2024-03-01T00:00:00"));
    submission.updatedDateTimeUTC = utc(QStringLiteral("2024-03-01T00:05:00"));
    int id = -1;
    QVERIFY2(m_db->submitCompliance(submission, id), qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.isEmpty());
    // The expected row has two kinds of blank: the console state shows as nothing between the
    // bars, while the submitted time, which was not set, must be stored as SQL NULL and is printed
    // as the word NULL.
    QCOMPARE(m_fixture.rows(QStringLiteral(
                 "SELECT complianceSubmissionDbId, managerOnDuty, tarnConsoleStateAtSubmission, "
                 "submittedDateTimeUTC FROM ComplianceSubmission")),
             QStringList{QStringLiteral("%1|Closed by Sam||NULL").arg(id)});
    // An INSERT with a list of rows needs at least one row, so a submission without answers is a
    // case of its own: the call has to succeed and leave the answer table empty.
    QCOMPARE(
        m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmissionResponse"))
            .toInt(),
        0);
}

// The two rows fail at different depths: the first before anything is written, the second between
// the two inserts, where only a rollback can leave both tables empty.
void TestDatabaseCompliance::submitComplianceFailureWritesNothing_data()
{
    QTest::addColumn<QString>("failingTable");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("submission insert fails")
        << QStringLiteral("ComplianceSubmission")
        << QStringLiteral("\nError adding to Compliance Submission.\nError is injected failure");
    // The submission row was already written: the transaction takes it back.
    QTest::newRow("answers insert fails")
        << QStringLiteral("ComplianceSubmissionResponse")
        << QStringLiteral(
               "\nError adding to Compliance Submission Response.\nError is injected failure");
}

void TestDatabaseCompliance::submitComplianceFailureWritesNothing()
{
    QFETCH(QString, failingTable);
    QFETCH(QString, expectedText);
    // Only INSERTs into the named table fail, so with the answers table named the submission row
    // itself still goes in first.
    m_fixture.injectFailure(failingTable, QStringLiteral("INSERT"));

    ComplianceSubmissionRecord submission;
    submission.managerOnDuty = QStringLiteral("Mia");
    submission.tarnConsoleStateAtSubmission = QStringLiteral("Pre-use");
    submission.updatedDateTimeUTC = utc(QStringLiteral("2024-03-01T20:15:00"));
    submission.responses << answer(1, QStringLiteral("Yes"), QString())
                         << answer(3, QStringLiteral("No"), QStringLiteral("x"));
    // A value the database would not hand out here, so that the check below can tell an id left
    // alone from one that was set to 0, to -1 or to the key of the row taken back.
    int id = 777;
    QVERIFY(!m_db->submitCompliance(submission, id));
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::submitCompliance->")),
             qPrintable(m_db->lastError));
    // This text is what tells the two cases apart. The check for the statement below cannot do it
    // alone, because "INSERT INTO ComplianceSubmission" is also how the statement for the answers
    // table begins; here the full stop after the name settles it.
    QVERIFY2(m_db->lastError.contains(expectedText), qPrintable(m_db->lastError));
    // The executed statement with its values ends the text.
    QVERIFY(m_db->lastError.contains(QStringLiteral("INSERT INTO ") + failingTable));
    QCOMPARE(id, 777);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission"))
                 .toInt(),
             0);
    QCOMPARE(
        m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmissionResponse"))
            .toInt(),
        0);
}

// A venue deleted since it was chosen: a submission stored for it would belong to no venue.
void TestDatabaseCompliance::submitComplianceForVenueGoneWritesNothing()
{
    // Only the venue row goes. m_db still has venueId 5 and the checklist rows of the venue are
    // not touched by this statement, as when the venue disappears while someone is filling in the
    // form.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM Venue WHERE venueDbId=5")));
    ComplianceSubmissionRecord submission;
    submission.managerOnDuty = QStringLiteral("Mia");
    submission.tarnConsoleStateAtSubmission = QStringLiteral("Pre-use");
    submission.updatedDateTimeUTC = utc(QStringLiteral("2024-03-01T20:15:00"));
    submission.responses << answer(1, QStringLiteral("Yes"), QString());
    int id = 777;
    QVERIFY(!m_db->submitCompliance(submission, id));
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::submitCompliance->")),
             qPrintable(m_db->lastError));
    // The error names the venue by its id, which shows that the missing venue was noticed as such
    // and not as some other failed insert.
    QVERIFY2(m_db->lastError.contains(QStringLiteral("The venue 5 could not be read: it is not there.")),
             qPrintable(m_db->lastError));
    QCOMPARE(id, 777);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmission")).toInt(), 0);
    QCOMPARE(m_fixture.testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ComplianceSubmissionResponse")).toInt(),
             0);
}

void TestDatabaseCompliance::questionsWithoutSubmissionAreTheCurrentOnes()
{
    QList<ComplianceQuestionRecord> questions;
    questions.append(ComplianceQuestionRecord()); // emptied first
    ComplianceSubmissionRecord submission;
    submission.managerOnDuty = QStringLiteral("as passed");
    // Must exist before the call, since it can only collect messages logged while it is alive. The
    // driver reports a wrong column index as a log message and not as a failed read, so the return
    // value would not reveal it.
    const LogCapture log;
    // With -1 no particular submission is asked for and today's is looked up. init() has emptied
    // the table, so none is found and the venue's current checklist is returned instead.
    QVERIFY(m_db->getComplianceQuestions(&questions, -1, &submission));
    // Every column read is one the statement selects: the driver warns of any other.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QStringLiteral("out of range")), qPrintable(line));

    // Page 1 by sort order (disabled included, removed left out, future removal kept),
    // then page 2.
    QStringList read;
    for (const ComplianceQuestionRecord &question : qAsConst(questions))
        read.append(QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(question.complianceQuestionDbId)
                        .arg(question.questionText, question.responseFormat)
                        .arg(question.enabled)
                        .arg(question.pageNumber));
    // The order is page first, then sortOrder. On page 1 the questions 4, 3 and 6 have sortOrder
    // 1, 3 and 4, and question 5 with sortOrder 2 is left out as removed. Questions 1 and 2 start
    // again at 1 and 2 on page 2, so sorting by sortOrder alone would mix them in with page 1.
    QCOMPARE(read,
             (QStringList{QStringLiteral("4|Disabled check|CHECK|0|1"),
                          QStringLiteral("3|Exits clear?|YES_NO|1|1"),
                          QStringLiteral("6|Leaving soon|NUMBER_people|1|1"),
                          QStringLiteral("1|Playground Supervisor (Morning)|TEXT|1|2"),
                          QStringLiteral("2|Playground Supervisor (Afternoon)|TEXT|1|2")}));
    // Finding no submission is a success and must not blank the caller's record.
    QCOMPARE(submission.managerOnDuty, QStringLiteral("as passed"));
    QVERIFY(!submission.submittedDateTimeUTC.isValid());
    QVERIFY(submission.responses.isEmpty());
}

void TestDatabaseCompliance::todaysSubmissionIsFoundByLastUpdate_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("found");
    QTest::newRow("updated today") << 0 << true;
    QTest::newRow("updated yesterday") << 1 << false;
}

// The candidates are 11:00 today, noon today or yesterday, and 12:10 today for the other venue.
// With daysAgo 0 the noon row wins over 11:00; with daysAgo 1 it drops out and the 11:00 row is
// the answer.
void TestDatabaseCompliance::todaysSubmissionIsFoundByLastUpdate()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, found);
    // Noon leaves room on both sides: taking off an hour or adding ten minutes stays on the same
    // calendar day, whatever the time at which the test runs.
    const QDateTime noonToday(QDate::currentDate(), QTime(12, 0));
    insertSubmission(kVenue, noonToday.addSecs(-3600), QStringLiteral("Older today"));
    // Inserted after the 11:00 row even when it is dated yesterday, so it has the higher key.
    // Picking the highest key instead of the last update would fail the second data row.
    const int latest
        = insertSubmission(kVenue, noonToday.addDays(-daysAgo), QStringLiteral("Latest"));
    // Updated later than both rows of the venue, so it would be chosen if the venue were left out
    // of the lookup.
    insertSubmission(kOtherVenue, noonToday.addSecs(600), QStringLiteral("Other venue"));
    insertAnswer(kVenue, latest, 3, QStringLiteral("Yes"), QStringLiteral("checked"));

    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
    QVERIFY(m_db->getComplianceQuestions(&questions, -1, &submission));
    QCOMPARE(submission.managerOnDuty,
             found ? QStringLiteral("Latest") : QStringLiteral("Older today"));
    QCOMPARE(submission.tarnConsoleStateAtSubmission, QStringLiteral("Completed"));
    QVERIFY(submission.submittedDateTimeUTC.isValid());
    // Once a submission is found, only the questions it answers are returned: question 3 alone,
    // not the five of the current checklist.
    if (found) {
        QCOMPARE(questions.size(), 1);
        QCOMPARE(submission.responses.size(), 1);
        // value() returns a default record for a missing key, so the comment text is compared to
        // prove that the answer really is in the map.
        QCOMPARE(submission.responsesByQuestion.value(3).responseComments,
                 QStringLiteral("checked"));
    } else {
        // The older submission of today has no answers, so no question comes back.
        QVERIFY(questions.isEmpty());
    }
}

void TestDatabaseCompliance::storedSubmissionGivesOnlyAnsweredQuestions()
{
    const int stored = insertSubmission(kVenue, QDateTime(QDate(2023, 5, 1), QTime(9, 0)),
                                        QStringLiteral("Kim"));
    insertAnswer(kVenue, stored, 5, QStringLiteral("Yes"), QString()); // removed since
    insertAnswer(kVenue, stored, 1, QString(), QStringLiteral("Alex"));
    insertAnswer(kVenue, stored, 4, QStringLiteral("No"), QStringLiteral("broken"));

    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
    submission.responses.append(answer(99, QStringLiteral("kept"), QString()));
    QVERIFY(m_db->getComplianceQuestions(&questions, stored, &submission));
    QStringList ids;
    for (const ComplianceQuestionRecord &question : qAsConst(questions))
        ids.append(QString::number(question.complianceQuestionDbId));
    // The answers were inserted for questions 5, 1 and 4 but come back in checklist order: 4 and 5
    // from page 1 with sortOrder 1 and 2, then 1 from page 2. That 4 is disabled and 5 removed
    // does not matter for a stored submission; what counts is that they were answered.
    QCOMPARE(ids, (QStringList{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("1")}));
    QCOMPARE(submission.managerOnDuty, QStringLiteral("Kim"));
    QCOMPARE(submission.updatedDateTimeUTC, QDateTime(QDate(2023, 5, 1), QTime(9, 0)));
    // Answers are appended to what the caller passed, in question order.
    QCOMPARE(submission.responses.size(), 4);
    // Index 0 is the answer passed in. Indexes 1 to 3 belong to questions 4, 5 and 1, hence "No"
    // at 1 and "Alex" at 3.
    QCOMPARE(submission.responses.at(0).complianceQuestionDbId, 99);
    QCOMPARE(submission.responses.at(1).response, QStringLiteral("No"));
    QCOMPARE(submission.responses.at(3).responseComments, QStringLiteral("Alex"));
    QCOMPARE(submission.responsesByQuestion.value(4).responseComments, QStringLiteral("broken"));
}

void TestDatabaseCompliance::storedSubmissionNotOfTheVenueIsNotRead_data()
{
    QTest::addColumn<bool>("otherVenues");
    QTest::newRow("another venue's submission") << true;
    QTest::newRow("no such submission") << false;
}

// A submission named by its id is read for the current venue only: another venue's, under
// this venue's checklist, would stand without its answers, and one that is not there would
// leave the venue's current checklist in its place. Either is a failed read, and the record
// stays as it was.
void TestDatabaseCompliance::storedSubmissionNotOfTheVenueIsNotRead()
{
    QFETCH(bool, otherVenues);
    // Any id would do for the row without a submission, since init() has just emptied the table.
    int stored = 987654;
    if (otherVenues) {
        stored = insertSubmission(kOtherVenue, QDateTime(QDate(2023, 5, 1), QTime(9, 0)), QStringLiteral("Other"));
        // Question 3 is on the checklists of both venues, so a read that ignored the submission's
        // venue would find a fitting answer and succeed.
        insertAnswer(kOtherVenue, stored, 3, QStringLiteral("Yes"), QString());
    }
    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
    QVERIFY(!m_db->getComplianceQuestions(&questions, stored, &submission));
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getComplianceQuestions->")), qPrintable(m_db->lastError));
    // Both data rows expect the same words: a submission of another venue is reported exactly like
    // one that does not exist.
    QVERIFY2(m_db->lastError.endsWith(
                 QStringLiteral("\nThe compliance submission %1 could not be read: it is not there.").arg(stored)),
             qPrintable(m_db->lastError));
    QCOMPARE(submission.managerOnDuty, QString());
    QVERIFY(submission.responses.isEmpty());
    QVERIFY(questions.isEmpty());
}

void TestDatabaseCompliance::copiedChecklistGivesEachQuestionOnce_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QList<int>>("answered");
    QTest::addColumn<QList<int>>("expected");
    // The venue's own rows switched off by the copy still name questions 1 to 6 (5 removed);
    // the copy brings 7 and 3 enabled, so 3 stands in a switched-off and an enabled row.
    QTest::newRow("no submission, copied once") << 1 << QList<int>() << QList<int>{1, 2, 3, 4, 6, 7};
    QTest::newRow("no submission, copied twice") << 2 << QList<int>() << QList<int>{1, 2, 3, 4, 6, 7};
    // Question 1 is reached only through a switched-off row, 7 only through copied rows, and 3
    // through both kinds. After two copies 3 stands in three rows and 7 in two, so joining the
    // answers to all of them would return these questions and their answers more than once.
    QTest::newRow("stored submission, copied once")
        << 1 << QList<int>{1, 3, 7} << QList<int>{1, 3, 7};
    QTest::newRow("stored submission, copied twice")
        << 2 << QList<int>{1, 3, 7} << QList<int>{1, 3, 7};
}

void TestDatabaseCompliance::copiedChecklistGivesEachQuestionOnce()
{
    QFETCH(int, copies);
    QFETCH(QList<int>, answered);
    QFETCH(QList<int>, expected);
    for (int i = 0; i < copies; ++i) {
        // A copy of an unchanged checklist is made once; the source is reordered before each
        // further copy, so every copy leaves a set of switched-off rows behind.
        if (i > 0)
            QVERIFY(m_fixture.testDb.execute(
                QStringLiteral("UPDATE VenueComplianceQuestion SET sortOrder = sortOrder + 1 "
                               "WHERE venueDbId = %1 AND enabled = 1")
                    .arg(kOtherVenue)));
        // The source comes first and the target second: venue 5 receives the checklist of venue 6.
        // The outcome is read from lastError, which must be empty before the next round.
        m_db->copyVenueCompliance(kOtherVenue, kVenue);
        QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    }
    // Stays -1 for the data rows without answers, which then read the current checklist, as no
    // submission exists.
    int stored = -1;
    if (!answered.isEmpty()) {
        stored = insertSubmission(kVenue, QDateTime(QDate(2023, 5, 1), QTime(9, 0)),
                                  QStringLiteral("Kim"));
        for (int question : qAsConst(answered))
            insertAnswer(kVenue, stored, question, QStringLiteral("Yes"), QStringLiteral("ok"));
    }

    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
    QVERIFY(m_db->getComplianceQuestions(&questions, stored, &submission));
    QList<int> ids;
    for (const ComplianceQuestionRecord &question : qAsConst(questions)) {
        ids.append(question.complianceQuestionDbId);
        // A question the copy brought comes as the venue's current, enabled row.
        if (question.complianceQuestionDbId == 3 || question.complianceQuestionDbId == 7)
            QVERIFY2(question.enabled, qPrintable(QString::number(question.complianceQuestionDbId)));
    }
    // Sorted because this test is about which questions come back, not their order. Duplicates
    // survive the sort and make the list longer than expected, so they still fail the comparison.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, expected);
    // A question matched through two checklist rows would also add its answer twice; the count
    // rules that out, and it is 0 where there is no submission.
    QCOMPARE(submission.responses.size(), answered.size());
}

// getComplianceQuestions reads the submission and the questions with separate queries. Each data
// row renames a column that one of them needs, so that either query fails in turn.
void TestDatabaseCompliance::questionsFailedQuery_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columnName");
    QTest::newRow("submission query")
        << QStringLiteral("ComplianceSubmission") << QStringLiteral("managerOnDuty");
    QTest::newRow("question query")
        << QStringLiteral("ComplianceQuestion") << QStringLiteral("questionText");
}

void TestDatabaseCompliance::questionsFailedQuery()
{
    QFETCH(QString, table);
    QFETCH(QString, columnName);
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO gone").arg(table, columnName)));
    // Starts with one record so that an empty list afterwards shows the call emptied it even
    // though it failed.
    QList<ComplianceQuestionRecord> questions{ComplianceQuestionRecord()};
    ComplianceSubmissionRecord submission;
    const bool ok = m_db->getComplianceQuestions(&questions, -1, &submission);
    // The column gets its name back before the result is checked. A failing QVERIFY would leave
    // the function at once, and init() reloads rows but does not repair the table's columns, so
    // the tests after this one would fail too.
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE %1 RENAME COLUMN gone TO %2").arg(table, columnName)));
    QVERIFY(!ok);
    QVERIFY(questions.isEmpty());
    // lastError begins with the place in the code that reported it. Marked as <place>, it can be
    // compared without the test depending on where that code stands.
    QVERIFY2(withCodePlacesMarked(m_db->lastError)
                 .startsWith(QStringLiteral("<place>\nError getting Compliance Questions.\nError is ")),
             qPrintable(m_db->lastError));
    // The server's reason names the column that the failing statement could not read.
    QVERIFY2(m_db->lastError.contains(columnName), qPrintable(m_db->lastError));
}

void TestDatabaseCompliance::supervisorsFromTodaysSubmission()
{
    // The other venue's lower-case question is never read; add one of ours that names both
    // parts of the day: it counts as morning only, and comes later, so it wins.
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("INSERT INTO ComplianceQuestion (complianceQuestionDbId, questionText, "
                       "responseFormat, pageNumber) "
                       "VALUES (8, 'Playground Supervisor Morning and Afternoon', 'TEXT', 3), "
                       "(9, 'playground supervisor (Afternoon)', 'TEXT', 3);"
                       "INSERT INTO VenueComplianceQuestion (venueDbId, complianceQuestionDbId, "
                       "sortOrder, enabled) "
                       "VALUES (5, 8, 1, 1), (5, 9, 2, 1)")));
    const int today = insertSubmission(kVenue, QDateTime(QDate::currentDate(), QTime(12, 0)),
                                       QStringLiteral("Duty Dana"));
    // The supervisor's name is taken from the comments of the answer, not from the response, which
    // is "Yes" for all four.
    insertAnswer(kVenue, today, 1, QStringLiteral("Yes"), QStringLiteral("Morgan"));
    insertAnswer(kVenue, today, 2, QStringLiteral("Yes"), QStringLiteral("Avery"));
    insertAnswer(kVenue, today, 8, QStringLiteral("Yes"), QStringLiteral("Both Bo"));
    insertAnswer(kVenue, today, 9, QStringLiteral("Yes"), QStringLiteral("Lower Lee"));

    // The three names start with a value of their own so that a name the call did not write would
    // show.
    QString manager = QStringLiteral("x"), morning = QStringLiteral("x"),
            afternoon = QStringLiteral("x");
    m_db->lastError = QStringLiteral("stale");
    QVERIFY(m_db->lookupPlaygroundSupervisors(manager, morning, afternoon));
    QVERIFY(m_db->lastError.isEmpty());
    QCOMPARE(manager, QStringLiteral("Duty Dana"));
    QCOMPARE(morning, QStringLiteral("Both Bo"));
    // Neither later answer replaces Avery. "Both Bo" went to the morning, and question 9 starts
    // with a lower-case letter, so its "Lower Lee" is passed over: the question text is matched
    // with regard to case.
    QCOMPARE(afternoon, QStringLiteral("Avery"));
}

void TestDatabaseCompliance::supervisorsWithoutSubmission()
{
    QString manager = QStringLiteral("x"), morning = QStringLiteral("x"),
            afternoon = QStringLiteral("x");
    QVERIFY(m_db->lookupPlaygroundSupervisors(manager, morning, afternoon));
    // The venue has supervisor questions but no answers today, so the names are set to empty and
    // the old "x" does not remain as if it were today's supervisor.
    QVERIFY(manager.isEmpty());
    QVERIFY(morning.isEmpty());
    QVERIFY(afternoon.isEmpty());

    // A venue without supervisor questions leaves the names as they were.
    m_db->venueId = kOtherVenue + 100;
    // The first call left this empty, so it needs a value again before the second call can show
    // that it was not written. No checklist row exists for venue 106, hence no question that could
    // set it.
    morning = QStringLiteral("unchanged");
    QVERIFY(m_db->lookupPlaygroundSupervisors(manager, morning, afternoon));
    QCOMPARE(morning, QStringLiteral("unchanged"));
}

void TestDatabaseCompliance::supervisorsReportFailedRead()
{
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE ComplianceQuestion RENAME COLUMN questionText TO gone")));
    QString manager = QStringLiteral("m"), morning = QStringLiteral("a"),
            afternoon = QStringLiteral("p");
    const bool ok = m_db->lookupPlaygroundSupervisors(manager, morning, afternoon);
    // Renamed back before the checks, for the same reason as in questionsFailedQuery: a check that
    // fails must not leave the table altered for later runs.
    QVERIFY(m_fixture.testDb.execute(
        QStringLiteral("ALTER TABLE ComplianceQuestion RENAME COLUMN gone TO questionText")));
    QVERIFY(!ok);
    // The text is the one getComplianceQuestions reports, so a failed read of the checklist
    // reaches the caller of the lookup instead of passing for a day without supervisors.
    QVERIFY(m_db->lastError.contains(QStringLiteral("Error getting Compliance Questions.")));
    // On failure the names keep what the caller had, unlike the successful lookup without a
    // submission, which empties them.
    QCOMPARE(manager, QStringLiteral("m"));
    QCOMPARE(morning, QStringLiteral("a"));
    QCOMPARE(afternoon, QStringLiteral("p"));
}

// The class with Q_OBJECT is defined in this .cpp file, so the output of moc is included here
// after it; without that the definitions behind the meta-object, through which Qt Test finds the
// slots, would be missing.
TARN_TEST_MAIN(TestDatabaseCompliance)
#include "tst_DatabaseCompliance.moc"
