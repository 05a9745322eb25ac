/*
 * Posts a test booking e-mail to the API server and sorts the outcome into sent, failed or
 * unknown. The constructor fills the inputs from QSettings; accept() may store them again, then
 * posts requestBody() and reads the answer. An unknown outcome is carried in lastTestUnconfirmed
 * and lastTestRecipient to the next accept(), which asks before it risks a second copy in the same
 * inbox.
 */
#include "BookingEmailTestSettings.h"
#include "ui_BookingEmailTestSettings.h"

#include "FittedMessageBox.h"
#include "TARNServer.h"
#include "UnconfirmedChange.h"
#include "WholeText.h"

#include <QDebug>
#include <QSettings>
#include <QUrl>

using Kalvex::FittedMessageBox;

namespace {
// Names under which QSettings keeps the inputs, shared by loading and saving. Changing one makes
// the value users have stored under the old name unreachable.
const char *const ToEmailKey = "toEmail";
const char *const ToNameKey = "toName";
const char *const BookingDateKey = "bookingDateyyyyMMdd";
const char *const BookingTimeKey = "bookingTimehhmm";
const char *const BookingRefKey = "bookingRef";
const char *const PackageNameKey = "packageName";
const char *const AlsoSendToStadiumKey = "alsoSendToStadium";
const int TestSendTimeoutMs = 20000;
} // namespace

BookingEmailTestSettings::BookingEmailTestSettings(const QString &action, int bookingSiteUniqueId,
                                                   QWidget *parent)
    : QDialog(parent), ui(new Ui::BookingEmailTestSettings), action(action),
      bookingSiteUniqueId(bookingSiteUniqueId)
{
    ui->setupUi(this);
    loadRememberedValues();
}

BookingEmailTestSettings::~BookingEmailTestSettings()
{
    delete ui;
}

// A key that was never saved reads as empty text, so on first use the text inputs are blanked,
// whereas the date and time keep what the form was designed with.
void BookingEmailTestSettings::loadRememberedValues()
{
    const QSettings settings;
    ui->lineEditToEmail->setText(settings.value(QLatin1String(ToEmailKey)).toString());
    ui->lineEditToName->setText(settings.value(QLatin1String(ToNameKey)).toString());
    // An unreadable date or time leaves the input at its designed default.
    const QDate date = QDate::fromString(settings.value(QLatin1String(BookingDateKey)).toString(),
                                         QStringLiteral("yyyyMMdd"));
    if (date.isValid())
        ui->dateEdit->setDate(date);
    // The stored form has no separator: "0930" reads as 09:30. It must match the format used in
    // saveRememberedValues().
    const QTime time = QTime::fromString(settings.value(QLatin1String(BookingTimeKey)).toString(),
                                         QStringLiteral("hhmm"));
    if (time.isValid())
        ui->timeEdit->setTime(time);
    ui->lineEditBookingReference->setText(settings.value(QLatin1String(BookingRefKey)).toString());
    ui->lineEditPackageName->setText(settings.value(QLatin1String(PackageNameKey)).toString());
    ui->checkBoxAlsoSendToStadium->setChecked(
        settings.value(QLatin1String(AlsoSendToStadiumKey), false).toBool());
}

// Called from accept() when the save box is ticked. Leaving the box unticked does not erase
// earlier values; they come back the next time the dialog is built.
void BookingEmailTestSettings::saveRememberedValues() const
{
    QSettings settings;
    settings.setValue(QLatin1String(ToEmailKey), ui->lineEditToEmail->text());
    settings.setValue(QLatin1String(ToNameKey), ui->lineEditToName->text());
    settings.setValue(QLatin1String(BookingDateKey), ui->dateEdit->date().toString(QStringLiteral("yyyyMMdd")));
    settings.setValue(QLatin1String(BookingTimeKey), ui->timeEdit->time().toString(QStringLiteral("hhmm")));
    settings.setValue(QLatin1String(BookingRefKey), ui->lineEditBookingReference->text());
    settings.setValue(QLatin1String(PackageNameKey), ui->lineEditPackageName->text());
    settings.setValue(QLatin1String(AlsoSendToStadiumKey), ui->checkBoxAlsoSendToStadium->isChecked());
}

