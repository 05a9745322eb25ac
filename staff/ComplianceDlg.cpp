/*
 * Shows the daily compliance checklist with its answers, opening hours, manager and comments. The
 * constructor loads everything: it fills the time boxes, reads the questions and the submission
 * from the database, and builds a grid row for each question shown, one page at a time. The
 * Continue button adds the next page below the rows already there. The readOnly flag and the two
 * maps of answer and comment widgets tie these steps together, since rows built later must be
 * locked just like those built before.
 */
#include "ComplianceDlg.h"
#include "ui_ComplianceDlg.h"

#include "ClockHelpers.h"
#include "ComplianceHelpers.h"
#include "Database.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {

const QString DateFormat = QStringLiteral("ddd dd MMM yyyy");

// Clears the model first, so filling it twice leaves no doubled rows. With the prompt in row 0,
// the hour "01" stands in row 1 and "12" in row 12.
void fillModel(QStandardItemModel *model, const QStringList &texts, bool withSelect)
{
    model->clear();
    if (withSelect) {
        auto *select = new QStandardItem(QObject::tr("Select"));
        // A prompt, not an hour: it cannot be picked back once an hour is chosen.
        select->setEnabled(false);
        select->setSelectable(false);
        model->appendRow(select);
    }
    for (const QString &text : texts)
        model->appendRow(new QStandardItem(text));
}

