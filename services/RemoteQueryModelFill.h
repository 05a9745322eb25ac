#pragma once

#include "JsonStandardItemModel.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QJsonObject;
class QStandardItemModel;
class QWidget;

namespace TARNCommon {

// Runs one statement on a server database through runDatabaseQuery and shows its rows in a
// model: one row per element of the reply's "results", one text cell per key in the order
// given (a null, a number or a missing key reads as empty). Rows keep the server's order;
// header labels are left to the caller.
//
// On failure the model loses its rows (its columns and headers stay), so rows of an earlier
// fill are never shown as the answer to this one, and the read failure of what is told (showReadFailure, the views marked) in a
// box titled "Query Error", whose reason is failureLead, a line end, and the server's "status"
// text, or the query call's own reason when there was no reply or no status text in it. Where
// the server answered with a status (the database refused the statement), betterFailure may
// tell it better, changing what was not read and the reason given in the status's place (a
// statement over several venues names the venue that could not be read); false keeps them.
// The columns the caller acts on (an id it asks further by) are named in required with the form
// each must read in (see JsonStandardItemModel::populateFromReply); a value of another form
// fails the read. Returns true on success.
[[nodiscard]] bool fillModelFromRemoteQuery(QStandardItemModel *model, const QString &sql,
                              const QJsonArray &boundValues, const QString &databaseName,
                              const QStringList &keys, const QString &what,
                              const QString &failureLead, const QList<QWidget *> &views = {},
                              const std::function<bool(QString *what, QString *reason)> &betterFailure = {},
                              const Kalvex::JsonStandardItemModel::RequiredMembers &required = {});

// Only the failure rule: the failed runDatabaseQuery (the reply and the error text it left)
// told as above. Used where a reply is read other than into a model.
void showRemoteQueryFailure(const QString &what, const QString &failureLead,
                            const QJsonObject &reply, const QString &errorText,
                            const QList<QWidget *> &views = {});

} // namespace TARNCommon