QJsonObject BookingEmailTestSettings::requestBody() const
{
    QJsonObject body;
    // Sent as a JSON string, not a number: an id of 42 goes out as "42".
    body.insert(QStringLiteral("bookingSiteUniqueId"), QString::number(bookingSiteUniqueId));
    body.insert(QStringLiteral("toEmail"), ui->lineEditToEmail->text());
    body.insert(QStringLiteral("toName"), ui->lineEditToName->text());
    // Date and time are joined without a separator, as the member's name spells out: 5 March 2024
    // at 09:30 becomes "202403050930".
    body.insert(QStringLiteral("bookingDateTimeyyyyMMddhhmm"),
                ui->dateEdit->date().toString(QStringLiteral("yyyyMMdd"))
                    + ui->timeEdit->time().toString(QStringLiteral("hhmm")));
    body.insert(QStringLiteral("bookingRef"), ui->lineEditBookingReference->text());
    body.insert(QStringLiteral("packageName"), ui->lineEditPackageName->text());
    // Without the stadium copy the server sends from the recipient's own address.
    if (!ui->checkBoxAlsoSendToStadium->isChecked())
        body.insert(QStringLiteral("fromEmailToUse"), ui->lineEditToEmail->text());
    return body;
}

// Returns true without asking unless the last test ended unknown. No is the default button, so a
// hasty Enter sends nothing.
bool BookingEmailTestSettings::sendAnotherAfterUnconfirmed()
{
    if (!lastTestUnconfirmed)
        return true;
    return FittedMessageBox::question(
               this, tr("Send Another Test?"),
               tr("The last test e-mail to %1 was not confirmed and may have been sent.  Check that "
                  "inbox first.  Send another test e-mail now?")
                   .arg(lastTestRecipient),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// QDialog::accept() is deliberately not called, since that would close the dialog.
void BookingEmailTestSettings::accept()
{
    if (!sendAnotherAfterUnconfirmed())
        return;
    // Written before the send, so the values stay remembered when the send fails.
    if (ui->checkBoxSaveSettings->isChecked())
        saveRememberedValues();

    QString callError;
    bool unconfirmed = false;
    // Kept apart from the input, so that the warning below and the question before the next test
    // name the address this test went to, even after the field has been edited.
    const QString recipient = ui->lineEditToEmail->text();
    // The action is added as a path segment, not as part of the body. The call reports through
    // callError and unconfirmed besides its return value, and all three are needed to judge the
    // outcome.
    const QByteArray answer = TARNServer::instance()->postCall(
        QStringLiteral("BookingEmail"), Kalvex::UrlMaker().segment(action),
        requestBody(), &callError, nullptr, TestSendTimeoutMs,
        &unconfirmed);

    // Cleared once the call is back, so a sent or plainly failed test lets the next one go without
    // a question. The unconfirmed branch below is the one place that sets it again.
    lastTestUnconfirmed = false;
    // Both have to be empty: an empty answer beside a call error is a failed call, not a sent
    // test.
    if (answer.isEmpty() && callError.isEmpty()) {
        FittedMessageBox::information(this, tr("Done"), tr("Test has been sent"));
        return;
    }
    const QString serverError = TARNServer::replyErrorBeside(answer, callError);
    // The server tells a sent test by an empty answer: any other answer that reports no
    // failure leaves open whether the e-mail went.
    const bool answerNotDone = callError.isEmpty() && serverError.isEmpty();
    // For example, a reply of "OK" with no error from either side is not the empty reply that
    // means sent, so it lands here and not under success. A reported error with unconfirmed still
    // false goes on to the failure box.
    if (unconfirmed || answerNotDone) {
        lastTestUnconfirmed = true;
        lastTestRecipient = recipient;
        // The detail shown is the unexpected reply if there was one, otherwise the call's error,
        // and the raw answer when the call gave no error text.
        TARNCommon::showUnconfirmedChange(
            tr("Test Send Not Confirmed"), tr("The test e-mail to %1").arg(recipient), tr("that inbox"),
            answerNotDone ? tr("The server answered with something other than the empty reply that "
                               "tells a test was sent:\n%1")
                                .arg(Kalvex::wholeUtf8Text(answer))
                          : callError.isEmpty() ? Kalvex::wholeUtf8Text(answer) : callError);
        return;
    }
    // Reached when the test is known to have failed. The log gets the server's error, the call's
    // error and the raw answer separately, while the user sees one combined text.
    qDebug().noquote() << "Error sending test email";
    qDebug().noquote() << serverError;
    qDebug().noquote() << callError;
    qDebug().noquote() << Kalvex::wholeUtf8Text(answer);
    FittedMessageBox::critical(this, tr("error"),
                               Kalvex::APICall::postErrorText(callError, serverError));
}
