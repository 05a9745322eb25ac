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
// its failure is told: three debug lines, then the read failure, in a box titled "Error
// Getting Information" (see showReadFailure).
struct ApiListRequest
{
    QString resource;
    QString action;
    QUrlQuery query;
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
    QJsonArray rows;
};

// Runs the request; on a reply that carries an error message (an empty or unreadable reply
// included) writes the debug lines, tells the read failure and returns ok false with no rows.
ApiListReply fetchApiList(const ApiListRequest &request);
// Tells the list's failure as fetchApiList does: the debug lines, the log line where the request
// asks for one, and the read failure. For a caller that found the failure in the rows it read.
void tellApiListFailure(const ApiListRequest &request, const QString &callError, const QString &errorMessage);

// Clears the model, fills it from the rows (one column per key) and sets the header labels.
void fillListModel(Kalvex::JsonStandardItemModel *model, const QJsonArray &rows,
                   const QStringList &keys, const QStringList &headers,
                   const QList<Kalvex::JsonStandardItemModel::Filter> &filters = {});

// fetchApiList, then fillListModel on success; on failure the model is emptied, so rows of an
// earlier load are never shown as this one's.
ApiListReply loadApiList(const ApiListRequest &request, Kalvex::JsonStandardItemModel *model,
                         const QStringList &keys, const QStringList &headers,
                         const QList<Kalvex::JsonStandardItemModel::Filter> &filters = {});

} // namespace TARNCommon
