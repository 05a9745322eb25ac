// initTestCase skips every row, for a reason other than a missing test database server: every
// part must fail.

#include <QtTest>

class FrameSkippedWhole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QSKIP("a resource this program needs is missing"); }
    void first() {}
    void second() {}
};

QTEST_GUILESS_MAIN(FrameSkippedWhole)
#include "frame_skipped_whole.moc"
