#include "ApiListLoad.h"

#include "ClockHelpers.h"
#include "ReadFailure.h"
#include "TARNCommonFolders.h"
#include "TARNServer.h"

#include <QCoreApplication>
#include <QDebug>

namespace TARNCommon {

ApiListReply fetchApiList(const ApiListRequest &request)
{
    ApiListReply result;
    result.body = TARNServer::instance()->getCall(request.resource, request.action, request.query,
                                                  &result.callError, request.timeoutMs);
    result.errorMessage = Kalvex::APICall::getListErrorMessage(result.body, result.callError);
    if (result.errorMessage.isEmpty()) {
        result.ok = true;
        result.rows = Kalvex::APICall::getResourceArray(result.body);
        return result;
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

void fillListModel(Kalvex::JsonStandardItemModel *model, const QJsonArray &rows,
                   const QStringList &keys, const QStringList &headers,
                   const QList<Kalvex::JsonStandardItemModel::Filter> &filters)
{
    model->clear();
    model->populateFromJsonArray(rows, keys, filters);
    model->setHorizontalHeaderLabels(headers);
}

ApiListReply loadApiList(const ApiListRequest &request, Kalvex::JsonStandardItemModel *model,
                         const QStringList &keys, const QStringList &headers,
                         const QList<Kalvex::JsonStandardItemModel::Filter> &filters)
{
    ApiListReply result = fetchApiList(request);
    if (result.ok)
        fillListModel(model, result.rows, keys, headers, filters);
    else
        model->removeRows(0, model->rowCount());
    return result;
}

} // namespace TARNCommon
