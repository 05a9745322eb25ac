#include "RetriedForms.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// The user's next press after the answer to a write was lost, made from the same window with
// a value of the form changed since: the data ends up holding the form as it now is, once.
// Every value a user can change in the form counts: a value left out of the write's
// comparison makes its row fail. (Another request after a lost answer:
// tst_RetriesOfOtherRequests.)
class TestRetriesWithChangedValues : public QObject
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

private:
    using Try = std::function<WriteOutcome(Database &, WriteAttempt *)>;

    // The form as first sent loses its answer (at a COMMIT that reached the server, or one
    // that never did, as the row's data say); the form as changed is sent again with the same
    // attempt. The rows that rowQueries read must then be those that the changed form stores
    // by a try of its own.
    void retryWithAChange(const QString &writeName, const std::pair<Try, Try> &asFirstSentAndChanged,
                          const QStringList &rowQueries);

    LostAnswers m_lost;
    // By write: the rows that its form as first sent stores by a try of its own.
    QMap<QString, QStringList> m_storedAsFirstSent;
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

} // namespace

void TestRetriesWithChangedValues::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_lost.fixture.testDb);
    QString error;
    QVERIFY2(m_lost.open(&error), qPrintable(error));
}

void TestRetriesWithChangedValues::retryWithAChange(const QString &writeName,
                                                   const std::pair<Try, Try> &asFirstSentAndChanged,
                                                   const QStringList &rowQueries)
{
    QFETCH(bool, commitReachedServer);
    const Try &asFirstSent = asFirstSentAndChanged.first;
    const Try &asChanged = asFirstSentAndChanged.second;
    const auto stored = [this, &rowQueries] {
        QStringList rows;
        for (const QString &query : rowQueries)
            rows << m_lost.fixture.rows(query);
        return rows;
    };
    const TransactionalWrite write = TransactionalWrites::named(writeName);
    // What each form stores by a try of its own (the form as first sent is the same in every
    // row of a write): the change must show in the rows.
    WriteAttempt direct;
    if (!m_storedAsFirstSent.contains(writeName)) {
        m_lost.seed(write);
        QCOMPARE(asFirstSent(*m_lost.db, &direct).result, WriteOutcome::Result::Done);
        m_storedAsFirstSent.insert(writeName, stored());
    }
    const QStringList unchanged = m_storedAsFirstSent.value(writeName);
    m_lost.seed(write);
    const WriteOutcome alone = asChanged(*m_lost.db, &direct);
    QCOMPARE(alone.result, WriteOutcome::Result::Done);
    const QStringList expected = stored();
    QVERIFY2(expected != unchanged, "the change does not show in the rows compared");
    m_lost.seed(write);
    const QStringList seeded = stored();

    WriteAttempt attempt;
    QVERIFY(m_lost.answerLost([&] { return asFirstSent(*m_lost.db, &attempt); }, commitReachedServer));
    QCOMPARE(stored(), commitReachedServer ? unchanged : seeded);
    // Keys used up by a try that stored nothing are given again.
    if (!commitReachedServer)
        m_lost.seed(write);
    const WriteOutcome again = asChanged(*m_lost.db, &attempt);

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

void TestRetriesWithChangedValues::productEditWithAValueChanged_data()
{
    addChangeRows(productChanges(), "price");
}

void TestRetriesWithChangedValues::productEditWithAValueChanged()
{
    retryWithAChange(QStringLiteral("product edit"), formTries(productChanges()),
                     {QStringLiteral("SELECT venueProductDbId, name, numberOfPeople, "
                                     "numberOfWristbands, price, active, oldVenueProductDbId, "
                                     "colourCode, extraTextForWristband FROM Product ORDER BY 1")});
}

void TestRetriesWithChangedValues::finalisationWithAValueChanged_data()
{
    addChangeRows(finalisationChanges(), "allocation");
}

void TestRetriesWithChangedValues::finalisationWithAValueChanged()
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

void TestRetriesWithChangedValues::submissionWithAValueChanged_data()
{
    addChangeRows(submissionChanges(), "an answer");
}

void TestRetriesWithChangedValues::submissionWithAValueChanged()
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

void TestRetriesWithChangedValues::timeZoneShiftWithAnotherChoice_data()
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

void TestRetriesWithChangedValues::timeZoneShiftWithAnotherChoice()
{
    QFETCH(QStringList, regions);
    QFETCH(QStringList, countries);
    QFETCH(int, hours);
    QFETCH(int, expectedResult);
    QFETCH(QStringList, expectedOffsets);
    const TransactionalWrite shift = TransactionalWrites::named(QStringLiteral("time-zone shift"));
    m_lost.seed(shift, QStringLiteral(",\n(4, 'D', 'Australia', 'New South Wales', 10), "
                               "(5, 'E', 'Elsewhere', 'Far', 5)"));
    QMap<int, double> seen;
    QVERIFY(m_lost.db->getVenueGmtOffsets(seen));
    QMap<int, VenueRecord> every;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        every[it.key()].venueDbId = it.key();
    const VisibleVenues visible(every);

    QVERIFY(m_lost.answerLost([&] {
        return m_lost.db->adjustGmtOffsetForRegionsAndCountries(
            {QStringLiteral("Victoria")}, {QStringLiteral("New Zealand")}, 1, seen, visible);
    }));
    const WriteOutcome again
        = m_lost.db->adjustGmtOffsetForRegionsAndCountries(regions, countries, hours, seen, visible);
    QCOMPARE(int(again.result), expectedResult);
    QCOMPARE(m_lost.fixture.rows(QStringLiteral("SELECT venueDbId, gmtOffsetHours FROM Venue ORDER BY 1")),
             expectedOffsets);
}

TARN_TEST_MAIN(TestRetriesWithChangedValues)
#include "tst_RetriesWithChangedValues.moc"
