// Tags that differ from one run of the program to the next: the rows listed are not the rows
// the program has when a part asks for them. Every part must fail.

#include <QUuid>
#include <QtTest>

class FrameUnstableTags : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("value");
        for (int row = 1; row <= 2; ++row)
            QTest::newRow(qPrintable(QUuid::createUuid().toString())) << row;
    }
    void rows()
    {
        QFETCH(int, value);
        QVERIFY(value > 0);
    }
};

QTEST_GUILESS_MAIN(FrameUnstableTags)
#include "frame_unstable_tags.moc"
