/*
 * Checks the conversions between the administrator's clock and UTC, the log file helper and the
 * bulk conversion of local times. The conversion tests store an offset through setOffset() and
 * then call helpers that read it from the application's settings. The value stays stored
 * afterwards, so a test that depends on an offset must set its own first. Tests for a named time
 * zone put that zone in force for the process before they convert anything.
 */
#include "ClockHelpers.h"
#include "LocalTimeMoments.h"
#include "LocalTimeZone.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

#include <ctime>
#include <optional>

class TestClockHelpers : public QObject
{
    Q_OBJECT

private:
    // An invalid QVariant removes the key, which clears a value left by an earlier row or run. The
    // QSettings object is local, so its destructor writes the change out before the caller goes
    // on.
    static void setOffset(const QVariant &seconds)
    {
        QSettings settings(QStringLiteral("Vornholm"), QStringLiteral("TARN"));
        if (seconds.isValid())
            settings.setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), seconds);
        else
            settings.remove(QStringLiteral("TimeDiff_Sec_From_UTC"));
    }

private slots:
    // The measured offset moves the date and time of day shown exactly, in UTC and on the
    // administrator's clock, whatever this computer's clock does in between: a local time that
    // this computer skips (Sydney's 02:00 to 03:00 on 4 October 2026) or repeats (5 April 2026)
    // converts as any other, and a conversion across a change of this computer's offset moves
    // the wall clock by the offset, not an hour more or less.
    void conversions_data()
    {
        QTest::addColumn<QByteArray>("zone"); // empty: the zone the test runs in
        // An invalid variant stands for an absent setting. Its toInt() is 0, so the comparisons in
        // conversions() serve that row unchanged.
        QTest::addColumn<QVariant>("offset");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QDateTime>("utc");
        const QDate day(2026, 1, 31);
        QTest::newRow("no setting") << QByteArray() << QVariant() << QDateTime(day, QTime(9, 0))
                                    << QDateTime(day, QTime(9, 0));
        // The offset is added to local time to get UTC: 09:00 plus 36000 seconds is 19:00. A
        // positive value therefore means a clock behind UTC.
        QTest::newRow("ten hours") << QByteArray() << QVariant(36000) << QDateTime(day, QTime(9, 0))
                                   << QDateTime(day, QTime(19, 0));
        QTest::newRow("across month end") << QByteArray() << QVariant(36000) << QDateTime(day, QTime(20, 30))
                                          << QDateTime(QDate(2026, 2, 1), QTime(6, 30));
        QTest::newRow("negative") << QByteArray() << QVariant(-7200) << QDateTime(day, QTime(1, 0))
                                  << QDateTime(QDate(2026, 1, 30), QTime(23, 0));
        const QByteArray sydney("Australia/Sydney");
        const QDate october(2026, 10, 4);
        const QDate april(2026, 4, 5);
        // Sydney's standard time is ten hours ahead of UTC, hence -36000. 02:30 on 4 October less
        // ten hours is 16:30 on the 3rd, although a Sydney computer has no 02:30 that day.
        QTest::newRow("Sydney, local time in the gap") << sydney << QVariant(-36000) << QDateTime(october, QTime(2, 30))
                                                       << QDateTime(october.addDays(-1), QTime(16, 30));
        QTest::newRow("Sydney, across the October change") << sydney << QVariant(-36000)
                                                           << QDateTime(october, QTime(12, 0))
                                                           << QDateTime(october, QTime(2, 0));
        QTest::newRow("Sydney, UTC in the gap") << sydney << QVariant(-39600) << QDateTime(october, QTime(13, 30))
                                                << QDateTime(october, QTime(2, 30));
        QTest::newRow("Sydney, local time in the overlap") << sydney << QVariant(-39600)
                                                           << QDateTime(april, QTime(2, 30))
                                                           << QDateTime(april.addDays(-1), QTime(15, 30));
        // 12:00 less eleven hours is 01:00. Counting eleven elapsed hours back on a Sydney clock
        // would give 02:00, because one hour of that morning happens twice.
        QTest::newRow("Sydney, across the April change") << sydney << QVariant(-39600) << QDateTime(april, QTime(12, 0))
                                                         << QDateTime(april, QTime(1, 0));
    }
    void conversions()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QVariant, offset);
        QFETCH(QDateTime, local);
        QFETCH(QDateTime, utc);
        // A row without a zone leaves the process as it is. Otherwise the object lasts until the
        // function returns, also when a failed comparison returns early.
        std::optional<LocalTimeZone> localZone;
        if (!zone.isEmpty())
            localZone.emplace(zone);
        setOffset(offset);
        // Reduces a value to its date and time of day. The expected values are built as local
        // times while toUtc is in UTC, so comparing the QDateTime objects themselves would compare
        // moments.
        const auto fields = [](const QDateTime &dateTime) {
            return dateTime.date().isValid() && dateTime.time().isValid()
                       ? dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                       : QStringLiteral("no time");
        };
        QCOMPARE(utcOffsetSeconds(), offset.toInt());

        const QDateTime toUtc = toUtcDateTime(local);
        QCOMPARE(fields(toUtc), fields(utc));
        QCOMPARE(toUtc.timeSpec(), Qt::UTC);

        // The same moment, on the administrator's clock.
        const QDateTime toLocal = toLocalDateTime(utc);
        QCOMPARE(fields(toLocal), fields(local));
        // Qt counts this offset from UTC to local time, the setting from local time to UTC, so the
        // sign flips: 36000 stored gives -36000 here.
        QCOMPARE(toLocal.offsetFromUtc(), -offset.toInt());
        QCOMPARE(toLocal.toMSecsSinceEpoch(), toUtc.toMSecsSinceEpoch());
        QCOMPARE(fields(toUtcDateTime(toLocal)), fields(utc));
    }

    // The offset is not zero, so a conversion that simply added it to an empty value would have
    // something to add.
    void invalidStaysInvalid()
    {
        setOffset(600);
        QVERIFY(!toUtcDateTime(QDateTime()).isValid());
        QVERIFY(!toLocalDateTime(QDateTime()).isValid());
    }

    void logFileLines()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/not/yet/there");
        appendToLogFile(folder, QStringLiteral("logfile.txt"), QStringLiteral("first"),
                        QString(), QStringLiteral("third"));
        appendToLogFile(folder, QStringLiteral("logfile.txt"), QStringLiteral("second call"),
                        QStringLiteral("b"), QStringLiteral("c"));
        QFile file(folder + QStringLiteral("/logfile.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(lines.at(0).startsWith(program + QLatin1Char(' ')));
        // The empty second text keeps its place: both separators are written, with two spaces
        // between the dashes.
        QVERIFY(lines.at(0).endsWith(QStringLiteral(": first -  - third")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral(": second call - b - c")));
    }

    void unwritableLogFolderIsIgnored()
    {
        QTemporaryDir dir;
        QFile blocker(dir.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder path that runs through a plain file cannot be made: the line is dropped.
        appendToLogFile(dir.path() + QStringLiteral("/file/sub"), QStringLiteral("log.txt"),
                        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/file/sub/log.txt")));
    }

    // Local times converted many at once give the moments QDateTime gives one by one, on
    // ordinary days and around the zones' offset changes (gaps, repeated hours, half-hour
    // changes, a zone whose change falls at midnight).
    void localTimeMoments_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<int>("days");
        // The count includes firstDay: four days from 5 April run to the 8th, with Sydney's change
        // on the 7th among them.
        QTest::newRow("Sydney, April change") << QByteArray("Australia/Sydney") << QDate(2024, 4, 5) << 4;
        QTest::newRow("Sydney, October change") << QByteArray("Australia/Sydney") << QDate(2024, 10, 5) << 3;
        QTest::newRow("Lord Howe, half hours") << QByteArray("Australia/Lord_Howe") << QDate(2024, 4, 6) << 2;
        QTest::newRow("Auckland, September change") << QByteArray("Pacific/Auckland") << QDate(2024, 9, 28) << 3;
        QTest::newRow("Brisbane, no changes") << QByteArray("Australia/Brisbane") << QDate(2024, 4, 5) << 4;
        QTest::newRow("Sao Paulo, change at midnight") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 3) << 3;
        QTest::newRow("UTC") << QByteArray("UTC") << QDate(2024, 12, 30) << 3;
    }
    void localTimeMoments()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, firstDay);
        QFETCH(int, days);
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();

        // One object serves the whole row, so anything it keeps from one conversion must still be
        // right for the next, also across an offset change.
        LocalTimeMoments moments;
        for (QDate day = firstDay; day < firstDay.addDays(days); day = day.addDays(1)) {
            for (int minutes = 0; minutes < 24 * 60; minutes += 15) {
                // Quarter hours with an odd minute count get 999 milliseconds: 00:15 is tried as
                // 00:15:00.999, 00:30 exactly. A conversion that dropped the milliseconds would
                // fail.
                const QTime time = QTime(0, 0).addSecs(minutes * 60).addMSecs(minutes % 2 ? 999 : 0);
                const QDateTime local(day, time, Qt::LocalTime);
                const QString what = local.toString(Qt::ISODateWithMs);
                QVERIFY2(moments.msecsSinceEpoch(local) == local.toMSecsSinceEpoch(), qPrintable(what));
                QVERIFY2(moments.msecsSinceEpoch(day, time) == local.toMSecsSinceEpoch(), qPrintable(what));
                // A moment read back as local time converts to itself.
                const QDateTime readBack = QDateTime::fromMSecsSinceEpoch(local.toMSecsSinceEpoch(), Qt::LocalTime);
                // A skipped time, such as 02:30 on 6 October 2024 in Sydney, reads back with other
                // fields, since no moment bears it. The comparison therefore starts from readBack,
                // not from local.
                QVERIFY2(moments.msecsSinceEpoch(readBack) == readBack.toMSecsSinceEpoch(), qPrintable(what));
            }
        }
        // Other time specs pass through.
        const QDateTime utc(firstDay, QTime(12, 0), Qt::UTC);
        QCOMPARE(moments.msecsSinceEpoch(utc), utc.toMSecsSinceEpoch());
        QCOMPARE(moments.msecsSinceEpoch(QDateTime()), QDateTime().toMSecsSinceEpoch());

        // qgetenv() returns a null array for an unset variable and an empty one for an empty
        // value, so this tells the two cases apart.
        if (oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone);
        tzset();
    }
};

TARN_TEST_MAIN(TestClockHelpers)
#include "tst_clockhelpers.moc"
