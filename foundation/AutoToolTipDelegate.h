#pragma once

#include <QStyledItemDelegate>

namespace Kalvex {

// Shows a cell's whole display text as a tool tip when the cell is too small for it; cells
// that fit show their own tool tip, if any.
class AutoToolTipDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    AutoToolTipDelegate(QObject *parent, bool escapeHtml);

    // Escape the text before it goes into the (rich-text) tool tip.
    bool escapeHtml;

public slots:
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace Kalvex
