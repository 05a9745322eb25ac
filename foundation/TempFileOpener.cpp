/*
 * Puts content into files in the user's private folder and hands them to the desktop. Both kinds
 * of write meet in writeWith, which clears away an earlier copy, creates the file anew and lets a
 * writer fill it by its path; write merely supplies a writer for bytes. The two functions that
 * also open do so only after Written and otherwise show the warning box. Nothing is kept between
 * calls.
 */
#include "TempFileOpener.h"

#include "DesktopOpener.h"
#include "FittedMessageBox.h"
#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace Kalvex {

namespace {

// A free function has no tr(), so the context is named by hand; translations are found only under
// exactly this text.
QString translated(const char *text)
{
    return QCoreApplication::translate("Kalvex::TempFileOpener", text);
}

// Document and picture types whose default viewers show them without running anything in
// them. Every other type (programs, scripts, installers, disk images, shortcuts, macro-bearing
// documents, web pages and the many types a desktop hands to an interpreter) is only saved.
const QSet<QString> &viewableSuffixes()
{
    // Lower case and without the dot, the form in which opensWithoutRunningCode looks a suffix up.
    static const QSet<QString> suffixes = {
        QStringLiteral("pdf"),  QStringLiteral("txt"),  QStringLiteral("csv"),
        QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pptx"),
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("webp")};
    return suffixes;
}

} // namespace

QString TempFileOpener::cleanFileName(const QString &name, const QString &fallback)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // Separators are not in the list, so the result cannot name another folder: "a/b c.pdf"
        // becomes "a_b_c.pdf". Different names can end up the same, and the later write then
        // replaces the earlier file.
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')
                             || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        cleaned.append(allowed ? c : QLatin1Char('_'));
    }
    // The dot names would mean the folder itself or its parent. The fallback is returned as given,
    // not cleaned.
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return fallback;
    return cleaned;
}

QString TempFileOpener::pathFor(const QString &name)
{
    const QString folder = PrivateFolder::path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(cleanFileName(name));
}

bool TempFileOpener::opensWithoutRunningCode(const QString &name)
{
    // Trailing dots and blanks are dropped by Windows, so "x.exe." still runs as "x.exe".
    QString trimmed = name.trimmed();
    // A loop, since dots and blanks can alternate: "a.pdf. ." is cut back to "a.pdf".
    while (trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    // Only the last suffix counts: "report.pdf.exe" is looked up as "exe" and fails, "A.PDF" as
    // "pdf" and passes.
    const int dot = trimmed.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return viewableSuffixes().contains(trimmed.mid(dot + 1).toLower());
}

TempFileOpener::Status TempFileOpener::write(const QString &name, const QByteArray &bytes,
                                             QString *path, QString *errorText)
{
    // The writer may hold bytes by reference because writeWith calls it before returning.
    return writeWith(
        name,
        [&bytes](const QString &target, QString *error) {
            QFile file(target);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *error = file.errorString();
                return false;
            }
            // QFile buffers what it is given, so a full disk may show only at the flush; without
            // it a short file could count as written.
            if (file.write(bytes) != bytes.size() || !file.flush()) {
                *error = file.errorString();
                return false;
            }
            file.close();
            return true;
        },
        path, errorText);
}

TempFileOpener::Status TempFileOpener::writeWith(
    const QString &name, const std::function<bool(const QString &, QString *)> &writer,
    QString *path, QString *errorText)
{
    QString folderError;
    const QString folder = PrivateFolder::path(&folderError);
    if (folder.isEmpty()) {
        // Without a folder there is no full path, but the caller's message can still name the
        // file.
        if (path)
            *path = cleanFileName(name);
        if (errorText)
            *errorText = folderError;
        return WriteFailed;
    }
    const QString target = QDir(folder).filePath(cleanFileName(name));
    if (path)
        *path = target;
    if (!PrivateFolder::removeExisting(target)) {
        if (errorText)
            *errorText = translated("A file of that name exists and cannot be replaced.");
        return ExistingInUse;
    }
    // Made new here, never through a link, before the writer fills it by its path.
    QString error;
    QFile created;
    if (!PrivateFolder::createNew(created, target, &error)) {
        if (errorText)
            *errorText = error;
        return WriteFailed;
    }
    // Closed before the writer runs, since the writer opens the target itself by its path.
    created.close();
    if (!writer(target, &error) || !QFileInfo(target).isFile()) {
        QFile::remove(target);
        if (errorText)
            *errorText = error.isEmpty() ? translated("The file was not written.") : error;
        return WriteFailed;
    }
    return Written;
}

bool TempFileOpener::open(const QString &path)
{
    return DesktopOpener::openFile(path);
}

void TempFileOpener::showWriteFailure(const QString &path, const QString &errorText,
                                      QWidget *parent)
{
    // Both texts go into one arg call, so a "%2" within the path is not taken for the second
    // placeholder.
    FittedMessageBox::warning(parent, translated("File Not Saved"),
                              translated("The file\n%1\ncould not be written.\n\n%2")
                                  .arg(QDir::toNativeSeparators(path), errorText));
}

QString TempFileOpener::writeAndOpen(const QString &name, const QByteArray &bytes,
                                     QWidget *parent)
{
    QString path;
    QString error;
    if (write(name, bytes, &path, &error) != Written) {
        showWriteFailure(path, error, parent);
        return QString();
    }
    // The result is not used: the returned path tells that the file was written, not that a
    // program opened it.
    open(path);
    return path;
}

QString TempFileOpener::writeWithAndOpen(
    const QString &name, const std::function<bool(const QString &, QString *)> &writer,
    QWidget *parent)
{
    QString path;
    QString error;
    if (writeWith(name, writer, &path, &error) != Written) {
        showWriteFailure(path, error, parent);
        return QString();
    }
    open(path);
    return path;
}

} // namespace Kalvex
