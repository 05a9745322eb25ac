/*
 * Draws an item's text as HTML by letting the style paint the item without its text and then
 * drawing a QTextDocument on top. Both paint and sizeHint fill a copy of the option through
 * initStyleOption and build a fresh document from it with layOutDocument, so nothing is kept
 * between calls. Items with empty text are left to the base class.
 */
#include "RichTextItemDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace Kalvex {

namespace {

const QString Ellipsis = QStringLiteral("...");

void layOutDocument(QTextDocument &document, const QStyleOptionViewItem &option)
{
    document.setHtml(option.text);
    document.setDefaultFont(option.font);
    // Without a margin the document's size is that of its text alone, which paint compares with
    // the cell width.
    document.setDocumentMargin(0);
    document.setTextWidth(option.rect.width());
}

} // namespace

RichTextItemDelegate::RichTextItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void RichTextItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (item.text.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QTextDocument document;
    QTextOption textOption = document.defaultTextOption();
    textOption.setWrapMode(item.features & QStyleOptionViewItem::WrapText
                               ? QTextOption::WordWrap
                               : QTextOption::ManualWrap);
    textOption.setTextDirection(item.direction);
    document.setDefaultTextOption(textOption);
    layOutDocument(document, item);
    // Replaces the cell width set by layOutDocument with one chosen from the text, so the document
    // can turn out wider than the cell.
    document.adjustSize();

    const int cellWidth = item.rect.width();
    if (document.size().width() > cellWidth) {
        // Remove one character at a time from the end until the rest and "..." fit.
        const int room = cellWidth - QFontMetrics(item.font).horizontalAdvance(Ellipsis);
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        // In a cell 100 wide with an ellipsis of 12, characters go until the document is at most
        // 88 wide. In a cell narrower than the ellipsis room is negative, so the text is deleted
        // as far as possible.
        while (document.size().width() > room && !document.isEmpty()) {
            const int charactersBefore = document.characterCount();
            cursor.deletePreviousChar();
            if (document.characterCount() == charactersBefore)
                break; // nothing deletable left before the cursor (a frame boundary)
            document.adjustSize();
        }
        cursor.insertText(Ellipsis);
    }

    // Cleared so that the style draws the background and selection but not the raw HTML.
    item.text.clear();
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    const QSize documentSize = document.size().toSize();
    const QRect placed =
        QStyle::alignedRect(item.direction, item.displayAlignment, documentSize, textRect);
    painter->save();
    painter->translate(placed.topLeft());
    document.drawContents(painter, QRectF(0, 0, textRect.width(), textRect.height()));
    painter->restore();
}

QSize RichTextItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QSize standard = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (item.text.isEmpty())
        return standard;
    QTextDocument document;
    layOutDocument(document, item);
    // A document 14 high with a standard hint of 20 gives 20, so short text never lowers the row.
    return QSize(qRound(document.idealWidth()),
                 qMax(qRound(document.size().height()), standard.height()));
}

} // namespace Kalvex
