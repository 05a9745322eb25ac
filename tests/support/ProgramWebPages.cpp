/*
 * Fails the run when web pages are still alive at its end. It finishes pending deletions, asks
 * LiveQObjects for the pages left, and names each by class and object name on stderr.
 */
#include "ProgramWebPages.h"

#include "LiveQObjects.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

TARN_OBJECTS_OF_ANY_LIBRARY bool ProgramWebPages::checkAtEnd()
{
    // Must come before the count, or a page already released with deleteLater() would be reported
    // as left alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QObject *> pages = LiveQObjects::objectsOf("QWebEnginePage");
    if (pages.isEmpty())
        return true;
    QStringList names;
    for (QObject *page : pages)
        names << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(page->metaObject()->className()),
                                                 page->objectName());
    std::fprintf(stderr, "FAIL!  : %d web pages of the program are alive at its end: %s\n",
                 int(pages.size()), qPrintable(names.join(QStringLiteral(", "))));
#ifdef __SANITIZE_ADDRESS__
    for (QObject *page : pages)
        __asan_describe_address(page);
#endif
    std::fflush(stderr);
    return false;
}
