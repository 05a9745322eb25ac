// Rows that every part of a run passes: tags with blanks, quotes, brackets, colons and signs,
// a function without data, one with fewer rows than the program has parts; and windows that Qt
// keeps for itself (the desktop, a tool tip), which are no widgets of the program's.

#include "TestEnvironment.h"

#include <QDesktopWidget>
#include <QLabel>
#include <QToolTip>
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
    void showsQtsOwnWindows();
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

void FrameRows::showsQtsOwnWindows()
{
    QLabel label(QStringLiteral("hover"));
    label.show();
    QToolTip::showText(label.mapToGlobal(QPoint(2, 2)), QStringLiteral("a tip"), &label);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QApplication::desktop()->screenGeometry(&label).isValid());
}

TARN_TEST_MAIN(FrameRows)
#include "frame_rows.moc"
