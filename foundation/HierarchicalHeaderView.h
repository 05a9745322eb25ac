#pragma once

#include <QHeaderView>
#include <QStyleOptionHeader>

// A horizontal table header with several levels, read from a separate header model that the
// table's model hands out through role 256 of its root index (see ProxyModelWithHeaderModels).
// Each section shows the chain of cells from a top-level cell down to its leaf; a cell spans
// the sections of all the leaves beneath it. Leaves are numbered depth-first, left to right.
class HierarchicalHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    // The role of the root index that carries the header model; on a header cell any valid
    // value there draws the cell's text turned by 90 degrees.
    static constexpr int HeaderModelRole = Qt::UserRole;

    HierarchicalHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~HierarchicalHeaderView() override;

    void setModel(QAbstractItemModel *model) override;

public slots:
    // Repaints the spanning cells whose width changed with the section.
    void on_sectionResized(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    class Private;

    QStyleOptionHeader sectionStyleOption(int logicalIndex) const;
    QSize cellSize(const QModelIndex &cell, const QStyleOptionHeader &sectionOption) const;
    void paintCell(QPainter *painter, const QModelIndex &cell, const QRect &cellRect,
                   QStyleOptionHeader option) const;

    Private *d;
};
