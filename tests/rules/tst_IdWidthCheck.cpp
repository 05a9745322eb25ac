#include "MarkedHeaderCheck.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

#include <algorithm>
#include <iterator>

// An id that the reply reader read keeps its 64 bits wherever the program carries it: an id cut
// to 32 bits names another record (note 4294967297 opened as note 1). This check holds that
// rule: it compiles each of the program's sources that include the id's type, foundation/ReadId.h
// (directly, through the reader or through whatever carries an id on: a record, a widget, a
// map), syntax only, as the build compiles them, from the build's compile_commands.json, with
// TARN_CHECK_ID_WIDTH defined. Under it a Kalvex::ReadId is a class that compares, orders and
// hashes whole but becomes no number at all without a word: the compiler names each conversion
// of it to a number type, a qint64 among them (an id held in a plain number would be cut later
// out of sight), in every spelling (implicit, int(...), static_cast, a key, a member or a
// parameter of that type, inside a macro), by file and line, however far the program carried it
// as a ReadId first. An id leaves only through Kalvex::IdOut (its text, a bound or model value,
// a JSON value, a venue's INT key that refuses what does not fit), which keeps its 64 bits; an
// id handed to the local database or carried by a signal stays a ReadId up to where it is bound
// or shown, and is judged all the way. An id the program put into a model, an item or a widget
// and reads back from there is read again as a ReadId (Kalvex::IdIn), so what follows is judged
// too.
namespace {

// The words of the rule's marks: on what reads an id ("id width: read"), counted to show the
// rule reached the program's reads, and on each narrowing of what it read.
const char *const Words = "id width: ";
const char *const ReadWords = "id width: read";
const char *const Definition = "TARN_CHECK_ID_WIDTH";
// The id's type: every unit that includes it (the reader's and those that carry an id on) is
// judged.
const char *const IdHeader = "foundation/ReadId.h";
const char *const PlantSource = "tests/rules/plant/PlantedIdWidth.cpp";

} // namespace

class TestIdWidthCheck : public QObject
{
    Q_OBJECT

    MarkedHeaderCheck m_check{QStringLiteral(TARN_SOURCE_ROOT), QStringLiteral(TARN_BINARY_ROOT),
                              QStringLiteral("id-width-check"), QLatin1String(Words)};
    QList<MarkedHeaderCheck::Unit> m_idUnits;

    static bool isNarrowing(const MarkedHeaderCheck::Finding &finding)
    {
        return finding.words != QLatin1String(ReadWords);
    }

private slots:
    void initTestCase()
    {
        m_check.addDefinition(QLatin1String(Definition));
        QString error;
        QVERIFY2(m_check.prepare({}, &error), qPrintable(error));
        QVERIFY2(m_check.units().size() > 20, "the build lists few program sources: the check would pass on little");
        QStringList errors;
        m_idUnits = m_check.unitsIncluding(QLatin1String(IdHeader), &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The reader's own source, the program's readers of ids and what carries them on are
        // among them: the preprocessor reached the header.
        QVERIFY2(m_idUnits.size() > 10,
                 qPrintable(QStringLiteral("only %1 program units include %2: the check would pass on little")
                                .arg(m_idUnits.size())
                                .arg(QLatin1String(IdHeader))));
    }

    // The check judges a planted source as it judges the program: each way of cutting an id is
    // named with its line, and none of the ways that keep it whole.
    void plantIsReported()
    {
        const QString plant = m_check.sourceDir() + QLatin1Char('/') + QLatin1String(PlantSource);
        const MarkedHeaderCheck::PlantLines lines =
            m_check.judgePlant(m_idUnits.first(), plant, {plant}, &TestIdWidthCheck::isNarrowing);
        // The ways after the reply reader's reads and after the reads back from a model, an item
        // or a widget (Kalvex::IdIn): a rule that lost sight of either would name too few.
        QVERIFY2(lines.marked.size() >= 45 && lines.passing.size() >= 28,
                 "the plant holds fewer ways than it was written with");
        QVERIFY2(lines.errors.isEmpty(), qPrintable(lines.errors.join(QLatin1Char('\n'))));
        QCOMPARE(lines.named, lines.marked);
    }

    // The program keeps every id it reads in 64 bits.
    void programKeepsIdsWhole()
    {
        QStringList errors;
        QList<QPair<MarkedHeaderCheck::Unit, QString>> jobs;
        for (const MarkedHeaderCheck::Unit &unit : qAsConst(m_idUnits))
            jobs.append({unit, unit.file});
        const QList<MarkedHeaderCheck::Finding> all = m_check.findUses(jobs, &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QList<MarkedHeaderCheck::Finding> narrowed;
        std::copy_if(all.cbegin(), all.cend(), std::back_inserter(narrowed), &TestIdWidthCheck::isNarrowing);
        // The program's reads of ids are seen (the staff's console records, the notes, the
        // campaigns' lists, the documents and more): the check reached them.
        const int reads = all.size() - narrowed.size();
        QVERIFY2(reads >= 15, qPrintable(QStringLiteral("only %1 reads of an id seen: the check did not reach the program's")
                                             .arg(reads)));
        QVERIFY2(narrowed.isEmpty(), qPrintable(QStringLiteral("%1 ids narrowed:\n%2")
                                                    .arg(narrowed.size())
                                                    .arg(m_check.listed(narrowed))));
    }
};

TARN_TEST_MAIN(TestIdWidthCheck)
#include "tst_IdWidthCheck.moc"
