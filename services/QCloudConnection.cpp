/*
 * Hands the parent to QObject; listing and sending are left to subclasses.
 */
#include "QCloudConnection.h"

QCloudConnection::QCloudConnection(QObject *parent)
    : QObject(parent)
{
}
