// The daily compliance checklist: storing a submission with its answers, reading the
// checklist questions with a submission's answers, and today's playground supervisors.
#include "Database.h"

#include "DatabaseText.h"
#include "DatabaseTransaction.h"
#include "SqlHelpers.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

const QString kSubmissionTable = QStringLiteral("ComplianceSubmission");
const QString kResponseTable = QStringLiteral("ComplianceSubmissionResponse");
const QString kQuestionTable = QStringLiteral("ComplianceQuestion");
const QString kVenueQuestionTable = QStringLiteral("VenueComplianceQuestion");

// A qualified column name: "Table." joined to the column.
QString qualified(const QString &table, const QString &columnTemplate)
{
    return column(columnTemplate, table + QLatin1Char('.'));
}

} // namespace

bool Database::submitCompliance(const ComplianceSubmissionRecord &submission,
                                int &complianceSubmissionDbId)
{
    lastError.clear();
    writeAlreadyDone = false;
    if (!ensureDbOpen())
        return false;

    // The submission and its answers are one change: a failure anywhere takes it all back,
    // so a submission never stays without its answers.
    DatabaseTransaction transaction(database);
    if (!transaction.isActive()) {
        lastError += QStringLiteral("%1\nError adding to Compliance Submission.\nError is %2.\n")
                         .arg(errorContext(QStringLiteral("Database::submitCompliance"), __LINE__),
                              withoutConnectionValues(transaction.driverErrorText()));
        return false;
    }

    int storedId = -1;
    if (!findStoredSubmission(transaction, submission, storedId))
        return false;
    if (storedId > 0) {
        writeAlreadyDone = true;
        lastError += QStringLiteral("%1\nThis compliance submission was already saved "
                                    "(submission %2): nothing was added.\n")
                         .arg(errorContext(QStringLiteral("Database::submitCompliance"), __LINE__))
                         .arg(storedId);
        complianceSubmissionDbId = storedId;
        return false;
    }

    QString statement = fillTemplate(
        QStringLiteral("INSERT INTO %1 SET %2=?, %3=?, %4=?, %5=?, %6=?, %7=?, %8=?"),
        {kSubmissionTable, column(QStringLiteral("%1venueDbId")),
         column(QStringLiteral("%1managerOnDuty")),
         column(QStringLiteral("%1tarnConsoleStateAtSubmission")),
         column(QStringLiteral("%1operationStartDateTimeUTC")),
         column(QStringLiteral("%1operationEndDateTimeUTC")),
         column(QStringLiteral("%1additionalComments")),
         column(QStringLiteral("%1updatedDateTimeUTC"))});
    const bool withSubmittedTime = submission.submittedDateTimeUTC.isValid();
    if (withSubmittedTime)
        statement += QStringLiteral(", %1=?").arg(column(QStringLiteral("%1submittedDateTimeUTC")));

    QSqlQuery insert(database);
    insert.prepare(statement);
    insert.addBindValue(venueId);
    insert.addBindValue(submission.managerOnDuty);
    insert.addBindValue(submission.tarnConsoleStateAtSubmission);
    insert.addBindValue(submission.operationStartDateTimeUTC);
    insert.addBindValue(submission.operationEndDateTimeUTC);
    insert.addBindValue(submission.additionalComments);
    insert.addBindValue(submission.updatedDateTimeUTC);
    if (withSubmittedTime)
        insert.addBindValue(submission.submittedDateTimeUTC);
    if (!transaction.exec(insert)) {
        lastError += QStringLiteral("%1\nError adding to Compliance Submission.\nError is %2.\n%3")
                         .arg(errorContext(QStringLiteral("Database::submitCompliance"), __LINE__),
                              withoutConnectionValues(transaction.failureText(insert)),
                              executedQueryText(insert));
        return false;
    }
    const int newSubmissionId = insert.lastInsertId().toInt();

    if (!submission.responses.isEmpty()) {
        QStringList rows;
        for (int i = 0; i < submission.responses.size(); ++i)
            rows.append(QStringLiteral("(?, ?, ?, ?, ?)"));
        QSqlQuery answers(database);
        answers.prepare(fillTemplate(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES "),
                                     {kResponseTable, column(QStringLiteral("%1venueDbId")),
                                      column(QStringLiteral("%1complianceSubmissionDbId")),
                                      column(QStringLiteral("%1complianceQuestionDbId")),
                                      column(QStringLiteral("%1response")),
                                      column(QStringLiteral("%1responseComments"))})
                        + rows.join(QStringLiteral(", ")));
        for (const ComplianceResponseRecord &response : submission.responses) {
            answers.addBindValue(venueId);
            answers.addBindValue(newSubmissionId);
            answers.addBindValue(response.complianceQuestionDbId);
            answers.addBindValue(response.response);
            answers.addBindValue(response.responseComments);
        }
        if (!transaction.exec(answers)) {
            lastError
                += QStringLiteral(
                       "%1\nError adding to Compliance Submission Response.\nError is %2.\n%3")
                       .arg(errorContext(QStringLiteral("Database::submitCompliance"), __LINE__),
                            withoutConnectionValues(transaction.failureText(answers)),
                            executedQueryText(answers));
            return false;
        }
    }

    if (!transaction.commit()) {
        lastError += QStringLiteral("%1\nError saving the Compliance Submission.\nError is %2.\n")
                         .arg(errorContext(QStringLiteral("Database::submitCompliance"), __LINE__),
                              withoutConnectionValues(transaction.driverErrorText()));
        return false;
    }
    // Handed out only once the submission is stored: a rolled-back id names no row.
    complianceSubmissionDbId = newSubmissionId;
    return true;
}

