#pragma once

#include "JsonStandardItemModel.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

class QWidget;

namespace TARNCommon {

// One list request to the API server (a GET whose reply's "resource" is an array) and how
// its failure is told: three debug lines, then a critical "Error Getting Information" box.
struct ApiListRequest
{
    QString resource;
    QString action;
    QUrlQuery query;
    int timeoutMs = 20000;
    QWidget *busyWidget = nullptr;
    // First debug line of a failure, e.g. "Error getting Documents".
    QString debugTitle;
    // Text of the box; "%1" receives the reply's error message.
    QString failureText;
    // Hide the application's busy screen while the box is open, and show it again after.
    bool hideBusyScreenAroundBox = false;
    // When set, a failure also writes the script-call log line for this method and line.
    QString logQualifiedName;
    int logLineNumber = 0;
};

// What a list request brought back.
struct ApiListReply
{
    bool ok = false;
    QByteArray body;
    QString callError;
    QString errorMessage;
    QJsonArray rows;
};

// Runs the request; on a reply that carries an error message (an empty or unreadable reply
// included) writes the debug lines, shows the box and returns ok false with no rows.
ApiListReply fetchApiList(const ApiListRequest &request);

// Clears the model, fills it from the rows (one column per key) and sets the header labels.
void fillListModel(Kalvex::JsonStandardItemModel *model, const QJsonArray &rows,
                   const QStringList &keys, const QStringList &headers,
                   const QList<Kalvex::JsonStandardItemModel::Filter> &filters = {});

// fetchApiList, then fillListModel on success; on failure the model is left as it was.
ApiListReply loadApiList(const ApiListRequest &request, Kalvex::JsonStandardItemModel *model,
                         const QStringList &keys, const QStringList &headers,
                         const QList<Kalvex::JsonStandardItemModel::Filter> &filters = {});

} // namespace TARNCommon
