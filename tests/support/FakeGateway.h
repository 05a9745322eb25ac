#pragma once

#include "FakeHttpServer.h"

#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// Plays the e-mail gateway's campaign script on a fake server: scripted replies per action
// (in order, the last one repeating), recording each action's form. Other paths get 404.
class FakeGateway
{
public:
    static const QString CampaignPath;

    explicit FakeGateway(FakeHttpServer *server);

    void script(const QString &action, const QList<FakeReply> &replies);
    void script(const QString &action, const QByteArray &body) { script(action, {FakeReply::json(body)}); }

    QStringList actions() const;
    QList<QUrlQuery> forms(const QString &action) const;
    // The form's "data" field read as JSON.
    static QJsonDocument data(const QUrlQuery &form);

private:
    FakeReply answer(const FakeRequest &request);

    FakeHttpServer *m_server;
    mutable QMutex m_mutex;
    QMap<QString, QList<FakeReply>> m_replies;
    QList<QUrlQuery> m_forms;
};
