#include "JsonStandardItemModel.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalBlocker>
#include <QVector>

#include <cmath>

namespace Kalvex {

namespace {

// Whole numbers up to this size are exact in a double and are shown digit for digit.
constexpr double LargestExactWholeNumber = 9007199254740992.0; // 2^53

QVariant filterValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
    case QJsonValue::Array:
        // Present, but of a kind no filter asks for: neither missing nor any name or number.
        return QVariant::fromValue(value);
    default:
        return QVariant();
    }
}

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

QString JsonStandardItemModel::cellText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Ids and counts must read exactly; six significant digits would turn 1234567
        // into 1.23457e+06.
        if (std::trunc(number) == number && std::fabs(number) <= LargestExactWholeNumber)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 6);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

bool JsonStandardItemModel::passesFilters(const QJsonObject &object,
                                          const QList<Filter> &filters)
{
    for (const Filter &filter : filters) {
        if (!passesFilter(filterValue(object.value(filter.key)), filter))
            return false;
    }
    return true;
}

void JsonStandardItemModel::populateFromJsonArray(const QJsonArray &array, QStringList keys,
                                                  QList<Filter> filters)
{
    clear();

    // The rows are made first and added in one reset: added one by one, every attached proxy
    // and view would rework its whole mapping per row, which grows with the square of the
    // row count. Until then the model stays empty, as its views believe while events run.
    QVector<QList<QStandardItem *>> rows;
    rows.reserve(array.size());
    for (const QJsonValue &element : array) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const QJsonObject object = element.toObject();
        if (keys.isEmpty())
            keys = object.keys();
        if (!passesFilters(object, filters))
            continue;
        QList<QStandardItem *> row;
        row.reserve(keys.size());
        for (const QString &key : qAsConst(keys))
            row.append(new QStandardItem(cellText(object.value(key))));
        rows.append(row);
    }
    if (rows.isEmpty())
        return;

    beginResetModel();
    {
        const QSignalBlocker blocker(this);
        for (const QList<QStandardItem *> &row : qAsConst(rows))
            appendRow(row);
    }
    endResetModel();
}

} // namespace Kalvex
