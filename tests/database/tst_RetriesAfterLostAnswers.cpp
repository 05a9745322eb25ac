#include "DatabaseTestFixture.h"
#include "MysqlDropProxy.h"
#include "TestEnvironment.h"
#include "TransactionalWrites.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

#include <functional>
#include <memory>

// The user's next press after the answer to a write was lost, made from the same window. With
// a value of the form changed since, the data ends up holding the form as it now is, once;
// every value a user can change in the form counts (a value left out of the write's
// comparison makes its row fail). Asking for something else (another product, another venue,
// another party) is a new attempt, and what the earlier try stored stays as it was. A row of
// the attempts' table noted for another request is never taken for this one.
class TestRetriesAfterLostAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productEditWithAValueChanged_data();
    void productEditWithAValueChanged();
    void finalisationWithAValueChanged_data();
    void finalisationWithAValueChanged();
    void submissionWithAValueChanged_data();
    void submissionWithAValueChanged();
    void timeZoneShiftWithAnotherChoice_data();
    void timeZoneShiftWithAnotherChoice();
    void otherRequestIsANewAttempt_data();
    void otherRequestIsANewAttempt();
    void attemptNotedForAnotherRequestIsNotTaken_data();
    void attemptNotedForAnotherRequestIsNotTaken();

private:
    using Try = std::function<WriteOutcome(Database &, WriteAttempt *)>;

    // The form as first sent loses its answer (at a COMMIT that reached the server, or one
    // that never did, as the row's data say); the form as changed is sent again with the same
    // attempt. The rows that rowQueries read must then be those that the changed form stores
    // by a try of its own.
    void retryWithAChange(const QString &writeName, const std::pair<Try, Try> &asFirstSentAndChanged,
                          const QStringList &rowQueries);
    // True when tryOnce's COMMIT (sent on to the server or not) lost its answer, and the try
    // could not tell whether the change was stored.
    bool answerLost(const std::function<WriteOutcome()> &tryOnce, bool commitReachedServer = true);
    // Empties the write's tables and loads its starting rows and extraSeed.
    void seed(const TransactionalWrite &write, const QString &extraSeed);
    QStringList attemptIds();

    DatabaseTestFixture m_fixture;
    // By write: the rows that its form as first sent stores by a try of its own.
    QMap<QString, QStringList> m_storedAsFirstSent;
    std::unique_ptr<MysqlDropProxy> m_proxy;
    std::unique_ptr<Database> m_db;
};

namespace {

// One value of a form, changed by the user after the answer to the form was lost.
template <typename Form> struct FormChange
{
    const char *what;
    std::function<void(Form &)> change;
};

// A row per change, each after a lost COMMIT answer, and the change named once more after a
// COMMIT that never arrived (nothing was stored, so the change is simply made).
template <typename Form>
void addChangeRows(const QList<FormChange<Form>> &changes, const char *alsoWithoutCommit)
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("commitReachedServer");
    for (int index = 0; index < changes.size(); ++index) {
        const char *what = changes.at(index).what;
        QTest::addRow("%s changed after a lost COMMIT answer", what) << index << true;
        if (qstrcmp(what, alsoWithoutCommit) == 0)
            QTest::addRow("%s changed after a COMMIT that never arrived", what) << index << false;
    }
}

// The form as first sent, and as the row's change left it.
template <typename Form>
std::pair<std::function<WriteOutcome(Database &, WriteAttempt *)>,
          std::function<WriteOutcome(Database &, WriteAttempt *)>>
formTries(const QList<FormChange<Form>> &changes)
{
    QFETCH(int, change);
    Form changed;
    changes.at(change).change(changed);
    return {[](Database &db, WriteAttempt *attempt) { return Form().save(db, attempt); },
            [changed](Database &db, WriteAttempt *attempt) { return changed.save(db, attempt); }};
}

// The product editor's values (ProductEditorDlg: button text, colour, price, people,
// wristbands, wristband text) for product 1 of venue 11.
struct ProductForm
{
    qint64 venueProductDbId = 1;
    QString name = QStringLiteral("Entry+");
    QString colourCode = QStringLiteral("1:2:3");
    double price = 17;
    int numberOfPeople = 1;
    int numberOfWristbands = 1;
    QString extraTextForWristband = QStringLiteral("Socks");

    WriteOutcome save(Database &db, WriteAttempt *attempt) const
    {
        db.venueId = 11;
        return db.updateProductDetails(venueProductDbId, name, colourCode, price, numberOfPeople,
                                       numberOfWristbands, extraTextForWristband, attempt);
    }
};

