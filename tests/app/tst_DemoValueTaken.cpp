#include "DemoListFilter.h"
#include "DemoMemberReach.h"
#include "DemoValueTaken.h"
#include "DemoWallTime.h"
#include "LocalTimeZone.h"
#include "SortFilterProxyModel.h"
#include "TestEnvironment.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

Q_DECLARE_METATYPE(DemoMemberChange::Way)

namespace {

// What a flow gave: one window's one view place with its texts, and the members of one thing
// sent (a form, and where it holds "encodedPath", the path it was sent to as it came), as the
// read test sees them.
DemoFlowOutput output(const QStringList &placeTexts, QJsonObject sentForm = {})
{
    ShownData shown;
    shown.places.insert(QStringLiteral("listViewItems \"1\""), placeTexts);
    QList<QPair<QString, QString>> sent;
    if (!sentForm.isEmpty()) {
        QJsonObject entry{{"service", "gateway"}, {"encodedPath", sentForm.take(QStringLiteral("encodedPath"))}};
        if (!sentForm.isEmpty())
            entry.insert(QStringLiteral("form"), sentForm);
        sent.append({QStringLiteral("gateway"), QString::fromUtf8(QJsonDocument(entry).toJson())});
    }
    return DemoFlowOutput({{QStringLiteral("DeleteEmailItemDlg"), shown}}, QString(), sent);
}

// A day in each form in which a view may show one, written apart: the 5th of February, whose
// day and month have one digit, so that each form is needed to find its text.
const QDate DayShown(2026, 2, 5);
const QList<QPair<QString, QString>> DayInEachForm = {
    {"dd/MM/yyyy", "Checked the nets 05/02/2026"},
    {"d/M/yyyy", "Checked the nets 5/2/2026"},
    {"yyyy-MM-dd", "2026-02-05T09:30:00"},
    {"dd MMM yyyy", "Released 05 Feb 2026"},
    {"d MMM yyyy", "Released 5 Feb 2026"},
    {"ddd MMM d yyyy", "Thu Feb 5 2026"},
};

} // namespace

