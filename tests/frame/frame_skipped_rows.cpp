// Rows that skip: a part that runs one checked less than it was dealt, and must fail.

#include <QtTest>

class FrameSkippedRows : public QObject
{
    Q_OBJECT

private slots:
    void skips_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("skipped first") << true;
        QTest::newRow("skipped second") << true;
    }
    void skips()
    {
        QFETCH(bool, skip);
        if (skip)
            QSKIP("this row checks nothing here");
    }
};

QTEST_GUILESS_MAIN(FrameSkippedRows)
#include "frame_skipped_rows.moc"
