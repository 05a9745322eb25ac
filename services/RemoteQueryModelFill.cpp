#include "RemoteQueryModelFill.h"

#include "ReadFailure.h"
#include "ReplyReader.h"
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
    // "OK" is the status of a query that ran: the failure is then in what it answered.
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(reply, QStringLiteral("runDatabaseQuery"));
    const Kalvex::ReplyValue statusValue = reader.root()[QStringLiteral("status")];
    const QString status = statusValue.raw().isString() ? statusValue.optionalText().trimmed() : QString();
    const QString detail = status.isEmpty() || status == QLatin1String("OK") ? errorText : status;
    showReadFailure(nullptr, QCoreApplication::translate("TARNCommon::RemoteQuery", "Query Error"),
                    what, QStringLiteral("%1\n%2").arg(failureLead, detail), views);
}

bool fillModelFromRemoteQuery(QStandardItemModel *model, const QString &sql,
                              const QJsonArray &boundValues, const QString &databaseName,
                              const QStringList &keys, const QString &what,
                              const QString &failureLead, const QList<QWidget *> &views,
                              const std::function<bool(QString *what, QString *reason)> &betterFailure,
                              const Kalvex::JsonStandardItemModel::RequiredMembers &required)
{
    QString errorText;
    QJsonObject reply = runDatabaseQuery(sql, boundValues, databaseName, &errorText);
    if (!errorText.isEmpty()) {
        // The rows go; the columns stay with their headers, as the views set them up.
        model->removeRows(0, model->rowCount());
        // The database refused the statement where the service answered with a status text of
        // its own.
        const Kalvex::ReplyReader answer = Kalvex::ReplyReader::ofValue(reply, QStringLiteral("runDatabaseQuery"));
        const Kalvex::ReplyValue statusValue = answer.root()[QStringLiteral("status")];
        const QString status = statusValue.raw().isString() ? statusValue.optionalText().trimmed() : QString();
        const bool refused = !status.isEmpty() && status != QLatin1String("OK");
        QString notRead = what;
        QString reason = status;
        if (refused && betterFailure && betterFailure(&notRead, &reason))
            reply.insert(QStringLiteral("status"), reason);
        showRemoteQueryFailure(notRead, failureLead, reply, errorText, views);
        return false;
    }

    // Each value as the database gave it: a text, or a number in its digits; a row that is no
    // record, or a value that is a list or an object, fails the read.
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(reply, QStringLiteral("runDatabaseQuery"));
    QList<QList<QStandardItem *>> rows;
    for (const Kalvex::ReplyValue &row : reader.root()[QStringLiteral("results")].list()) {
        QList<QStandardItem *> items;
        items.reserve(keys.size());
        for (const QString &key : keys)
            items.append(new QStandardItem(Kalvex::JsonStandardItemModel::cellText(
                row.object()[key], Kalvex::JsonStandardItemModel::formOf(required, key))));
        rows.append(items);
    }
    if (reader.failed()) {
        for (const QList<QStandardItem *> &items : qAsConst(rows))
            qDeleteAll(items);
        model->removeRows(0, model->rowCount());
        showRemoteQueryFailure(what, failureLead, QJsonObject(), reader.failure(), views);
        return false;
    }
    model->clear();
    for (QWidget *view : views)
        clearNotReadMark(view);
    for (const QList<QStandardItem *> &items : qAsConst(rows))
        model->appendRow(items);
    return true;
}

} // namespace TARNCommon
