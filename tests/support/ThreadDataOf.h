#pragma once

#include <QThread>
#include <QtCore/private/qthread_p.h>

// Qt's data of a thread (its id, its posted events). The sanitizer checks each access through a
// QThreadPrivate against its type information, which Qt's core library does not export: the
// access is made unchecked here (QThreadPrivate derives from QObjectPrivate alone).
__attribute__((no_sanitize("vptr"))) inline QThreadData *threadDataOf(QThread *thread)
{
    return reinterpret_cast<QThreadPrivate *>(QObjectPrivate::get(thread))->data;
}
