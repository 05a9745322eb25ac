#pragma once

#include "ReplyReader.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QtCrypto>

namespace Kalvex {

// One run of e-mail gateway campaign-script actions for a caller: posts each action's form
// with one retry after a transport error (only where that cannot repeat what the first post
// did), and reports failures the same way everywhere: the
// caller's error list, a line of the caller's log file and a critical box shown on the GUI
// thread (the busy screen is lowered under it, as under every box). The account key is kept
// out of every text it writes.
class SendgridCampaignCall
{
public:
    // What one post brought back.
    struct Reply
    {
        bool transportFailed = false;
        // A failed post that may have reached the gateway all the same.
        bool unconfirmed = false;
        QString errorText;    // the runner's error text of a failed post
        QString text;         // the reply body as text
        bool isJson = false;  // the body is a JSON object
        QByteArray body;      // the body as it came

        // A reader of the body, for the values taken of it; each read of its own.
        ReplyReader reader() const { return ReplyReader(body); }
        // The body's "response", read by reader().
        ReplyValue response() const;
        // The gateway's word that a change was done: a "response" of null.
        bool responseIsNull() const;
        // The errors the response tells, in any shape the gateway uses: as a rule an array of
        // objects, each with its "message", but a text, an object or an array of texts is
        // its complaint too. Only a value with nothing in it is no error.
        QVector<ReplyValue> errors() const;
        bool hasErrors() const;
        // The text of each error of the response.
        QStringList errorMessages() const;
        // The same for a value of "errors" given as it stands.
        static QVector<ReplyValue> errorsIn(const ReplyValue &errors);
        static QStringList messagesOf(const ReplyValue &errors);
        // One error's text: its "message", else the error itself as text; empty for a value
        // with nothing in it.
        static QString errorTextOf(const ReplyValue &error);
        // The error text for a reply that cannot be used ("not JSON", a time-out...).
        QString unusableText() const;
        // Fills isJson and body.
        void readBody(const QByteArray &body);
    };

    SendgridCampaignCall(const QCA::SecureArray &apiKey, QStringList *errors,
                         const QString &logFilePath);

    // A form field holding the account key.
    void addKeyField(QUrlQuery &form) const;
    static void addDataField(QUrlQuery &form, const QJsonDocument &document);

    Reply post(const QUrlQuery &form, int firstTimeoutMs, int secondTimeoutMs,
               bool retryFirstOnTimeout = false) const;
    // For actions that create, send or delete something: the form reaches the gateway at most
    // once. It is posted a second time only when the first post shows that it never left.
    Reply postOnce(const QUrlQuery &form, int firstTimeoutMs, int secondTimeoutMs) const;

    // The box text for a failed post: plainText, or, when the post may have done its work all
    // the same, what was sent and what to check before trying again.
    static QString failureText(const Reply &reply, const QString &plainText,
                               const QString &whatWasSent, const QString &whatToCheck);

    // Error list, log line and box, in that order.
    void fail(const QString &errorText, const QString &logLine, const QString &title,
              const QString &text) const;
    // A listing that could not be read: error list and log line as fail(), then the read
    // failure told the one way (TARNCommon::showReadFailure) on the GUI thread, under title:
    // "<what> could not be read.", the listing's own text and the reason (errorText).
    void failRead(const QString &errorText, const QString &logLine, const QString &title,
                  const QString &what, const QString &text) const;

    void addError(const QString &text) const;
    void log(const QString &line) const;
    void debug(const QString &line) const;
    void critical(const QString &title, const QString &text) const;
    void information(const QString &title, const QString &text) const;
    void warning(const QString &title, const QString &text) const;
    // A question in plain text, or in the program's own markup where format asks for it.
    QMessageBox::StandardButton question(const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         Qt::TextFormat format = Qt::PlainText) const;

    // The text with the account key replaced by "(hidden)".
    QString hidden(const QString &text) const;

private:
    // A box on the GUI thread, its text without the account key; none on a silent thread.
    void showBox(QMessageBox::Icon icon, const QString &title, const QString &text) const;
    // The campaign script's address; false, with the reply failed, when none is configured.
    [[nodiscard]] static bool scriptUrl(QUrl *url, Reply *reply);

    QCA::SecureArray m_apiKey;
    QStringList *m_errors;
    QString m_logFilePath;
};

} // namespace Kalvex
