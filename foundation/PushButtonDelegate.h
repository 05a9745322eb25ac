#pragma once

#include "ReadId.h"

#include <QFont>
#include <QItemDelegate>
#include <QStyle>

namespace Kalvex {

// Draws a push button in each cell of a column and reports clicks on it, without a widget per
// cell. A cell's display text "id;;caption;;enabled" says what its button is: the id reported
// on a click, the caption, and "0" for a disabled button.
class PushButtonDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    PushButtonDelegate(int rowHeight, int rowsPerGroup, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The button's rectangle in the cell: the cell's top, rowHeight high.
    virtual QRect buttonRect(const QRect &cellRect, bool firstRowOfGroup) const;
    // The caption: section 1 of the cell text, or the whole text when that is empty.
    virtual QString buttonText(const QString &cellText) const;

    bool isButtonEnabled(const QModelIndex &index) const;
    // The font in which the caption's longest line fits width x height; it only grows past
    // the base font with mayGrow.
    static QFont fittedFont(const QString &caption, const QFont &baseFont, int width, int height,
                            bool mayGrow);

    int rowHeight;
    int rowsPerGroup;
    // Shared by all buttons of this delegate: sunken while the mouse is pressed on one.
    QStyle::State buttonState;

signals:
    // Kalvex::ReadId in full: moc records the type by its written name, which
    // registerReadIdMetaType makes known to Qt's meta types.
    void buttonClicked(QModelIndex index, Kalvex::ReadId id);

private:
    bool isFirstRowOfGroup(const QModelIndex &index) const;
};

} // namespace Kalvex
