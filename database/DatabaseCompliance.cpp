// The daily compliance checklist: storing a submission with its answers, reading the
// checklist questions with a submission's answers, and today's playground supervisors.
#include "Database.h"

#include "DatabaseText.h"
#include "DatabaseTransaction.h"
#include "HeadOfficeWrite.h"
#include "ReadFailure.h"
#include "SqlHelpers.h"
#include "StoredInt.h"
#include "WallClock.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

// Four tables work together here. A submission row owns response rows, tied to it by
// complianceSubmissionDbId and venueDbId. A question row holds the text and the answer format, and
// VenueComplianceQuestion rows give it to a venue with an enabled flag of their own.
const QString kSubmissionTable = QStringLiteral("ComplianceSubmission");
const QString kResponseTable = QStringLiteral("ComplianceSubmissionResponse");
const QString kQuestionTable = QStringLiteral("ComplianceQuestion");
const QString kVenueQuestionTable = QStringLiteral("VenueComplianceQuestion");

// A qualified column name: "Table." joined to the column.
QString qualified(const QString &table, const QString &columnTemplate)
{
    // The joins below need this for names that stand in more than one of their tables: a bare
    // venueDbId would be ambiguous between the response rows and the venue's question rows.
    return column(columnTemplate, table + QLatin1Char('.'));
}

} // namespace

namespace {

// The messages below are built in methods of the write class, but they name the public method that
// the caller knows.
const QString kSubmitMethod = QStringLiteral("Database::submitCompliance");

// A submission of the current venue with its answers, stored as one change. The tries of
// one attempt store it once; a try whose form was changed after an unknown outcome puts its
// values into the submission that the earlier try stored.
class ComplianceSubmissionWrite : public HeadOfficeWrite
{
public:
    ComplianceSubmissionWrite(Database &db, const ComplianceSubmissionRecord &submission)
        : HeadOfficeWrite(db), submission(submission)
    {
    }

protected:
    QString request() const override
    {
        return QStringLiteral("compliance submission of venue %1").arg(db.venueId);
    }

    bool lock(DatabaseTransaction &transaction) override
    {
        // Tries of one attempt, and other submissions of the venue, take turns; a venue deleted
        // since it was chosen would be given a submission that belongs to no venue.
        QString failure;
        // Only Locked lets the write go on. The other two results both return false, with
        // different texts: Failed carries the reason of the failed look-up, while NotThere is a
        // look-up that worked and found no venue.
        switch (lockVenue(transaction, db.venueId, &failure)) {
        case VenueLock::Locked:
            return true;
        case VenueLock::Failed:
            db.lastError += QStringLiteral("%1\nError looking for the Compliance Submission.\nError is %2.\n")
                                .arg(Database::errorContext(kSubmitMethod, __LINE__), failure);
            return false;
        case VenueLock::NotThere:
            break;
        }
        db.lastError += QStringLiteral("%1\n%2 Nothing was submitted.\n")
                            .arg(Database::errorContext(kSubmitMethod, __LINE__), venueNotThereText(db.venueId));
        return false;
    }

    // Inserts the submission row first, because each answer row carries its id, then hands over to
    // insertAnswers. storedId is already set when the answers fail, so the return value decides
    // whether it means anything.
    bool write(DatabaseTransaction &transaction, qint64 &storedId) override
    {
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO %1 SET %2=?, %3")
                           .arg(kSubmissionTable, column(QStringLiteral("%1venueDbId")),
                                headerAssignments()));
        // Values are bound by position: the venue's placeholder comes first in the statement, so
        // it is bound before bindHeader adds the rest.
        insert.addBindValue(db.venueId);
        bindHeader(insert);
        if (!exec(transaction, insert, QStringLiteral("Error adding to Compliance Submission."),
                  __LINE__, true))
            return false;
        storedId = insert.lastInsertId().toLongLong();
        return insertAnswers(transaction, storedId);
    }

