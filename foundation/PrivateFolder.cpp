#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Kalvex {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("Kalvex::PrivateFolder", text);
}

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

PrivateFolder::BeforeOpenHook beforeOpenHook = nullptr;

void runBeforeOpenHook(const QString &filePath)
{
    if (beforeOpenHook)
        beforeOpenHook(filePath);
}

#ifdef Q_OS_UNIX
bool isLink(const QByteArray &encodedPath)
{
    struct stat status;
    return ::lstat(encodedPath.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Opens with the given flags (O_NOFOLLOW added) and hands the descriptor to file. The open
// itself refuses a link at the name, whenever it was put there: O_NOFOLLOW for a file opened
// as it is, and O_EXCL for one made new, which fails on any name that exists.
bool openDescriptor(QFile &file, const QString &filePath, int flags, QIODevice::OpenMode mode,
                    QString *errorText)
{
    const QByteArray encoded = QFile::encodeName(filePath);
    runBeforeOpenHook(filePath);
    const int descriptor = ::open(encoded.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        const int openError = errno;
        setError(errorText, openError == ELOOP || isLink(encoded)
                                ? translated("The name is taken by a link.")
                                : QString::fromLocal8Bit(std::strerror(openError)));
        return false;
    }
    // A file of this user's made by an earlier version may be open to others: narrowed.
    ::fchmod(descriptor, 0600);
    file.setFileName(filePath);
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        setError(errorText, file.errorString());
        return false;
    }
    return true;
}
#endif

} // namespace

QString PrivateFolder::path(QString *errorText)
{
    const QString temporary = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Without a temporary folder a path would be relative to the working folder.
    if (temporary.isEmpty()) {
        setError(errorText, translated("There is no temporary folder to write to."));
        return QString();
    }
#ifdef Q_OS_UNIX
    const QString folder = QStringLiteral("%1/TARNAdmin-%2").arg(temporary, QString::number(::geteuid()));
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        setError(errorText, translated("The folder %1 could not be made: %2")
                                .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return QString();
    }
    // The name is predictable, so someone else may have taken it first: only a real folder
    // of this user's, open to nobody else, is used.
    struct stat status;
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::geteuid()) {
        setError(errorText, translated("%1 is not a folder of your own, so no file is written "
                                       "there.")
                                .arg(folder));
        return QString();
    }
    if ((status.st_mode & 0077) != 0 && ::chmod(encoded.constData(), 0700) != 0) {
        setError(errorText, translated("The folder %1 is open to other users and could not be "
                                       "closed to them.")
                                .arg(folder));
        return QString();
    }
    return folder;
#else
    // The temporary folder is the user's own here.
    const QString folder = QDir(temporary).filePath(QStringLiteral("TARNAdmin"));
    QDir().mkpath(folder);
    return folder;
#endif
}

void PrivateFolder::setBeforeOpenHook(BeforeOpenHook hook)
{
    beforeOpenHook = hook;
}

bool PrivateFolder::removeExisting(const QString &filePath)
{
#ifdef Q_OS_UNIX
    const QByteArray encoded = QFile::encodeName(filePath);
    return ::unlink(encoded.constData()) == 0 || errno == ENOENT;
#else
    return !QFileInfo::exists(filePath) || QFile::remove(filePath);
#endif
}

bool PrivateFolder::createNew(QFile &file, const QString &filePath, QString *errorText)
{
#ifdef Q_OS_UNIX
    return openDescriptor(file, filePath, O_WRONLY | O_CREAT | O_EXCL, QIODevice::WriteOnly,
                          errorText);
#else
    runBeforeOpenHook(filePath);
    file.setFileName(filePath);
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        setError(errorText, file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
#endif
}

bool PrivateFolder::openLogForAppend(QFile &file, const QString &filePath, QString *errorText)
{
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text;
#ifdef Q_OS_UNIX
    // Made readable by the user alone from the moment it exists, not narrowed after a write.
    return openDescriptor(file, filePath, O_WRONLY | O_APPEND | O_CREAT, mode, errorText);
#else
    runBeforeOpenHook(filePath);
    file.setFileName(filePath);
    if (!file.open(mode)) {
        setError(errorText, file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
#endif
}

} // namespace Kalvex
