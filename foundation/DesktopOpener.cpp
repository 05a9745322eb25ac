/*
 * Hands a URL to the desktop and, when that is refused, shows a warning whose wording depends on
 * the kind of URL. Files take the same path as addresses once openFile has turned them into file
 * URLs.
 */
#include "DesktopOpener.h"

#include "FittedMessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

namespace Kalvex {

namespace {
QString translated(const char *text)
{
    return QCoreApplication::translate("Kalvex::DesktopOpener", text);
}
} // namespace

bool DesktopOpener::open(const QUrl &url, QWidget *parent)
{
    // True means the desktop accepted the request, not that a program has finished loading it.
    if (QDesktopServices::openUrl(url))
        return true;
    FittedMessageBox::warning(parent, translated("Could Not Open"), failureText(url), QMessageBox::Ok);
    return false;
}

bool DesktopOpener::openFile(const QString &path, QWidget *parent)
{
    return open(QUrl::fromLocalFile(path), parent);
}

QString DesktopOpener::failureText(const QUrl &url)
{
    if (url.isLocalFile())
        return translated("No program on this computer opened the file\n%1\n\nIt has been kept "
                          "there, so you can open it yourself.")
            .arg(QDir::toNativeSeparators(url.toLocalFile()));
    // User name, password and fragment are left out along with the query, so scheme, host and path
    // remain to identify the address.
    return translated("No program on this computer opened the address\n%1")
        .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

} // namespace Kalvex