const QList<FormChange<ProductForm>> &productChanges()
{
    static const QList<FormChange<ProductForm>> changes{
        {"name", [](ProductForm &form) { form.name = QStringLiteral("Entry++"); }},
        {"colour", [](ProductForm &form) { form.colourCode = QStringLiteral("3:2:1"); }},
        {"price", [](ProductForm &form) { form.price = 18; }},
        {"people", [](ProductForm &form) { form.numberOfPeople = 2; }},
        {"wristbands", [](ProductForm &form) { form.numberOfWristbands = 2; }},
        {"wristband text", [](ProductForm &form) { form.extraTextForWristband = QStringLiteral("Shoes"); }},
    };
    return changes;
}

// The guest list window's finalisation of order 500 (venue 8): the list it read, changed by
// the guests added, the allocation and the no-shows, which come off the guests recorded (24
// guests with 4 no-shows: 20).
struct FinalisationForm
{
    GuestListData guests = TransactionalWrites::partyGuestList();
    int noShows = 4;

    WriteOutcome save(Database &db, WriteAttempt *attempt) const
    {
        db.venueId = 8;
        return db.finaliseGuestListData(500, guests, noShows, attempt);
    }
};

const QList<FormChange<FinalisationForm>> &finalisationChanges()
{
    static const QList<FormChange<FinalisationForm>> changes{
        // A guest more arrived: the party's wristbands count one more too.
        {"guests recorded", [](FinalisationForm &form) { ++form.guests.guestsRecorded; }},
        {"over-age guests", [](FinalisationForm &form) { form.guests.overAgeQuantity = 4; }},
        {"under-age guests", [](FinalisationForm &form) { form.guests.underAgeQuantity = 2; }},
        {"catered guests", [](FinalisationForm &form) { form.guests.cateredPartyQuantity = 3; }},
        {"allocation",
         [](FinalisationForm &form) {
             form.guests.overAgeQuantity = 1;
             form.guests.underAgeQuantity = 2;
         }},
        // A guest more arrived and one more is voided: the guests recorded stay as they were.
        {"no-shows", [](FinalisationForm &form) { form.noShows = 5; }},
        {"fewer no-shows",
         [](FinalisationForm &form) {
             form.noShows = 1;
             form.guests.guestsRecorded = 23;
         }},
        {"no no-shows",
         [](FinalisationForm &form) {
             form.noShows = 0;
             form.guests.guestsRecorded = 24;
         }},
    };
    return changes;
}

// Every value of a compliance submission of venue 8: the checklist's header and its answers.
struct SubmissionForm
{
    ComplianceSubmissionRecord record = TransactionalWrites::complianceSubmission();

    WriteOutcome save(Database &db, WriteAttempt *attempt) const
    {
        db.venueId = 8;
        return db.submitCompliance(record, attempt);
    }
};

const QList<FormChange<SubmissionForm>> &submissionChanges()
{
    const auto at = [](int hour) { return QDateTime(QDate(2024, 5, 4), QTime(hour, 30), Qt::UTC); };
    static const QList<FormChange<SubmissionForm>> changes{
        {"manager", [](SubmissionForm &form) { form.record.managerOnDuty = QStringLiteral("Bo"); }},
        {"console state",
         [](SubmissionForm &form) {
             form.record.tarnConsoleStateAtSubmission = QStringLiteral("SignedAsNotUsed");
         }},
        {"opening time", [at](SubmissionForm &form) { form.record.operationStartDateTimeUTC = at(8); }},
        {"closing time", [at](SubmissionForm &form) { form.record.operationEndDateTimeUTC = at(17); }},
        {"comments",
         [](SubmissionForm &form) {
             form.record.additionalComments = QStringLiteral("Wet floor by the exit");
         }},
        {"an answer", [](SubmissionForm &form) { form.record.responses[0].response = QStringLiteral("No"); }},
        {"an answer's comment",
         [](SubmissionForm &form) { form.record.responses[1].responseComments = QStringLiteral("Bea"); }},
        {"an answer's question",
         [](SubmissionForm &form) { form.record.responses[1].complianceQuestionDbId = 3; }},
        {"an answer more",
         [](SubmissionForm &form) {
             form.record.responses.append({3, QStringLiteral("CHECKED"), QString()});
         }},
        {"an answer fewer", [](SubmissionForm &form) { form.record.responses.removeLast(); }},
    };
    return changes;
}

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

