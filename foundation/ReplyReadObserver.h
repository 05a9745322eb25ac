#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QUrl;

namespace Kalvex {

// What the reply reader read of a reply, for tests that follow the program's own reads (the
// demo's read test makes its wrong values from them). Unset, as in the program, it costs
// nothing but a test of an empty function.
struct ReplyMemberRead
{
    // The request the reply answered: the path of its address as the request runner saw it
    // ("/api/Venue/list"), else the origin the reader was given; empty where neither is known.
    QString requestPath;
    // SHA-1 of the reply's body as it came (hex); empty for a value read from parsed JSON.
    QByteArray bodyHash;
    // Where the value stands in the reply: "resource[0].orderTotal", "" for the whole reply.
    QString member;
    // The form the reader asked for: "id", "count", "wholeNumber", "number", "text",
    // "optionalText", "textOrNumber", "flag", "date", "dateTime", "list", "object",
    // "base64", "raw", "shown" (a value a list shows as it came, absent as empty), "required
    // shown" (one a view needs), and "optional ..." where the member may be absent.
    QString form;
    // Whether the value had that form.
    bool fits = true;
};

using ReplyReadHook = std::function<void(const ReplyMemberRead &)>;

namespace ReplyReadObserver {

// Tests: hears each value read from a reply; an empty hook stops it.
void setHookForTesting(ReplyReadHook hook);
bool isSet();
void tell(const ReplyMemberRead &read);

// The request runner notes which request each reply body answered while a hook is set, so
// that a read of that body names it.
void noteReply(const QUrl &url, const QByteArray &body);
QString requestPathOf(const QByteArray &bodyHash);
QByteArray hashOf(const QByteArray &body);

} // namespace ReplyReadObserver

} // namespace Kalvex
