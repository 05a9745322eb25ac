/*
 * Sorts rows by the meaning of their display text and passes a header model through data() to the
 * view. lessThan() tries its rules in order: empty values, then numbers with any dollar signs and
 * commas removed, then locale-aware text, where the e-mail column is reduced to its address.
 */
#include "ProxyModelWithHeaderModels.h"

#include <QRegularExpression>

namespace {

// Whole text is a number, optionally grouped with commas; its "." stands for any character.
const QRegularExpression &numberPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("-?([0-9]{1,3},([0-9]{3},)*[0-9]{3}|[0-9]+)(.([0-9])*)?")));
    return pattern;
}

const QRegularExpression &emailPattern()
{
    // A bracket or space ends the match, so the address comes out without the brackets around it.
    static const QRegularExpression pattern(QStringLiteral("([\\w\\.]*@[\\w\\.]*)"));
    return pattern;
}

// The column whose texts ("Name (address)") sort by the address in them.
constexpr int EmailColumn = 1;

QString sortText(const QModelIndex &index, const QString &text)
{
    if (index.column() != EmailColumn)
        return text;
    const QRegularExpressionMatch match = emailPattern().match(text);
    return match.hasMatch() ? match.captured(1) : text;
}

} // namespace

ProxyModelWithHeaderModels::ProxyModelWithHeaderModels(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void ProxyModelWithHeaderModels::setHorizontalHeaderModel(QAbstractItemModel *headerModel)
{
    // Held by a QPointer and not owned: once the header model is destroyed the pointer is null and
    // data() falls back to the base class.
    horizontalHeaderModel = headerModel;
    const int columns = sourceModel() ? sourceModel()->columnCount() : 0;
    if (columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

QVariant ProxyModelWithHeaderModels::data(const QModelIndex &index, int role) const
{
    // The index is not looked at, so the invalid root index gets the header model too.
    if (role == HeaderModelRole && horizontalHeaderModel)
        return QVariant::fromValue(static_cast<QObject *>(horizontalHeaderModel.data()));
    return QSortFilterProxyModel::data(index, role);
}

bool ProxyModelWithHeaderModels::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Both indexes belong to the source model, so the values are read from there and not through
    // this proxy.
    const QVariant leftValue = sourceModel()->data(left, Qt::DisplayRole);
    const QVariant rightValue = sourceModel()->data(right, Qt::DisplayRole);
    // Empty values sort first; two of them are equal, so the order stays strict.
    if (leftValue.isNull())
        return !rightValue.isNull();
    if (rightValue.isNull())
        return false;

    QString leftText = leftValue.toString();
    QString rightText = rightValue.toString();
    // The sign goes only when both texts have it. A lone "$5" keeps it, fails the number pattern
    // and is compared as text.
    if (leftText.startsWith(QLatin1Char('$')) && rightText.startsWith(QLatin1Char('$'))) {
        leftText.remove(0, 1);
        rightText.remove(0, 1);
    }
    if (numberPattern().match(leftText).hasMatch() && numberPattern().match(rightText).hasMatch()) {
        leftText.remove(QLatin1Char(','));
        rightText.remove(QLatin1Char(','));
        return leftText.toDouble() < rightText.toDouble();
    }
    return QString::localeAwareCompare(sortText(left, leftText), sortText(right, rightText)) < 0;
}
