#pragma once

#include <QTreeView>

namespace Kalvex {

// A tree view that reports a right-button click on an item, so its owner can open a
// context menu for that item.
class RightButtonTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit RightButtonTreeView(QWidget *parent = nullptr);

signals:
    void rightButtonPressed(QModelIndex index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace Kalvex
