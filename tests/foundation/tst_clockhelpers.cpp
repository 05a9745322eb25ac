#include "ClockHelpers.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

class TestClockHelpers : public QObject
{
    Q_OBJECT

private:
    static void setOffset(const QVariant &seconds)
    {
        QSettings settings(QStringLiteral("Vornholm"), QStringLiteral("TARN"));
        if (seconds.isValid())
            settings.setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), seconds);
        else
            settings.remove(QStringLiteral("TimeDiff_Sec_From_UTC"));
    }

private slots:
    void conversions_data()
    {
        QTest::addColumn<QVariant>("offset");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QDateTime>("utc");
        const QDate day(2026, 1, 31);
        QTest::newRow("no setting") << QVariant() << QDateTime(day, QTime(9, 0))
                                    << QDateTime(day, QTime(9, 0));
        QTest::newRow("ten hours") << QVariant(36000) << QDateTime(day, QTime(9, 0))
                                   << QDateTime(day, QTime(19, 0));
        QTest::newRow("across month end") << QVariant(36000) << QDateTime(day, QTime(20, 30))
                                          << QDateTime(QDate(2026, 2, 1), QTime(6, 30));
        QTest::newRow("negative") << QVariant(-7200) << QDateTime(day, QTime(1, 0))
                                  << QDateTime(QDate(2026, 1, 30), QTime(23, 0));
    }
    void conversions()
    {
        QFETCH(QVariant, offset);
        QFETCH(QDateTime, local);
        QFETCH(QDateTime, utc);
        setOffset(offset);
        QCOMPARE(utcOffsetSeconds(), offset.toInt());
        QCOMPARE(toUtcDateTime(local), utc);
        QCOMPARE(toLocalDateTime(utc), local);
        QCOMPARE(toUtcDateTime(local).timeSpec(), local.timeSpec());
    }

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
};

TARN_TEST_MAIN(TestClockHelpers)
#include "tst_clockhelpers.moc"