// The read test's look at a wrong value the program took as the service's: it must tell the
// faults the issue's users met (an id cut when sent, digits read as 0, a required member left
// out without a word, today's date for one left out), and let a value shown or sent as the
// service sent it pass.
class TestDemoValueTaken : public QObject
{
    Q_OBJECT

private slots:
    void valueTakenAsSent_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QJsonValue>("healthy");
        QTest::addColumn<DemoMemberChange::Way>("way");
        QTest::addColumn<QStringList>("shownRead");
        QTest::addColumn<QJsonObject>("sentRead");
        QTest::addColumn<QStringList>("shownTaken");
        QTest::addColumn<QJsonObject>("sentTaken");
        QTest::addColumn<QString>("fault"); // a part of the fault told; empty: none
        const QStringList lists{"Party bookers 2026 (201)", "Newsletter (202)"};
        const QJsonObject deleted{{"listId", "201"}};
        QTest::newRow("an id beyond 32 bits, shown and sent whole")
            << "id" << QJsonValue(201) << DemoMemberChange::Beyond32Bits << lists << deleted
            << QStringList{"Party bookers 2026 (4294967497)", "Newsletter (202)"} << QJsonObject{{"listId", "4294967497"}}
            << QString();
        QTest::newRow("an id beyond 32 bits, cut when sent")
            << "id" << QJsonValue(201) << DemoMemberChange::Beyond32Bits << lists << deleted
            << QStringList{"Party bookers 2026 (4294967497)", "Newsletter (202)"} << deleted << "carries \"201\" where the service sent 4294967497";
        QTest::newRow("an id below zero, sent with its sign")
            << "id" << QJsonValue(201) << DemoMemberChange::Negative << lists << deleted
            << QStringList{"Party bookers 2026 (-201)", "Newsletter (202)"} << QJsonObject{{"listId", -201}} << QString();
        QTest::newRow("an id below zero, sent as 0")
            << "id" << QJsonValue(201) << DemoMemberChange::Negative << lists << deleted
            << QStringList{"Party bookers 2026 (-201)", "Newsletter (202)"} << QJsonObject{{"listId", "0"}} << "carries \"0\"";
        QTest::newRow("a count as a text of its digits, shown as before")
            << "count" << QJsonValue(12) << DemoMemberChange::OfOtherType << QStringList{"12", "3"} << QJsonObject()
            << QStringList{"3", "12"} << QJsonObject() << QString();
        QTest::newRow("a count as a text of its digits, read as 0")
            << "count" << QJsonValue(12) << DemoMemberChange::OfOtherType << QStringList{"12", "3"} << QJsonObject()
            << QStringList{"0", "3"} << QJsonObject() << "shows \"0\", \"3\" where the service sent the value";
        QTest::newRow("a required member left out, not told")
            << "text" << QJsonValue("Party bookers 2026") << DemoMemberChange::Removed << lists << deleted
            << QStringList{" (201)", "Newsletter (202)"} << deleted << "nothing said that it could not be read";
        QTest::newRow("an optional member left out, shown as absent")
            << "optional text" << QJsonValue("Party bookers 2026") << DemoMemberChange::Removed << lists << deleted
            << QStringList{" (201)", "Newsletter (202)"} << deleted << QString();
        QTest::newRow("an optional id left out, sent as 0")
            << "optional id" << QJsonValue(201) << DemoMemberChange::Null << lists << deleted
            << QStringList{"Party bookers 2026", "Newsletter (202)"} << QJsonObject{{"listId", "0"}} << "carries \"0\" where the service sent no value";
        const QStringList templates{"tmpl-party (Party bookers 2026)", "tmpl-news (Newsletter)"};
        const QJsonObject templateDeleted{{"encodedPath", "/BookingEmail/tmpl-party"}};
        QTest::newRow("a text with a four-byte character, shown whole")
            << "shown" << QJsonValue("Party bookers 2026") << DemoMemberChange::FourByteCharacter << lists << QJsonObject()
            << QStringList{QString::fromUtf8("Party boo\xF0\x9F\x8E\x88kers 2026 (201)"), "Newsletter (202)"} << QJsonObject()
            << QString();
        QTest::newRow("a text with a four-byte character, shown with ? for it")
            << "shown" << QJsonValue("Party bookers 2026") << DemoMemberChange::FourByteCharacter << lists << QJsonObject()
            << QStringList{"Party boo?kers 2026 (201)", "Newsletter (202)"} << QJsonObject()
            << "shows \"Party boo?kers 2026 (201)\", \"Newsletter (202)\" where the service sent";
        QTest::newRow("an amount of many digits, shown whole")
            << "number" << QJsonValue(1234.5) << DemoMemberChange::LongFraction << QStringList{"$1,234.50", "$3.00"} << QJsonObject()
            << QStringList{"$1,234.623456789", "$3.00"} << QJsonObject() << QString();
        QTest::newRow("an amount of many digits, shown with six")
            << "number" << QJsonValue(1234.5) << DemoMemberChange::LongFraction << QStringList{"$1,234.50", "$3.00"} << QJsonObject()
            << QStringList{"$1,234.62", "$3.00"} << QJsonObject() << "where the service sent 1234.623456789";
        QTest::newRow("a key with /, sent as one segment")
            << "text" << QJsonValue("tmpl-party") << DemoMemberChange::Slash << templates << templateDeleted
            << QStringList{"tmpl-/party (Party bookers 2026)", "tmpl-news (Newsletter)"}
            << QJsonObject{{"encodedPath", "/BookingEmail/tmpl-%2Fparty"}} << QString();
        QTest::newRow("a key with /, sent as two segments")
            << "text" << QJsonValue("tmpl-party") << DemoMemberChange::Slash << templates << templateDeleted
            << QStringList{"tmpl-/party (Party bookers 2026)", "tmpl-news (Newsletter)"}
            << QJsonObject{{"encodedPath", "/BookingEmail/tmpl-/party"}} << "carries \"tmpl-\" where the service sent \"tmpl-/party\"";
        QTest::newRow("a key as .., taken as a step up")
            << "text" << QJsonValue("tmpl-party") << DemoMemberChange::DotSegment << templates << templateDeleted
            << QStringList{".. (Party bookers 2026)", "tmpl-news (Newsletter)"} << QJsonObject{{"encodedPath", "/"}}
            << "carries nothing where the service sent \"..\"";
        // A note's time moved into the daylight-saving gap: judged as a day and a time of day.
        const QStringList notes{"02/11/2026 9:00 am Summer opening hours", "20/11/2026 9:00 am New blower safety check"};
        const QJsonObject noteSent{{"noteDate", "2026-11-02T09:00:00"}};
        QTest::newRow("a time in the gap, shown as sent")
            << "dateTime" << QJsonValue("2026-11-02T09:00:00") << DemoMemberChange::DaylightGap << notes << QJsonObject()
            << QStringList{"04/10/2026 2:30 am Summer opening hours", "20/11/2026 9:00 am New blower safety check"}
            << QJsonObject() << QString();
        QTest::newRow("a time in the gap, shown an hour on")
            << "dateTime" << QJsonValue("2026-11-02T09:00:00") << DemoMemberChange::DaylightGap << notes << QJsonObject()
            << QStringList{"04/10/2026 3:30 am Summer opening hours", "20/11/2026 9:00 am New blower safety check"}
            << QJsonObject() << "where the service sent \"2026-10-04T02:30:00\"";
        QTest::newRow("a time in the gap, its row dropped")
            << "dateTime" << QJsonValue("2026-11-02T09:00:00") << DemoMemberChange::DaylightGap << notes << QJsonObject()
            << QStringList{"20/11/2026 9:00 am New blower safety check"} << QJsonObject() << "where the service sent";
        QTest::newRow("a time in the gap, sent with the offset of its zone")
            << "dateTime" << QJsonValue("2026-11-02T09:00:00") << DemoMemberChange::DaylightGap << notes << noteSent
            << QStringList{"04/10/2026 2:30 am Summer opening hours", "20/11/2026 9:00 am New blower safety check"}
            << QJsonObject{{"noteDate", "2026-10-04T02:30:00+11:00"}} << QString();
        QTest::newRow("a time in the gap, sent moved to another zone")
            << "dateTime" << QJsonValue("2026-11-02T09:00:00") << DemoMemberChange::DaylightGap << notes << noteSent
            << QStringList{"04/10/2026 2:30 am Summer opening hours", "20/11/2026 9:00 am New blower safety check"}
            << QJsonObject{{"noteDate", "2026-10-03T15:30:00Z"}} << "carries \"2026-10-03T15:30:00Z\"";
        QTest::newRow("a day shown alone, the day in the gap shown")
            << "dateTime" << QJsonValue("1990-01-15T00:00:00") << DemoMemberChange::DaylightGap << QStringList{"Sam Lee 15/01/1990"}
            << QJsonObject() << QStringList{"Sam Lee 04/10/2026"} << QJsonObject() << QString();
        // Settings sent back in the order of their names: a name changed to ".." goes first.
        const QStringList settingsShown{"Settings"};
        const auto settings = [](const QString &first, const QString &second) {
            return QJsonObject{{"settings", QJsonArray{QJsonObject{{"name", first}}, QJsonObject{{"name", second}}}}};
        };
        QTest::newRow("a record's text sent whole in another record's place")
            << "text" << QJsonValue("Party Booking Template Id") << DemoMemberChange::DotSegment << settingsShown
            << settings("Deposit Text", "Party Booking Template Id") << settingsShown << settings("..", "Deposit Text") << QString();
        QTest::newRow("a record's text lost, another record's in its place")
            << "text" << QJsonValue("Party Booking Template Id") << DemoMemberChange::DotSegment << settingsShown
            << settings("Deposit Text", "Party Booking Template Id") << settingsShown << settings("Deposit Text", "Deposit Text")
            << "carries \"Deposit Text\" where the service sent \"..\"";
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("an optional date left out, shown as today")
            << "optional date" << QJsonValue("2026-02-11") << DemoMemberChange::Removed << QStringList{"Checked the nets 2026-02-11"}
            << QJsonObject() << QStringList{"Checked the nets " + today} << QJsonObject() << "where the service sent no value";
    }

    void valueTakenAsSent()
    {
        QFETCH(QString, form);
        QFETCH(QJsonValue, healthy);
        QFETCH(DemoMemberChange::Way, way);
        QFETCH(QStringList, shownRead);
        QFETCH(QJsonObject, sentRead);
        QFETCH(QStringList, shownTaken);
        QFETCH(QJsonObject, sentTaken);
        QFETCH(QString, fault);
        const QStringList faults = DemoValueTaken::faults(QStringLiteral("response.lists[0].id"), form, healthy,
                                                          DemoMemberChange(way, healthy), output(shownRead, sentRead),
                                                          output(shownTaken, sentTaken));
        if (fault.isEmpty())
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        else
            QVERIFY2(faults.size() == 1 && faults.first().contains(fault), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A figure is found where a user reads it, never in the digits of a time of day: a report's
    // clock ("As at: 07:11") shows no value of 11 or 7.
    void figureFoundOutsideTimesOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a count") << "Confirmed 11" << 11.0 << true;
        QTest::newRow("an amount with a group separator") << "$1,234.50" << 1234.5 << true;
        QTest::newRow("an amount at a line's end") << "Total Deposits\n12.50" << 12.5 << true;
        QTest::newRow("the clock's minutes") << "As at: Fri 18 Dec 2026 07:11" << 11.0 << false;
        QTest::newRow("the clock's hour") << "As at: Fri 18 Dec 2026 07:11" << 7.0 << false;
        QTest::newRow("a time with seconds") << "Signed on 21:15:42" << 15.0 << false;
        QTest::newRow("a figure beside the clock") << "As at: 07:11\nConfirmed 11" << 11.0 << true;
    }

    void figureFoundOutsideTimesOfDay()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, shown);
        QCOMPARE(DemoFlowOutput::textShowsNumber(text, number), shown);
        QCOMPARE(DemoFlowOutput::textShowsNumberWhole(text, number), shown);
    }

    // A text way names the kind it made wherever the character it put in stands, also in a
    // text that held the character before ("tmpl/party" with a "/" put in its middle), where
    // the first one found is the healthy text's own.
    void textKindFoundWhereverItStands_data()
    {
        QTest::addColumn<QString>("healthy");
        QTest::addColumn<DemoMemberChange::Way>("way");
        QTest::addColumn<QString>("kind");
        QTest::newRow("/ in a text without one") << "tmpl-party" << DemoMemberChange::Slash << "a text with /";
        QTest::newRow("/ in a text that held one before it") << "a/bcdefgh" << DemoMemberChange::Slash << "a text with /";
        QTest::newRow("? in a text that held one before it") << "W?hy nets" << DemoMemberChange::QuestionMark << "a text with ?";
        QTest::newRow("# in a text that held one before it") << "#1 net check" << DemoMemberChange::Hash << "a text with #";
        QTest::newRow("% in a text that held one before it") << "a%2Fbcdefgh" << DemoMemberChange::Percent << "a text with %";
        QTest::newRow("a four-byte character beside another")
            << QString::fromUtf8("\xF0\x9F\x8E\x88 Party bookers") << DemoMemberChange::FourByteCharacter
            << "a text with a four-byte character";
        QTest::newRow("..") << "tmpl-party" << DemoMemberChange::DotSegment << "the text ..";
    }

    void textKindFoundWhereverItStands()
    {
        QFETCH(QString, healthy);
        QFETCH(DemoMemberChange::Way, way);
        QFETCH(QString, kind);
        const DemoMemberChange change(way, QJsonValue(healthy));
        QVERIFY2(change.value().toString() != healthy, qPrintable(change.value().toString()));
        QCOMPARE(change.kind(), kind);
        QCOMPARE(change.kind(), DemoMemberChange::kindName(way, DemoMemberChange::typeOf(QJsonValue(healthy))));
    }

    // A time is moved into the gap in the form it was sent in, with its separators, fraction and
    // zone kept, and named as the gap's kind; a text of no time's form gets the gap in ISO form.
    void gapTimeInEachForm_data()
    {
        QTest::addColumn<QString>("healthy");
        QTest::addColumn<QString>("gap");
        QTest::newRow("ISO") << "2026-11-02T09:00:00" << "2026-10-04T02:30:00";
        QTest::newRow("ISO in UTC with a fraction") << "2026-11-02T09:00:00.250Z" << "2026-10-04T02:30:00.250Z";
        QTest::newRow("ISO with an offset") << "2026-11-02T09:00:00+13:00" << "2026-10-04T02:30:00+13:00";
        QTest::newRow("ISO with a space, to the minute") << "2026-11-02 09:00" << "2026-10-04 02:30";
        QTest::newRow("dd-MM-yyyy hh:mm:ss") << "02-11-2026 09:00:00" << "04-10-2026 02:30:00";
        QTest::newRow("yyyyMMddhhmm") << "202611020900" << "202610040230";
        QTest::newRow("no time") << "Party bookers 2026" << "2026-10-04T02:30:00";
    }

    void gapTimeInEachForm()
    {
        QFETCH(QString, healthy);
        QFETCH(QString, gap);
        const DemoMemberChange change(DemoMemberChange::DaylightGap, QJsonValue(healthy));
        QCOMPARE(change.value().toString(), gap);
        QVERIFY(DemoWallTime(gap).inGap());
        QCOMPARE(change.kind(), QStringLiteral("a time inside the daylight-saving gap"));
    }

    // A time inside the gap is a time only of members read as times, and the gap is checked in
    // the zone the read test runs in, where a time in it is no local time, and not in UTC.
    void gapOnlyWhereTheZoneHasIt()
    {
        QVERIFY(DemoMemberChange::applies(DemoMemberChange::DaylightGap, QStringLiteral("text"), QStringLiteral("dateTime")));
        QVERIFY(DemoMemberChange::applies(DemoMemberChange::DaylightGap, QStringLiteral("text"), QStringLiteral("optional date")));
        QVERIFY(!DemoMemberChange::applies(DemoMemberChange::DaylightGap, QStringLiteral("text"), QStringLiteral("shown")));
        QVERIFY(!DemoMemberChange::applies(DemoMemberChange::DaylightGap, QStringLiteral("text")));
        {
            const LocalTimeZone zone(DemoWallTime::gapZone());
            QVERIFY(DemoWallTime::localZoneHasGap());
        }
        const LocalTimeZone utc("UTC");
        QVERIFY(!DemoWallTime::localZoneHasGap());
    }

    // The time of day is found as a user reads it, to the minute, in 12 or 24 hours.
    void timeOfDayShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shows");
        QTest::newRow("24 hours") << "04/10/2026 02:30" << true;
        QTest::newRow("with seconds") << "Sun Oct 4 02:30:00 2026" << true;
        QTest::newRow("am") << "4 Oct 2026 2:30 am" << true;
        QTest::newRow("AM") << "2:30AM" << true;
        QTest::newRow("pm") << "2:30 pm" << false;
        QTest::newRow("an hour on") << "03:30" << false;
        QTest::newRow("in a longer time") << "12:30" << false;
    }

    void timeOfDayShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, shows);
        QCOMPARE(DemoWallTime::showsTimeOfDay(text, DemoWallTime::gapTimeOfDay()), shows);
    }

    // The check that a view shows today's date where the service sent none finds the day in
    // each form it knows, and only as a date of its own.
    void dayInEachForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("showsTheDay");
        for (const auto &form : DayInEachForm)
            QTest::newRow(qPrintable(form.first)) << form.second << true;
        QTest::newRow("another day ending in its digits") << "Checked the nets 15/2/2026" << false;
        QTest::newRow("another day ending in its words") << "Released 25 Feb 2026" << false;
        QTest::newRow("a longer number") << "Serial 2026-02-051" << false;
    }

    void dayInEachForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, showsTheDay);
        QCOMPARE(DemoValueTaken::showsDay(text, DayShown), showsTheDay);
    }

    // Each form the check knows has its row above, and each row's form is one it knows.
    void everyDayFormHasARow()
    {
        QStringList rows;
        for (const auto &form : DayInEachForm)
            rows << form.first;
        QStringList known = DemoValueTaken::dayForms();
        QVERIFY(!known.isEmpty());
        rows.sort();
        known.sort();
        QVERIFY2(rows == known, qPrintable(QStringLiteral("the check knows the forms %1; the rows are of %2")
                                               .arg(known.join(QStringLiteral(", ")), rows.join(QStringLiteral(", ")))));
    }

    // What a view shows of a value taken as sent is no figure of nothing: a figure below zero
    // that was sent, and the blank or zero of a member that may be absent and was left out; a
    // zero where a required value was sent is.
    void sentValuesAreNoFiguresOfNothing_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QJsonValue>("healthy");
        QTest::addColumn<DemoMemberChange::Way>("way");
        QTest::addColumn<QString>("shown"); // where "7" showed with the value read
        QTest::addColumn<bool>("passesForData");
        QTest::newRow("a figure below zero, as sent") << "whole number" << QJsonValue(7) << DemoMemberChange::Negative << "-7" << false;
        QTest::newRow("a zero where a figure below zero was sent")
            << "whole number" << QJsonValue(7) << DemoMemberChange::Negative << "0" << true;
        QTest::newRow("an optional count left out, as none") << "optional count" << QJsonValue(7) << DemoMemberChange::Removed << "0" << false;
        QTest::newRow("an optional text left out, as blank") << "optional text" << QJsonValue("Nets") << DemoMemberChange::Null << "" << false;
        QTest::newRow("a blank where a text was sent as a number")
            << "text" << QJsonValue("Nets") << DemoMemberChange::OfOtherType << "" << true;
    }

    void sentValuesAreNoFiguresOfNothing()
    {
        QFETCH(QString, form);
        QFETCH(QJsonValue, healthy);
        QFETCH(DemoMemberChange::Way, way);
        QFETCH(QString, shown);
        QFETCH(bool, passesForData);
        ShownData read;
        read.places.insert(QStringLiteral("tableViewResults \"Confirmed\""), {QStringLiteral("7"), QStringLiteral("3")});
        ShownData taken;
        taken.places.insert(QStringLiteral("tableViewResults \"Confirmed\""), {shown, QStringLiteral("3")});
        const QMap<QString, ShownData> left =
            DemoValueTaken::withoutValueShown({{QStringLiteral("PartyAuditDlg"), taken}}, DemoMemberChange(way, healthy), form);
        QCOMPARE(!passingForDataByView(left.value(QStringLiteral("PartyAuditDlg")), read).isEmpty(), passesForData);
    }

    // The read test reaches beyond the first record by these: a member of the next record in
    // one list on its way, and a member in a record inside another.
    void memberReach_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("inNextRecord");
        QTest::addColumn<bool>("nested");
        QTest::newRow("the list's second record") << "resource[0].orderTotal" << "resource[1].orderTotal" << true << false;
        QTest::newRow("after a first that is not the list's first")
            << "resource[1].numTrainingDocs" << "resource[2].numTrainingDocs" << true << false;
        QTest::newRow("the third record") << "resource[0].orderTotal" << "resource[2].orderTotal" << false << false;
        QTest::newRow("the same record") << "resource[0].orderTotal" << "resource[0].orderTotal" << false << false;
        QTest::newRow("another member") << "resource[0].orderTotal" << "resource[1].orderDbId" << false << false;
        QTest::newRow("the outer list's second record, nested")
            << "resource[0].staff[0].staffName" << "resource[1].staff[0].staffName" << true << true;
        QTest::newRow("the nested list's second record")
            << "resource[0].staff[0].staffName" << "resource[0].staff[1].staffName" << true << true;
        QTest::newRow("both lists' second records") << "resource[0].staff[0].staffName" << "resource[1].staff[1].staffName"
                                                    << false << true;
        QTest::newRow("a list inside a record") << "response.lists[0].id" << "response.lists[1].id" << true << true;
        QTest::newRow("records keyed by id") << "sites.101.Confirmed" << "sites.201.Confirmed" << false << true;
        QTest::newRow("a list of the reply itself") << "[0].name" << "[1].name" << true << false;
        QTest::newRow("a member of the reply") << "message" << "message" << false << false;
    }

    void memberReach()
    {
        QFETCH(QString, first);
        QFETCH(QString, member);
        QFETCH(bool, inNextRecord);
        QFETCH(bool, nested);
        QCOMPARE(DemoMemberReach::isInNextRecord(first, member), inNextRecord);
        QCOMPARE(DemoMemberReach::isNested(member), nested);
    }

    // A list's filter is taken from the named proxy between the list and its data, and a text
    // passes it exactly where the proxy lists a record showing that text in its key column,
    // whatever form its expression was set in; a value left out or null is the empty text, and
    // a number the text of its digits.
    void listFilterDecidesAsTheProxy_data()
    {
        QTest::addColumn<QString>("form"); // "regExp", "regularExpression" or "none"
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("keyColumn");
        QTest::addColumn<DemoMemberChange::Way>("way");
        QTest::addColumn<QString>("healthy");
        QTest::addColumn<bool>("filters");
        QTest::addColumn<bool>("passes");
        const QString types = QStringLiteral("^(Castle|Castle-Addon|Venue)");
        QTest::newRow("a type of a box, with a character after its start")
            << "regExp" << types << 8 << DemoMemberChange::QuestionMark << "Castle-Addon" << true << true;
        QTest::newRow("a type with a character inside its start") << "regExp" << types << 8 << DemoMemberChange::Hash
                                                                  << "Castle" << true << false;
        QTest::newRow("a type of no box") << "regExp" << types << 8 << DemoMemberChange::FourByteCharacter << "Blower"
                                          << true << false;
        QTest::newRow("a type left out") << "regExp" << types << 8 << DemoMemberChange::Removed << "Castle" << true << false;
        QTest::newRow("a type sent as null") << "regExp" << types << 8 << DemoMemberChange::Null << "Venue" << true << false;
        QTest::newRow("a type sent as a number") << "regExp" << types << 8 << DemoMemberChange::OfOtherType << "Castle"
                                                 << true << false;
        QTest::newRow("a type as ..") << "regExp" << types << 8 << DemoMemberChange::DotSegment << "Castle" << true << false;
        QTest::newRow("an expression of the other form")
            << "regularExpression" << types << 8 << DemoMemberChange::Slash << "Castle-Addon" << true << true;
        QTest::newRow("a number passing over every column")
            << "regularExpression" << "^7$" << -1 << DemoMemberChange::OfOtherType << "Castle" << true << true;
        QTest::newRow("no box ticked") << "none" << QString() << -1 << DemoMemberChange::Removed << "Castle" << false << true;
    }

    void listFilterDecidesAsTheProxy()
    {
        QFETCH(QString, form);
        QFETCH(QString, pattern);
        QFETCH(int, keyColumn);
        QFETCH(DemoMemberChange::Way, way);
        QFETCH(QString, healthy);
        QFETCH(bool, filters);
        QFETCH(bool, passes);
        // The list's data, a named proxy that filters it and an unnamed one that it is shown through.
        QStandardItemModel data(0, 9);
        Kalvex::SortFilterProxyModel typeProxy(nullptr);
        typeProxy.setObjectName(QStringLiteral("typeProxy"));
        typeProxy.setSourceModel(&data);
        typeProxy.setFilterKeyColumn(keyColumn);
        if (form == QLatin1String("regExp"))
            typeProxy.setFilterRegExp(QRegExp(pattern, Qt::CaseSensitive));
        else if (form == QLatin1String("regularExpression"))
            typeProxy.setFilterRegularExpression(QRegularExpression(pattern));
        Kalvex::SortFilterProxyModel textProxy(nullptr);
        textProxy.setSourceModel(&typeProxy);
        QTreeView list;
        list.setModel(&textProxy);

        const QMap<QString, DemoListFilter> found = DemoListFilter::filtersOf(&list);
        QCOMPARE(found.keys(), QStringList{QStringLiteral("typeProxy")});
        const DemoMemberChange change(way, QJsonValue(healthy));
        QVERIFY(change.listedText());
        QCOMPARE(found.first().filters(), filters);
        QCOMPARE(found.first().passes(*change.listedText()), passes);
        // The list itself agrees: a record showing the text in the key column is listed exactly
        // where the text passes.
        QList<QStandardItem *> record;
        for (int column = 0; column < data.columnCount(); ++column)
            record << new QStandardItem(column == qMax(keyColumn, 0) ? *change.listedText() : QStringLiteral("Jumping Castle 3"));
        data.appendRow(record);
        QCOMPARE(list.model()->rowCount() == 1, passes);
    }
};

TARN_TEST_MAIN(TestDemoValueTaken)
#include "tst_DemoValueTaken.moc"
