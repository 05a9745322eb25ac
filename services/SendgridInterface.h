#pragma once

#include "HttpRequestRunner.h"
#include "ReplyReader.h"
#include "UrlMaker.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QtCrypto>

#include <functional>

namespace Kalvex {

// Client of the e-mail gateway scripts that forward form posts to SendGrid: single
// messages with the program's own identities, and the class-level operations that the
// marketing dialogs call with their own account keys.
class SendgridInterface : public QObject
{
    Q_OBJECT
public:
    // One e-mail contact; a display name equal to the address is dropped.
    class ContactData
    {
    public:
        ContactData() = default;
        ContactData(const QString &emailAddress, const QString &name);

        QString emailAddress;
        QString name;

        // "{name:address}", as the failure report lists contacts.
        QString toDisplayText() const;
    };

    class ContactDataList : public QList<ContactData>
    {
    public:
        using QList<ContactData>::QList;
        QString toDisplayText() const;
    };

    // The outcome of one send.
    struct SendResult
    {
        bool success = false;
        QJsonObject response;
        QString message;
        QString callError;
        // The post failed after it may have reached the gateway (a time-out, a lost
        // connection, a gateway error): the message may go out all the same. It is never
        // posted again then.
        bool unconfirmed = false;
    };

    // The message of a failure whose errors give no reason (none, or blanks alone).
    static QString noReasonText();

    SendgridInterface(const QCA::SecureArray &apiKey, const QString &applicationName,
                      const QString &senderAddress, const QString &senderName,
                      const QString &logAddress, const QString &logName, const QString &tag1,
                      const QString &tag2);

    // Sends from the sender identity to the log mailbox plus the given recipients, with the
    // subject tagged unless it already ends with the tag.
    SendResult sendEmail(const QString &subject, const QString &htmlBody,
                         const QStringList &attachmentPaths = QStringList(),
                         const ContactDataList &additionalTo = ContactDataList(),
                         const ContactDataList &cc = ContactDataList(),
                         const ContactDataList &bcc = ContactDataList(), bool blocking = true);
    QString taggedSubject(const QString &subject) const;
    // An automatic e-mail that nobody waits for (an error report, a notice): sendEmail's
    // sender and log mailbox, no attachments. It goes in the background (BackgroundSend) and
    // returns at once, from any thread: the user goes on working meanwhile. Unlike a message
    // the user sends, it is posted a second time after a failure whose outcome is unknown, as
    // a report lost unseen does more harm than a report received twice; never a third time.
    void sendAutomaticEmail(const QString &subject, const QString &htmlBody);

    // The main window puts the signed-in user's name here after login.
    void setTag1(const QString &tag1) { m_tag1 = tag1; }
    QString tag1() const { return m_tag1; }

    // --- messages (class level) ---
    static SendResult sendEmailMessage(const QCA::SecureArray &apiKey, const ContactData &from,
                                       const ContactData &to, const QString &subject,
                                       const QString &htmlBody,
                                       const QStringList &attachmentPaths,
                                       const ContactDataList &additionalTo,
                                       const ContactDataList &cc, const ContactDataList &bcc,
                                       bool blocking);
    static SendResult sendMessage(const QCA::SecureArray &apiKey, const QJsonObject &document,
                                  bool blocking);
    static QJsonObject buildMessageJson(const ContactData &from, const ContactData &to,
                                        const QString &subject, const QString &htmlBody,
                                        const ContactDataList &additionalTo,
                                        const ContactDataList &cc, const ContactDataList &bcc);
    static void buildRecipientsJson(QJsonObject &document, const ContactData &from,
                                    const ContactData &to, const ContactDataList &additionalTo,
                                    const ContactDataList &cc, const ContactDataList &bcc);
    static QJsonArray buildAttachmentsJson(const QStringList &attachmentPaths);

    // The URL of a path on the configured gateway host; empty with errorText when the host is
    // not configured (or is no host name).
    static QUrl gatewayUrl(const Kalvex::UrlMaker &path, QString *errorText = nullptr);
    // A JSON document's indented text, percent-encoded in full for a form's "data" field.
    static QString encodedDataField(const QJsonDocument &document);
    // The key's characters for a form's "apikey" field.
    static QString encodedKeyField(const QCA::SecureArray &apiKey);
    // The text with the account key, as written or as sent in a form, replaced by "(hidden)":
    // the filter every debug line, log line and box text of the gateway calls goes through.
    static QString withKeyHidden(const QString &text, const QCA::SecureArray &apiKey);

