#include "NotReadMark.h"

#include <QEvent>

NotReadMark::NotReadMark(const QString &text, QWidget *area, QWidget *view) : QLabel(text, area)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    // Drops are taken here, and refused, rather than passed to a covered view that takes them.
    setAcceptDrops(true);
    setGeometry(area->rect());
    area->installEventFilter(this);

    // No tab, click or shortcut gives the covered view the keyboard; a covered widget that has
    // it now loses it.
    QList<QWidget *> covered = view->findChildren<QWidget *>();
    covered.prepend(view);
    for (QWidget *widget : qAsConst(covered)) {
        if (widget == this)
            continue;
        if (widget->hasFocus() || widget == widget->window()->focusWidget())
            widget->clearFocus();
        if (widget->focusPolicy() != Qt::NoFocus) {
            m_focusPolicies.append({widget, widget->focusPolicy()});
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    show();
    raise();
}

NotReadMark::~NotReadMark()
{
    for (const auto &widgetPolicy : qAsConst(m_focusPolicies))
        if (widgetPolicy.first)
            widgetPolicy.first->setFocusPolicy(widgetPolicy.second);
}

bool NotReadMark::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == parent())
        setGeometry(parentWidget()->rect());
    return false;
}

bool NotReadMark::event(QEvent *event)
{
    switch (event->type()) {
    // A label passes on what it does not use: here it goes no further.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        event->accept();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    default:
        return QLabel::event(event);
    }
}
