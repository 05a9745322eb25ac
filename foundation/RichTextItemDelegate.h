#pragma once

#include <QStyledItemDelegate>

namespace Kalvex {

// Paints an item's text as rich text (HTML), cut with "..." when it is wider than the cell.
class RichTextItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RichTextItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Kalvex
