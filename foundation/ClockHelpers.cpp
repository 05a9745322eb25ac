#include "ClockHelpers.h"

#include "PrivateFolder.h"
#include "WallClock.h"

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
    // A time this computer's clock skips is no valid local time to Qt, but it is one on the
    // administrator's clock, which the offset measures.
    if (!localDateTime.date().isValid() || !localDateTime.time().isValid())
        return QDateTime();
    // Seconds added to a local time of this computer move its moment, and its wall clock by an
    // hour more or less across a change of this computer's offset.
    return Kalvex::WallClock::sameFields(localDateTime, Kalvex::WallClock::Utc).addSecs(utcOffsetSeconds());
}

QDateTime toLocalDateTime(const QDateTime &utcDateTime)
{
    if (!utcDateTime.date().isValid() || !utcDateTime.time().isValid())
        return QDateTime();
    return Kalvex::WallClock::sameFields(utcDateTime, Kalvex::WallClock::Utc).toOffsetFromUtc(-utcOffsetSeconds());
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