    // The return value and same say different things. False means the comparison could not be
    // made, with the reason in lastError; true means it was made, and same then tells whether the
    // stored submission equals the form.
    bool holdsTheseValues(DatabaseTransaction &transaction, qint64 storedId, bool &same) override
    {
        // Everything the form holds; the times of writing are the attempt's, not the form's.
        QSqlQuery header(connection);
        // The database does the comparing and returns one value, true when all five columns match.
        // BINARY compares the manager and the comments byte for byte, so "anna" corrected to
        // "Anna" counts as a change even under a collation that ignores case. <=> treats two NULLs
        // as equal, where = would give NULL.
        header.prepare(fillTemplate(
            QStringLiteral("SELECT BINARY %1<=>BINARY ? AND %2<=>? AND %3<=>? AND %4<=>? AND "
                           "BINARY %5<=>BINARY ? FROM %6 WHERE %7=? AND %8=?"),
            {column(QStringLiteral("%1managerOnDuty")),
             column(QStringLiteral("%1tarnConsoleStateAtSubmission")),
             column(QStringLiteral("%1operationStartDateTimeUTC")),
             column(QStringLiteral("%1operationEndDateTimeUTC")),
             column(QStringLiteral("%1additionalComments")), kSubmissionTable,
             column(QStringLiteral("%1complianceSubmissionDbId")),
             column(QStringLiteral("%1venueDbId"))}));
        header.addBindValue(submission.managerOnDuty);
        header.addBindValue(submission.tarnConsoleStateAtSubmission);
        header.addBindValue(Kalvex::SQL::storedDateTime(submission.operationStartDateTimeUTC));
        header.addBindValue(Kalvex::SQL::storedDateTime(submission.operationEndDateTimeUTC));
        header.addBindValue(submission.additionalComments);
        header.addBindValue(storedId);
        header.addBindValue(db.venueId);
        const QString lookFailure
            = QStringLiteral("Error reading the Compliance Submission saved before.");
        if (!exec(transaction, header, lookFailure, __LINE__))
            return false;
        // Going on to a correction would be wrong here: its UPDATE would match no row and still
        // succeed, and new answers would then be inserted for a submission that does not exist.
        if (!header.next()) {
            db.lastError += QStringLiteral("%1\nThe Compliance Submission %2 that an earlier try "
                                           "saved is no longer there: nothing was changed.\n")
                                .arg(Database::errorContext(kSubmitMethod, __LINE__))
                                .arg(storedId);
            return false;
        }
        same = header.value(0).toBool();

        QSqlQuery answers(connection);
        // Answers are compared by position, so they are read in the order of their own ids, which
        // follows the order in which insertAnswers lists the form's answers.
        answers.prepare(fillTemplate(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5=? AND %6=? "
                                                    "ORDER BY %7"),
                                     {column(QStringLiteral("%1complianceQuestionDbId")),
                                      column(QStringLiteral("%1response")),
                                      column(QStringLiteral("%1responseComments")), kResponseTable,
                                      column(QStringLiteral("%1complianceSubmissionDbId")),
                                      column(QStringLiteral("%1venueDbId")),
                                      column(QStringLiteral("%1complianceSubmissionResponseDbId"))}));
        answers.addBindValue(storedId);
        answers.addBindValue(db.venueId);
        if (!exec(transaction, answers, lookFailure, __LINE__))
            return false;
        int index = 0;
        while (answers.next()) {
            // A stored answer beyond the end of the form's list gets a null pointer, which makes
            // same false before anything is read through it. With 3 stored answers and 2 on the
            // form, the third round ends that way.
            const ComplianceResponseRecord *answer = index < submission.responses.size()
                ? &submission.responses.at(index)
                : nullptr;
            // same stands first, so once it is false the remaining rows are only counted. A stored
            // NULL reads as an empty string and so equals an answer left empty on the form.
            same = same && answer && Kalvex::StoredInt::of(answers, 0) == answer->complianceQuestionDbId
                && answers.value(1).toString() == answer->response
                && answers.value(2).toString() == answer->responseComments;
            ++index;
        }
        // Catches the opposite case, a form with more answers than are stored: with 2 stored and 3
        // on the form the loop finds no difference, but index stops at 2.
        same = same && index == submission.responses.size();
        return true;
    }

    // Overwrites the submission row and replaces its answers as a whole instead of matching them
    // one by one, so answers added, dropped or reordered on the form need no special handling.
    bool correct(DatabaseTransaction &transaction, qint64 storedId) override
    {
        // The submission keeps its id, so what was printed or listed by it names the
        // corrected one; the venue's console fetches it again.
        QSqlQuery update(connection);
        update.prepare(QStringLiteral("UPDATE %1 SET %2, %3=NULL WHERE %4=? AND %5=?")
                           .arg(kSubmissionTable, headerAssignments(),
                                column(QStringLiteral("%1synchronisedToDateTimeUTC")),
                                column(QStringLiteral("%1complianceSubmissionDbId")),
                                column(QStringLiteral("%1venueDbId"))));
        // The SET part comes before the WHERE part in the statement, so the header values are
        // bound first and the id and venue after them.
        bindHeader(update);
        update.addBindValue(storedId);
        update.addBindValue(db.venueId);
        QSqlQuery removeAnswers(connection);
        removeAnswers.prepare(fillTemplate(QStringLiteral("DELETE FROM %1 WHERE %2=? AND %3=?"),
                                           {kResponseTable,
                                            column(QStringLiteral("%1complianceSubmissionDbId")),
                                            column(QStringLiteral("%1venueDbId"))}));
        removeAnswers.addBindValue(storedId);
        removeAnswers.addBindValue(db.venueId);
        const QString failure = QStringLiteral("Error correcting the Compliance Submission.");
        // The order matters: the delete takes every answer of the submission, so the new ones may
        // only go in after it. && stops at the first step that fails, and exec or insertAnswers
        // has then already written the reason to lastError.
        return exec(transaction, update, failure, __LINE__, true)
            && exec(transaction, removeAnswers, failure, __LINE__, true)
            && insertAnswers(transaction, storedId);
    }

    QString alreadyDoneText(qint64 storedId) const override
    {
        return QStringLiteral("%1\nThis compliance submission was already saved (submission %2): "
                              "nothing was added.\n")
            .arg(Database::errorContext(kSubmitMethod, __LINE__))
            .arg(storedId);
    }

    QString correctedText(qint64 storedId) const override
    {
        return QStringLiteral("%1\nThe earlier try of this compliance submission had been saved "
                              "after all (submission %2). It now holds what this form shows; "
                              "nothing was added.\n")
            .arg(Database::errorContext(kSubmitMethod, __LINE__))
            .arg(storedId);
    }

    QString stepFailureText(Step step, const QString &reason) const override
    {
        const QString what = forStep(step, QStringLiteral("Error adding to Compliance Submission."),
                                     QStringLiteral("Error looking for the Compliance Submission."),
                                     QStringLiteral("Error saving the Compliance Submission."));
        return QStringLiteral("%1\n%2\nError is %3.\n")
            .arg(Database::errorContext(kSubmitMethod, __LINE__), what, reason);
    }

