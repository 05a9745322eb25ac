#pragma once

#include "JsonStandardItemModel.h"
#include "ReplyReader.h"
#include "UrlMaker.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace TARNCommon {

// One list request to the API server (a GET whose reply's "resource" is an array) and how
// its failure is told: three debug lines, then the read failure, in a box titled "Error
// Getting Information" (see showReadFailure).
struct ApiListRequest
{
    QString resource;
    // What is asked for below the resource, with its values and query items.
    Kalvex::UrlMaker call;
    int timeoutMs = 20000;
    // First debug line of a failure, e.g. "Error getting Documents".
    QString debugTitle;
    // What the list holds, as the failure names it ("The equipment").
    QString what;
    // Why it was not read, as the box says it; "%1" receives the reply's error message.
    QString failureText;
    // The views that show the list: on a failure they drop their rows and say so.
    QList<QWidget *> views;
    // When set, a failure also writes the script-call log line for this method and line.
    QString logQualifiedName;
    int logLineNumber = 0;
};

// What a list request brought back.
struct [[nodiscard]] ApiListReply
{
    bool ok = false;
    QByteArray body;
    QString callError;
    QString errorMessage;
    // The reply's list as it came (empty where the request failed).
    QJsonArray rows;

    // The reply's list, whose records are read through a reader of the reply, which names the
    // request.
    Kalvex::ReplyValue list() const;
};

// Runs the request and reads the reply's "resource" as the list, which must be there; on a
// reply that carries an error message (an empty or unreadable reply included) or holds no list,
// writes the debug lines, tells the read failure and returns ok false with no rows.
ApiListReply fetchApiList(const ApiListRequest &request);
// Tells the list's failure as fetchApiList does: the debug lines, the log line where the request
// asks for one, and the read failure. For a caller that found the failure in the rows it read.
void tellApiListFailure(const ApiListRequest &request, const QString &callError, const QString &errorMessage);

// Clears the model, fills it from the list's records (one column per key; the required members
// must read in their forms) and sets the header labels. A record that does not read as the
// model shows it fails the list's reader: the model is left empty and false returned.
[[nodiscard]] bool fillListModel(Kalvex::JsonStandardItemModel *model, const Kalvex::ReplyValue &rows,
                                 const QStringList &keys, const QStringList &headers,
                                 const QList<Kalvex::JsonStandardItemModel::Filter> &filters = {},
                                 const Kalvex::JsonStandardItemModel::RequiredMembers &required = {});

// fetchApiList, then fillListModel; a record that does not read is told as fetchApiList tells a
// failure. On failure the model is emptied, so rows of an earlier load are never shown as this
// one's.
ApiListReply loadApiList(const ApiListRequest &request, Kalvex::JsonStandardItemModel *model,
                         const QStringList &keys, const QStringList &headers,
                         const QList<Kalvex::JsonStandardItemModel::Filter> &filters = {},
                         const Kalvex::JsonStandardItemModel::RequiredMembers &required = {});

} // namespace TARNCommon
