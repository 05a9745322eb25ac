#pragma once

#include "ComplianceResponseRecord.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// One submitted compliance checklist with its answers. A valid submittedDateTimeUTC tells
// the checklist dialog that a stored submission was found.
struct ComplianceSubmissionRecord
{
    QString managerOnDuty;
    QString tarnConsoleStateAtSubmission; // "Pre-use", "SignedAsNotUsed" or "Completed"
    QDateTime operationStartDateTimeUTC;
    QDateTime operationEndDateTimeUTC;
    QString additionalComments;
    QDateTime updatedDateTimeUTC;
    QDateTime submittedDateTimeUTC;
    QList<ComplianceResponseRecord> responses;                // in form order
    QMap<int, ComplianceResponseRecord> responsesByQuestion;  // keyed by complianceQuestionDbId
};
