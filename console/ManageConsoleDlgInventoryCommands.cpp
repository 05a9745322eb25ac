// Inventory assignment: items assigned to, moved between and taken from venues, and venues
// marked dirty so that their consoles download a clean database at their next start.
#include "ManageConsoleDlg.h"

#include "BusyScreen.h"
#include "ConsoleScriptCall.h"
#include "FittedMessageBox.h"
#include "IdOut.h"
#include "ReplyReader.h"
#include "SelectVenueDlg.h"

#include <QJsonArray>

#include <optional>

namespace {

QJsonArray textArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

} // namespace

void ManageConsoleDlg::assignToStadium()
{
    const int stadiumId = SelectVenueDlg::getVenue(tr("Select Venue To Assign To"), &venues);
    if (stadiumId != -1)
        assignToStadium(stadiumId);
    else
        reloadAfterChange();
}

void ManageConsoleDlg::assignToStadium(int stadiumId)
{
    if (stadiumId == -1)
        return;
    ConsoleScriptCall call(QStringLiteral("addInventoryToStadium.php"),
                           QStringLiteral("ManageConsoleDlg::assignToStadium"), __LINE__);
    call.withData({{"stadiumId", stadiumId}, {"serialNumbers", textArray(selectedSerialNumbers)}});
    if (call.run())
        Kalvex::FittedMessageBox::information(nullptr, tr("Updated"),
                                              tr("Equipment added to stadium - refreshing."));
    else
        call.showChangeFailure(nullptr, tr("Update Error"),
                               tr("Couldn't add equipment to stadium.\n\n%1"));
    // The venue's console must fetch its inventory again even after a partial failure; a mark
    // that is not accepted has been told.
    static_cast<void>(dosetStadiumDirty(stadiumId));
    reloadAfterChange();
}

void ManageConsoleDlg::moveToStadium()
{
    if (!confirmRemoval())
        return;
    // The target is chosen before anything is removed, so a cancelled pick changes nothing
    // instead of leaving the items held by no venue.
    const int stadiumId = SelectVenueDlg::getVenue(tr("Select Venue To Assign To"), &venues);
    if (stadiumId == -1)
        return;
    if (removeSelectedItems(false))
        assignToStadium(stadiumId);
}

void ManageConsoleDlg::removeFromStadium()
{
    // The removal tells how it went; the lists are read again either way.
    static_cast<void>(doremoveFromStadium(true));
    reloadAfterChange();
}

