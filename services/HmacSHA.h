#pragma once

#include <QByteArray>
#include <QObject>

// HMAC-SHA1 as the S3 query-string signature (version 2) needs it.
class HmacSHA : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Base64 text of the HMAC-SHA1 of message under key (RFC 2104).
    static QByteArray hash(const QByteArray &message, const QByteArray &key);
};