    // --- contact lists and campaigns (class level) ---
    // These post to the gateway's campaign script. Failures go to the caller's error list,
    // one line of the caller's log file and a critical box (the busy screen is lowered under
    // it, as under every box); a listing that was not read whole (a failed page, or one that
    // came with the gateway's errors) returns an empty array and is told as a failed read
    // (TARNCommon::showReadFailure). They may run on a worker thread (the boxes are then shown
    // on the GUI thread, whose event loop must keep running meanwhile).
    static QJsonArray getAllCampaigns(int numberPerPage, int pageToGet,
                                      const QCA::SecureArray &apiKey, const QString &logFilePath,
                                      QStringList *errors);
    static QJsonArray getAllCampaigns(const QCA::SecureArray &apiKey, const QString &logFilePath,
                                      QStringList *errors);
    static QJsonArray getAllContactLists(const QCA::SecureArray &apiKey,
                                         const QString &logFilePath,
                                         QStringList *errors);
    [[nodiscard]] static bool deleteCampaign(Kalvex::ReadId campaignId, const QCA::SecureArray &apiKey,
                               QStringList *errors,
                               const QString &logFilePath);
    [[nodiscard]] static bool deleteContactList(Kalvex::ReadId listId, const QString &listName,
                                  const QCA::SecureArray &apiKey,
                                  QStringList *errors, const QString &logFilePath);
    // Deletes (after one confirmation) up to 10 of the oldest lists whose names end with
    // nameEnding, dated by the "yyyyMMdd hhmmss" in their names.
    [[nodiscard]] static bool deleteContactListsByName(const QString &nameEnding,
                                         const QCA::SecureArray &apiKey,
                                         QStringList *errors, const QString &logFilePath);
    static void appendToLog(const QString &logFilePath, const QString &text);

    // --- campaign sending (class level, GUI thread) ---
    // The pause before each batch of recipients is ten steps of this many milliseconds (100,
    // so one second); tests shorten it.
    static void setRecipientPauseStepMsForTesting(int stepMs);
    // Stores the recipients in batches of 500; returns their ids without repeats.
    // unconfirmed, when given, is set where a batch may have been stored though no readable
    // answer said so.
    static QStringList addRecipients(const QJsonArray &recipients,
                                     const QCA::SecureArray &apiKey, QStringList *errors,
                                     const QString &logFilePath, bool *unconfirmed = nullptr);
    // How a campaign run ended. Unconfirmed: the send was posted but its reply could not be
    // read (a time-out among them), so it may have gone out; nothing was posted twice.
    // Declined: the user stopped it after the test send, which is no failure. MadeNotSent: the
    // gateway made the list or the campaign but its answer did not give the id the run goes on
    // with, so nothing was sent; run again, it would be made a second time.
    enum class CampaignOutcome { Scheduled, Failed, Unconfirmed, Declined, MadeNotSent };
    // List, recipients, campaign, test send, the user's go-ahead, then the scheduled send.
    // True only when the send was confirmed; outcome, when given, tells a failure from a send
    // of unknown outcome.
    [[nodiscard]] static bool createAndSendCampaign(const QString &campaignName, const QString &listNameEnding,
                                      const QString &testAddress,
                                      const QStringList &recipientIds, const QString &subject,
                                      const QString &htmlContent, const QString &plainContent,
                                      const QCA::SecureArray &apiKey, const QString &senderId,
                                      const QString &suppressionGroupId, int delayMinutes,
                                      QStringList *errors, const QString &logFilePath,
                                      CampaignOutcome *outcome = nullptr);
    // "key: value" for each member of each SendGrid error object.
    static QStringList errorLines(const QVector<ReplyValue> &errors);

    // While one lives, the contact list and campaign operations of this thread show no box:
    // their failures stay in the caller's error list and the log, for the caller to show on
    // the GUI thread (the marketing dialog's background counts).
    class SilentOnThisThread
    {
    public:
        SilentOnThisThread();
        ~SilentOnThisThread();
        SilentOnThisThread(const SilentOnThisThread &) = delete;
        SilentOnThisThread &operator=(const SilentOnThisThread &) = delete;
        static bool isActive();

    private:
        bool m_previous;
    };

public slots:
    void sendDebugEmail(const QString &subject, const QString &content);

private:
    // The subject with the tag, unless it already ends with the tag.
    QString subjectOnceTagged(const QString &subject) const;
    // A message the user sends.
    static SendResult postMessage(const QCA::SecureArray &apiKey, const QJsonObject &document,
                                  bool blocking);
    // An automatic message, in the background; a failure the gateway names is reported when
    // reportFailures is set.
    static void postInBackground(const QCA::SecureArray &apiKey, const QJsonObject &document,
                                 bool reportFailures);
    // What the posts of a message came to; a failure the gateway names is reported when
    // reportFailures is set.
    static SendResult resultOf(const SingleDeliveryReply &delivery, const QCA::SecureArray &apiKey,
                               const QJsonObject &document, bool reportFailures);
    static void sendFailureReport(const QJsonObject &failedDocument, const QString &errors);
    static QUrlQuery sendForm(const QCA::SecureArray &apiKey, const QJsonObject &document);
    static int sendTimeoutMs(const QJsonObject &document);
    // Notes a failed first post before the second goes, the key hidden.
    static std::function<void(const QString &)> retryNote(const QCA::SecureArray &apiKey);
    // getAllContactLists that also tells whether the listing worked.
    static QJsonArray readContactLists(const QCA::SecureArray &apiKey, const QString &logFilePath,
                                       QStringList *errors, bool *ok);

    QCA::SecureArray m_apiKey;
    QString m_senderAddress;
    QString m_senderName;
    QString m_logAddress;
    QString m_logName;
    QString m_applicationName;
    QString m_tag1;
    QString m_tag2;
};

} // namespace Kalvex