bool Database::findStoredSubmission(DatabaseTransaction &transaction,
                                    const ComplianceSubmissionRecord &submission, int &storedId)
{
    // The venue's row is locked first, so that two sessions storing the same submission at
    // once take turns, and the second finds the first one's row.
    QSqlQuery venueLock(database);
    venueLock.prepare(fillTemplate(QStringLiteral("SELECT %1 FROM %2 WHERE %1=? FOR UPDATE"),
                                   {column(QStringLiteral("%1venueDbId")),
                                    QStringLiteral("Venue")}));
    venueLock.addBindValue(venueId);
    // The submission is the same one when the venue and every value of it match as stored
    // (times to the whole second): a form sent again keeps its times of writing, while two
    // people's submissions differ at least in their times or their texts.
    QSqlQuery stored(database);
    stored.prepare(fillTemplate(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %4<=>? AND %5<=>? AND BINARY %6<=>BINARY ? "
                       "AND %7<=>? AND %8<=>? AND %9<=>? AND BINARY %10<=>BINARY ? ORDER BY %1 "
                       "LIMIT 1 FOR UPDATE"),
        {column(QStringLiteral("%1complianceSubmissionDbId")), kSubmissionTable,
         column(QStringLiteral("%1venueDbId")), column(QStringLiteral("%1updatedDateTimeUTC")),
         column(QStringLiteral("%1submittedDateTimeUTC")),
         column(QStringLiteral("%1managerOnDuty")),
         column(QStringLiteral("%1tarnConsoleStateAtSubmission")),
         column(QStringLiteral("%1operationStartDateTimeUTC")),
         column(QStringLiteral("%1operationEndDateTimeUTC")),
         column(QStringLiteral("%1additionalComments"))}));
    stored.addBindValue(venueId);
    stored.addBindValue(Kalvex::SQL::storedDateTime(submission.updatedDateTimeUTC));
    stored.addBindValue(Kalvex::SQL::storedDateTime(submission.submittedDateTimeUTC));
    stored.addBindValue(submission.managerOnDuty);
    stored.addBindValue(submission.tarnConsoleStateAtSubmission);
    stored.addBindValue(Kalvex::SQL::storedDateTime(submission.operationStartDateTimeUTC));
    stored.addBindValue(Kalvex::SQL::storedDateTime(submission.operationEndDateTimeUTC));
    stored.addBindValue(submission.additionalComments);
    for (QSqlQuery *query : {&venueLock, &stored}) {
        if (!transaction.exec(*query)) {
            lastError += QStringLiteral("%1\nError looking for the Compliance Submission.\nError "
                                        "is %2.\n")
                             .arg(errorContext(QStringLiteral("Database::submitCompliance"),
                                               __LINE__),
                                  withoutConnectionValues(transaction.failureText(*query)));
            return false;
        }
    }
    storedId = stored.next() ? stored.value(0).toInt() : -1;
    return true;
}

