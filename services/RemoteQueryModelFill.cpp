#include "RemoteQueryModelFill.h"

#include "ReadFailure.h"
#include "SignedScriptCalls.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QList>
#include <QStandardItem>
#include <QStandardItemModel>

namespace TARNCommon {

void showRemoteQueryFailure(const QString &what, const QString &failureLead,
                            const QJsonObject &reply, const QString &errorText,
                            const QList<QWidget *> &views)
{
    qDebug().noquote() << errorText;
    // A server that answered names the problem in its status; without a reply, or with one
    // that carries no status text, the reason the query call worked out is shown instead.
    // A status of blanks names nothing either.
    const QString status = reply.value(QStringLiteral("status")).toString().trimmed();
    const QString detail = status.isEmpty() ? errorText : status;
    showReadFailure(nullptr, QCoreApplication::translate("TARNCommon::RemoteQuery", "Query Error"),
                    what, QStringLiteral("%1\n%2").arg(failureLead, detail), views);
}

bool fillModelFromRemoteQuery(QStandardItemModel *model, const QString &sql,
                              const QJsonArray &boundValues, const QString &databaseName,
                              const QStringList &keys, const QString &what,
                              const QString &failureLead, const QList<QWidget *> &views)
{
    QString errorText;
    const QJsonObject reply = runDatabaseQuery(sql, boundValues, databaseName, &errorText);
    if (!errorText.isEmpty()) {
        // The rows go; the columns stay with their headers, as the views set them up.
        model->removeRows(0, model->rowCount());
        showRemoteQueryFailure(what, failureLead, reply, errorText, views);
        return false;
    }

    model->clear();
    for (QWidget *view : views)
        clearNotReadMark(view);
    const QJsonArray results = reply.value(QStringLiteral("results")).toArray();
    for (const QJsonValue &element : results) {
        const QJsonObject row = element.toObject();
        QList<QStandardItem *> items;
        items.reserve(keys.size());
        for (const QString &key : keys)
            items.append(new QStandardItem(row.value(key).toString()));
        model->appendRow(items);
    }
    return true;
}

} // namespace TARNCommon
