#pragma once

#include <QString>

// One checklist question as a venue uses it (the question joined to the venue's row).
struct ComplianceQuestionRecord
{
    int complianceQuestionDbId = 0;
    QString questionText;
    QString responseFormat; // "LABEL", "YES_NO", "CHECK", "NUMBER_..." or "TEXT"
    bool enabled = false;
    int pageNumber = 0;
};