void TestRetriesAfterLostAnswers::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    // The program's connection goes through the proxy; the fixture's checks go straight.
    QString error;
    QVERIFY2(TransactionalWrites::openThroughProxy(m_fixture, m_proxy, m_db, &error),
             qPrintable(error));
    DatabaseTestFixture::setUtcOffsetSeconds(0);
}

void TestRetriesAfterLostAnswers::seed(const TransactionalWrite &write, const QString &extraSeed)
{
    TransactionalWrite seeded = write;
    seeded.seed += extraSeed;
    TransactionalWrites::seed(m_fixture, seeded);
}

bool TestRetriesAfterLostAnswers::answerLost(const std::function<WriteOutcome()> &tryOnce,
                                             bool commitReachedServer)
{
    m_proxy->reset();
    m_proxy->dropAt(QStringLiteral("query: COMMIT"), 1,
                    commitReachedServer ? MysqlDropProxy::Drop::AfterAnswer
                                        : MysqlDropProxy::Drop::BeforeCommand);
    const WriteOutcome outcome = tryOnce();
    const bool lost = m_proxy->hasDropped() && outcome.result == WriteOutcome::Result::Unknown;
    m_proxy->reset();
    return lost;
}

QStringList TestRetriesAfterLostAnswers::attemptIds()
{
    return m_fixture.rows(QStringLiteral("SELECT attemptId FROM WriteAttempt ORDER BY 1"));
}

void TestRetriesAfterLostAnswers::retryWithAChange(const QString &writeName,
                                                   const std::pair<Try, Try> &asFirstSentAndChanged,
                                                   const QStringList &rowQueries)
{
    QFETCH(bool, commitReachedServer);
    const Try &asFirstSent = asFirstSentAndChanged.first;
    const Try &asChanged = asFirstSentAndChanged.second;
    const auto stored = [this, &rowQueries] {
        QStringList rows;
        for (const QString &query : rowQueries)
            rows << m_fixture.rows(query);
        return rows;
    };
    const TransactionalWrite write = TransactionalWrites::named(writeName);
    // What each form stores by a try of its own (the form as first sent is the same in every
    // row of a write): the change must show in the rows.
    WriteAttempt direct;
    if (!m_storedAsFirstSent.contains(writeName)) {
        seed(write, QString());
        QCOMPARE(asFirstSent(*m_db, &direct).result, WriteOutcome::Result::Done);
        m_storedAsFirstSent.insert(writeName, stored());
    }
    const QStringList unchanged = m_storedAsFirstSent.value(writeName);
    seed(write, QString());
    const WriteOutcome alone = asChanged(*m_db, &direct);
    QCOMPARE(alone.result, WriteOutcome::Result::Done);
    const QStringList expected = stored();
    QVERIFY2(expected != unchanged, "the change does not show in the rows compared");
    seed(write, QString());
    const QStringList seeded = stored();

    WriteAttempt attempt;
    QVERIFY(answerLost([&] { return asFirstSent(*m_db, &attempt); }, commitReachedServer));
    QCOMPARE(stored(), commitReachedServer ? unchanged : seeded);
    // Keys used up by a try that stored nothing are given again.
    if (!commitReachedServer)
        seed(write, QString());
    const WriteOutcome again = asChanged(*m_db, &attempt);

    // The data holds what the screen shows, once: where the earlier try was stored, it was
    // corrected in place and the user is told.
    QCOMPARE(stored(), expected);
    QCOMPARE(again.storedId, alone.storedId);
    if (commitReachedServer) {
        QCOMPARE(again.result, WriteOutcome::Result::Corrected);
        QVERIFY2(again.text.contains(QStringLiteral("had been saved after all")),
                 qPrintable(again.text));
    } else {
        QCOMPARE(again.result, WriteOutcome::Result::Done);
    }
    QVERIFY(!attempt.isOpen());
}

void TestRetriesAfterLostAnswers::productEditWithAValueChanged_data()
{
    addChangeRows(productChanges(), "price");
}

void TestRetriesAfterLostAnswers::productEditWithAValueChanged()
{
    retryWithAChange(QStringLiteral("product edit"), formTries(productChanges()),
                     {QStringLiteral("SELECT venueProductDbId, name, numberOfPeople, "
                                     "numberOfWristbands, price, active, oldVenueProductDbId, "
                                     "colourCode, extraTextForWristband FROM Product ORDER BY 1")});
}

