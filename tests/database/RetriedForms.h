#pragma once

#include "TransactionalWrites.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The forms of the writes that may be tried again, as the tests of tries after a lost answer
// send them first, and the connection through a proxy that loses that answer.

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

// The program's Database connected through a drop proxy that loses the answer to a COMMIT;
// the fixture's checks go straight to the server.
class LostAnswers
{
public:
    // False, with error set, when the proxy or the Database is not there.
    bool open(QString *error)
    {
        if (!TransactionalWrites::openThroughProxy(fixture, m_proxy, db, error))
            return false;
        DatabaseTestFixture::setUtcOffsetSeconds(0);
        return true;
    }

    // True when tryOnce's COMMIT (sent on to the server or not) lost its answer, and the try
    // could not tell whether the change was stored.
    bool answerLost(const std::function<WriteOutcome()> &tryOnce, bool commitReachedServer = true)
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

    // Empties the write's tables and loads its starting rows and extraSeed.
    void seed(const TransactionalWrite &write, const QString &extraSeed = QString())
    {
        TransactionalWrite seeded = write;
        seeded.seed += extraSeed;
        TransactionalWrites::seed(fixture, seeded);
    }

    DatabaseTestFixture fixture;
    std::unique_ptr<Database> db;

private:
    std::unique_ptr<MysqlDropProxy> m_proxy;
};
