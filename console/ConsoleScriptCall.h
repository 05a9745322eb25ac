#pragma once

#include <QByteArray>
#include <QList>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

class QWidget;

// A reply member for the debug stream: an array as "Array:" with one indented line per
// element, a text as itself, anything else as "COULDN'T DEBUG - NOT AN ARRAY OR STRING";
// empty when the member is missing.
QString formatJsonErrorDetail(const QJsonObject &reply, const QString &key);

// One call of an older console script on the legacy script host: a signed form post whose
// "data" item carries a JSON object, a JSON reply with "success", a desktop log line when
// the transport fails, and the ways of telling the user about a failure. A call changes the
// consoles' data unless it is marked as reading: a change reaches the script at most once.
class ConsoleScriptCall
{
    Q_DECLARE_TR_FUNCTIONS(ConsoleScriptCall)

public:
    static const int DefaultTimeoutMs = 3000;

    // callerName and callerLine name the calling method in the log line
    // ("ManageConsoleDlg::assignToStadium", __LINE__).
    ConsoleScriptCall(const QString &scriptName, const QString &callerName, int callerLine);

    // The request object; a call without one posts no "data" item.
    ConsoleScriptCall &withData(const QJsonObject &data);
    ConsoleScriptCall &withTimeoutMs(int timeoutMs);
    // For calls that report a failed transport on the debug stream instead of the log file.
    ConsoleScriptCall &withoutLogLine();
    // For scripts that only read: they keep the runner's ordinary sending.
    ConsoleScriptCall &readsOnly();
    // For reads of lists: a reply whose member of these names is there but is no list (an
    // object, a text) is a failed read, not an empty list. A name "a.b" is the member b of the
    // object a; an a that is there but no object fails the read too.
    ConsoleScriptCall &readsLists(const QStringList &members);

    // Posts and reads the reply; true when the reply's "success" is the boolean true.
    // Blocks in the request runner's event loop until the reply or the time-out.
    [[nodiscard]] bool run();

    bool succeeded() const { return m_succeeded; }
    // Whether the body was a JSON object; a failure without one is a transport failure.
    bool isJson() const { return m_isJson; }
    const QJsonObject &reply() const { return m_reply; }
    QByteArray body() const { return m_body; }
    // The runner's error text: empty after a reply, and also after a time-out.
    QString transportError() const { return m_transportError; }
    // The failure text for the user: the transport's error text when the body was not JSON,
    // otherwise the reply's "error" member followed by the transport's error text (the HTTP
    // status) where there is one, or that text alone when the reply gives no reason (an
    // "error" of blanks gives none), or, where the reply gives neither, that it named no
    // result (or, with "success" in it, no reason). Empty on success.
    QString userText() const { return m_userText; }
    // A change failed in a way that leaves open whether the script made it.
    bool unconfirmed() const { return m_unconfirmed; }

    // A change failed: a box with the caller's title and text, "%1" filled with userText().
    // An unconfirmed change says instead that it may have been made, and what to check.
    // doneBefore (what earlier calls of the same command changed) ends either box.
    void showChangeFailure(QWidget *parent, const QString &title, const QString &textTemplate,
                           QMessageBox::Icon icon = QMessageBox::Warning,
                           const QString &doneBefore = QString()) const;
    // A read failed: "Error Getting Data", saying that what the call reads could not be read
    // and why: the reply's "error" text, or where the reply was no JSON, the transport's error
    // and the server's own words. The views that show what it reads are marked not read.
    void showReadFailure(QWidget *parent, const QString &what,
                         const QList<QWidget *> &views = {}) const;
    // That reason alone.
    QString readFailureReason() const;
    // The reason a reply that failed gives: its "error" member, unless that is empty or blanks
    // alone; then that it gave no reason (with "success" in it) or named no result.
    static QString replyReason(const QJsonObject &reply);

    // The form that is posted: "data" (percent-encoded JSON text) when given, then "sandbox".
    static QUrlQuery form(const QJsonObject *data);

private:
    // The reply's "error" text without its surrounding blanks, empty where it has none; an
    // error told in another form than a text is told as that.
    static QString errorText(const QJsonObject &reply);

    QString m_scriptName;
    QString m_callerName;
    int m_callerLine;
    bool m_hasData = false;
    QJsonObject m_data;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_writeLogLine = true;
    bool m_changes = true;
    QStringList m_lists;

    bool m_succeeded = false;
    bool m_unconfirmed = false;
    bool m_isJson = false;
    QJsonObject m_reply;
    QByteArray m_body;
    QString m_transportError;
    QString m_userText;
};
