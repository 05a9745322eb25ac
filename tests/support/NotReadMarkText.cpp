/*
 * Looks for a labelNotRead label directly under the widget, or under an item view's viewport, and
 * returns the first one not hidden.
 */
#include "NotReadMarkText.h"

#include <QAbstractItemView>
#include <QLabel>

QString notReadMarkText(QWidget *view)
{
    auto *list = qobject_cast<QAbstractItemView *>(view);
    QWidget *area = list ? list->viewport() : view;
    const auto labels = area->findChildren<QLabel *>(QStringLiteral("labelNotRead"), Qt::FindDirectChildrenOnly);
    for (QLabel *label : labels)
        if (label->isVisibleTo(view))
            return label->text();
    return QString();
}
