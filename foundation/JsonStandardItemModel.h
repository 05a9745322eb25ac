#pragma once

#include "CustomFormatStandardItemModel.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <QVariant>

class QJsonValue;

namespace Kalvex {

// Shows a JSON array of objects as rows, one column per chosen member, keeping only the
// objects that pass the row filters.
class JsonStandardItemModel : public CustomFormatStandardItemModel
{
    Q_OBJECT
public:
    // A fixed underlying type, so that any int a caller or a stored setting hands in is a
    // valid value; modes other than the named ones always pass. The first four compare as
    // QVariant does, converting between types (a JSON true equals any non-empty text);
    // InListOfSameType takes only an element of the member's own type (a missing or null
    // member matching an invalid element). A member holding an object or an array equals
    // no value in any mode, not even an invalid one.
    enum FilterMode : int { Equal = 0, NotEqual = 1, InList = 2, NotInList = 3, InListOfSameType = 4 };

    // One row filter: the member `key` compared with `value` (a list for the list modes).
    struct Filter
    {
        QString key;
        QVariant value;
        FilterMode mode;
    };

    JsonStandardItemModel();

    // Replaces the whole content (header labels included, so callers set them afterwards).
    // With an empty key list the columns are the first non-empty object's members in
    // ascending order of name. Pending events are processed while the array loads.
    void populateFromJsonArray(const QJsonArray &array, QStringList keys, QList<Filter> filters);

    // The text a cell shows for a JSON value.
    static QString cellText(const QJsonValue &value);
    // True when the object's members pass every filter.
    static bool passesFilters(const QJsonObject &object, const QList<Filter> &filters);
};

} // namespace Kalvex
