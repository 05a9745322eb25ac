#pragma once

#include "CustomFormatStandardItemModel.h"

#include <QList>
#include <QStringList>
#include <QVariant>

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

    JsonStandardItemModel();

    // Replaces the whole content (header labels included, so callers set them afterwards) with
    // the records of a reply's list, each value read once through the list's reader. With an
    // empty key list the columns are the first non-empty record's members in ascending order
    // of name. A cell shows its member as it came, a member left out or null as empty; the
    // members named in requiredKeys are those the caller acts on, which must be there, and of
    // those named in idKeys the records' ids that the caller sends or opens them by, which must
    // be ids (a whole number above 0, or a text of its digits: shown as its digits). A list
    // that is no list, a record that is no object, a cell of a kind that no cell shows (a
    // list, an object), a required member missing or an id that is none fails the reader: the
    // model is left empty and false returned, for the caller to tell the reader's failure.
    // Pending events are processed while the list loads.
    [[nodiscard]] bool populateFromReply(const ReplyValue &list, QStringList keys, const QList<Filter> &filters,
                                         const QStringList &requiredKeys = {}, const QStringList &idKeys = {});

    // True when the record's members pass every filter.
    static bool passesFilters(const ReplyValue &record, const QList<Filter> &filters);
};

} // namespace Kalvex
