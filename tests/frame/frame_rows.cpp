// Rows that every part of a run passes: tags with blanks, quotes, brackets, colons and signs,
// a function without data, one with fewer rows than the program has parts; windows that Qt
// keeps for itself (the desktop, a tool tip), which are no widgets of the program's; a window
// of the fixture that deletes itself once cleanupTestCase closes it, and one that the last
// function leaves for cleanupTestCase to delete. initTestCase and cleanupTestCase look at the
// test object's meta-object, as a test does whose connections name its slots.

#include "TestEnvironment.h"

#include <QDesktopWidget>
#include <QPointer>
#include <QToolTip>
#include <QtCrypto>
#include <QtTest>

class FrameRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void withoutData();
    // The second row: in four parts, rows of oddTags follow it in its part, and the tip is
    // still up when the first of them starts.
    void showsQtsOwnWindows();
    void oddTags_data();
    void oddTags();
    void oneRow_data();
    void oneRow();
    void leavesAWindowToCleanupTestCase();

private:
    QPointer<QWidget> m_fixture;
    QPointer<QWidget> m_leftToCleanup;
};

void FrameRows::initTestCase()
{
    const QString title = QString::fromLatin1(metaObject()->className());
    m_fixture = new QWidget;
    m_fixture->setWindowTitle(title);
    m_fixture->setAttribute(Qt::WA_DeleteOnClose);
    m_fixture->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture));
}

void FrameRows::cleanupTestCase()
{
    QCOMPARE(m_fixture->windowTitle(), QString::fromLatin1(metaObject()->className()));
    delete m_leftToCleanup;
    QVERIFY(m_fixture->close());
}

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
    // Shown for no widget, the tip's label has no parent; it stays until the tip times out or
    // input makes it go, after this function.
    QToolTip::showText(QPoint(20, 20), QStringLiteral("a tip"));
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QApplication::desktop()->geometry().isValid());
}

void FrameRows::leavesAWindowToCleanupTestCase()
{
    m_leftToCleanup = new QWidget;
    m_leftToCleanup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_leftToCleanup));
}

TARN_TEST_MAIN(FrameRows)
#include "frame_rows.moc"
