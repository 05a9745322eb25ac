#pragma once

#include <QString>

class QFile;

namespace Kalvex {

// The folder of the user's own, below the temporary folder, that takes the files the program
// writes for the user (attachments, reports, receipts, logs), and the ways to write in it that
// are safe on a machine several people share: nobody else can read the files, and nobody can
// plant a link where one will be written.
class PrivateFolder
{
public:
    // The folder's path, made (mode 0700) when missing. Empty, with errorText set, when there
    // is no temporary folder or the name is taken by something that is not a folder of this
    // user's alone (a link, another user's folder) and cannot be made so.
    [[nodiscard]] static QString path(QString *errorText = nullptr);

    // Removes whatever has the name (a link is removed itself, its target left alone). False
    // when something is there and cannot be removed, say a copy open in another program.
    [[nodiscard]] static bool removeExisting(const QString &filePath);
    // Opens the file for writing as a new file, readable by the user alone; never through a
    // link. Remove an earlier file first; one still there makes this fail. The file is opened
    // from a descriptor, so its fileName() is empty: keep the path.
    [[nodiscard]] static bool createNew(QFile &file, const QString &filePath, QString *errorText = nullptr);
    // Opens a log to append to, made readable by the user alone (0600) when new; never
    // through a link. Logs may hold personal data.
    [[nodiscard]] static bool openLogForAppend(QFile &file, const QString &filePath,
                                 QString *errorText = nullptr);

    // For tests: called with the path just before each file is opened, after the writer's
    // own checks, so that a test can plant a link there and see the open itself refuse it.
    // Null (the default) in the program.
    using BeforeOpenHook = void (*)(const QString &filePath);
    static void setBeforeOpenHook(BeforeOpenHook hook);
};

} // namespace Kalvex