private:
    // The submission's own columns (without the venue), as assignments.
    QString headerAssignments() const
    {
        // Shared by the INSERT in write and the UPDATE in correct. The names must stay in the
        // order in which bindHeader binds the values; a column added here needs its value at the
        // same place there, or the later values land in the wrong columns.
        QStringList assignments;
        for (const char *name : {"%1managerOnDuty", "%1tarnConsoleStateAtSubmission",
                                 "%1operationStartDateTimeUTC", "%1operationEndDateTimeUTC",
                                 "%1additionalComments", "%1updatedDateTimeUTC"})
            assignments.append(column(QLatin1String(name)) + QStringLiteral("=?"));
        // The submitted time is optional. When the form has none, an insert leaves the column to
        // its default and a correction keeps the time already stored. bindHeader makes the same
        // test, so that placeholders and values agree in number: six without the time, seven with
        // it.
        if (submission.submittedDateTimeUTC.isValid())
            assignments.append(column(QStringLiteral("%1submittedDateTimeUTC")) + QStringLiteral("=?"));
        return assignments.join(QStringLiteral(", "));
    }

    // Adds one value for each placeholder of headerAssignments, in the same order. It appends to
    // what is already bound, so callers bind values that stand earlier in the statement before
    // this call and later ones after it.
    void bindHeader(QSqlQuery &query) const
    {
        query.addBindValue(submission.managerOnDuty);
        query.addBindValue(submission.tarnConsoleStateAtSubmission);
        query.addBindValue(submission.operationStartDateTimeUTC);
        query.addBindValue(submission.operationEndDateTimeUTC);
        query.addBindValue(submission.additionalComments);
        query.addBindValue(submission.updatedDateTimeUTC);
        if (submission.submittedDateTimeUTC.isValid())
            query.addBindValue(submission.submittedDateTimeUTC);
    }

    // Writes all answers with a single INSERT of several rows. The submission row must already
    // exist in this transaction, as its id goes into each row.
    [[nodiscard]] bool insertAnswers(DatabaseTransaction &transaction, qint64 submissionId)
    {
        // A submission without answers is valid. Without this return the statement would end after
        // VALUES, which is a syntax error and would fail the whole write.
        if (submission.responses.isEmpty())
            return true;
        QStringList rows;
        // One group of five placeholders for each answer: 3 answers make 3 groups and 15 bound
        // values.
        for (int i = 0; i < submission.responses.size(); ++i)
            rows.append(QStringLiteral("(?, ?, ?, ?, ?)"));
        QSqlQuery answers(connection);
        answers.prepare(fillTemplate(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES "),
                                     {kResponseTable, column(QStringLiteral("%1venueDbId")),
                                      column(QStringLiteral("%1complianceSubmissionDbId")),
                                      column(QStringLiteral("%1complianceQuestionDbId")),
                                      column(QStringLiteral("%1response")),
                                      column(QStringLiteral("%1responseComments"))})
                        + rows.join(QStringLiteral(", ")));
        // The values run on without a break from row to row, so each round must bind exactly five,
        // in the order of the column list above. The sixth value of the statement is the venue of
        // the second answer.
        for (const ComplianceResponseRecord &response : submission.responses) {
            answers.addBindValue(db.venueId);
            answers.addBindValue(submissionId);
            answers.addBindValue(response.complianceQuestionDbId);
            answers.addBindValue(response.response);
            answers.addBindValue(response.responseComments);
        }
        return exec(transaction, answers,
                    QStringLiteral("Error adding to Compliance Submission Response."), __LINE__,
                    true);
    }

    // Runs one statement of the transaction; a failure appends what failed, the driver's
    // reason and, for the writes, the statement.
    [[nodiscard]] bool exec(DatabaseTransaction &transaction, QSqlQuery &query, const QString &what, int line,
              bool withStatement = false)
    {
        // Each call passes its own __LINE__, so the message points to the step that failed and not
        // to this helper.
        if (transaction.exec(query))
            return true;
        // The four texts go in with one call of arg, which leaves a "%1" inside the driver's
        // message or the statement as it is; chained calls could fill it. The text is appended, so
        // what lastError already holds stays in front.
        db.lastError += QStringLiteral("%1\n%2\nError is %3.\n%4")
                            .arg(Database::errorContext(kSubmitMethod, line), what,
                                 hidden(transaction.failureText(query)),
                                 withStatement ? executedQueryText(query) : QString());
        return false;
    }

    // Only a reference, so the caller's record must outlive the write and stay unchanged while it
    // runs: the header, the answers and the comparison all read from it. submitCompliance meets
    // this by running the write within its own call.
    const ComplianceSubmissionRecord &submission;
};

} // namespace

