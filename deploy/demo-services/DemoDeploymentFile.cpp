/*
 * Merges an example INI file with given values into a partial file next to the target, then moves
 * it into place, so a failure while writing leaves the previous file as it was.
 */
#include "DemoDeploymentFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

bool DemoDeploymentFile::write(const QString &exampleFile, const QMap<QString, QString> &values,
                               const QString &path, QString *errorText)
{
    if (!QFileInfo(exampleFile).isReadable()) {
        *errorText = QStringLiteral("Cannot read %1").arg(exampleFile);
        return false;
    }
    const QString partial = path + QStringLiteral(".part");
    // QSettings merges into a file that exists, so keys from an interrupted run would otherwise
    // survive.
    QFile::remove(partial);
    {
        // Permissions are narrowed while the file is still empty, before a value is written.
        QFile created(partial);
        if (!created.open(QIODevice::WriteOnly)
            || !created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *errorText = QStringLiteral("Cannot write %1: %2").arg(partial, created.errorString());
            return false;
        }
    }
    {
        const QSettings example(exampleFile, QSettings::IniFormat);
        QSettings out(partial, QSettings::IniFormat);
        const QStringList keys = example.allKeys();
        for (const QString &key : keys)
            out.setValue(key, example.value(key));
        // Written after the example's keys, so the given values win.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError) {
            *errorText = QStringLiteral("Cannot write %1").arg(partial);
            return false;
        }
    }
    // QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        *errorText = QStringLiteral("Cannot move %1 to %2").arg(partial, path);
        return false;
    }
    return true;
}
