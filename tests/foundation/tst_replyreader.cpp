/*
 * Runs table-driven Qt tests that pin down how a JSON reply body is read into typed values and how
 * the first value that does not fit is remembered. Most rows pass through readAs, which wraps one
 * JSON snippet as a member of a small reply, reads it in the form the row names and gives back its
 * text or a failure word. A read returns something even when it fails, so the tests ask the reader
 * afterwards whether it failed and why. Later tests cover totals that notice 64-bit overflow and a
 * hook that hears member reads. The locale and hook tests change state shared by the whole
 * process, so the order of setting and unsetting matters there.
 */
#include "CountTotal.h"
#include "ReplyReadObserver.h"
#include "LocalTimeZone.h"
#include "ReplyReader.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QtCrypto>
#include <QtTest>

#include <limits>

using Kalvex::ReplyReader;
using Kalvex::ReplyValue;

// Each form the reader knows, asked of one member "v" of {"resource": {"v": ...}}.
namespace {

// Each enumerator has its own case in readAs. The switch there has no default, so a form added
// here without a case would give an empty text instead of a read value.
enum class Form { Id, IdText, Whole, Count, Number, Text, TextOrNumber, Flag, Date, DateTime, List, Object,
                  ObjectAsItCame, Base64, Shown, OptionalId, OptionalCount, OptionalNumber, OptionalText, OptionalDate,
                  NoneOrDate };

// What a read gave, as text, or "FAILED".
QString readAs(Form form, const QByteArray &member, QString *failure)
{
    // An empty snippet leaves the member out, while the snippet null writes it with a null value.
    // The tables need both: "" gives {"resource":{}}, and null gives {"resource":{"v":null}},
    // which some forms treat differently.
    const QByteArray body = member.isEmpty() ? QByteArray("{\"resource\":{}}")
                                             : "{\"resource\":{\"v\":" + member + "}}";
    // The reader stays in a named local because a read through the value below records its failure
    // here, and the end of the function asks for it.
    const ReplyReader reader(body);
    // Taking a member that is missing is no failure in itself. The rows that expect "absent"
    // depend on this: it is the form asked for next that decides whether a missing value matters.
    const ReplyValue value = reader.resource()[QStringLiteral("v")];
    QString shown;
    // The converter runs only when there is a value, so an empty optional is never dereferenced. A
    // read that failed may come through here too; its text is dropped at the end of the function.
    const auto optionalShown = [](const auto &optional, const auto &toText) {
        return optional ? toText(*optional) : QStringLiteral("absent");
    };
    switch (form) {
    case Form::Id:
        shown = QString::number(value.id());
        break;
    case Form::IdText:
        shown = value.idText();
        break;
    case Form::Whole:
        shown = QString::number(value.wholeNumber());
        break;
    case Form::Count:
        shown = QString::number(value.count());
        break;
    case Form::Number:
        // Seventeen significant digits tell any two doubles apart, so a row compares the exact
        // value that was read and not a rounded form of it.
        shown = QString::number(value.number(), 'g', 17);
        break;
    case Form::Text:
        shown = value.text();
        break;
    case Form::TextOrNumber:
        shown = value.textOrNumber();
        break;
    case Form::Flag:
        shown = value.flag() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case Form::Date:
        // An invalid date turns into an empty text here, so a failed read does no harm before the
        // failure word replaces it.
        shown = value.date(QStringLiteral("yyyy-MM-dd")).toString(Qt::ISODate);
        break;
    case Form::DateTime:
        shown = value.dateTime(QStringLiteral("yyyy-MM-dd HH:mm:ss"), Kalvex::WallClock::Utc).toString(Qt::ISODate);
        break;
    case Form::List:
        shown = QString::number(value.list().size());
        break;
    case Form::Object:
        // The joined keys show that the members were reached: {"a":1,"b":2} gives a,b.
        shown = value.keys().join(QLatin1Char(','));
        break;
    case Form::ObjectAsItCame:
        shown = value.objectAsItCame().keys().join(QLatin1Char(','));
        break;
    case Form::Base64:
        // Latin-1 maps each decoded byte to one character, so the bytes reach the comparison
        // without being interpreted as another encoding.
        shown = QString::fromLatin1(value.base64Content());
        break;
    case Form::Shown:
        shown = value.shownText();
        break;
    case Form::OptionalId:
        shown = optionalShown(value.optionalId(), [](qint64 n) { return QString::number(n); });
        break;
    case Form::OptionalCount:
        shown = optionalShown(value.optionalCount(), [](qint64 n) { return QString::number(n); });
        break;
    case Form::OptionalNumber:
        shown = optionalShown(value.optionalNumber(), [](double n) { return QString::number(n, 'g', 17); });
        break;
    case Form::OptionalText:
        // This form gives a plain text and not an optional, so presence has to be asked
        // separately; otherwise a missing member and an empty text could look alike.
        shown = value.isPresent() ? value.optionalText() : QStringLiteral("absent");
        break;
    case Form::OptionalDate:
        shown = optionalShown(value.optionalDate(QStringLiteral("yyyy-MM-dd")),
                              [](const QDate &d) { return d.toString(Qt::ISODate); });
        break;
    case Form::NoneOrDate:
        // Null is asked about first, and only then is a date demanded. A missing member does not
        // say none, so it falls through to the date read and fails there, as its row expects.
        shown = value.saysNone() ? QStringLiteral("none") : value.date(QStringLiteral("yyyy-MM-dd")).toString(Qt::ISODate);
        break;
    }
    *failure = reader.failure();
    // A failure outranks whatever text was built, so the tables do not pin what a form returns
    // after failing.
    return reader.failed() ? QStringLiteral("FAILED") : shown;
}

} // namespace

