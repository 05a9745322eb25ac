#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace Kalvex {

// Opens a file with the desktop's default application or a web address in the browser, and
// tells the user, naming the file or address, when nothing on the desktop takes it.
class DesktopOpener
{
public:
    // True when the desktop took the file or address; otherwise a warning box (parent may be
    // null) says what could not be opened and where a file was kept.
    static bool open(const QUrl &url, QWidget *parent = nullptr);
    static bool openFile(const QString &path, QWidget *parent = nullptr);

    // The text of the warning box for url. A web address is named without its query, which can
    // carry a signature or a key.
    static QString failureText(const QUrl &url);
};

} // namespace Kalvex