bool Database::submitCompliance(const ComplianceSubmissionRecord &submission,
                                int &complianceSubmissionDbId)
{
    // A null attempt picks the other overload, which does the work. When nothing was stored,
    // complianceSubmissionDbId keeps the value the caller gave it.
    const WriteOutcome outcome = submitCompliance(submission, nullptr);
    // Handed out only once the submission is stored: a rolled-back id names no row.
    if (outcome.isStored())
        complianceSubmissionDbId = int(outcome.storedId);
    return outcome.result == WriteOutcome::Result::Done;
}

WriteOutcome Database::submitCompliance(const ComplianceSubmissionRecord &submission,
                                        WriteAttempt *attempt)
{
    // The steps of the write append to lastError, so text from an earlier call has to go first or
    // it would stand in this outcome's message.
    lastError.clear();
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);
    return ComplianceSubmissionWrite(*this, submission).run(attempt);
}

// Works in three stages: find the submission, read the questions with a statement that depends on
// whether one was found, then reduce repeated questions to one. With -1 and no submission today it
// still returns true, with the open questions and the submission record untouched. questions must
// not be null, nor submission when one is found. Answers are appended to the record, so it should
// come in fresh.
bool Database::getComplianceQuestions(QList<ComplianceQuestionRecord> *questions,
                                      int complianceSubmissionDbId,
                                      ComplianceSubmissionRecord *submission)
{
    // Cleared before the first check and filled only after the last one, so a failed read leaves
    // an empty list and no half of one.
    questions->clear();
    if (!ensureDbOpen())
        return false;

    // Today's submission of the current venue (by its last update), or the one named.
    QString submissionCondition;
    QVariantList submissionValues;
    if (complianceSubmissionDbId == -1) {
        submissionCondition = QStringLiteral("%1 BETWEEN ? AND ? AND %2=?")
                                  .arg(column(QStringLiteral("%1updatedDateTimeUTC")),
                                       qualified(kSubmissionTable, QStringLiteral("%1venueDbId")));
        // The stored times are UTC but the day is the local one, so local midnight is converted.
        // At one hour ahead of UTC, 10 July begins at 23:00 UTC on 9 July, and the range runs from
        // there to 23:00 on 10 July.
        const QDateTime startOfToday = localToUtc(QDateTime(QDate::currentDate(), QTime(0, 0)));
        submissionValues << startOfToday << startOfToday.addDays(1) << venueId;
    } else {
        // A submission is read for the venue it belongs to: under another venue its answers
        // would stand beside that venue's questions, none of them matching.
        submissionCondition
            = QStringLiteral("%1 = ? AND %2=?")
                  .arg(column(QStringLiteral("%1complianceSubmissionDbId")),
                       qualified(kSubmissionTable, QStringLiteral("%1venueDbId")));
        submissionValues << complianceSubmissionDbId << venueId;
    }

    // Sorted with the newest update first, and only the first row is read, so of several
    // submissions today the one changed last is used. The values are read by position below, so
    // the column order here must match the indexes 0 to 7.
    QSqlQuery submissionQuery = prepareSelectQuery(
        database,
        DatabaseText::columns(
            {QStringLiteral("%1complianceSubmissionDbId"), QStringLiteral("%1managerOnDuty"),
             QStringLiteral("%1tarnConsoleStateAtSubmission"),
             QStringLiteral("%1operationStartDateTimeUTC"),
             QStringLiteral("%1operationEndDateTimeUTC"), QStringLiteral("%1additionalComments"),
             QStringLiteral("%1updatedDateTimeUTC"), QStringLiteral("%1submittedDateTimeUTC")}),
        {kSubmissionTable}, {submissionCondition},
        {QStringLiteral("%1 DESC").arg(column(QStringLiteral("%1updatedDateTimeUTC")))});
    for (const QVariant &value : qAsConst(submissionValues))
        submissionQuery.addBindValue(value);
    if (!submissionQuery.exec()) {
        lastError
            = QStringLiteral("%1\nError getting Compliance Questions.\nError is %2.")
                  .arg(errorContext(QStringLiteral("Database::getComplianceQuestions"), __LINE__),
                       driverErrorText(submissionQuery));
        return false;
    }

    // Both texts are pieces of the one question statement below. answerColumns stays empty without
    // a submission, and the SELECT list then ends after its five fixed columns.
    QString answerColumns;
    QString filterClause;
    QVariantList questionValues;
    const bool submissionFound = submissionQuery.next();
    // A submission asked for by its id that is not there is no read: the venue's current
    // checklist without answers would pass for it.
    if (!submissionFound && complianceSubmissionDbId != -1) {
        lastError = QStringLiteral("%1\n%2")
                        .arg(errorContext(QStringLiteral("Database::getComplianceQuestions"), __LINE__),
                             TARNCommon::notThereReason(
                                 QStringLiteral("The compliance submission %1").arg(complianceSubmissionDbId)));
        return false;
    }
    if (submissionFound) {
        submission->managerOnDuty = submissionQuery.value(1).toString();
        submission->tarnConsoleStateAtSubmission = submissionQuery.value(2).toString();
        submission->operationStartDateTimeUTC = Kalvex::WallClock::stored(submissionQuery.value(3), Kalvex::WallClock::Utc);
        submission->operationEndDateTimeUTC = Kalvex::WallClock::stored(submissionQuery.value(4), Kalvex::WallClock::Utc);
        submission->additionalComments = submissionQuery.value(5).toString();
        submission->updatedDateTimeUTC = Kalvex::WallClock::stored(submissionQuery.value(6), Kalvex::WallClock::Utc);
        submission->submittedDateTimeUTC = Kalvex::WallClock::stored(submissionQuery.value(7), Kalvex::WallClock::Utc);

        // The text starts with a comma because the statement puts it straight after the fifth
        // column; the answer and its comment become columns 5 and 6.
        answerColumns = QStringLiteral(", %1, %2 ")
                            .arg(column(QStringLiteral("%1response")),
                                 column(QStringLiteral("%1responseComments")));
        // The test on the submission id stands in WHERE, not in ON, so rows without an answer in
        // this submission drop out in spite of the LEFT JOIN: with 10 questions of which 8 were
        // answered, 8 come back. There is no test on the removal time, so a question removed since
        // still shows with its old answer.
        filterClause = fillTemplate(
            QStringLiteral("LEFT JOIN %1 ON %2=%3 AND %4=%5 WHERE %6=? AND %7=? "),
            {kResponseTable, qualified(kQuestionTable, QStringLiteral("%1complianceQuestionDbId")),
             qualified(kResponseTable, QStringLiteral("%1complianceQuestionDbId")),
             qualified(kResponseTable, QStringLiteral("%1venueDbId")),
             qualified(kVenueQuestionTable, QStringLiteral("%1venueDbId")),
             qualified(kResponseTable, QStringLiteral("%1complianceSubmissionDbId")),
             qualified(kVenueQuestionTable, QStringLiteral("%1venueDbId"))});
        // The id comes from the row just read and not from the parameter, which is -1 when today's
        // submission was looked up.
        questionValues << submissionQuery.value(0) << venueId;
    } else {
        // A fresh checklist leaves out questions whose removal time has passed; one set for later
        // still counts. The NULL test is needed because NULL compared with a time is never true.
        // Switched-off rows are not filtered out here and come back with enabled false.
        filterClause
            = fillTemplate(QStringLiteral("WHERE %1=? AND (%2 IS NULL OR %3 > UTC_TIMESTAMP()) "),
                           {qualified(kVenueQuestionTable, QStringLiteral("%1venueDbId")),
                            qualified(kQuestionTable, QStringLiteral("%1dateTimeUTCRemoved")),
                            qualified(kQuestionTable, QStringLiteral("%1dateTimeUTCRemoved"))});
        questionValues << venueId;
    }

    QSqlQuery questionQuery(database);
    // The filter piece follows the first ON because, with a submission, it begins with a join of
    // its own. The sorting by page and place also settles the result: it is the order of the
    // returned list and decides which row of a repeated question counts as its first.
    questionQuery.prepare(fillTemplate(
        QStringLiteral("SELECT %1, %2, %3, %4, %5 %6 FROM %7 LEFT JOIN %8 ON %9=%10 %11 ORDER BY "
                       "%12 ASC, %13 ASC"),
        {qualified(kQuestionTable, QStringLiteral("%1complianceQuestionDbId")),
         column(QStringLiteral("%1questionText")), column(QStringLiteral("%1responseFormat")),
         qualified(kVenueQuestionTable, QStringLiteral("%1enabled")),
         column(QStringLiteral("%1pageNumber")), answerColumns, kVenueQuestionTable, kQuestionTable,
         qualified(kVenueQuestionTable, QStringLiteral("%1complianceQuestionDbId")),
         qualified(kQuestionTable, QStringLiteral("%1complianceQuestionDbId")), filterClause,
         column(QStringLiteral("%1pageNumber")), column(QStringLiteral("%1sortOrder"))}));
    for (const QVariant &value : qAsConst(questionValues))
        questionQuery.addBindValue(value);
    qDebug().noquote() << executedQueryText(questionQuery);
    if (!questionQuery.exec()) {
        lastError = QStringLiteral("%1\nError getting Compliance Questions.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getComplianceQuestions"), 2522),
                             driverErrorText(questionQuery));
        return false;
    }

    // A copy of another venue's checklist switches the venue's rows off and adds the copies,
    // so one question can stand in several of the venue's rows (each joined to the same
    // answer). The question comes once: in the place of its enabled row, the venue's current
    // one, or of its first row when all are switched off.
    QVector<ComplianceQuestionRecord> rows;
    // Runs in step with rows: the answer at an index belongs to the question at the same index, so
    // both get an entry in every round.
    QVector<ComplianceResponseRecord> rowAnswers;
    // Maps a question's id to the index in rows of the row chosen for it so far.
    QHash<int, int> rowOfQuestion;
    while (questionQuery.next()) {
        ComplianceQuestionRecord question;
        question.complianceQuestionDbId = Kalvex::StoredInt::of(questionQuery, 0);
        question.questionText = questionQuery.value(1).toString();
        question.responseFormat = questionQuery.value(2).toString();
        question.enabled = questionQuery.value(3).toBool();
        question.pageNumber = Kalvex::StoredInt::of(questionQuery, 4);
        ComplianceResponseRecord response;
        response.complianceQuestionDbId = question.complianceQuestionDbId;
        // Without a submission the statement selects no answer columns.
        if (submissionFound) {
            response.response = questionQuery.value(5).toString();
            response.responseComments = questionQuery.value(6).toString();
        }

        const auto chosen = rowOfQuestion.constFind(question.complianceQuestionDbId);
        // rows.size() is the index this question gets from the append below. If question 7 stands
        // in row 0 switched off and in rows 3 and 5 enabled, row 0 is chosen first, row 3 replaces
        // it, and row 5 changes nothing because the chosen row is already enabled.
        if (chosen == rowOfQuestion.cend() || (question.enabled && !rows.at(chosen.value()).enabled))
            rowOfQuestion.insert(question.complianceQuestionDbId, rows.size());
        rows.append(question);
        rowAnswers.append(response);
    }

    // A second pass is needed because a later row can still replace an earlier choice. Going
    // through rows in order keeps the sorting of the statement.
    for (int row = 0; row < rows.size(); ++row) {
        const ComplianceQuestionRecord &question = rows.at(row);
        if (rowOfQuestion.value(question.complianceQuestionDbId) != row)
            continue;
        questions->append(question);
        if (submissionFound) {
            const ComplianceResponseRecord &response = rowAnswers.at(row);
            // Each answer goes in twice: into the list, in the order of the questions, and into
            // the hash, where lookupPlaygroundSupervisors finds it by question id.
            submission->responses.append(response);
            submission->responsesByQuestion.insert(response.complianceQuestionDbId, response);
        }
    }
    return true;
}

