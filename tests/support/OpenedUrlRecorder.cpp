/*
 * Registers itself as the desktop's URL handler for each scheme, so openUrl calls open() by name,
 * and unregisters them when destroyed.
 */
#include "OpenedUrlRecorder.h"

#include <QDesktopServices>

OpenedUrlRecorder::OpenedUrlRecorder(const QStringList &schemes) : m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

OpenedUrlRecorder::~OpenedUrlRecorder()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void OpenedUrlRecorder::open(const QUrl &url)
{
    m_urls.append(url);
}
