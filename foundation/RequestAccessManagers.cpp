#include "RequestAccessManagers.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QThread>

namespace Kalvex {

namespace {

QNetworkAccessManager *sharedManager = nullptr;

// Managers of single requests made on the GUI thread that are still alive.
QMutex ownManagersLock;
QSet<QNetworkAccessManager *> ownManagersOnGuiThread;
bool releaseAtEndRegistered = false;

bool onApplicationThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs as the application ends: its event loop is gone, so a reply released with
// deleteLater, or one still waiting for an answer, would otherwise stay with its manager and
// the manager's HTTP thread for good.
void releaseAllAtEnd()
{
    QSet<QNetworkAccessManager *> remaining;
    {
        QMutexLocker locker(&ownManagersLock);
        remaining.swap(ownManagersOnGuiThread);
        releaseAtEndRegistered = false;
    }
    // Each manager takes its replies with it.
    qDeleteAll(remaining);
    delete sharedManager;
    sharedManager = nullptr;
}

void registerReleaseAtEnd()
{
    if (!releaseAtEndRegistered) {
        releaseAtEndRegistered = true;
        qAddPostRoutine(releaseAllAtEnd);
    }
}

} // namespace

QNetworkAccessManager *RequestAccessManagers::forCurrentThread()
{
    if (onApplicationThread()) {
        if (!sharedManager) {
            sharedManager = new QNetworkAccessManager;
            QMutexLocker locker(&ownManagersLock);
            registerReleaseAtEnd();
        }
        return sharedManager;
    }
    auto *manager = new QNetworkAccessManager;
    QObject::connect(QThread::currentThread(), &QThread::finished, manager,
                     &QObject::deleteLater);
    return manager;
}

QNetworkAccessManager *RequestAccessManagers::ownForOneRequest()
{
    auto *manager = new QNetworkAccessManager;
    if (!onApplicationThread()) {
        QObject::connect(QThread::currentThread(), &QThread::finished, manager,
                         &QObject::deleteLater);
        return manager;
    }
    {
        QMutexLocker locker(&ownManagersLock);
        ownManagersOnGuiThread.insert(manager);
        registerReleaseAtEnd();
    }
    QObject::connect(manager, &QObject::destroyed, [manager]() {
        QMutexLocker locker(&ownManagersLock);
        ownManagersOnGuiThread.remove(manager);
    });
    return manager;
}

void RequestAccessManagers::releaseWithReply(QNetworkAccessManager *manager, QNetworkReply *reply)
{
    QObject::connect(reply, &QObject::destroyed, manager, &QObject::deleteLater);
}

} // namespace Kalvex