// Reads today's checklist through getComplianceQuestions and finds the supervisors by the wording
// of the questions, so rewording one of them in the database can break this lookup.
bool Database::lookupPlaygroundSupervisors(QString &managerOnDuty, QString &morningSupervisor,
                                           QString &afternoonSupervisor)
{
    // A failed read is reported (false, lastError says why) and leaves the names as they
    // were, so the caller can tell "nobody recorded" from "could not be read".
    if (!ensureDbOpen())
        return false;
    // getComplianceQuestions writes lastError on failure but does not clear it, so old text is
    // removed here.
    lastError.clear();

    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
    if (!getComplianceQuestions(&questions, -1, &submission))
        return false;

    // With no submission today the record is still as created, so the manager becomes an empty
    // name and the call succeeds.
    managerOnDuty = submission.managerOnDuty;
    const QString supervisor = QStringLiteral("Playground Supervisor");
    for (const ComplianceQuestionRecord &question : qAsConst(questions)) {
        if (!question.questionText.contains(supervisor, Qt::CaseSensitive))
            continue;
        // The name is taken from the comment of the answer, not from the answer itself. A question
        // without an answer yields a default record and so an empty name.
        const QString name = submission.responsesByQuestion.value(question.complianceQuestionDbId)
                                 .responseComments;
        // Morning is tested first, so a text with both words counts as morning. If several
        // questions match, the last one wins; if none does, that name keeps the value the caller
        // passed in.
        if (question.questionText.contains(QStringLiteral("Morning"), Qt::CaseSensitive))
            morningSupervisor = name;
        else if (question.questionText.contains(QStringLiteral("Afternoon"), Qt::CaseSensitive))
            afternoonSupervisor = name;
    }
    return true;
}
