#include "CommandInputGuard.h"

#include "CommandInputFilter.h"

#include <QEvent>

namespace Kalvex {

CommandInputGuard::CommandInputGuard() : m_begun(CommandInputFilter::instance() != nullptr)
{
    if (m_begun)
        CommandInputFilter::instance()->beginCommand();
}

CommandInputGuard::~CommandInputGuard()
{
    if (m_begun && CommandInputFilter::instance())
        CommandInputFilter::instance()->endCommand();
}

void CommandInputGuard::begin()
{
    if (CommandInputFilter *filter = CommandInputFilter::instance())
        filter->beginCommand();
}

void CommandInputGuard::end()
{
    if (CommandInputFilter *filter = CommandInputFilter::instance())
        filter->endCommand();
}

bool CommandInputGuard::isActive()
{
    CommandInputFilter *filter = CommandInputFilter::instance();
    return filter && filter->isCommandRunning();
}

void CommandInputGuard::install()
{
    CommandInputFilter::instance();
}

void CommandInputGuard::letThrough(QWidget *window)
{
    CommandInputFilter::letThrough(window);
}

bool CommandInputGuard::startsCommand(QObject *receiver, const QEvent *event)
{
    // Input reaches a widget after its window; the widget's delivery is where commands run.
    return (receiver->isWidgetType() || event->type() == QEvent::Shortcut)
           && CommandInputFilter::isUserInput(event);
}

bool CommandInputGuard::deliverAsCommand(QObject *receiver, QEvent *event,
                                         const std::function<bool()> &deliver)
{
    CommandInputFilter *filter = CommandInputFilter::instance();
    return filter ? filter->deliverAsCommand(receiver, event, deliver) : deliver();
}

} // namespace Kalvex