bool Database::getComplianceQuestions(QList<ComplianceQuestionRecord> *questions,
                                      int complianceSubmissionDbId,
                                      ComplianceSubmissionRecord *submission)
{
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
        const QDateTime startOfToday = localToUtc(QDateTime(QDate::currentDate(), QTime(0, 0)));
        submissionValues << startOfToday << startOfToday.addDays(1) << venueId;
    } else {
        submissionCondition
            = QStringLiteral("%1 = ?").arg(column(QStringLiteral("%1complianceSubmissionDbId")));
        submissionValues << complianceSubmissionDbId;
    }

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

    QString answerColumns;
    QString filterClause;
    QVariantList questionValues;
    const bool submissionFound = submissionQuery.next();
    if (submissionFound) {
        submission->managerOnDuty = submissionQuery.value(1).toString();
        submission->tarnConsoleStateAtSubmission = submissionQuery.value(2).toString();
        submission->operationStartDateTimeUTC = submissionQuery.value(3).toDateTime();
        submission->operationEndDateTimeUTC = submissionQuery.value(4).toDateTime();
        submission->additionalComments = submissionQuery.value(5).toString();
        submission->updatedDateTimeUTC = submissionQuery.value(6).toDateTime();
        submission->submittedDateTimeUTC = submissionQuery.value(7).toDateTime();

        answerColumns = QStringLiteral(", %1, %2 ")
                            .arg(column(QStringLiteral("%1response")),
                                 column(QStringLiteral("%1responseComments")));
        filterClause = fillTemplate(
            QStringLiteral("LEFT JOIN %1 ON %2=%3 AND %4=%5 WHERE %6=? AND %7=? "),
            {kResponseTable, qualified(kQuestionTable, QStringLiteral("%1complianceQuestionDbId")),
             qualified(kResponseTable, QStringLiteral("%1complianceQuestionDbId")),
             qualified(kResponseTable, QStringLiteral("%1venueDbId")),
             qualified(kVenueQuestionTable, QStringLiteral("%1venueDbId")),
             qualified(kResponseTable, QStringLiteral("%1complianceSubmissionDbId")),
             qualified(kVenueQuestionTable, QStringLiteral("%1venueDbId"))});
        questionValues << submissionQuery.value(0) << venueId;
    } else {
        filterClause
            = fillTemplate(QStringLiteral("WHERE %1=? AND (%2 IS NULL OR %3 > UTC_TIMESTAMP()) "),
                           {qualified(kVenueQuestionTable, QStringLiteral("%1venueDbId")),
                            qualified(kQuestionTable, QStringLiteral("%1dateTimeUTCRemoved")),
                            qualified(kQuestionTable, QStringLiteral("%1dateTimeUTCRemoved"))});
        questionValues << venueId;
    }

    QSqlQuery questionQuery(database);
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
    QVector<ComplianceResponseRecord> rowAnswers;
    QHash<int, int> rowOfQuestion;
    while (questionQuery.next()) {
        ComplianceQuestionRecord question;
        question.complianceQuestionDbId = questionQuery.value(0).toInt();
        question.questionText = questionQuery.value(1).toString();
        question.responseFormat = questionQuery.value(2).toString();
        question.enabled = questionQuery.value(3).toBool();
        question.pageNumber = questionQuery.value(4).toInt();
        ComplianceResponseRecord response;
        response.complianceQuestionDbId = question.complianceQuestionDbId;
        // Without a submission the statement selects no answer columns.
        if (submissionFound) {
            response.response = questionQuery.value(5).toString();
            response.responseComments = questionQuery.value(6).toString();
        }

        const auto chosen = rowOfQuestion.constFind(question.complianceQuestionDbId);
        if (chosen == rowOfQuestion.cend() || (question.enabled && !rows.at(chosen.value()).enabled))
            rowOfQuestion.insert(question.complianceQuestionDbId, rows.size());
        rows.append(question);
        rowAnswers.append(response);
    }

    for (int row = 0; row < rows.size(); ++row) {
        const ComplianceQuestionRecord &question = rows.at(row);
        if (rowOfQuestion.value(question.complianceQuestionDbId) != row)
            continue;
        questions->append(question);
        if (submissionFound) {
            const ComplianceResponseRecord &response = rowAnswers.at(row);
            submission->responses.append(response);
            submission->responsesByQuestion.insert(response.complianceQuestionDbId, response);
        }
    }
    return true;
}

bool Database::lookupPlaygroundSupervisors(QString &managerOnDuty, QString &morningSupervisor,
                                           QString &afternoonSupervisor)
{
    // A failed read is reported (false, lastError says why) and leaves the names as they
    // were, so the caller can tell "nobody recorded" from "could not be read".
    if (!ensureDbOpen())
        return false;
    lastError.clear();

    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
    if (!getComplianceQuestions(&questions, -1, &submission))
        return false;

    managerOnDuty = submission.managerOnDuty;
    const QString supervisor = QStringLiteral("Playground Supervisor");
    for (const ComplianceQuestionRecord &question : qAsConst(questions)) {
        if (!question.questionText.contains(supervisor, Qt::CaseSensitive))
            continue;
        const QString name = submission.responsesByQuestion.value(question.complianceQuestionDbId)
                                 .responseComments;
        if (question.questionText.contains(QStringLiteral("Morning"), Qt::CaseSensitive))
            morningSupervisor = name;
        else if (question.questionText.contains(QStringLiteral("Afternoon"), Qt::CaseSensitive))
            afternoonSupervisor = name;
    }
    return true;
}
