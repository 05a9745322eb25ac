#include "JsonStandardItemModel.h"

#include "IdOut.h"
#include "ReplyReader.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QVector>

namespace Kalvex {

namespace {

// QVariant equality, where an invalid variant equals only another invalid one, and an object
// or an array equals nothing.
bool sameValue(const QVariant &left, const QVariant &right)
{
    if (!left.isValid() || !right.isValid())
        return left.isValid() == right.isValid();
    if (left.userType() == QMetaType::QJsonValue || right.userType() == QMetaType::QJsonValue)
        return false;
    return left == right;
}

bool inList(const QVariant &value, const QVariantList &list)
{
    for (const QVariant &element : list) {
        if (sameValue(value, element))
            return true;
    }
    return false;
}

bool inListOfSameType(const QVariant &value, const QVariantList &list)
{
    for (const QVariant &element : list) {
        if (element.userType() == value.userType() && sameValue(value, element))
            return true;
    }
    return false;
}

bool passesFilter(const QVariant &value, const JsonStandardItemModel::Filter &filter)
{
    switch (filter.mode) {
    case JsonStandardItemModel::Equal:
        return sameValue(value, filter.value);
    case JsonStandardItemModel::NotEqual:
        return !sameValue(value, filter.value);
    case JsonStandardItemModel::InList:
        return inList(value, filter.value.toList());
    case JsonStandardItemModel::NotInList:
        return !inList(value, filter.value.toList());
    case JsonStandardItemModel::InListOfSameType:
        return inListOfSameType(value, filter.value.toList());
    }
    return true;
}

} // namespace

JsonStandardItemModel::JsonStandardItemModel() = default;

QString JsonStandardItemModel::cellText(const ReplyValue &cell, std::optional<Required> form)
{
    if (!form)
        return cell.shownText();
    switch (*form) {
    case Required::Id: {
        return IdOut::text(cell.id());
    }
    case Required::Flag:
        return cell.flag() ? QStringLiteral("true") : QStringLiteral("false");
    case Required::Shown:
        break;
    }
    return cell.requiredShownText();
}

std::optional<JsonStandardItemModel::Required> JsonStandardItemModel::formOf(const RequiredMembers &required,
                                                                            const QString &key)
{
    const auto found = required.constFind(key);
    return found == required.constEnd() ? std::nullopt : std::optional<Required>(found.value());
}

bool JsonStandardItemModel::passesFilters(const ReplyValue &record, const QList<Filter> &filters)
{
    for (const Filter &filter : filters) {
        if (!passesFilter(record[filter.key].comparable(), filter))
            return false;
    }
    return true;
}

bool JsonStandardItemModel::populateFromReply(const ReplyValue &list, QStringList keys,
                                              const QList<Filter> &filters, const RequiredMembers &required)
{
    clear();

    // The rows are made first and added in one reset: added one by one, every attached proxy
    // and view would rework its whole mapping per row, which grows with the square of the
    // row count. Until then the model stays empty, as its views believe while events run.
    const ReplyReader &reader = list.reader();
    const QVector<ReplyValue> records = list.list();
    QVector<QList<QStandardItem *>> rows;
    rows.reserve(records.size());
    // Each column's form: none (a cell shown as it came, or empty) or that of a required member.
    QVector<std::optional<Required>> forms;
    for (const ReplyValue &listed : records) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const ReplyValue record = listed.object();
        if (reader.failed())
            break;
        if (keys.isEmpty())
            keys = record.keys();
        if (forms.size() != keys.size()) {
            forms.clear();
            for (const QString &key : qAsConst(keys))
                forms.append(formOf(required, key));
        }
        if (!passesFilters(record, filters))
            continue;
        QList<QStandardItem *> row;
        row.reserve(keys.size());
        for (int column = 0; column < keys.size(); ++column) {
            const ReplyValue cell = record[keys.at(column)];
            row.append(new QStandardItem(cellText(cell, forms.at(column))));
        }
        rows.append(row);
        if (reader.failed())
            break;
    }
    if (reader.failed()) {
        for (const QList<QStandardItem *> &row : qAsConst(rows))
            qDeleteAll(row);
        return false;
    }
    if (rows.isEmpty())
        return true;

    beginResetModel();
    {
        const QSignalBlocker blocker(this);
        for (const QList<QStandardItem *> &row : qAsConst(rows))
            appendRow(row);
    }
    endResetModel();
    return true;
}

} // namespace Kalvex