void TestRetriesAfterLostAnswers::finalisationWithAValueChanged_data()
{
    addChangeRows(finalisationChanges(), "allocation");
}

void TestRetriesAfterLostAnswers::finalisationWithAValueChanged()
{
    retryWithAChange(
        QStringLiteral("party finalisation"), formTries(finalisationChanges()),
        {QStringLiteral("SELECT orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked, "
                        "preBookedIsFinalised, numWristbandsPrinted, passportStamped, "
                        "numToysRedeemed, postponeInvoice, removedByCustomer, reasonRemoved, "
                        "replacedByOrderDbId, ordersToAddDbId FROM `Order` ORDER BY 1"),
         QStringLiteral("SELECT orderDbId, venueDbId, venueProductDbId, numberOfPeople, "
                        "numberOfWristbands, price, returningCustomer FROM OrderProduct ORDER BY "
                        "1, 2, 3, 4, 5, 6, 7"),
         QStringLiteral("SELECT * FROM GuestListData ORDER BY 1"),
         QStringLiteral("SELECT orderDbId, venueDbId, number FROM NoShow ORDER BY 1, 2, 3")});
}

void TestRetriesAfterLostAnswers::submissionWithAValueChanged_data()
{
    addChangeRows(submissionChanges(), "an answer");
}

void TestRetriesAfterLostAnswers::submissionWithAValueChanged()
{
    // Without the keys the database hands out anew for rows made again (the answers of a
    // corrected submission).
    retryWithAChange(
        QStringLiteral("compliance submission"), formTries(submissionChanges()),
        {QStringLiteral("SELECT complianceSubmissionDbId, venueDbId, managerOnDuty, "
                        "tarnConsoleStateAtSubmission, operationStartDateTimeUTC, "
                        "operationEndDateTimeUTC, additionalComments, submittedDateTimeUTC FROM "
                        "ComplianceSubmission ORDER BY 1"),
         QStringLiteral("SELECT complianceSubmissionDbId, venueDbId, complianceQuestionDbId, "
                        "response, responseComments FROM ComplianceSubmissionResponse ORDER BY "
                        "complianceSubmissionResponseDbId")});
}

void TestRetriesAfterLostAnswers::timeZoneShiftWithAnotherChoice_data()
{
    // The daylight-saving window's choices: the regions, the countries and the hours. The
    // first press moves Victoria (venue 1) and New Zealand (venue 2) on by an hour and loses
    // its answer; the shift notes no attempt, the offsets seen when the window opened decide.
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<QStringList>("countries");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<QStringList>("expectedOffsets");
    QTest::newRow("as first sent") << QStringList{"Victoria"} << QStringList{"New Zealand"} << 1
                                   << int(WriteOutcome::Result::AlreadyDone)
                                   << QStringList{"1|11", "2|13", "3|0", "4|10", "5|5"};
    // What is ticked more moves; what moved already moves no further.
    QTest::newRow("a region more")
        << QStringList{"Victoria", "New South Wales"} << QStringList{"New Zealand"} << 1
        << int(WriteOutcome::Result::Done) << QStringList{"1|11", "2|13", "3|0", "4|11", "5|5"};
    QTest::newRow("a country more")
        << QStringList{"Victoria"} << QStringList{"New Zealand", "Elsewhere"} << 1
        << int(WriteOutcome::Result::Done) << QStringList{"1|11", "2|13", "3|0", "4|10", "5|6"};
    // What was moved stays moved: the earlier press was stored.
    QTest::newRow("a region fewer") << QStringList{} << QStringList{"New Zealand"} << 1
                                    << int(WriteOutcome::Result::AlreadyDone)
                                    << QStringList{"1|11", "2|13", "3|0", "4|10", "5|5"};
    // The other way: which way to go from the offsets found is not known, so nothing moves.
    QTest::newRow("the hours") << QStringList{"Victoria"} << QStringList{"New Zealand"} << -1
                               << int(WriteOutcome::Result::Refused)
                               << QStringList{"1|11", "2|13", "3|0", "4|10", "5|5"};
}