bool ManageConsoleDlg::confirmRemoval()
{
    const QMessageBox::StandardButton answer = Kalvex::FittedMessageBox::warning(
        nullptr, tr("Remove Item"), tr("Are you sure you want to remove this castle from the stadium?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes && !selectedSerialNumbers.isEmpty();
}

bool ManageConsoleDlg::doremoveFromStadium(bool announce)
{
    if (!confirmRemoval())
        return false;
    return removeSelectedItems(announce);
}

bool ManageConsoleDlg::removeSelectedItems(bool announce)
{
    TARNCommon::showBusyScreenText(true, tr("Removing inventory from stadium...please wait..."));
    ConsoleScriptCall call(QStringLiteral("removeInventoryFromStadium.php"),
                           QStringLiteral("ManageConsoleDlg::doremoveFromStadium"), __LINE__);
    call.withData({{"serialNumbers", textArray(selectedSerialNumbers)}});
    const bool removed = call.run();
    if (removed) {
        // The venues the items left, as the script names them: an id of another form is no
        // venue to mark (never the venue 0), and the user is told that none was marked.
        const Kalvex::ReplyReader reader =
            Kalvex::ReplyReader::ofValue(call.reply(), QStringLiteral("removeInventoryFromStadium.php"));
        QList<int> venuesLeft;
        for (const Kalvex::ReplyValue &id : reader.root()[QStringLiteral("stadiumIdsUpdated")].list())
            venuesLeft.append(storedId(id));
        if (reader.failed()) {
            TARNCommon::showBusyScreenText(false);
            Kalvex::FittedMessageBox::showBox(
                nullptr, QMessageBox::Warning, tr("Venues Not Set Dirty"),
                tr("The items were removed, but the venues they were taken from could not be read, so none was "
                   "set to dirty: force a clean download at each venue the items stood at.\n\n%1")
                    .arg(reader.failure()),
                QString(), QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        } else {
            // A mark that is not accepted has been told; the other venues are marked all the same.
            for (int venueId : qAsConst(venuesLeft))
                static_cast<void>(dosetStadiumDirty(venueId));
        }
        if (announce)
            Kalvex::FittedMessageBox::information(
                nullptr, tr("Removed"), tr("Item removed from stadium.  This event has been archived."));
    } else {
        call.showChangeFailure(nullptr, tr("Error removing item"),
                               tr("Couldn't archive or remove equipment from stadium.\n\n%1"));
    }
    // The reload closes the busy screen; with an announcement the caller reloads.
    if (!announce)
        reloadAfterChange();
    return removed;
}

bool ManageConsoleDlg::dosetStadiumDirty(int stadiumId)
{
    ConsoleScriptCall call(QStringLiteral("updateStadiumAsDirty.php"),
                           QStringLiteral("ManageConsoleDlg::dosetStadiumDirty"), __LINE__);
    call.withData({{"stadiumId", stadiumId}});
    if (call.run())
        return true;
    // A removal marks each venue its items left: the box says whose mark this was.
    call.showChangeFailure(nullptr, tr("Error setting stadium dirty"), QStringLiteral("%1"),
                           QMessageBox::Warning,
                           tr("This was the mark of %1.").arg(venueListName(stadiumId)));
    return false;
}

int ManageConsoleDlg::storedId(const Kalvex::ReplyValue &id)
{
    const Kalvex::ReadId read = id.id();
    const std::optional<int> stored = Kalvex::IdOut::inIntRange(read);
    if (!stored)
        id.reader().fail(tr("The server's answer could not be read: its member %1 is beyond the ids this program keeps (%2).")
                             .arg(id.path())
                             .arg(Kalvex::IdOut::text(read)));
    // A failed read gives 0, as the reader gives for an id it could not read.
    return stored.value_or(0);
}

QString ManageConsoleDlg::venueListName(int venueId) const
{
    const VenueRecord venue = forcedDeploymentVenues.value(
        venueId, visibleVenues.venues().value(venueId, venues.value(venueId)));
    if (venue.venueDbId != venueId || venue.name.isEmpty())
        return tr("the venue with id %1").arg(venueId);
    // Two venues may bear one name.
    return venue.userId.isEmpty() ? venue.name
                                  : QStringLiteral("%1 (%2)").arg(venue.name, venue.userId);
}

void ManageConsoleDlg::on_pushButtonForceCleanDownloadOfDatabase_clicked()
{
    int stadiumId = -1;
    QString venueName;
    ui.widgetSelectVenueWidget->getSelectedVenue(&stadiumId, &venueName);
    // Without a venue the script would be sent the id -1; ask for a venue instead.
    if (stadiumId == -1) {
        Kalvex::FittedMessageBox::information(nullptr, tr("No Venue Selected"),
                                 tr("Please select a venue in the venue list first."));
        return;
    }
    if (!dosetStadiumDirty(stadiumId))
        return;
    Kalvex::FittedMessageBox::information(
        nullptr, tr("Venue Dirty"),
        tr("Just forced a clean download of the database for %1 next time they start TARN Console")
            .arg(venueName));
}

void ManageConsoleDlg::limitForcedDeploymentTo(const QMap<int, VenueRecord> &venues)
{
    forcedDeploymentLimited = true;
    forcedDeploymentVenues = venues;
}

void ManageConsoleDlg::on_pushButtonTrainingForceDeployment_clicked()
{
    // An empty object marks every venue, also those the administrator may not see; a limited
    // administrator marks the venues they see, each on its own.
    QList<QJsonObject> marks;
    QStringList markedVenues; // the venue of each mark, by name; empty for every venue
    if (!forcedDeploymentLimited)
        marks.append(QJsonObject());
    const QList<int> venueIds = forcedDeploymentVenues.keys();
    for (int venueId : venueIds) {
        marks.append(QJsonObject{{"stadiumId", venueId}});
        markedVenues.append(venueListName(venueId));
    }
    if (marks.isEmpty()) {
        Kalvex::FittedMessageBox::information(nullptr, tr("No Venues"),
                                              tr("There is no venue to set dirty."));
        return;
    }
    TARNCommon::showBusyScreenText(true, tr("Setting stadiums as \"dirty\"...please wait..."));
    int marked = 0;
    for (const QJsonObject &mark : qAsConst(marks)) {
        ConsoleScriptCall call(QStringLiteral("updateStadiumAsDirty.php"),
                               QStringLiteral("ManageConsoleDlg::on_pushButtonTrainingForceDeployment_clicked"),
                               __LINE__);
        call.withData(mark);
        if (call.run()) {
            ++marked;
            continue;
        }
        TARNCommon::showBusyScreenText(false);
        // Which venues were marked, whose mark this is (failed, or not known to be made) and
        // which were never tried: the run stops here.
        QString howFar;
        if (!markedVenues.isEmpty()) {
            QStringList parts{tr("This was the mark of %1.").arg(markedVenues.at(marked))};
            if (marked > 0)
                parts << tr("Set to dirty before it: %1.").arg(markedVenues.mid(0, marked).join(QStringLiteral(", ")));
            if (marked + 1 < markedVenues.size())
                parts << tr("Not tried: %1.").arg(markedVenues.mid(marked + 1).join(QStringLiteral(", ")));
            howFar = parts.join(QLatin1Char('\n'));
        }
        call.showChangeFailure(nullptr, tr("Error setting stadiums dirty"), QStringLiteral("%1"),
                               QMessageBox::Warning, howFar);
        return;
    }
    TARNCommon::showBusyScreenText(false);
    if (markedVenues.isEmpty()) {
        Kalvex::FittedMessageBox::information(
            nullptr, tr("All stadiums dirty"),
            tr("All stadiums set to dirty - they will download fresh information on next startup"));
        return;
    }
    // Only the venues the administrator sees were marked: "all stadiums" would not be true.
    Kalvex::FittedMessageBox::information(
        nullptr, tr("Stadiums dirty"),
        tr("Set to dirty: %1 - they will download fresh information on next startup. Venues you "
           "may not see were not marked.")
            .arg(markedVenues.join(QStringLiteral(", "))));
}
