#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace Kalvex {

// Writes (or prints) files into the user's own folder below the temporary folder (see
// PrivateFolder) under a cleaned name and opens them with the system's default application;
// shared by every dialog that shows a downloaded or generated file.
class TempFileOpener
{
public:
    enum Status {
        Written,
        // A file of that name exists and could not be removed (usually open in another program).
        ExistingInUse,
        WriteFailed
    };

    // A name taken from data (a server, a serial number...) as a plain file name: characters
    // outside [A-Za-z0-9._-] become '_'; an empty result, "." or ".." become fallback.
    static QString cleanFileName(const QString &name,
                                 const QString &fallback = QStringLiteral("file"));
    // The path in the user's folder of the cleaned name; empty when there is no such folder.
    static QString pathFor(const QString &name);
    // True when the name's suffix is one of the document and picture types that the desktop
    // shows without running anything; any other file is to be saved, not opened.
    static bool opensWithoutRunningCode(const QString &name);

    // Writes bytes under the cleaned name, replacing an earlier copy. path receives the full
    // path, errorText the reason of a failure; a partly written file is removed.
    static Status write(const QString &name, const QByteArray &bytes, QString *path,
                        QString *errorText = nullptr);
    // The same for content made by a writer (a printer, say) that fills the given path and
    // returns false, with an error text, when it could not.
    static Status writeWith(const QString &name,
                            const std::function<bool(const QString &path, QString *errorText)> &writer,
                            QString *path, QString *errorText = nullptr);

    // Opens a local file with the desktop's default application; when none takes it, the user
    // is told where the file is.
    static bool open(const QString &path);

    // Writes and opens; a failure is shown in a warning box (parent may be null) naming the
    // file and nothing is opened. Returns the path written, empty on failure.
    static QString writeAndOpen(const QString &name, const QByteArray &bytes,
                                QWidget *parent = nullptr);
    static QString writeWithAndOpen(
        const QString &name,
        const std::function<bool(const QString &path, QString *errorText)> &writer,
        QWidget *parent = nullptr);
    // The warning box of a failed write.
    static void showWriteFailure(const QString &path, const QString &errorText,
                                 QWidget *parent = nullptr);
};

} // namespace Kalvex
