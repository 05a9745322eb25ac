// Rows that every part of a run passes: tags with blanks, quotes, brackets, colons and signs,
// a function without data, one with fewer rows than the program has parts.

#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

class FrameRows : public QObject
{
    Q_OBJECT

private slots:
    void oddTags_data();
    void oddTags();
    void withoutData();
    void oneRow_data();
    void oneRow();
};

void FrameRows::oddTags_data()
{
    QTest::addColumn<int>("row");
    const char *const tags[] = {"plain",  "two words", "\"quoted\" and 'quoted'", "f(x) # y",
                                "a:b:c",  " leading and trailing blank ", "*?[glob]",
                                "$HOME \\ back-slash", "-dash", "percent %s %d"};
    int row = 0;
    for (const char *tag : tags)
        QTest::newRow(tag) << row++;
}

void FrameRows::oddTags()
{
    QFETCH(int, row);
    QVERIFY(row >= 0);
}

void FrameRows::withoutData()
{
    QVERIFY(QCoreApplication::instance());
}

void FrameRows::oneRow_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("the only row") << 1;
}

void FrameRows::oneRow()
{
    QFETCH(int, row);
    QCOMPARE(row, 1);
}

TARN_TEST_MAIN(FrameRows)
#include "frame_rows.moc"
