// A program that needs the test database, run where no server is configured: initTestCase
// skips every row, as the program does run whole, and every part passes.

#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

#include <memory>

class FrameDatabaseSkip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_database = std::make_unique<TestDatabase>();
        TARN_REQUIRE_DATABASE(*m_database);
    }
    void first() { QVERIFY(m_database->isAvailable()); }
    void second() { QVERIFY(m_database->isAvailable()); }

private:
    std::unique_ptr<TestDatabase> m_database;
};

TARN_TEST_MAIN(FrameDatabaseSkip)
#include "frame_database_skip.moc"
