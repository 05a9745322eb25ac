#pragma once

#include "ComplianceQuestionRecord.h"
#include "ComplianceSubmissionRecord.h"
#include "ReadBackForm.h"
#include "WriteAttempt.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStandardItemModel>

class Database;
class QComboBox;
class QLineEdit;

namespace Ui {
class ComplianceDlg;
}

// One venue's opening compliance checklist as it was submitted, read-only, page by page, with
// its certificate printable; a stored submission that cannot be read is shown as not read, and
// stays a view. Opened for no submission (-1), today's is shown, or, when the checklist cannot be
// loaded, an empty form from which a new submission or a non-operational day can be filed for
// the current venue.
class ComplianceDlg : public QDialog
{
    Q_OBJECT
public:
    // db is borrowed.
    ComplianceDlg(Database *db, int submissionId, QWidget *parent = nullptr);
    ~ComplianceDlg() override;

    // Checks the form and stores a new submission of the current venue. False, with the
    // form kept, when the form is incomplete (told in "Form Error") or storing failed
    // (told in "Error").
    [[nodiscard]] bool validateAndSubmit();
    // Prints the certificate of the given submission to a PDF and opens it; a submission that
    // cannot be read is told ("Certificate Not Printed") and makes no file.
    void printComplianceCertificate(int submissionId);

    int currentSubmissionId() const { return submissionId; }

public slots:
    void showQuestionsForPage(int page);
    void accept() override;
    void reject() override;

private slots:
    void on_pushButtonPrint_clicked();
    void on_pushButtonSubmitNoPrint_clicked();
    void on_pushButtonSubmitAndPrint_clicked();
    void on_pushButtonNonOperationalSession_clicked();

private:
    void loadComplianceQuestions();
    // After a failed load: the form of a new submission (opened for none), its fields marked
    // as not read.
    void showEmptyForm();
    // After a failed load of a stored submission: the view, read-only, marked as not read.
    void showUnreadSubmission();
    void buildTimeModels();
    void showTime(const QDateTime &venueTime, QComboBox *hour, QComboBox *minute,
                  QComboBox *halfDay);
    void makeReadOnly();
    // Today's local date at the time chosen in the three boxes, in UTC.
    QDateTime chosenTimeUtc(QComboBox *hour, QComboBox *minute, QComboBox *halfDay) const;
    // Stores the record as a try of the dialog's submission, stamped as submitted when the
    // attempt began and updated now.
    [[nodiscard]] bool store(ComplianceSubmissionRecord record);

    Ui::ComplianceDlg *ui;
    Database *db;
    int submissionId;
    // The submission from the first press until its outcome is known, and when it began (UTC).
    WriteAttempt submitAttempt;
    QDateTime attemptStartedUtc;
    bool readOnly = false;
    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
    QMap<int, QWidget *> answerWidgets;
    QMap<int, QLineEdit *> commentFields;
    // The stored answers as the answer widgets show them, a stored answer they cannot show
    // marked.
    Kalvex::ReadBackForm storedAnswers;
    // Stands in the questions' place when they could not be read; null when they were.
    QWidget *checklistNotRead = nullptr;
    QStandardItemModel openHourModel;
    QStandardItemModel closeHourModel;
    QStandardItemModel openMinuteModel;
    QStandardItemModel closeMinuteModel;
    QStandardItemModel openHalfDayModel;
    QStandardItemModel closeHalfDayModel;
};
