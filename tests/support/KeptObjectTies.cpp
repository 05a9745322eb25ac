#include "KeptObjectTies.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtCore/private/qobject_p.h>

namespace {

// The objects whose signals are connected to the object as receiver or context.
QList<QObject *> sendersTo(QObject *receiver)
{
    QList<QObject *> senders;
    const QObjectPrivate::ConnectionData *connections =
        QObjectPrivate::get(receiver)->connections.loadRelaxed();
    if (!connections)
        return senders;
    for (const QObjectPrivate::Connection *connection = connections->senders; connection;
         connection = connection->next) {
        if (!senders.contains(connection->sender))
            senders << connection->sender;
    }
    return senders;
}

QList<QObject *> eventFiltersOn(QObject *watched)
{
    QList<QObject *> filters;
    const QObjectPrivate::ExtraData *extra = QObjectPrivate::get(watched)->extraData;
    if (!extra)
        return filters;
    for (const QPointer<QObject> &filter : extra->eventFilters) {
        if (filter)
            filters << filter.data();
    }
    return filters;
}

} // namespace

void KeptObjectTies::cut(QObject *kept)
{
    QObject::disconnect(kept, nullptr, nullptr, nullptr);
    const QList<QObject *> senders = sendersTo(kept);
    for (QObject *sender : senders)
        QObject::disconnect(sender, nullptr, kept, nullptr);
    const QList<QObject *> filters = eventFiltersOn(kept);
    for (QObject *filter : filters)
        kept->removeEventFilter(filter);
    // A dynamic property may hold an object (its pointer in a variant).
    const QList<QByteArray> properties = kept->dynamicPropertyNames();
    for (const QByteArray &property : properties)
        kept->setProperty(property.constData(), QVariant());
    const QObjectList children = kept->children();
    for (QObject *child : children)
        child->setParent(nullptr);
#ifdef __SANITIZE_ADDRESS__
    // The list keeps its array, whose slots past the end still hold the children's addresses:
    // the leak check would take them for reachable.
    QObjectPrivate::get(kept)->children = QObjectList();
    // So do the arrays of the properties, past their ends.
    if (QObjectPrivate::ExtraData *extra = QObjectPrivate::get(kept)->extraData) {
        extra->propertyNames = QList<QByteArray>();
        extra->propertyValues = QVector<QVariant>();
    }
#endif
}
