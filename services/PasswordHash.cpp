#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QString>

#include <cstring>

QCA::SecureArray hashPassword(const QCA::SecureArray &password, bool hexadecimal)
{
    // Hash straight from the secure buffer, up to its first zero byte.
    const char *bytes = password.constData();
    const int length = password.isEmpty()
                           ? 0
                           : int(strnlen(bytes, size_t(password.size())));
    if (length == 0)
        return QCA::SecureArray();

    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(bytes, length);
    QByteArray digest = hash.result();
    if (hexadecimal)
        return QCA::SecureArray(digest.toHex());

    // Stored legacy digests were made this way and are compared byte for byte, so the cut
    // and the UTF-8 round trip (invalid sequences become U+FFFD) are part of the format.
    const int zero = digest.indexOf('\0');
    if (zero >= 0)
        digest.truncate(zero);
    return QCA::SecureArray(QString::fromUtf8(digest).toUtf8());
}
