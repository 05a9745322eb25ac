#include "ClockHelpers.h"

#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

int utcOffsetSeconds()
{
    QSettings settings(QStringLiteral("Vornholm"), QStringLiteral("TARN"));
    return settings.value(QStringLiteral("TimeDiff_Sec_From_UTC"), QString()).toInt();
}

QDateTime toUtcDateTime(const QDateTime &localDateTime)
{
    if (!localDateTime.isValid())
        return QDateTime();
    return localDateTime.addSecs(utcOffsetSeconds());
}

QDateTime toLocalDateTime(const QDateTime &utcDateTime)
{
    if (!utcDateTime.isValid())
        return QDateTime();
    return utcDateTime.addSecs(-utcOffsetSeconds());
}

namespace {

std::function<QDateTime()> &fixedClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime localNow()
{
    if (fixedClock())
        return fixedClock()();
    return QDateTime::currentDateTime();
}

void setLocalNowForTesting(std::function<QDateTime()> clock)
{
    fixedClock() = std::move(clock);
}

void appendToLogFile(const QString &folder, const QString &fileName, const QString &text1,
                     const QString &text2, const QString &text3)
{
    QDir().mkpath(folder);
    QFile file;
    if (!Kalvex::PrivateFolder::openLogForAppend(file, QStringLiteral("%1/%2").arg(folder, fileName)))
        return;
    const QString program =
        QFileInfo(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())).fileName();
    QTextStream out(&file);
    out << program << ' ' << QDateTime::currentDateTime().toString(Qt::TextDate) << ": "
        << QStringList{text1, text2, text3}.join(QStringLiteral(" - ")) << '\n';
    out.flush();
    file.close();
}
