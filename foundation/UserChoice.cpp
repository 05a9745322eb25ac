/*
 * Writes or removes one settings key, so that a choice equal to the standing value leaves nothing
 * stored.
 */
#include "UserChoice.h"

#include <QSettings>

namespace Kalvex {

bool UserChoice::keep(QSettings &settings, const QString &key, const QVariant &chosen,
                      const QVariant &standing)
{
    if (chosen == standing) {
        settings.remove(key);
        return false;
    }
    settings.setValue(key, chosen);
    return true;
}

} // namespace Kalvex
