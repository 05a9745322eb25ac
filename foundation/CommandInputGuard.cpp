/*
 * Forwards each call to the application's one CommandInputFilter, which holds all the state; a
 * guard object keeps just the id of its own wait. The constructor gets that id from begin and the
 * destructor hands it to end, so the wait lasts as long as the object. The static begin and end
 * serve callers whose wait has no scope to tie it to.
 */
#include "CommandInputGuard.h"

#include "CommandInputFilter.h"

namespace Kalvex {

CommandInputGuard::CommandInputGuard() : m_id(begin())
{
}

CommandInputGuard::~CommandInputGuard()
{
    end(m_id);
}

int CommandInputGuard::begin()
{
    CommandInputFilter *filter = CommandInputFilter::instance();
    // The filter numbers its waits from 1, so 0 is free to mean that no wait was begun, and end
    // ignores it.
    return filter ? filter->beginWait() : 0;
}

void CommandInputGuard::end(int id)
{
    if (id == 0)
        return;
    if (CommandInputFilter *filter = CommandInputFilter::instance())
        filter->endWait(id);
}

void CommandInputGuard::waitOnDatabase()
{
    if (CommandInputFilter *filter = CommandInputFilter::instance())
        filter->waitOnDatabase();
}

void CommandInputGuard::setDatabaseWaitNotice(std::function<void(bool)> notice)
{
    CommandInputFilter::setDatabaseWaitNotice(std::move(notice));
}

bool CommandInputGuard::isActive()
{
    CommandInputFilter *filter = CommandInputFilter::instance();
    return filter && filter->isWorking();
}

void CommandInputGuard::install()
{
    CommandInputFilter::instance();
}

void CommandInputGuard::letThrough(QWidget *window)
{
    CommandInputFilter::letThrough(window);
}

bool CommandInputGuard::deliver(QObject *receiver, QEvent *event,
                                const std::function<bool()> &deliverIt)
{
    // Installing the filter delivers an event of its own: deliveries do not install it.
    CommandInputFilter *filter = CommandInputFilter::installed();
    // Without a filter the event must still reach its receiver, so the delivery runs directly and
    // its result is passed on.
    return filter ? filter->deliver(receiver, event, deliverIt) : deliverIt();
}

} // namespace Kalvex
