// The compliance checklist's closing, printing and submission: the warning on accept, the
// guarded reject, the certificate, a new submission and a non-operational day.
#include "ComplianceDlg.h"
#include "ui_ComplianceDlg.h"

#include "ComplianceReportPrinter.h"
#include "Database.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "ReportPdfOutput.h"
#include "TARNCommonFolders.h"
#include "TARNHtmlReportFormatter.h"

#include <QDir>
#include <QInputDialog>

namespace {

// What the user wrote in a field of the form: nothing while the field still says that the
// submission's value could not be read, for that mark is no value to store. Nothing is an
// empty text, as an empty field gives, not a null one, which would be stored as NULL.
QString writtenText(const QWidget *field, const QString &text)
{
    return TARNCommon::isNotRead(field) ? QStringLiteral("") : text;
}

} // namespace

void ComplianceDlg::accept()
{
    QObject *from = sender();
    if (from != ui->pushButtonClose && from != ui->pushButtonPrint
        && from != ui->pushButtonNonOperationalSession) {
        Kalvex::FittedMessageBox::warning(
            this, tr("Compliance"),
            tr("!!! Warning !!!\n\nIn submitting this form, you are agreeing that you have carried "
               "out all of these checks and that all staff are properly trained to manage "
               "Vornholm.\n\nFailure to carry out these checks or ensure staff are fully trained "
               "could result in a prosecution being taken against you for failure to comply."),
            QMessageBox::Ok);
    }
    QDialog::accept();
}

void ComplianceDlg::reject()
{
    // Escape and the window's close button do not end the checklist; Close does.
    if (!ui->scrollAreaWidgetContents->isEnabled())
        QDialog::reject();
}

void ComplianceDlg::on_pushButtonPrint_clicked()
{
    if (TARNCommon::refuseUnreadReport(this, {checklistNotRead}))
        return;
    printComplianceCertificate(submissionId);
}

void ComplianceDlg::printComplianceCertificate(int id)
{
    // Named by the day of printing: a later certificate of the same day replaces it.
    // Without a folder of the user's own the path stays empty and the output says so.
    const QString folder = TARNCommon::tempLocation();
    const QString path = folder.isEmpty() ? QString() : QDir(folder)
                             .filePath(QStringLiteral("complianceCertificate_%1.pdf")
                                           .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    ComplianceReportPrinter printer(db, &formatter);
    // Read before the file is touched: a submission that could not be read leaves no file,
    // and the day's earlier certificate stays.
    if (!printer.read(id)) {
        TARNCommon::showReadFailure(this, tr("Certificate Not Printed"),
                                    tr("The compliance submission"), db->lastError);
        return;
    }
    Kalvex::ReportPdfOutput::printAndOpen(
        path, [&](const std::string &file) { printer.printReport(file); }, this);
}

QDateTime ComplianceDlg::chosenTimeUtc(QComboBox *hourBox, QComboBox *minuteBox,
                                       QComboBox *halfDayBox) const
{
    int hour = hourBox->currentText().toInt();
    const int minute = minuteBox->currentText().toInt();
    const bool afternoon = halfDayBox->currentText().toUpper() == QLatin1String("PM");
    // 12 AM is midnight and 12 PM noon; every other afternoon hour moves on by twelve.
    if (hour == 12)
        hour = afternoon ? 12 : 0;
    else if (afternoon)
        hour += 12;
    return Database::localToUtc(QDateTime(QDate::currentDate(), QTime(hour, minute)));
}

bool ComplianceDlg::store(ComplianceSubmissionRecord record)
{
    // A view of a stored submission files none, whatever reaches its hidden buttons.
    if (readOnly)
        return false;
    // Submitted when the attempt began: a form sent again after an answer that never came is
    // a try of the same submission, which is stored once, as the form shows it last.
    const QDateTime now = Database::localToUtc(QDateTime::currentDateTime());
    if (!submitAttempt.isOpen())
        attemptStartedUtc = now;
    record.submittedDateTimeUTC = attemptStartedUtc;
    record.updatedDateTimeUTC = now;
    const WriteOutcome outcome = db->submitCompliance(record, &submitAttempt);
    switch (outcome.result) {
    case WriteOutcome::Result::Done:
        break;
    case WriteOutcome::Result::AlreadyDone:
        // Stored by an earlier press whose answer was lost: that submission is this one.
        Kalvex::FittedMessageBox::information(this, tr("Already Saved"), outcome.text);
        break;
    case WriteOutcome::Result::Corrected:
        // Stored by an earlier press whose answer was lost, and now holding this form.
        Kalvex::FittedMessageBox::information(this, tr("Earlier Submission Corrected"), outcome.text);
        break;
    default:
        Kalvex::FittedMessageBox::warning(this, tr("Error"),
                                          tr("Error adding data to database.\n%1").arg(outcome.text));
        return false;
    }
    submissionId = int(outcome.storedId);
    return true;
}

bool ComplianceDlg::validateAndSubmit()
{
    ComplianceSubmissionRecord record;
    QStringList errors;
    record.managerOnDuty = writtenText(ui->lineEditManagerOnDuty, ui->lineEditManagerOnDuty->text());
    if (record.managerOnDuty.isEmpty())
        errors.append(tr("You haven't specified the Manager on Duty"));

    if (ui->comboBoxOpenHour->currentIndex() > 0 && ui->comboBoxCloseHour->currentIndex() > 0) {
        record.operationStartDateTimeUTC =
            chosenTimeUtc(ui->comboBoxOpenHour, ui->comboBoxOpenMin, ui->comboBoxOpenAMPM);
        record.operationEndDateTimeUTC =
            chosenTimeUtc(ui->comboBoxCloseHour, ui->comboBoxCloseMin, ui->comboBoxCloseAMPM);
    } else {
        errors.append(tr("You haven't set the Operating Hours"));
    }

    if (ui->frameConsoleNotChecked->isVisibleTo(this)
        && !ui->checkBoxConsoleNotSubmittedConfirmed->isChecked())
        errors.append(tr("You haven't confirmed acceptance of TARN Console Tablet not being "
                         "submitted yet."));
    record.additionalComments = writtenText(ui->textEditAdditionalComments,
                                            ui->textEditAdditionalComments->toPlainText());

    errors.removeDuplicates();
    if (!errors.isEmpty()) {
        Kalvex::FittedMessageBox::warning(this, tr("Form Error"), errors.join(QStringLiteral("\n\n")));
        return false;
    }
    // A refused store keeps the form open with what was typed, so it can be sent again.
    return store(record);
}

void ComplianceDlg::on_pushButtonSubmitNoPrint_clicked()
{
    if (validateAndSubmit())
        accept();
}

void ComplianceDlg::on_pushButtonSubmitAndPrint_clicked()
{
    if (validateAndSubmit()) {
        printComplianceCertificate(submissionId);
        accept();
    }
}

void ComplianceDlg::on_pushButtonNonOperationalSession_clicked()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Submitter Name"),
                                               tr("Enter your name for filing"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    if (name.isEmpty()) {
        Kalvex::FittedMessageBox::critical(this, tr("TARN"), tr("Submitter Name cannot be blank."));
        return;
    }
    ComplianceSubmissionRecord record;
    record.managerOnDuty = name;
    if (store(record))
        QDialog::accept();
}
