#pragma once

#include <QString>

// One stored answer to a checklist question.
struct ComplianceResponseRecord
{
    int complianceQuestionDbId = 0;
    QString response;
    QString responseComments; // for the supervisor questions: the supervisor's name
};
