#pragma once

#include <QTableView>

namespace Kalvex {

// A table view that reports a right-button click on an item, so its owner can open a
// context menu for that item.
class RightButtonTableView : public QTableView
{
    Q_OBJECT
public:
    explicit RightButtonTableView(QWidget *parent = nullptr);

signals:
    void rightButtonPressed(QModelIndex index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace Kalvex
