/*
 * Watches a header's viewport for tool tip events and answers those over a section shorter than
 * its label needs. install() attaches one filter object to a header; eventFilter() then compares
 * sectionTextNeeds() with the section's present size each time, so resized columns and changed
 * labels need no notice. Other events pass on to the header.
 */
#include "HeaderToolTips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace Kalvex {

HeaderToolTips::HeaderToolTips(QHeaderView *header)
    : QObject(header)
    , m_header(header)
{
    header->viewport()->installEventFilter(this);
}

void HeaderToolTips::install(QHeaderView *header)
{
    // The filter is a direct child of its header, which is how a second call finds it.
    if (!header || header->findChild<HeaderToolTips *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new HeaderToolTips(header);
}

int HeaderToolTips::sectionTextNeeds(const QHeaderView *header, int logicalIndex)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return 0;
    const Qt::Orientation orientation = header->orientation();
    const QString text = model->headerData(logicalIndex, orientation, Qt::DisplayRole).toString();
    QFont font = header->font();
    const QVariant fontData = model->headerData(logicalIndex, orientation, Qt::FontRole);
    // Attributes that the model's font leaves unset come from the header's font.
    if (fontData.canConvert<QFont>())
        font = fontData.value<QFont>().resolve(font);
    const QSize textSize = QFontMetrics(font).size(0, text);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    if (orientation == Qt::Vertical)
        return textSize.height() + 2 * margin;
    // With text 50 wide, a margin of 4 and a sort mark of 10, a section needs 58, or 72 while the
    // indicator is shown, whichever section is sorted.
    int needed = textSize.width() + 2 * margin;
    if (header->isSortIndicatorShown())
        needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return needed;
}

bool HeaderToolTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || watched != m_header->viewport() || !m_header->model())
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const int logicalIndex = m_header->logicalIndexAt(help->pos());
    if (logicalIndex < 0)
        return false;
    const Qt::Orientation orientation = m_header->orientation();
    // The model's own tool tip says more than the label, so it is left to the header.
    if (!m_header->model()->headerData(logicalIndex, orientation, Qt::ToolTipRole).toString().isEmpty())
        return false;
    // An exact fit counts as wide enough.
    if (sectionTextNeeds(m_header, logicalIndex) <= m_header->sectionSize(logicalIndex))
        return false;
    const QString text = m_header->model()->headerData(logicalIndex, orientation).toString();
    // Rich text, so that the label shows as written whatever it holds.
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("<div>%1</div>").arg(text.toHtmlEscaped()),
                       m_header->viewport());
    // Consumes the event, so that the header does not handle it as well.
    return true;
}

} // namespace Kalvex