// The test table stores the form in a QVariant, which needs the type declared to Qt's meta-type
// system. The macro specialises a Qt template, so it has to stand at global scope, after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(Form)

class TestReplyReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with valuesByForm by the _data suffix, fills the table first and then
    // runs the test once for each row.
    void valuesByForm_data()
    {
        // Values are streamed in column order and their types must match. A plain literal is
        // stored as QString, which suits the expected column; the member column needs its explicit
        // QByteArray.
        QTest::addColumn<Form>("form");
        QTest::addColumn<QByteArray>("member"); // empty: the member is missing
        QTest::addColumn<QString>("expected");  // "FAILED": the read fails

        const QString failed = QStringLiteral("FAILED");
        // Ids: 64 bits, as a number or a text of digits; nothing else stands for one.
        QTest::newRow("id number") << Form::Id << QByteArray("201") << "201";
        // This is 2^32 + 201. Cut down to 32 bits it would become 201, the id of the row above,
        // and so name another record without any sign of trouble.
        QTest::newRow("id beyond 32 bits") << Form::Id << QByteArray("4294967497") << "4294967497";
        // This is 2^53 + 1, the first whole number a double cannot hold. Passed through a double
        // it would come out as 9007199254740992.
        QTest::newRow("id beyond 2^53") << Form::Id << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("id digits as text") << Form::Id << QByteArray("\"4294972397\"") << "4294972397";
        QTest::newRow("id missing") << Form::Id << QByteArray() << failed;
        QTest::newRow("id null") << Form::Id << QByteArray("null") << failed;
        // Zero is refused even though it is a whole number. A failed id read returns 0, so a valid
        // id can never be confused with one.
        QTest::newRow("id 0") << Form::Id << QByteArray("0") << failed;
        QTest::newRow("id negative") << Form::Id << QByteArray("-3") << failed;
        QTest::newRow("id fraction") << Form::Id << QByteArray("2.5") << failed;
        QTest::newRow("id empty text") << Form::Id << QByteArray("\"\"") << failed;
        QTest::newRow("id words") << Form::Id << QByteArray("\"abc\"") << failed;
        QTest::newRow("id as list") << Form::Id << QByteArray("[1]") << failed;
        QTest::newRow("id as object") << Form::Id << QByteArray("{\"id\":1}") << failed;
        QTest::newRow("id true") << Form::Id << QByteArray("true") << failed;
        // Twenty nines are more than the signed 64-bit maximum, 9223372036854775807. The
        // conversion has to report the overflow, not settle for the nearest value that fits.
        QTest::newRow("id text beyond 64 bits") << Form::Id << QByteArray("\"99999999999999999999\"") << failed;
        // Ids a service makes of its own: any text but a blank one, or a whole number kept digit
        // for digit; nothing else names a record.
        QTest::newRow("id text: a text of its own") << Form::IdText << QByteArray("\"YUB4LnRlc3Q=\"") << "YUB4LnRlc3Q=";
        QTest::newRow("id text: a number") << Form::IdText << QByteArray("1234567") << "1234567";
        QTest::newRow("id text: beyond 2^53") << Form::IdText << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("id text: a fraction") << Form::IdText << QByteArray("1234567.5") << failed;
        // This number would fit an unsigned 64-bit integer but not a signed one, and the signed
        // range is the limit that counts here.
        QTest::newRow("id text: beyond 64 bits") << Form::IdText << QByteArray("12345678901234567890") << failed;
        QTest::newRow("id text: 0") << Form::IdText << QByteArray("0") << failed;
        QTest::newRow("id text: empty") << Form::IdText << QByteArray("\"\"") << failed;
        QTest::newRow("id text: blanks") << Form::IdText << QByteArray("\"  \"") << failed;
        QTest::newRow("id text: null") << Form::IdText << QByteArray("null") << failed;
        QTest::newRow("id text: missing") << Form::IdText << QByteArray() << failed;
        QTest::newRow("id text: true") << Form::IdText << QByteArray("true") << failed;
        QTest::newRow("id text: object") << Form::IdText << QByteArray("{}") << failed;
        // Whole numbers may be negative.
        QTest::newRow("whole negative") << Form::Whole << QByteArray("-3") << "-3";
        QTest::newRow("whole negative text") << Form::Whole << QByteArray("\"-12\"") << "-12";
        // The notation does not matter as long as the value is whole: 1e12 is exactly
        // 1000000000000.
        QTest::newRow("whole with exponent") << Form::Whole << QByteArray("1e12") << "1000000000000";
        QTest::newRow("whole fraction") << Form::Whole << QByteArray("1.5") << failed;
        // A value this large has no fraction, so a test for wholeness alone would let it through.
        // The range has to be checked as well, before any conversion to 64 bits.
        QTest::newRow("whole beyond exact doubles") << Form::Whole << QByteArray("1e300") << failed;
        // The leading blank alone makes the text unfit; it is refused and not trimmed to 12.
        QTest::newRow("whole text with blanks") << Form::Whole << QByteArray("\" 12\"") << failed;
        // Counts: whole and not below 0.
        QTest::newRow("count") << Form::Count << QByteArray("2") << "2";
        QTest::newRow("count as text") << Form::Count << QByteArray("\"12\"") << "12";
        // Zero is a proper count, unlike a zero id.
        QTest::newRow("count zero") << Form::Count << QByteArray("0") << "0";
        QTest::newRow("count negative") << Form::Count << QByteArray("-3") << failed;
        QTest::newRow("count large") << Form::Count << QByteArray("1e12") << "1000000000000";
        // In a signed 32-bit integer this count would wrap to -1294967296.
        QTest::newRow("count beyond 32 bits") << Form::Count << QByteArray("3000000000") << "3000000000";
        QTest::newRow("count empty text") << Form::Count << QByteArray("\"\"") << failed;
        QTest::newRow("count null") << Form::Count << QByteArray("null") << failed;
        QTest::newRow("count missing") << Form::Count << QByteArray() << failed;
        // Amounts: numbers, or a text of a decimal number.
        QTest::newRow("amount") << Form::Number << QByteArray("12.5") << "12.5";
        QTest::newRow("amount negative") << Form::Number << QByteArray("-0.25") << "-0.25";
        // 199.95 has no exact double. The nearest one, written with seventeen digits, is the text
        // expected here.
        QTest::newRow("amount as text") << Form::Number << QByteArray("\"199.95\"") << "199.94999999999999";
        QTest::newRow("amount empty text") << Form::Number << QByteArray("\"\"") << failed;
        QTest::newRow("amount words") << Form::Number << QByteArray("\"12 dollars\"") << failed;
        // QString's conversion to double accepts "nan" as a number, so a successful conversion is
        // not enough for an amount.
        QTest::newRow("amount nan text") << Form::Number << QByteArray("\"nan\"") << failed;
        QTest::newRow("amount null") << Form::Number << QByteArray("null") << failed;
        QTest::newRow("amount list") << Form::Number << QByteArray("[]") << failed;
        // The service writes a fraction with a point and no group separators: a comma in a
        // number's text is of another form, never the whole part before it (12) or a
        // thousand and more.
        QTest::newRow("amount with a decimal comma") << Form::Number << QByteArray("\"12,50\"") << failed;
        QTest::newRow("amount with a group separator") << Form::Number << QByteArray("\"1,250.00\"") << failed;
        QTest::newRow("optional amount with a decimal comma") << Form::OptionalNumber << QByteArray("\"12,50\"") << failed;
        // Texts are texts; a number is not one, except where the service sends either.
        QTest::newRow("text") << Form::Text << QByteArray("\"Old list\"") << "Old list";
        // An empty text still counts as a text here, whereas the same value read as an id text
        // fails.
        QTest::newRow("text empty") << Form::Text << QByteArray("\"\"") << "";
        QTest::newRow("text as number") << Form::Text << QByteArray("7") << failed;
        QTest::newRow("text null") << Form::Text << QByteArray("null") << failed;
        QTest::newRow("text missing") << Form::Text << QByteArray() << failed;
        QTest::newRow("text or number: number") << Form::TextOrNumber << QByteArray("7") << "7";
        QTest::newRow("text or number: big number") << Form::TextOrNumber << QByteArray("4294967497") << "4294967497";
        QTest::newRow("text or number: fraction") << Form::TextOrNumber << QByteArray("0.5") << "0.5";
        // A fraction as the shortest text that reads back as it: never six significant digits
        // (12345.7), nor seventeen (0.10000000000000001).
        QTest::newRow("text or number: fraction of 7 digits") << Form::TextOrNumber << QByteArray("12345.67") << "12345.67";
        QTest::newRow("text or number: tenth") << Form::TextOrNumber << QByteArray("0.1") << "0.1";
        QTest::newRow("text or number: text") << Form::TextOrNumber << QByteArray("\"x\"") << "x";
        QTest::newRow("text or number: null") << Form::TextOrNumber << QByteArray("null") << failed;
        QTest::newRow("text or number: object") << Form::TextOrNumber << QByteArray("{}") << failed;
        QTest::newRow("flag") << Form::Flag << QByteArray("true") << "true";
        // Flags are not coerced: neither the word "true" in quotes nor the number 1 stands for the
        // JSON value true.
        QTest::newRow("flag as text") << Form::Flag << QByteArray("\"true\"") << failed;
        QTest::newRow("flag as number") << Form::Flag << QByteArray("1") << failed;
        // Dates and times in the service's form; another form is no date.
        QTest::newRow("date") << Form::Date << QByteArray("\"2026-11-02\"") << "2026-11-02";
        QTest::newRow("date other form") << Form::Date << QByteArray("\"02/11/2026\"") << failed;
        // The text has the right shape, but February has no 30th day. It fails and does not roll
        // over into March.
        QTest::newRow("date impossible") << Form::Date << QByteArray("\"2026-02-30\"") << failed;
        QTest::newRow("date empty") << Form::Date << QByteArray("\"\"") << failed;
        // The digits would make a date if they were a text, but a date is taken from a text alone.
        QTest::newRow("date number") << Form::Date << QByteArray("20261102") << failed;
        QTest::newRow("time") << Form::DateTime << QByteArray("\"2026-11-02 09:00:00\"") << "2026-11-02T09:00:00Z";
        QTest::newRow("time other form") << Form::DateTime << QByteArray("\"02/11/2026 09:00\"") << failed;
        QTest::newRow("time null") << Form::DateTime << QByteArray("null") << failed;
        // Lists as lists, objects as objects.
        QTest::newRow("list") << Form::List << QByteArray("[1,2,3]") << "3";
        // An empty list is a valid answer with no rows. A null or missing list fails, so a caller
        // can tell "nothing found" from "nothing said".
        QTest::newRow("list empty") << Form::List << QByteArray("[]") << "0";
        // A key that looks like an index does not turn an object into a list.
        QTest::newRow("list as object") << Form::List << QByteArray("{\"0\":1}") << failed;
        QTest::newRow("list as text") << Form::List << QByteArray("\"1,2\"") << failed;
        QTest::newRow("list null") << Form::List << QByteArray("null") << failed;
        QTest::newRow("list missing") << Form::List << QByteArray() << failed;
        QTest::newRow("object") << Form::Object << QByteArray("{\"a\":1,\"b\":2}") << "a,b";
        QTest::newRow("object as list") << Form::Object << QByteArray("[]") << failed;
        QTest::newRow("object null") << Form::Object << QByteArray("null") << failed;
        // What the members hold plays no part in this form: a nested list and a nested object are
        // both let through, and only the outer value has to be an object.
        QTest::newRow("object as it came") << Form::ObjectAsItCame << QByteArray("{\"a\":[1],\"b\":{}}") << "a,b";
        QTest::newRow("object as it came, a list") << Form::ObjectAsItCame << QByteArray("[{}]") << failed;
        // The text happens to contain JSON, but it is not parsed a second time.
        QTest::newRow("object as it came, a text") << Form::ObjectAsItCame << QByteArray("\"{}\"") << failed;
        QTest::newRow("object as it came, missing") << Form::ObjectAsItCame << QByteArray() << failed;
        // File content: never an empty file.
        QTest::newRow("base64") << Form::Base64 << QByteArray("\"aGVsbG8=\"") << "hello";
        QTest::newRow("base64 empty") << Form::Base64 << QByteArray("\"\"") << failed;
        QTest::newRow("base64 null") << Form::Base64 << QByteArray("null") << failed;
        QTest::newRow("base64 number") << Form::Base64 << QByteArray("12") << failed;
        // By default Qt's base64 decoder skips characters outside the alphabet and returns
        // whatever is left. The blank and the exclamation mark must fail the read, not produce
        // garbage bytes.
        QTest::newRow("base64 not base64") << Form::Base64 << QByteArray("\"not base64!\"") << failed;
        // Values a list shows as they came; a list or an object is no such value.
        QTest::newRow("shown text") << Form::Shown << QByteArray("\"Kew\"") << "Kew";
        QTest::newRow("shown whole number") << Form::Shown << QByteArray("1234567") << "1234567";
        QTest::newRow("shown beyond 2^53") << Form::Shown << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("shown fraction") << Form::Shown << QByteArray("2.5") << "2.5";
        QTest::newRow("shown fraction of 8 digits") << Form::Shown << QByteArray("1234567.5") << "1234567.5";
        // Being too large for 64 bits is no failure when a value is just shown. It is written out
        // in full digits and not in exponent form.
        QTest::newRow("shown number beyond 64 bits") << Form::Shown << QByteArray("1e20") << "100000000000000000000";
        QTest::newRow("shown small fraction") << Form::Shown << QByteArray("0.000123456789") << "0.000123456789";
        QTest::newRow("shown true") << Form::Shown << QByteArray("true") << "true";
        // Null and missing both show as an empty text without failing the read, where text() would
        // fail on either.
        QTest::newRow("shown null") << Form::Shown << QByteArray("null") << "";
        QTest::newRow("shown missing") << Form::Shown << QByteArray() << "";
        QTest::newRow("shown list") << Form::Shown << QByteArray("[1]") << failed;
        QTest::newRow("shown object") << Form::Shown << QByteArray("{}") << failed;
        // Optional members: absent stays absent; present, they are read as required.
        QTest::newRow("optional id missing") << Form::OptionalId << QByteArray() << "absent";
        // For optional members null counts as absent, the same as being left out.
        QTest::newRow("optional id null") << Form::OptionalId << QByteArray("null") << "absent";
        QTest::newRow("optional id there") << Form::OptionalId << QByteArray("\"42\"") << "42";
        // An empty text is present, so it is held to the rules of a required id and fails; it does
        // not count as absent.
        QTest::newRow("optional id empty text") << Form::OptionalId << QByteArray("\"\"") << failed;
        QTest::newRow("optional count missing") << Form::OptionalCount << QByteArray() << "absent";
        QTest::newRow("optional count negative") << Form::OptionalCount << QByteArray("-1") << failed;
        QTest::newRow("optional number missing") << Form::OptionalNumber << QByteArray() << "absent";
        QTest::newRow("optional number text") << Form::OptionalNumber << QByteArray("\"x\"") << failed;
        QTest::newRow("optional text missing") << Form::OptionalText << QByteArray() << "absent";
        QTest::newRow("optional text number") << Form::OptionalText << QByteArray("5") << failed;
        QTest::newRow("optional date missing") << Form::OptionalDate << QByteArray() << "absent";
        QTest::newRow("optional date other form") << Form::OptionalDate << QByteArray("\"02/11/2026\"") << failed;
        // A value the service gives as null where there is none: null says none, a value is
        // read in its form, and a value left out says nothing, which is no none.
        QTest::newRow("none or date: null") << Form::NoneOrDate << QByteArray("null") << "none";
        QTest::newRow("none or date: a date") << Form::NoneOrDate << QByteArray("\"2026-11-02\"") << "2026-11-02";
        QTest::newRow("none or date: missing") << Form::NoneOrDate << QByteArray() << failed;
        QTest::newRow("none or date: another form") << Form::NoneOrDate << QByteArray("\"02/11/2026\"") << failed;
    }

    void valuesByForm()
    {
        QFETCH(Form, form);
        QFETCH(QByteArray, member);
        QFETCH(QString, expected);
        QString failure;
        const QString read = readAs(form, member, &failure);
        // QCOMPARE leaves the test on a mismatch, so the failure message is checked only once the
        // outcome itself is the expected one.
        QCOMPARE(read, expected);
        // A failure names the member, with the record it belongs to.
        if (expected == QLatin1String("FAILED"))
            QVERIFY2(failure.contains(QLatin1String("resource.v")), qPrintable(failure));
        else
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A number's text is read in the service's form whatever this computer's language: a point
    // before the fraction and no group separators. Where the language writes a decimal comma,
    // "12,50" is still of another form, and "1.250" is one and a quarter, not a thousand and more.
    void numbersInTheServicesFormInAnyLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("expected"); // "FAILED": the read fails
        // The same three texts run under each language with the same expected results, so the
        // language must make no difference.
        for (const char *language : {"de_DE", "fr_FR"}) {
            // The language goes into the row name, which keeps the names distinct and shows which
            // locale a failing row ran under.
            QTest::addRow("%s, decimal comma", language) << language << QByteArray("\"12,50\"") << "FAILED";
            QTest::addRow("%s, decimal point", language) << language << QByteArray("\"12.50\"") << "12.5";
            // By German rules the point groups thousands, so a locale-aware conversion would read
            // 1250 here.
            QTest::addRow("%s, point before three digits", language) << language << QByteArray("\"1.250\"") << "1.25";
        }
    }

    void numbersInTheServicesFormInAnyLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, member);
        QFETCH(QString, expected);
        // A default-constructed QLocale takes the current default, so this copy has to be made
        // before the default is replaced.
        const QLocale before;
        QLocale::setDefault(QLocale(language));
        // QVERIFY2 returns from the function when it fails. The guard puts the old default back on
        // that path too; without it the later tests would run in the wrong language.
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        QString failure;
        const QString read = readAs(Form::Number, member, &failure);
        // The message is built by hand so that it shows the raw JSON text and the failure beside
        // the two values.
        QVERIFY2(read == expected, qPrintable(QStringLiteral("%1 read as %2, where %3 was expected (%4)")
                                                  .arg(QString::fromLatin1(member), read, expected, failure)));
        // The failure must be about the number's form, not just any failure on that member.
        if (expected == QLatin1String("FAILED"))
            QVERIFY2(failure.contains(QLatin1String("resource.v is no number")), qPrintable(failure));
    }

    // A time is read in the zone it was sent in, with this computer in a zone whose clocks
    // change: a time of the service's that falls in the local gap (Sydney skips 02:00 to 03:00
    // on 4 October 2026) or overlap (02:00 to 03:00 twice on 5 April 2026) reads as sent, a
    // text with its own offset keeps it, and seconds added across a change move it by those
    // seconds. Shown as ISO with milliseconds and the zone, beside the moment it stands for.
    void timesInTheZoneSent_data()
    {
        QTest::addColumn<QByteArray>("member");
        // The rows with an empty format hold ISO texts, which may carry an offset of their own.
        QTest::addColumn<QString>("format");
        // Seconds east of UTC, so 36000 is +10:00. It applies only when the text itself gives no
        // zone.
        QTest::addColumn<int>("offsetSeconds"); // the zone the service means where the text names none
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("addedSeconds");
        QTest::addColumn<QString>("expectedAfter");

        const QString iso = QStringLiteral("yyyy-MM-ddThh:mm:ss");
        // The value is copied into an int because the column is declared as int and the streamed
        // type has to match it.
        const int utc = Kalvex::WallClock::Utc;
        const int sydneyWinter = 10 * 3600;
        // Sydney has no 02:30 on this day, so a local reading would have to move it. The added
        // minute shows that arithmetic stays in UTC too: 02:30 becomes 02:31.
        QTest::newRow("gap, UTC") << QByteArray("\"2026-10-04T02:30:00\"") << iso << utc
                                  << "2026-10-04T02:30:00.000Z" << 60 << "2026-10-04T02:31:00.000Z";
        QTest::newRow("gap, ISO form") << QByteArray("\"2026-10-04T02:30:00\"") << QString() << utc
                                       << "2026-10-04T02:30:00.000Z" << 0 << "2026-10-04T02:30:00.000Z";
        QTest::newRow("gap, venue's offset") << QByteArray("\"2026-10-04T02:30:00\"") << iso << sydneyWinter
                                             << "2026-10-04T02:30:00.000+10:00" << 0
                                             << "2026-10-04T02:30:00.000+10:00";
        QTest::newRow("gap, bookings form") << QByteArray("\"04-10-2026 02:30:00\"")
                                            << QStringLiteral("dd-MM-yyyy hh:mm:ss") << utc
                                            << "2026-10-04T02:30:00.000Z" << 0 << "2026-10-04T02:30:00.000Z";
        QTest::newRow("gap, digits only") << QByteArray("\"202610040230\"") << QStringLiteral("yyyyMMddhhmm")
                                          << sydneyWinter << "2026-10-04T02:30:00.000+10:00" << 0
                                          << "2026-10-04T02:30:00.000+10:00";
        // In Sydney's local time, an hour after the first 02:30 it is 02:30 again. In UTC the 3600
        // seconds lead to 03:30.
        QTest::newRow("overlap, UTC") << QByteArray("\"2026-04-05T02:30:00\"") << iso << utc
                                      << "2026-04-05T02:30:00.000Z" << 3600 << "2026-04-05T03:30:00.000Z";
        QTest::newRow("overlap, ISO form") << QByteArray("\"2026-04-05T02:30:00\"") << QString() << utc
                                           << "2026-04-05T02:30:00.000Z" << 0 << "2026-04-05T02:30:00.000Z";
        // The offset in the text wins over the one passed in: UTC is passed, yet the result keeps
        // +11:00. An hour later the offset is the same, although Sydney itself would have changed
        // to +10:00.
        QTest::newRow("offset of the text kept") << QByteArray("\"2026-04-05T02:30:00+11:00\"") << QString()
                                                 << utc << "2026-04-05T02:30:00.000+11:00" << 3600
                                                 << "2026-04-05T03:30:00.000+11:00";
        // The reverse of the row above: the passed offset is +10:00, but the Z in the text keeps
        // the time in UTC.
        QTest::newRow("UTC of the text kept") << QByteArray("\"2026-10-04T02:30:00Z\"") << QString()
                                              << sydneyWinter << "2026-10-04T02:30:00.000Z" << 0
                                              << "2026-10-04T02:30:00.000Z";
        // The zone comes through the t of the format here, and it also takes precedence over the
        // offset passed in.
        QTest::newRow("zone of a format kept") << QByteArray("\"2026-10-04 02:30 +10:00\"")
                                               << QStringLiteral("yyyy-MM-dd hh:mm t") << utc
                                               << "2026-10-04T02:30:00.000+10:00" << 0
                                               << "2026-10-04T02:30:00.000+10:00";
        // Local arithmetic would jump over the gap and give 03:30 after one hour.
        QTest::newRow("across the October change") << QByteArray("\"2026-10-04T01:30:00\"") << iso << utc
                                                   << "2026-10-04T01:30:00.000Z" << 3600
                                                   << "2026-10-04T02:30:00.000Z";
        // Local arithmetic would go through 02:30 twice and stand at 02:30, not 03:30, after these
        // two hours.
        QTest::newRow("across the April change") << QByteArray("\"2026-04-05T01:30:00\"") << iso << utc
                                                 << "2026-04-05T01:30:00.000Z" << 7200
                                                 << "2026-04-05T03:30:00.000Z";
        // Going backwards, local arithmetic would skip the gap and land on 01:30.
        QTest::newRow("back across the October change") << QByteArray("\"2026-10-04T03:30:00\"") << iso
                                                        << utc << "2026-10-04T03:30:00.000Z" << -3600
                                                        << "2026-10-04T02:30:00.000Z";
        // 24:30 is not carried over to 00:30 of the next day.
        QTest::newRow("no such hour") << QByteArray("\"2026-10-04T24:30:00\"") << iso << utc
                                      << "FAILED" << 0 << "FAILED";
        // The form has no place for a zone, so the extra characters make the text unfit; they are
        // not ignored.
        QTest::newRow("zone where the form has none") << QByteArray("\"2026-10-04T02:30:00 Z\"") << iso
                                                      << utc << "FAILED" << 0 << "FAILED";
    }

    void timesInTheZoneSent()
    {
        QFETCH(QByteArray, member);
        QFETCH(QString, format);
        QFETCH(int, offsetSeconds);
        QFETCH(QString, expected);
        QFETCH(int, addedSeconds);
        QFETCH(QString, expectedAfter);
        // The zone is set before any time is read and the object lives to the end of the function,
        // so both readers below work under it.
        const LocalTimeZone zone("Australia/Sydney");
        // ISO text with milliseconds ends in Z or in an offset, so a result with the right clock
        // time in the wrong zone still fails the comparison. The reader is passed in because the
        // failure is known to it and not to the time.
        const auto shown = [](const ReplyReader &reader, const QDateTime &time) {
            return reader.failed() ? QStringLiteral("FAILED") : time.toString(Qt::ISODateWithMs);
        };

        const ReplyReader reader("{\"resource\":{\"v\":" + member + "}}");
        const QDateTime read = reader.resource()[QStringLiteral("v")].dateTime(format, offsetSeconds);
        QCOMPARE(shown(reader, read), expected);
        // This also runs for failed rows. Adding seconds to an invalid time leaves it invalid, and
        // shown looks at the reader first.
        QCOMPARE(shown(reader, read.addSecs(addedSeconds)), expectedAfter);
        // Failed rows end here, as they have no moment to compare and no optional value to expect.
        if (reader.failed()) {
            QVERIFY2(reader.failure().contains(QLatin1String("resource.v is no time of the form")),
                     qPrintable(reader.failure()));
            return;
        }
        // The moment is the one the text names in that zone, whatever this computer's zone.
        QCOMPARE(read.toMSecsSinceEpoch(), QDateTime::fromString(expected, Qt::ISODateWithMs).toMSecsSinceEpoch());

        // A fresh reader gives the optional read its own failure state, so the earlier read cannot
        // influence it.
        const ReplyReader optionalReader("{\"resource\":{\"v\":" + member + "}}");
        const std::optional<QDateTime> optional =
            optionalReader.resource()[QStringLiteral("v")].optionalDateTime(format, offsetSeconds);
        // This has to come before the dereference below, which would be undefined on an empty
        // optional.
        QVERIFY(optional.has_value());
        QCOMPARE(shown(optionalReader, *optional), expected);
    }

    // The first value that does not fit is the one told, naming its record; what is read after
    // it cannot replace the failure.
    void firstFailureNamesTheRecord()
    {
        // Two records do not fit: the second has no id and the third has a text that is no number.
        // Only the second may be reported.
        const ReplyReader reader(QByteArray(
            R"({"resource":[{"id":1,"name":"A"},{"name":"Old list"},{"id":"x","name":"B"}]})"));
        QStringList names;
        for (const ReplyValue &row : reader.resource().list()) {
            // The returned id is dropped on purpose; the call is made for the failure it leaves in
            // the reader. The loop carries on after that failure, so the third record gets its
            // chance to replace it.
            row[QStringLiteral("id")].id();
            names << row[QStringLiteral("name")].text();
        }
        QVERIFY(reader.failed());
        // Positions count from 0, so resource[1] is the second record.
        QVERIFY2(reader.failure().contains(QLatin1String("resource[1].id is missing")),
                 qPrintable(reader.failure()));
    }

    // Members of a record that is no object, or of one that is missing, fail the read.
    void recordsOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A fragment that the failure has to contain, not the whole message.
        QTest::addColumn<QString>("named");
        // The list itself is fine here. The read fails when a member is asked of its element,
        // which is a text.
        QTest::newRow("record is a text") << QByteArray(R"({"resource":["x"]})") << "resource[0]";
        QTest::newRow("resource missing") << QByteArray(R"({"success":true})") << "resource";
        QTest::newRow("resource null") << QByteArray(R"({"success":true,"resource":null})") << "resource";
        QTest::newRow("reply is a list") << QByteArray("[]") << "it is a list";
        QTest::newRow("empty body") << QByteArray() << "empty";
        QTest::newRow("no JSON") << QByteArray("<html>") << "no JSON";
    }

    void recordsOfAnotherShape()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, named);
        const ReplyReader reader(body);
        // A failed list read gives an empty list, so the code below can go on without checking
        // first.
        const QVector<ReplyValue> rows = reader.resource().list();
        // With no rows the id is asked of the resource itself, so a member is read in every case,
        // including after the list has already failed.
        const qint64 id = rows.isEmpty() ? reader.resource()[QStringLiteral("id")].id()
                                         : rows.first()[QStringLiteral("id")].id();
        // A failed id read returns 0, a value that id() refuses from a reply.
        QCOMPARE(id, qint64(0));
        QVERIFY(reader.failed());
        QVERIFY2(reader.failure().contains(named), qPrintable(reader.failure()));
    }

    // A key that an earlier record of its list holds fails the read, naming where it stands the
    // second time; the first failure stays the one told.
    void repeatedKeyFailsTheRead()
    {
        // The third record repeats A and the fourth repeats B, so two failures are raised and the
        // one for A has to remain.
        const ReplyReader reader(QByteArray(R"({"resource":[{"type":"A"},{"type":"B"},{"type":"A"},{"type":"B"}]})"));
        QStringList seen;
        for (const ReplyValue &row : reader.resource().list()) {
            const ReplyValue type = row[QStringLiteral("type")];
            // The check comes before the key is added to the list; the other way round each key
            // would match itself.
            if (seen.contains(type.text()))
                type.failAsRepeatedKey();
            seen << type.text();
        }
        QVERIFY(reader.failed());
        // The whole sentence is compared, including the position and the quoted key, so any change
        // to its wording has to be made here too.
        QCOMPARE(reader.failure(), QStringLiteral("The server's answer could not be read: its member resource[2].type "
                                                  "repeats a key that an earlier record of its list holds (\"A\")."));
    }

    // A total of counts is exact, or says that it is not: never wrapped round to the other sign.
    void countTotals_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<qint64>("total"); // where exact
        const qint64 largest = std::numeric_limits<qint64>::max();
        const qint64 smallest = std::numeric_limits<qint64>::min();
        QTest::newRow("none") << QList<qint64>{} << true << qint64(0);
        // 2147483647 + 2147483647 + 2 is 4294967296, or 2^32, which a 32-bit sum would wrap to 0.
        QTest::newRow("past 32 bits") << QList<qint64>{2147483647, 2147483647, 2} << true << qint64(4294967296);
        // The sum lands exactly on the largest value, which still counts as exact.
        QTest::newRow("up to the largest") << QList<qint64>{largest - 1, 1} << true << largest;
        QTest::newRow("past the largest") << QList<qint64>{largest, 1} << false << qint64(0);
        // The last count would bring the true sum back to the largest value, but the running total
        // has already passed it. Once inexact, a total stays inexact.
        QTest::newRow("past it and back") << QList<qint64>{largest, 1, -1} << false << qint64(0);
        // -1 plus the smallest value + 1 is exactly the smallest value, so the lower limit can be
        // reached as well.
        QTest::newRow("refunds down to the smallest") << QList<qint64>{-1, smallest + 1} << true << smallest;
        QTest::newRow("refunds past the smallest") << QList<qint64>{smallest, -1} << false << qint64(0);
    }

    void countTotals()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(bool, exact);
        QFETCH(qint64, total);
        Kalvex::CountTotal sum;
        for (qint64 count : counts)
            sum.add(count);
        // Exactness is asked before the value, and the value is compared only when the total is
        // exact.
        QCOMPARE(sum.exact(), exact);
        if (exact)
            QCOMPARE(sum.value(), total);
        // A total that passed what 64 bits hold stays so when it is added to another.
        Kalvex::CountTotal outer;
        // The outer total starts out exact at zero, so it can become inexact here only by taking
        // that over from the inner one.
        outer.add(sum);
        QCOMPARE(outer.exact(), exact);
        if (exact)
            QCOMPARE(outer.value(), total);
    }

    // The observer hears each member read, with the request the body answered, and costs
    // nothing once it is unset.
    void observerHearsEachRead()
    {
        // The hook holds a reference to this list, so the list has to outlive the time the hook is
        // set.
        QList<Kalvex::ReplyMemberRead> reads;
        Kalvex::ReplyReadObserver::setHookForTesting(
            [&reads](const Kalvex::ReplyMemberRead &read) { reads.append(read); });
        const QByteArray body(R"({"resource":[{"id":4294967497,"orderTotal":"12.50"}]})");
        // The body is tied to its request before any reader is made from it. That is how a read
        // can later report the path, without the query x=1.
        Kalvex::ReplyReadObserver::noteReply(QUrl(QStringLiteral("https://127.0.0.1:1/api/orders?x=1")), body);
        {
            const ReplyReader reader(body);
            for (const ReplyValue &row : reader.resource().list()) {
                QCOMPARE(row[QStringLiteral("id")].id(), qint64(4294967497));
                QCOMPARE(row[QStringLiteral("orderTotal")].number(), 12.5);
            }
            QVERIFY(!reader.failed());
        }
        // From here on nothing may be added to the list, which the unobserved reader at the end
        // relies on.
        Kalvex::ReplyReadObserver::setHookForTesting(nullptr);
        QStringList seen;
        for (const Kalvex::ReplyMemberRead &read : reads) {
            QCOMPARE(read.requestPath, QStringLiteral("/api/orders"));
            // The hash links a read to the exact bytes of the body it came from.
            QCOMPARE(read.bodyHash, Kalvex::ReplyReadObserver::hashOf(body));
            QVERIFY(read.fits);
            seen << read.member + QLatin1Char(':') + read.form;
        }
        // Reads are listed in the order they were made, the list before its members. Just three
        // appear, so stepping to a member with [] is not reported; only reading it in a form is.
        QCOMPARE(seen, QStringList({QStringLiteral("resource:list"), QStringLiteral("resource[0].id:id"),
                                    QStringLiteral("resource[0].orderTotal:number")}));

        const ReplyReader unobserved(body);
        unobserved.resource().list();
        // Reading the same body again without the hook leaves the count at three.
        QCOMPARE(reads.size(), seen.size());
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so the generated moc code
// is included below, after the class is complete.
TARN_TEST_MAIN(TestReplyReader)
#include "tst_replyreader.moc"
