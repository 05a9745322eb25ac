#include "RetriedForms.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// After the answer to a write was lost, the window's next press asks for something else
// (another product, another venue, another party): it is a new attempt, and what the earlier
// try stored stays as it was. A row of the attempts' table noted for another request is never
// taken for this try's own. (The same request with a value changed:
// tst_RetriesWithChangedValues.)
class TestRetriesOfOtherRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void otherRequestIsANewAttempt_data();
    void otherRequestIsANewAttempt();
    void attemptNotedForAnotherRequestIsNotTaken_data();
    void attemptNotedForAnotherRequestIsNotTaken();

private:
    QStringList attemptIds();

    LostAnswers m_lost;
};

namespace {

// Two requests made one after the other from one window, the first of which loses its answer.
struct OtherRequest
{
    const char *what;
    QString write;     // the TransactionalWrite whose tables and starting rows it uses
    QString extraSeed; // rows that the second request needs
    std::function<WriteOutcome(Database &, WriteAttempt *)> first;
    std::function<WriteOutcome(Database &, WriteAttempt *)> second;
};

const QList<OtherRequest> &otherRequests()
{
    const QString venue33 = QStringLiteral(
        ";\nINSERT IGNORE INTO Venue (venueDbId, name, country, region, gmtOffsetHours) VALUES "
        "(33, 'Thirty-three', 'Test', 'Nowhere', 0)");
    static const QList<OtherRequest> requests{
        {"an edit of another product", QStringLiteral("product edit"), QString(),
         [](Database &db, WriteAttempt *attempt) { return ProductForm().save(db, attempt); },
         [](Database &db, WriteAttempt *attempt) {
             ProductForm other;
             other.venueProductDbId = 2;
             other.name = QStringLiteral("Party+");
             return other.save(db, attempt);
         }},
        {"a product copy to another venue", QStringLiteral("product copy"), venue33,
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueProducts(11, 22, attempt); },
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueProducts(11, 33, attempt); }},
        {"a product copy from another venue", QStringLiteral("product copy"), venue33,
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueProducts(11, 33, attempt); },
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueProducts(22, 33, attempt); }},
        {"a checklist copy to another venue", QStringLiteral("checklist copy"), venue33,
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueCompliance(11, 22, attempt); },
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueCompliance(11, 33, attempt); }},
        {"a checklist copy from another venue", QStringLiteral("checklist copy"), venue33,
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueCompliance(11, 33, attempt); },
         [](Database &db, WriteAttempt *attempt) { return db.copyVenueCompliance(22, 33, attempt); }},
        {"a finalisation of another party", QStringLiteral("party finalisation"),
         QStringLiteral(R"SQL(;
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked,
    preBookedIsFinalised, numWristbandsPrinted) VALUES (501, 8, '2024-05-04 03:00:00', 'Happy 9th Kim', 1, 0, 0);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople,
    numberOfWristbands, price, returningCustomer) VALUES (501, 8, 101, 10, 10, 300, 0);
INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded, overAgeQuantity,
    underAgeQuantity, cateredPartyQuantity) VALUES (501, 8, 12, 0, 0, 0)
)SQL"),
         [](Database &db, WriteAttempt *attempt) { return FinalisationForm().save(db, attempt); },
         [](Database &db, WriteAttempt *attempt) {
             db.venueId = 8;
             return db.finaliseGuestListData(501, TransactionalWrites::partyGuestList(), 4, attempt);
         }},
        {"a submission of another venue", QStringLiteral("compliance submission"), QString(),
         [](Database &db, WriteAttempt *attempt) { return SubmissionForm().save(db, attempt); },
         [](Database &db, WriteAttempt *attempt) {
             db.venueId = 22;
             return db.submitCompliance(TransactionalWrites::complianceSubmission(), attempt);
         }},
    };
    return requests;
}

void addOtherRequestRows()
{
    QTest::addColumn<int>("request");
    for (int index = 0; index < otherRequests().size(); ++index)
        QTest::newRow(otherRequests().at(index).what) << index;
}

} // namespace

void TestRetriesOfOtherRequests::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_lost.fixture.testDb);
    QString error;
    QVERIFY2(m_lost.open(&error), qPrintable(error));
}

