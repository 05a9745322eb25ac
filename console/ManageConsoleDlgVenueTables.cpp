// A new venue's facility safety checklist on the API server and its set of console tables.
#include "ManageConsoleDlg.h"

#include "APICall.h"
#include "BusyScreen.h"
#include "ConsoleCallLog.h"
#include "ConsoleVenueTables.h"
#include "FittedMessageBox.h"
#include "ReplyReader.h"
#include "SelectVenueDlg.h"
#include "TARNServer.h"
#include "UnconfirmedChangeGuard.h"

#include <QProgressDialog>
#include <QDebug>

namespace {
const int FacilitySafetyTimeoutMs = 20000;
}

void ManageConsoleDlg::on_pushButton_inventory_createVenueFacilitySafetyChecklist_clicked()
{
    const int stadiumId = SelectVenueDlg::getVenue(tr("Select Venue To Create Checklist For"), &venues);
    if (stadiumId == -1) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("Aborting"), tr("Aborting"));
        return;
    }
    if (stadiumId < 1)
        return;
    // Safety data whose answer was lost may have been set up: this window never adds it again.
    const UnconfirmedChangeGuard guard(
        this, QStringLiteral("AddFacilitySafety/%1").arg(stadiumId),
        tr("The safety data for %1").arg(venues.value(stadiumId).name),
        tr("the venue's equipment before you add it again (its console tables were not made)"));
    if (guard.refused())
        return;

    TARNCommon::showBusyScreenText(true, tr("Adding Venue Safety Data... Please wait..."));
    QString errorText;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QStringLiteral("Equipment"), Kalvex::UrlMaker("AddFacilitySafety").segment(stadiumId),
        QJsonObject{{"astring", venues.value(stadiumId).name}}, &errorText, nullptr,
        FacilitySafetyTimeoutMs, &unconfirmed);
    if (!errorText.isEmpty())
        appendConsoleCallLogLine(
            QStringLiteral("ManageConsoleDlg::on_pushButton_inventory_createVenueFacilitySafetyChecklist_clicked"),
            __LINE__, errorText);
    const QString replyError = Kalvex::APICall::getErrorMessage(reply, errorText);
    // The service's own account of what it set up, read as the text it sends. An answer that
    // says success but cannot be read so leaves open what the service did: told as not
    // confirmed, and the console tables wait until the user has checked.
    const Kalvex::ReplyReader reader(reply);
    const bool answered = !unconfirmed && errorText.isEmpty() && replyError.isEmpty();
    const QString setUp = answered ? Kalvex::APICall::getResourceString(reader) : QString();
    if (unconfirmed || (answered && reader.failed())) {
        TARNCommon::showBusyScreenText(false);
        guard.tellUnconfirmed(tr("Venue Safety Data Not Confirmed"),
                              answered ? reader.failure() : replyError);
        return;
    }
    bool added = answered;
    QString message;
    if (!added) {
        qDebug() << "Error setting Facility Safety";
        qDebug() << replyError;
        qDebug() << errorText;
        message = replyError.isEmpty() ? errorText : replyError;
    } else {
        message = setUp;
        // The venue is only set up once its console tables exist too; the box of the failed
        // statement has told what went wrong, the last box tells what the service did.
        added = createVenueConsoleTables(stadiumId, false);
    }
    TARNCommon::showBusyScreenText(false);
    if (added)
        Kalvex::FittedMessageBox::information(nullptr, tr("Venue Added"),
                                              tr("Venue has been set up.\n\n%1").arg(message));
    else
        Kalvex::FittedMessageBox::critical(nullptr, tr("Add Venue Error"),
                                           tr("Couldn't add venue.\n\n%1").arg(message));
}

bool ManageConsoleDlg::createVenueConsoleTables(int stadiumId, bool ignoreExisting)
{
    TARNConsoleDB_Public adminDb(QString::fromLatin1(TARNConsoleDB_Public::MySQLServerAdmin));
    ConsoleVenueTables::Failure failure;
    if (!ConsoleVenueTables::create(adminDb, stadiumId, ignoreExisting, &failure)) {
        // The statement that failed is long: it stands in the details.
        Kalvex::FittedMessageBox::showBox(nullptr, QMessageBox::Critical, tr("Create Database Error"),
                                          tr("Create error...aborting:\n%1").arg(failure.errorText),
                                          failure.executedStatement, QMessageBox::Ok,
                                          QMessageBox::NoButton, Qt::PlainText);
        return false;
    }
    if (!ignoreExisting)
        Kalvex::FittedMessageBox::information(nullptr, tr("Create Database Successful"), tr("Created"));
    return true;
}
