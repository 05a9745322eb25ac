// Two rows of one function with the same tag: Qt Test finds a row by its tag, so only the first
// would ever run. Every part must fail.

#include <QtTest>

class FrameRepeatedTag : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("same tag") << 1;
        QTest::newRow("same tag") << 2;
    }
    void rows()
    {
        QFETCH(int, value);
        QVERIFY(value > 0);
    }
};

QTEST_GUILESS_MAIN(FrameRepeatedTag)
#include "frame_repeated_tag.moc"
