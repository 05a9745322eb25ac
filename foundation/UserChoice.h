#pragma once

#include <QString>
#include <QVariant>

class QSettings;

namespace Kalvex {

// A value the user chose, kept in his own settings only where it differs from the value that
// stands without it (a built-in default, or the deployment's): one equal to that is no choice
// of his, and the key is removed, so that the standing value (also a later one) counts again.
class UserChoice
{
public:
    // True when the value was kept as the user's; false when the key was removed.
    static bool keep(QSettings &settings, const QString &key, const QVariant &chosen,
                     const QVariant &standing);
};

} // namespace Kalvex
