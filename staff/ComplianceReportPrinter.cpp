/*
 * Writes the certificate of one compliance submission through a report formatter. read() loads the
 * questions and the submission and notes whether that worked; printReport() then writes from what
 * was loaded, and does nothing before a successful read. The database is used again while
 * printing, for the venue's offset, so it and the formatter must both outlive the last print.
 */
#include "ComplianceReportPrinter.h"

#include "ClockHelpers.h"
#include "ComplianceHelpers.h"
#include "Database.h"
#include "ReportCellText.h"
#include "ReportFormatter.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ComplianceReportPrinter", text);
}

std::string cellText(const QString &dataText)
{
    return Kalvex::reportCellText(dataText).toStdString();
}

void addBreak(Kalvex::ReportFormatter *formatter)
{
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);
}

} // namespace

ComplianceReportPrinter::ComplianceReportPrinter(Database *db,
                                                 Kalvex::ReportFormatter *formatter)
    : db(db), formatter(formatter)
{
}

bool ComplianceReportPrinter::read(int submissionId)
{
    // Cleared first, so a printer used for a second submission carries nothing over from the
    // first.
    questions.clear();
    submission = ComplianceSubmissionRecord();
    submissionRead = db->getComplianceQuestions(&questions, submissionId, &submission);
    return submissionRead;
}

void ComplianceReportPrinter::printReport(const std::string &file)
{
    if (!submissionRead)
        return;
    formatter->begin(file, std::string());
    buildComplianceCertificate();
    formatter->end();
}

void ComplianceReportPrinter::buildComplianceCertificate()
{
    if (!submissionRead)
        return;
    formatter->addImageWithCaption(":/TARNCommon/TARNLogo",
                                   tr("Certificate of Compliance").toStdString(), 25);

    QString dateText;
    const QDateTime submitted = toLocalDateTime(submission.submittedDateTimeUTC);
    if (submitted.isValid())
        dateText = submitted.toString(QStringLiteral("ddd dd MMM yyyy @ hh:mm"));
    // The heading is markup, as its &nbsp; shows, so the typed name is escaped. Both places are
    // filled in one call, which keeps a "%1" inside a name as it was typed.
    formatter->addHeading2(
        tr("Date: %1&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Manager on Duty: %2")
            .arg(dateText.toHtmlEscaped(), submission.managerOnDuty.toHtmlEscaped())
            .toStdString(),
        true, 0, 255, 255, 255, 0, 155, 228);
    addBreak(formatter);

    // The opening and closing times are moved by the venue's offset, unlike the submission date
    // above, which goes through toLocalDateTime. With an offset of 9.5, 09:00 UTC prints as 6:30
    // PM. A non-operational day has no such times, and their text stays empty.
    const double offsetHours = db->getVenueGmtOffset();
    const QString timeFormat = QStringLiteral("dd/MM/yyyy h:mm AP");
    std::vector<ReportTableRow> rows;
    const QList<QPair<QString, QDateTime>> hours{
        {tr("Opening Time"), submission.operationStartDateTimeUTC},
        {tr("Closing Time"), submission.operationEndDateTimeUTC}};
    for (const auto &hour : hours) {
        ReportTableRow row;
        row.addCell(cellText(hour.first), -1, 0);
        row.addCell(cellText(addHours(hour.second, offsetHours).toString(timeFormat)), -1, 0);
        // Fills the third column, so that these rows have as many cells as the question rows
        // below.
        row.addCell("KX_MERGE_CELL_ROW_KEYWORD", -1, 0);
        rows.push_back(row);
    }
    for (const ComplianceQuestionRecord &question : questions) {
        const ComplianceResponseRecord answer =
            submission.responsesByQuestion.value(question.complianceQuestionDbId);
        // A question without a stored answer still gets its row, with empty text for the response
        // and its comment.
        const bool answered = submission.responsesByQuestion.contains(question.complianceQuestionDbId);
        ReportTableRow row;
        row.addCell(cellText(question.questionText), -1, 0);
        row.addCell(cellText(answered ? answer.response : QString()), -1, 0);
        row.addCell(cellText(answered ? answer.responseComments : QString()), -1, 0);
        rows.push_back(row);
    }
    formatter->addTable(rows, 0, 217, 237, 255, 0);

    addBreak(formatter);
    formatter->addHeading3(tr("Comments:").toStdString(), false, 0, 255, 255, 255, 0, 0, 0);
    // The comments are shown as the words they read as, "<" and "&" of a plain text included;
    // line ends stay line ends.
    const QString comments = storedTextAsPlain(submission.additionalComments).toHtmlEscaped();
    // Line ends become tags only after the escaping, which would otherwise turn the tags into
    // visible text: "a<b", a line end and "c" give "a&lt;b<br>c".
    formatter->addParagraph(QString(comments).replace(QLatin1Char('\n'), QLatin1String("<br>")).toStdString(),
                            false, 0, 255, 255, 255, 0, 0, 0, 0);
}
