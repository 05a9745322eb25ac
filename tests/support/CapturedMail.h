#pragma once

#include "BackgroundSend.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "SendgridInterface.h"
#include "TestBudgets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QtCrypto>

// An e-mail sender whose gateway is a fake HTTPS server, so Database tests can read the
// notices that the object sends to head office as (subject, HTML body) pairs. Notices go in
// the background: those on their way are let finish before they are read or forgotten.
class CapturedMail
{
public:
    CapturedMail()
        : sender(QCA::SecureArray("key"), QStringLiteral("TARN Admin"),
                 QStringLiteral("system@x.test"), QStringLiteral("System"),
                 QStringLiteral("logs@x.test"), QStringLiteral("Logs"), QString(), QString())
    {
    }

    // Points the gateway host at the fake server and forgets earlier e-mails.
    void reset()
    {
        Kalvex::BackgroundSend::finishPending(TestBudgets::AnsweredCallMs);
        DeploymentConfig::instance().setValue(QStringLiteral("sendgrid/gatewayHost"),
                                              gateway.hostAndPort());
        gateway.reset();
        gateway.setRoute(QLatin1String(GatewayPath), FakeReply::json(R"({"response": {}})"));
    }

    QList<QPair<QString, QString>> sent() const
    {
        Kalvex::BackgroundSend::finishPending(TestBudgets::AnsweredCallMs);
        QList<QPair<QString, QString>> mails;
        for (const FakeRequest &request : gateway.requests()) {
            if (request.path != QLatin1String(GatewayPath))
                continue;
            const QJsonObject document =
                QJsonDocument::fromJson(request.form()
                                            .queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded)
                                            .toUtf8())
                    .object();
            mails.append({document.value(QStringLiteral("subject")).toString(),
                          document.value(QStringLiteral("content")).toArray().first().toObject()
                              .value(QStringLiteral("value")).toString()});
        }
        return mails;
    }

    FakeHttpServer gateway;
    Kalvex::SendgridInterface sender;

private:
    static constexpr const char *GatewayPath = "/Gateway_Utils/sendgrid/email_send_support.php";
};
