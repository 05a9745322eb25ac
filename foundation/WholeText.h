#pragma once

#include <QByteArray>
#include <QString>

namespace Kalvex {

// The whole of a reply or file body decoded as UTF-8. QString::fromUtf8 of a QByteArray
// stops at the first NUL byte, so one stray NUL would silently drop everything after it.
inline QString wholeUtf8Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

} // namespace Kalvex
