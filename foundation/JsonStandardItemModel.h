#pragma once

#include "CustomFormatStandardItemModel.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace Kalvex {

class ReplyValue;

// Shows a reply's list of records as rows, one column per chosen member, keeping only the
// records that pass the row filters.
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

    // How a member that the caller acts on (selects, filters by, opens or sends its record by)
    // must read: there, and shown as it came; a record's id (a whole number above 0, or a text of
    // its digits), shown as its digits; or a flag (true or false), shown as "true" or "false".
    enum class Required { Shown, Id, Flag };
    using RequiredMembers = QHash<QString, Required>;

    JsonStandardItemModel();

    // Replaces the whole content (header labels included, so callers set them afterwards) with
    // the records of a reply's list, each value read once through the list's reader. With an
    // empty key list the columns are the first non-empty record's members in ascending order
    // of name. A cell shows its member as it came, a member left out or null as empty; the
    // members in required are those the caller acts on, each read in its form. A list that is
    // no list, a record that is no object, a cell of a kind that no cell shows (a list, an
    // object) or a required member missing or not of its form fails the reader: the model is
    // left empty and false returned, for the caller to tell the reader's failure. Pending events
    // are processed while the list loads.
    [[nodiscard]] bool populateFromReply(const ReplyValue &list, QStringList keys, const QList<Filter> &filters,
                                         const RequiredMembers &required = {});

    // True when the record's members pass every filter.
    static bool passesFilters(const ReplyValue &record, const QList<Filter> &filters);

    // A cell's text: as it came where the member is not required, else read in its form. For
    // other models filled from a reply's records too.
    static QString cellText(const ReplyValue &cell, std::optional<Required> form);
    // The form a member must read in: none where it is not required.
    static std::optional<Required> formOf(const RequiredMembers &required, const QString &key);
};

} // namespace Kalvex
