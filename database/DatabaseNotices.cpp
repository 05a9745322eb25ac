#include "Database.h"

#include "SendgridInterface.h"

#include <QDebug>

// Notices that the database object e-mails to head office through the application's
// sender, with no recipients of its own (the sender's fixed recipients get them).

void Database::sendFallbackNotice(const QString &triedHost, const QString &lookedUpHost)
{
    const QString subject =
        QStringLiteral("Error connecting to MySQL for %1").arg(getVenueName());
    const QString body =
        QStringLiteral("Error connecting to MySQL Database in %1.<BR/>"
                       "TARNCommon::SERVER_DB_PRIMARYSERVERNAME is %2<BR/>"
                       "The server from the registry is %3<BR/>"
                       "We tried connecting through %4<BR/>"
                       "We were successful using %5")
            .arg(errorContext(QStringLiteral("Database::ensureDbOpen"), __LINE__),
                 QStringLiteral("(hidden)"),
                 settings.value(QStringLiteral("ServerToUse")).toString().toHtmlEscaped(),
                 withoutConnectionValues(triedHost).toHtmlEscaped(),
                 withoutConnectionValues(lookedUpHost).toHtmlEscaped());
    sendNotice(subject, body);
}

void Database::sendNotice(const QString &subject, const QString &htmlBody)
{
    if (!mailer) {
        qDebug().noquote() << "No e-mail sender for the notice:" << subject;
        return;
    }
    // With no attachments and no recipients of its own. Nobody waits for it: it goes in the
    // background, from whichever thread the database works on, and may go a second time
    // rather than be lost.
    mailer->sendAutomaticEmail(subject, htmlBody);
}
