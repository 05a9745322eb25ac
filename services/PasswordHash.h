#pragma once

#include <QtCrypto>

// The password digest the program stores and compares instead of passwords: the MD5 of the
// password's bytes up to its first zero byte, as 32 lower-case hexadecimal digits, or (the
// legacy form) the raw digest cut at its first zero byte and read as UTF-8 text. An empty
// password gives an empty digest.
QCA::SecureArray hashPassword(const QCA::SecureArray &password, bool hexadecimal);
