#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Records the URLs that code under test opens with QDesktopServices::openUrl (files for the
// default viewer, pages for the browser) instead of opening them, while it exists.
class OpenedUrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit OpenedUrlRecorder(const QStringList &schemes = {QStringLiteral("file"),
                                                             QStringLiteral("http"),
                                                             QStringLiteral("https")});
    ~OpenedUrlRecorder() override;

    QList<QUrl> urls() const { return m_urls; }
    void clear() { m_urls.clear(); }

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
    QList<QUrl> m_urls;
};
