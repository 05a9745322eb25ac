// A data function whose rows come from what initTestCase finds: listed without running
// initTestCase, the function has no rows, and a part asked for the function runs rows that it
// was never dealt. Every part must fail.

#include <QtTest>

class FrameLateRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_found = QStringList{"found first", "found second"}; }
    void rows_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : qAsConst(m_found))
            QTest::newRow(qPrintable(name)) << name;
    }
    void rows()
    {
        QFETCH(QString, name);
        QVERIFY(m_found.contains(name));
    }

private:
    QStringList m_found;
};

QTEST_GUILESS_MAIN(FrameLateRows)
#include "frame_late_rows.moc"