void TestRetriesAfterLostAnswers::timeZoneShiftWithAnotherChoice()
{
    QFETCH(QStringList, regions);
    QFETCH(QStringList, countries);
    QFETCH(int, hours);
    QFETCH(int, expectedResult);
    QFETCH(QStringList, expectedOffsets);
    const TransactionalWrite shift = TransactionalWrites::named(QStringLiteral("time-zone shift"));
    seed(shift, QStringLiteral(",\n(4, 'D', 'Australia', 'New South Wales', 10), "
                               "(5, 'E', 'Elsewhere', 'Far', 5)"));
    QMap<int, double> seen;
    QVERIFY(m_db->getVenueGmtOffsets(seen));
    QMap<int, VenueRecord> every;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        every[it.key()].venueDbId = it.key();
    const VisibleVenues visible(every);

    QVERIFY(answerLost([&] {
        return m_db->adjustGmtOffsetForRegionsAndCountries(
            {QStringLiteral("Victoria")}, {QStringLiteral("New Zealand")}, 1, seen, visible);
    }));
    const WriteOutcome again
        = m_db->adjustGmtOffsetForRegionsAndCountries(regions, countries, hours, seen, visible);
    QCOMPARE(int(again.result), expectedResult);
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT venueDbId, gmtOffsetHours FROM Venue ORDER BY 1")),
             expectedOffsets);
}

void TestRetriesAfterLostAnswers::otherRequestIsANewAttempt_data()
{
    addOtherRequestRows();
}

void TestRetriesAfterLostAnswers::otherRequestIsANewAttempt()
{
    QFETCH(int, request);
    const OtherRequest &requests = otherRequests().at(request);
    const TransactionalWrite write = TransactionalWrites::named(requests.write);
    // Both made by presses of their own.
    seed(write, requests.extraSeed);
    WriteAttempt own;
    QCOMPARE(requests.first(*m_db, &own).result, WriteOutcome::Result::Done);
    const QStringList afterFirst = TransactionalWrites::snapshot(m_fixture, write);
    QCOMPARE(requests.second(*m_db, &own).result, WriteOutcome::Result::Done);
    const QStringList afterBoth = TransactionalWrites::snapshot(m_fixture, write);
    seed(write, requests.extraSeed);

    // The first press of the window loses its answer; the next one asks for something else.
    WriteAttempt attempt;
    QVERIFY(answerLost([&] { return requests.first(*m_db, &attempt); }));
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), afterFirst);
    const WriteOutcome other = requests.second(*m_db, &attempt);
    QCOMPARE(other.result, WriteOutcome::Result::Done);
    QVERIFY2(other.text.isEmpty(), qPrintable(other.text));
    // What the first press stored is as it stored it; the other request is made.
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), afterBoth);
    QVERIFY(!attempt.isOpen());
}

void TestRetriesAfterLostAnswers::attemptNotedForAnotherRequestIsNotTaken_data()
{
    addOtherRequestRows();
}

void TestRetriesAfterLostAnswers::attemptNotedForAnotherRequestIsNotTaken()
{
    QFETCH(int, request);
    const OtherRequest &requests = otherRequests().at(request);
    const TransactionalWrite write = TransactionalWrites::named(requests.write);
    seed(write, requests.extraSeed);
    // The other request, stored by a press of its own.
    const QStringList beforeOther = attemptIds();
    WriteAttempt otherAttempt;
    QCOMPARE(requests.second(*m_db, &otherAttempt).result, WriteOutcome::Result::Done);
    const QStringList otherIds = attemptIds();
    QCOMPARE(otherIds.size(), beforeOther.size() + 1);

    // This window's press loses its answer; its attempt's row is then found noted for the
    // other request, naming what that one stored.
    WriteAttempt attempt;
    QVERIFY(answerLost([&] { return requests.first(*m_db, &attempt); }));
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
    QVERIFY2(m_fixture.testDb.execute(
                 QStringLiteral("UPDATE WriteAttempt AS mine JOIN WriteAttempt AS other ON "
                                "other.attemptId='%1' SET mine.request=other.request, "
                                "mine.storedId=other.storedId WHERE mine.attemptId='%2'")
                     .arg(otherId, thisIds.first()),
                 &error),
             qPrintable(error));
    const QStringList before = TransactionalWrites::snapshot(m_fixture, write);

    // The try again neither takes the other request's change for its own nor corrects it.
    const WriteOutcome again = requests.first(*m_db, &attempt);
    QCOMPARE(again.result, WriteOutcome::Result::Failed);
    QVERIFY2(again.text.contains(QStringLiteral("is noted for another request")),
             qPrintable(again.text));
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), before);
    // Nothing of this attempt is stored under that id: the next press is a new request.
    QVERIFY(!attempt.isOpen());
}

TARN_TEST_MAIN(TestRetriesAfterLostAnswers)
#include "tst_RetriesAfterLostAnswers.moc"
