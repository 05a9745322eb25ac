// Rows that fail: every part that runs one must fail.

#include <QtTest>

class FrameFailingRows : public QObject
{
    Q_OBJECT

private slots:
    void fails_data()
    {
        QTest::addColumn<int>("found");
        QTest::newRow("one short") << 1;
        QTest::newRow("one over") << 3;
    }
    void fails()
    {
        QFETCH(int, found);
        QCOMPARE(found, 2);
    }
};

QTEST_GUILESS_MAIN(FrameFailingRows)
#include "frame_failing_rows.moc"
