/*
 * Fetches a list from the API server and, on request, fills a table model with it. loadApiList
 * runs fetchApiList and then passes the reply's records to fillListModel, so a load can fail at
 * the call, at the reply's envelope or at a single record. All three end in tellApiListFailure,
 * once per load, and leave ok false with no rows.
 */
#include "ApiListLoad.h"

#include "ClockHelpers.h"
#include "ReadFailure.h"
#include "TARNCommonFolders.h"
#include "TARNServer.h"

#include <QCoreApplication>
#include <QDebug>

namespace TARNCommon {

Kalvex::ReplyValue ApiListReply::list() const
{
    return Kalvex::ReplyReader(body).resource();
}

ApiListReply fetchApiList(const ApiListRequest &request)
{
    ApiListReply result;
    result.body = TARNServer::instance()->getCall(request.resource, request.call, &result.callError,
                                                  request.timeoutMs);
    result.errorMessage = Kalvex::APICall::getListErrorMessage(result.body, result.callError);
    if (result.errorMessage.isEmpty()) {
        // A reply without its list (or with null) is not a list of no rows.
        const Kalvex::ReplyReader reader(result.body);
        const QJsonArray rows = reader.resource().listAsItCame();
        // The reader notes a failure while the list is read, so it can be asked only after
        // listAsItCame; an empty array alone does not tell a failure from a list of no rows.
        if (!reader.failed()) {
            result.ok = true;
            result.rows = rows;
            return result;
        }
        result.errorMessage = reader.failure();
    }
    tellApiListFailure(request, result.callError, result.errorMessage);
    return result;
}

void tellApiListFailure(const ApiListRequest &request, const QString &callError, const QString &errorMessage)
{
    qDebug().noquote() << request.debugTitle;
    qDebug().noquote() << QStringLiteral("Call Error: ") + callError;
    qDebug().noquote() << errorMessage;
    if (!request.logQualifiedName.isEmpty())
        appendToLogFile(desktopLocation(), QStringLiteral("logfile.txt"),
                        QStringLiteral("%1->%2")
                            .arg(request.logQualifiedName)
                            .arg(request.logLineNumber),
                        request.logQualifiedName, errorMessage);
    showReadFailure(nullptr, QCoreApplication::translate("TARNCommon", "Error Getting Information"),
                    request.what, request.failureText.arg(errorMessage), request.views);
}

bool fillListModel(Kalvex::JsonStandardItemModel *model, const Kalvex::ReplyValue &rows,
                   const QStringList &keys, const QStringList &headers,
                   const QList<Kalvex::JsonStandardItemModel::Filter> &filters,
                   const Kalvex::JsonStandardItemModel::RequiredMembers &required)
{
    model->clear();
    const bool filled = model->populateFromReply(rows, keys, filters, required);
    // Set after the fill because clear() drops the headers too, and set even when the fill failed,
    // so that the empty table keeps its column names.
    model->setHorizontalHeaderLabels(headers);
    return filled;
}

ApiListReply loadApiList(const ApiListRequest &request, Kalvex::JsonStandardItemModel *model,
                         const QStringList &keys, const QStringList &headers,
                         const QList<Kalvex::JsonStandardItemModel::Filter> &filters,
                         const Kalvex::JsonStandardItemModel::RequiredMembers &required)
{
    ApiListReply result = fetchApiList(request);
    if (result.ok) {
        // Each list() call makes a new reader. This one value is kept because the failure that
        // fillListModel meets is read from its reader below.
        const Kalvex::ReplyValue rows = result.list();
        if (fillListModel(model, rows, keys, headers, filters, required))
            return result;
        result.ok = false;
        result.rows = QJsonArray();
        result.errorMessage = rows.reader().failure();
        // The call itself worked, so its error is passed as empty.
        tellApiListFailure(request, QString(), result.errorMessage);
    }
    // Removes only the rows: after a failed fetch the columns and headers of an earlier load stay.
    model->removeRows(0, model->rowCount());
    return result;
}

} // namespace TARNCommon