void selectByText(QComboBox *box, const QString &text)
{
    // findText() gives -1 for a text that is not in the list, and setting that index would empty
    // the box; the selection stays as it was instead.
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// On failure the value is set to 0, which is also a valid number, so callers must go by the
// returned flag. Negative numbers are accepted.
[[nodiscard]] bool readsAsInteger(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

ComplianceDlg::ComplianceDlg(Database *db, int submissionId, QWidget *parent)
    : QDialog(parent), ui(new Ui::ComplianceDlg), db(db), submissionId(submissionId)
{
    ui->setupUi(this);
    loadComplianceQuestions();
}

ComplianceDlg::~ComplianceDlg()
{
    delete ui;
}

void ComplianceDlg::buildTimeModels()
{
    QStringList hours;
    // Padded to two digits, "01" to "12", because showTime() looks the hour up by exactly this
    // text.
    for (int hour = 1; hour <= 12; ++hour)
        hours.append(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    const QStringList minutes{QStringLiteral("00"), QStringLiteral("15"), QStringLiteral("30"),
                              QStringLiteral("45")};
    const QStringList halfDays{QStringLiteral("AM"), QStringLiteral("PM")};
    fillModel(&openHourModel, hours, true);
    fillModel(&closeHourModel, hours, true);
    fillModel(&openMinuteModel, minutes, false);
    fillModel(&closeMinuteModel, minutes, false);
    fillModel(&openHalfDayModel, halfDays, false);
    fillModel(&closeHalfDayModel, halfDays, false);
    ui->comboBoxOpenHour->setModel(&openHourModel);
    ui->comboBoxCloseHour->setModel(&closeHourModel);
    ui->comboBoxOpenMin->setModel(&openMinuteModel);
    ui->comboBoxCloseMin->setModel(&closeMinuteModel);
    ui->comboBoxOpenAMPM->setModel(&openHalfDayModel);
    ui->comboBoxCloseAMPM->setModel(&closeHalfDayModel);

    ui->comboBoxOpenHour->setCurrentIndex(0);
    ui->comboBoxCloseHour->setCurrentIndex(0);
    ui->comboBoxOpenMin->setCurrentIndex(0);
    ui->comboBoxCloseMin->setCurrentIndex(0);
    ui->comboBoxOpenAMPM->setCurrentIndex(0);
    // The closing time starts at PM and the opening time at AM.
    ui->comboBoxCloseAMPM->setCurrentIndex(1);
}

// The steps depend on their order: the time boxes need their entries before makeReadOnly() selects
// stored times in them, and the question rows must exist before it can disable them. When the read
// fails, a submissionId of -1 leaves a form to fill in, while another id stands for a stored
// submission that could not be shown.
void ComplianceDlg::loadComplianceQuestions()
{
    buildTimeModels();
    ui->labelVenue->setText(db->getVenueName());
    ui->labelDate->setText(QDate::currentDate().toString(DateFormat));

    questions.clear();
    if (db->getComplianceQuestions(&questions, submissionId, &submission)) {
        showQuestionsForPage(2);
        ui->lineEditManagerOnDuty->setText(submission.managerOnDuty);
        // Shown as the kind of text it is stored as: the form stores plain text.
        if (isStoredRichText(submission.additionalComments))
            ui->textEditAdditionalComments->setHtml(submission.additionalComments);
        else
            ui->textEditAdditionalComments->setPlainText(submission.additionalComments);
        makeReadOnly();
    } else {
        // Drops whatever the failed read may have put into the list.
        questions.clear();
        // Where the questions would stand, the checklist says it was not read.
        checklistNotRead = new QWidget(ui->scrollAreaWidgetContents);
        // An empty widget has no height of its own, so it gets that of three text lines to leave
        // room for the mark. It spans all three columns of the grid.
        checklistNotRead->setMinimumHeight(3 * fontMetrics().height());
        ui->gridLayoutQuestions->addWidget(checklistNotRead, 0, 0, 1, 3);
        if (submissionId == -1)
            showEmptyForm();
        else
            showUnreadSubmission();
    }

    ui->gridLayoutQuestions->setColumnStretch(0, 4);
    ui->gridLayoutQuestions->setColumnStretch(1, 1);
    ui->gridLayoutQuestions->setColumnStretch(2, 4);
    ui->gridLayoutQuestions->setSpacing(15);
    ui->checkBoxConsoleNotSubmittedConfirmed->setChecked(
        submission.tarnConsoleStateAtSubmission == QLatin1String("SignedAsNotUsed"));
    ui->frameConsoleNotChecked->show();
}

// The text fields are connected only after they are marked, so that a text change made while
// marking them could not take the mark off again.
void ComplianceDlg::showEmptyForm()
{
    // The submission's own fields say so too, rather than passing for a submission with no
    // manager and no comments.
    TARNCommon::showReadFailure(this, tr("Error Loading Questions"), tr("The compliance checklist"),
                                db->lastError,
                                {checklistNotRead, ui->lineEditManagerOnDuty,
                                 ui->textEditAdditionalComments});
    // The form around them still files a new submission: what the user writes over the
    // mark is theirs.
    connect(ui->lineEditManagerOnDuty, &QLineEdit::textChanged, this,
            [this] { TARNCommon::clearNotReadMark(ui->lineEditManagerOnDuty); });
    connect(ui->textEditAdditionalComments, &QTextEdit::textChanged, this,
            [this] { TARNCommon::clearNotReadMark(ui->textEditAdditionalComments); });
}

void ComplianceDlg::showUnreadSubmission()
{
    // A stored submission is only shown: one that could not be read shows nothing of it (no
    // day, hours or console state of today's form) and takes no new submission in its place.
    readOnly = true;
    ui->pushButtonSubmitAndPrint->hide();
    ui->pushButtonSubmitNoPrint->hide();
    ui->pushButtonNonOperationalSession->hide();
    const QList<QWidget *> fields{ui->lineEditManagerOnDuty, ui->textEditAdditionalComments,
                                  ui->labelDate,             ui->comboBoxOpenHour,
                                  ui->comboBoxOpenMin,       ui->comboBoxOpenAMPM,
                                  ui->comboBoxCloseHour,     ui->comboBoxCloseMin,
                                  ui->comboBoxCloseAMPM,     ui->checkBoxConsoleNotSubmittedConfirmed};
    // Disabled as well as marked, so that nothing can be entered in place of the values that were
    // not read.
    for (QWidget *field : fields)
        field->setEnabled(false);
    TARNCommon::showReadFailure(this, tr("Error Loading Questions"), tr("The compliance submission"),
                                db->lastError, QList<QWidget *>{checklistNotRead} + fields);
}

// Locks what has been built so far. The flag is for rows that do not exist yet: pages opened later
// through the Continue button read it in showQuestionsForPage().
void ComplianceDlg::makeReadOnly()
{
    readOnly = true;
    ui->pushButtonSubmitAndPrint->hide();
    ui->pushButtonSubmitNoPrint->hide();
    ui->pushButtonNonOperationalSession->hide();
    for (QWidget *widget : qAsConst(answerWidgets))
        widget->setEnabled(false);
    for (QLineEdit *field : qAsConst(commentFields))
        field->setEnabled(false);
    ui->lineEditManagerOnDuty->setEnabled(false);
    ui->textEditAdditionalComments->setEnabled(false);

    // Replaces today's date, set while loading, with the day of the submission's last update in
    // local time. The label is left empty when that time is not valid.
    const QDateTime updated = toLocalDateTime(submission.updatedDateTimeUTC);
    ui->labelDate->setText(updated.isValid() ? updated.toString(DateFormat) : QString());

    // The hours are shown in the venue's time, not in that of this computer: 22:30 UTC with an
    // offset of -5 is shown as 05, 30 and PM. The offset may have a fraction, such as 5.5 hours.
    const double offsetHours = db->getVenueGmtOffset();
    showTime(addHours(submission.operationStartDateTimeUTC, offsetHours), ui->comboBoxOpenHour,
             ui->comboBoxOpenMin, ui->comboBoxOpenAMPM);
    showTime(addHours(submission.operationEndDateTimeUTC, offsetHours), ui->comboBoxCloseHour,
             ui->comboBoxCloseMin, ui->comboBoxCloseAMPM);
}

// Selects the parts of a time in the three boxes and disables them in any case. An invalid time
// changes no selection, so the boxes keep what buildTimeModels() chose, with "Select" as the hour.
void ComplianceDlg::showTime(const QDateTime &venueTime, QComboBox *hour, QComboBox *minute,
                             QComboBox *halfDay)
{
    if (venueTime.isValid()) {
        // The "AP" makes "hh" count in 12 hours: 13:30 gives "01 PM", cut to "01", and 00:15 gives
        // "12". Without it the hour would be "13", which is not in the list.
        selectByText(hour, venueTime.toString(QStringLiteral("hh AP")).left(2));
        selectByText(minute, venueTime.toString(QStringLiteral("mm")));
        selectByText(halfDay, venueTime.toString(QStringLiteral("AP")));
    }
    hour->setEnabled(false);
    minute->setEnabled(false);
    halfDay->setEnabled(false);
}

// Appends the rows of one page to the grid: the question in column 0, its answer in column 1 and a
// comment or text answer in column 2. A Continue button follows when a question with a higher page
// number exists.
void ComplianceDlg::showQuestionsForPage(int page)
{
    QGridLayout *grid = ui->gridLayoutQuestions;
    int row = grid->rowCount();
    // An empty grid reports one row; start at the top then.
    if (grid->count() == 0)
        row = 0;
    // A submission with responses also shows questions that have been disabled since, so that
    // their answers stay visible; a form without responses leaves them out.
    bool laterPage = false;
    const bool answered = !submission.responses.isEmpty();

    for (const ComplianceQuestionRecord &question : qAsConst(questions)) {
        // Tested before the page filter, and for disabled questions too. With pages 2 and 4 only,
        // Continue first leads to an empty page 3, which offers the button again for page 4.
        if (question.pageNumber > page)
            laterPage = true;
        if (question.pageNumber != page || !(answered || question.enabled))
            continue;

        const int id = question.complianceQuestionDbId;
        const QString &format = question.responseFormat;
        auto *label = new QLabel(question.questionText, ui->scrollAreaWidgetContents);
        // Question texts come from the database: shown as the words they are, not as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (format == QLatin1String("LABEL")) {
            QFont smaller = font();
            // Two points smaller than the dialog's font but at least 1, as a font's point size
            // must be above zero.
            smaller.setPointSize(qMax(1, font().pointSize() - 2));
            label->setFont(smaller);
            grid->addWidget(label, row, 0, 1, 3);
        } else {
            grid->addWidget(label, row, 0);
        }

        const bool hasAnswer = submission.responsesByQuestion.contains(id);
        // Without a stored answer this is a default record, so the tests of its response below
        // also hold for a question that was not answered.
        const ComplianceResponseRecord answer = submission.responsesByQuestion.value(id);
        QLineEdit *commentField = nullptr;
        if (hasAnswer) {
            commentField = new QLineEdit(answer.responseComments, ui->scrollAreaWidgetContents);
        }

        QWidget *answerWidget = nullptr;
        if (format == QLatin1String("YES_NO")) {
            // Neither button is ticked at first, so a question without an answer does not look
            // like a "No".
            auto *box = new QGroupBox(ui->scrollAreaWidgetContents);
            auto *layout = new QHBoxLayout(box);
            auto *yes = new QRadioButton(tr("Yes"), box);
            auto *no = new QRadioButton(tr("No"), box);
            auto *group = new QButtonGroup(box);
            group->setExclusive(true);
            group->addButton(yes);
            group->addButton(no);
            layout->addWidget(yes);
            layout->addWidget(no);
            // "Yes" or "No" ticks its button; another stored answer is shown as stored, a
            // choice of its own, and marked.
            if (!answer.response.isEmpty())
                storedAnswers.show(box, answer.response);
            answerWidget = box;
        } else if (format == QLatin1String("CHECK")) {
            auto *check = new QCheckBox(tr("OK!"), ui->scrollAreaWidgetContents);
            const bool ticked = answer.response == QLatin1String("CHECKED");
            // A stored answer other than "CHECKED" or none is no tick the box can show: it
            // stays unticked and is marked with the stored answer.
            storedAnswers.show(check, answer.response, ticked,
                               ticked || answer.response.isEmpty());
            answerWidget = check;
        } else if (format.startsWith(QLatin1String("NUMBER_"))) {
            auto *spin = new QSpinBox(ui->scrollAreaWidgetContents);
            // "NUMBER_0_10" gives the parts "NUMBER", "0" and "10". A bound that is missing or is
            // no number leaves the spin box's own limit, which is 0 below and 99 above.
            const QStringList parts = format.split(QLatin1Char('_'));
            int bound = 0;
            // The range must be set before the stored answer is shown, as it decides which numbers
            // the box can take. For "NUMBER_150_200" the minimum first lifts the maximum from 99
            // to 150, and the second bound then sets it to 200.
            if (readsAsInteger(parts.value(1), &bound))
                spin->setMinimum(bound);
            if (readsAsInteger(parts.value(2), &bound))
                spin->setMaximum(bound);
            // A stored number the box cannot take (beyond its range, a fraction, words) is
            // shown as stored and marked, never as the nearest it holds.
            if (!answer.response.isEmpty())
                storedAnswers.show(spin, answer.response);
            answerWidget = spin;
        } else if (format == QLatin1String("TEXT") && !hasAnswer) {
            // A text question has no widget in column 1 and is answered in the comment column.
            // With a stored answer, its field was already created above from the response's
            // comments.
            commentField = new QLineEdit(ui->scrollAreaWidgetContents);
            commentField->setPlaceholderText(tr("Please enter your answer here"));
        }

        if (answerWidget) {
            grid->addWidget(answerWidget, row, 1);
            // Kept by question id, so that makeReadOnly() can reach the widget after this loop.
            answerWidgets.insert(id, answerWidget);
            answerWidget->setEnabled(!readOnly);
        }
        if (commentField) {
            grid->addWidget(commentField, row, 2);
            commentFields.insert(id, commentField);
            commentField->setEnabled(!readOnly);
        }
        // Counted only for questions that got a row, so those skipped above leave no gap.
        ++row;
    }

    if (laterPage) {
        auto *next = new QPushButton(tr("Continue Daily Compliance Checklist"),
                                     ui->scrollAreaWidgetContents);
        next->setObjectName(QStringLiteral("pushButtonContinue"));
        grid->addWidget(next, row, 0);
        // The button is taken out of the grid before the next page is added in the rows below. It
        // is running its own clicked signal here, so it is deleted later rather than at once. The
        // page is captured by value, because this call has long returned when the user clicks.
        connect(next, &QPushButton::clicked, this, [this, next, page]() {
            next->hide();
            ui->gridLayoutQuestions->removeWidget(next);
            next->deleteLater();
            showQuestionsForPage(page + 1);
        });
    }
}