QStringList TestRetriesOfOtherRequests::attemptIds()
{
    return m_lost.fixture.rows(QStringLiteral("SELECT attemptId FROM WriteAttempt ORDER BY 1"));
}

void TestRetriesOfOtherRequests::otherRequestIsANewAttempt_data()
{
    addOtherRequestRows();
}

void TestRetriesOfOtherRequests::otherRequestIsANewAttempt()
{
    QFETCH(int, request);
    const OtherRequest &requests = otherRequests().at(request);
    const TransactionalWrite write = TransactionalWrites::named(requests.write);
    // Both made by presses of their own.
    m_lost.seed(write, requests.extraSeed);
    WriteAttempt own;
    QCOMPARE(requests.first(*m_lost.db, &own).result, WriteOutcome::Result::Done);
    const QStringList afterFirst = TransactionalWrites::snapshot(m_lost.fixture, write);
    QCOMPARE(requests.second(*m_lost.db, &own).result, WriteOutcome::Result::Done);
    const QStringList afterBoth = TransactionalWrites::snapshot(m_lost.fixture, write);
    m_lost.seed(write, requests.extraSeed);

    // The first press of the window loses its answer; the next one asks for something else.
    WriteAttempt attempt;
    QVERIFY(m_lost.answerLost([&] { return requests.first(*m_lost.db, &attempt); }));
    QCOMPARE(TransactionalWrites::snapshot(m_lost.fixture, write), afterFirst);
    const WriteOutcome other = requests.second(*m_lost.db, &attempt);
    QCOMPARE(other.result, WriteOutcome::Result::Done);
    QVERIFY2(other.text.isEmpty(), qPrintable(other.text));
    // What the first press stored is as it stored it; the other request is made.
    QCOMPARE(TransactionalWrites::snapshot(m_lost.fixture, write), afterBoth);
    QVERIFY(!attempt.isOpen());
}

void TestRetriesOfOtherRequests::attemptNotedForAnotherRequestIsNotTaken_data()
{
    addOtherRequestRows();
}

void TestRetriesOfOtherRequests::attemptNotedForAnotherRequestIsNotTaken()
{
    QFETCH(int, request);
    const OtherRequest &requests = otherRequests().at(request);
    const TransactionalWrite write = TransactionalWrites::named(requests.write);
    m_lost.seed(write, requests.extraSeed);
    // The other request, stored by a press of its own.
    const QStringList beforeOther = attemptIds();
    WriteAttempt otherAttempt;
    QCOMPARE(requests.second(*m_lost.db, &otherAttempt).result, WriteOutcome::Result::Done);
    const QStringList otherIds = attemptIds();
    QCOMPARE(otherIds.size(), beforeOther.size() + 1);

    // This window's press loses its answer; its attempt's row is then found noted for the
    // other request, naming what that one stored.
    WriteAttempt attempt;
    QVERIFY(m_lost.answerLost([&] { return requests.first(*m_lost.db, &attempt); }));
    QStringList thisIds = attemptIds();
    for (const QString &id : otherIds)
        thisIds.removeOne(id);
    QCOMPARE(thisIds.size(), 1);
    QString otherId;
    for (const QString &id : otherIds) {
        if (!beforeOther.contains(id))
            otherId = id;
    }
    QString error;
    QVERIFY2(m_lost.fixture.testDb.execute(
                 QStringLiteral("UPDATE WriteAttempt AS mine JOIN WriteAttempt AS other ON "
                                "other.attemptId='%1' SET mine.request=other.request, "
                                "mine.storedId=other.storedId WHERE mine.attemptId='%2'")
                     .arg(otherId, thisIds.first()),
                 &error),
             qPrintable(error));
    const QStringList before = TransactionalWrites::snapshot(m_lost.fixture, write);

    // The try again neither takes the other request's change for its own nor corrects it.
    const WriteOutcome again = requests.first(*m_lost.db, &attempt);
    QCOMPARE(again.result, WriteOutcome::Result::Failed);
    QVERIFY2(again.text.contains(QStringLiteral("is noted for another request")),
             qPrintable(again.text));
    QCOMPARE(TransactionalWrites::snapshot(m_lost.fixture, write), before);
    // Nothing of this attempt is stored under that id: the next press is a new request.
    QVERIFY(!attempt.isOpen());
}

TARN_TEST_MAIN(TestRetriesOfOtherRequests)
#include "tst_RetriesOfOtherRequests.moc"
