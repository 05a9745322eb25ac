/*
 * Makes the Base64 signature of storage requests, 28 characters, not URL-escaped.
 */
#include "HmacSHA.h"

#include <QMessageAuthenticationCode>

QByteArray HmacSHA::hash(const QByteArray &message, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toBase64();
}
