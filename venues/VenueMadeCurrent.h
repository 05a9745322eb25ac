#pragma once

#include <QList>
#include <QString>

class Database;
class QWidget;

namespace TARNCommon {

// Makes the venue the database's current venue for a command that reads or edits it. When it
// cannot be made current, no venue is current (see Database::setVenueId), the views given drop
// what they showed, and the failure is told as a failed read of the venue; the command then
// goes no further, so nothing of the venue current before is shown or edited under this one's
// name.
[[nodiscard]] bool makeVenueCurrent(Database *db, int venueId, const QString &venueName,
                                    QWidget *parent, const QList<QWidget *> &views = {});

} // namespace TARNCommon
