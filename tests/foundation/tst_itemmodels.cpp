/*
 * Checks item models end to end: cell formatters, filling a table from a JSON reply, record
 * filters, and column set-up on a view. Reply bytes go through a ReplyReader to a ReplyValue,
 * populateFromReply turns that into rows, and rowTexts gives one text per row with the cells
 * joined by '|', which is what the expectations compare. A slot ending in _data builds the table
 * of cases from which the slot of the same name fetches. Models are built afresh in each test, so
 * what outlives a test is the formatter call counter and a named SQLite connection; one test
 * zeroes the first before counting, another removes the second at its end.
 */
#include "ColumnSetUp.h"
#include "CustomFormatStandardItemModel.h"
#include "JsonStandardItemModel.h"
#include "ModelSearch.h"
#include "ReplyReader.h"
#include "SortFilterProxyModel.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QtCrypto>

#include <limits>

using Kalvex::CustomFormatStandardItemModel;
using Kalvex::JsonStandardItemModel;
using Filter = Kalvex::JsonStandardItemModel::Filter;

// Test columns are stored in QVariant, so a type used with addColumn and QFETCH must be known to
// Qt's meta-type system. The declarations have to stand at global scope and ahead of the first use
// in the test class.
Q_DECLARE_METATYPE(QList<Filter>)
Q_DECLARE_METATYPE(JsonStandardItemModel::Required)

namespace {

// Shared by all the formatters below and not reset between tests, so a test that checks the count
// must set it to 0 itself first.
int formatterCalls = 0;

// Each formatter appends its tag to the display text; the "handles" ones claim the role.
QVariant appendA(const QVariant &value, const QModelIndex &, int role, bool *handled)
{
    // Counted before the role is looked at, so a call for any role adds to the total, not just one
    // that changes the text.
    ++formatterCalls;
    *handled = false;
    return role == Qt::DisplayRole ? QVariant(value.toString() + QLatin1Char('A')) : value;
}

QVariant appendB(const QVariant &value, const QModelIndex &, int role, bool *handled)
{
    ++formatterCalls;
    *handled = false;
    return role == Qt::DisplayRole ? QVariant(value.toString() + QLatin1Char('B')) : value;
}

// Sets the flag to false first and to true only for the display role. A request for another role,
// such as the edit role, is therefore passed on unclaimed and its value returned as it came.
QVariant appendHandled(const QVariant &value, const QModelIndex &, int role, bool *handled)
{
    ++formatterCalls;
    *handled = false;
    if (role != Qt::DisplayRole)
        return value;
    *handled = true;
    return value.toString() + QLatin1Char('H');
}

// Meant for the AllColumns key: its '*' in a cell's text shows that the formatters for all columns
// ran after, or instead of, those of the single column.
QVariant appendAll(const QVariant &value, const QModelIndex &, int role, bool *handled)
{
    ++formatterCalls;
    *handled = false;
    return role == Qt::DisplayRole ? QVariant(value.toString() + QLatin1Char('*')) : value;
}

// The list of a reply {"resource": json}, to be read through the reply's reader.
Kalvex::ReplyValue listOf(const QByteArray &json)
{
    // The JSON is pasted in as it is, so the caller must pass complete JSON text. The reader is a
    // temporary, yet cellTexts still asks the returned value for reader().failure(), so the tests
    // rely on the value staying usable after this function returns.
    return Kalvex::ReplyReader(QByteArray("{\"resource\": ") + json + '}').resource();
}

} // namespace

// Qt Test runs the private slots as tests. Where a slot has a _data partner, it runs once per row
// of that table, with fresh locals each time.
class TestItemModels : public QObject
{
    Q_OBJECT

private slots:
    // The expected text spells out the order of the calls, because each formatter appends one
    // letter to what the one before it returned.
    void formattersRunNewestFirstAndColumnBeforeAll_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("columnHandles");
        QTest::addColumn<QString>("expected");
        // Column 2 traced: "x" goes to appendB, the newest, giving "xB", then to appendA, giving
        // "xBA", and last to the all-columns formatter, giving "xBA*". In the next row
        // appendHandled ends the column's chain with 'H' and claims the role, so no '*' follows.
        QTest::newRow("column and all") << 2 << false << "xBA*";
        QTest::newRow("column handled skips all") << 2 << true << "xBAH";
        QTest::newRow("other column only all") << 0 << false << "x*";
    }

    void formattersRunNewestFirstAndColumnBeforeAll()
    {
        QFETCH(int, column);
        QFETCH(bool, columnHandles);
        QFETCH(QString, expected);
        CustomFormatStandardItemModel model;
        model.setRowCount(1);
        model.setColumnCount(3);
        // The model takes ownership of the item, so nothing here deletes it.
        model.setItem(0, column, new QStandardItem(QStringLiteral("x")));
        // The first added of column 2 runs last, so its handled flag decides.
        if (columnHandles)
            model.formatters.insert(2, appendHandled);
        // Both formatters go in under the same key, 2, and both must stay: a container that
        // replaced the first with the second would lose the 'A' from the result.
        model.formatters.insert(2, appendA);
        model.formatters.insert(2, appendB);
        model.formatters.insert(CustomFormatStandardItemModel::AllColumns, appendAll);
        QCOMPARE(model.index(0, column).data().toString(), expected);
        // Roles the formatters do not handle come through unchanged.
        QCOMPARE(model.index(0, column).data(Qt::EditRole).toString(), QStringLiteral("x"));
    }

    // Registers a formatter for all columns because it would apply whatever the column. An index
    // check that came after the formatter lookup would let it run, and the count would rise above
    // 0.
    void invalidIndexCallsNoFormatter()
    {
        CustomFormatStandardItemModel model;
        model.formatters.insert(CustomFormatStandardItemModel::AllColumns, appendAll);
        // Earlier tests have already raised the counter, so it is zeroed right before the one call
        // that is measured.
        formatterCalls = 0;
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
        QCOMPARE(formatterCalls, 0);
    }

    // With an empty key list the model picks its columns from the data. The two empty objects
    // offer no keys, so the third record decides: alpha, mid and zeta, in sorted order and not in
    // the order written. The fourth record has no mid or zeta and gives "2||", and its extra
    // member gets no column.
    void keysComeFromTheFirstNonEmptyObject()
    {
        JsonStandardItemModel model;
        model.setHorizontalHeaderLabels({QStringLiteral("old")});
        QVERIFY(model.populateFromReply(listOf(R"([
            {}, {},
            {"zeta": "z1", "alpha": 1, "mid": true},
            {"alpha": 2, "extra": "ignored"}
        ])"),
                                        QStringList(), QList<Filter>()));
        QCOMPARE(model.columnCount(), 3);
        // The label "old" set before the fill must be gone. A section without a label shows its
        // number counted from 1, so section 0 reads "1".
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
        // Two objects come before any key: they make rows with no cells.
        QCOMPARE(rowTexts(model).mid(2),
                 QStringList({QStringLiteral("1|true|z1"), QStringLiteral("2||")}));
    }

    // Each row holds a raw piece of JSON, quotes included where it is a text, and the text its
    // cell must show. A null and an empty text both end up as an empty cell.
    void cellTexts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("small whole") << "3" << "3";
        QTest::newRow("fraction") << "0.125" << "0.125";
        QTest::newRow("two and a half") << "2.5" << "2.5";
        QTest::newRow("id shown exactly") << "1234567" << "1234567";
        QTest::newRow("one million exactly") << "1000000" << "1000000";
        QTest::newRow("negative whole") << "-2500000" << "-2500000";
        // A fraction shows every digit it came with, never six significant ones (1.23457e+06).
        QTest::newRow("large fraction shown whole") << "1234567.5" << "1234567.5";
        // 1e20 lies above the largest 64-bit integer, about 9.22e18, so a whole number of this
        // size cannot be printed by way of such an integer; its digits must still come out in
        // full, without an exponent.
        QTest::newRow("beyond exact doubles") << "1e20" << "100000000000000000000";
        QTest::newRow("true") << "true" << "true";
        QTest::newRow("false") << "false" << "false";
        QTest::newRow("string date") << "\"2023-05-01 10:00:00\"" << "2023-05-01 10:00:00";
        QTest::newRow("empty text") << "\"\"" << "";
        QTest::newRow("null") << "null" << "";
    }

    void cellTexts()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        JsonStandardItemModel model;
        // The second record has no value member, so each case also checks that a missing cell
        // stays empty. For "2.5" the rows are "2.5|1" and "|2": the columns follow the order of
        // the keys passed in, value before id, not the alphabet.
        const Kalvex::ReplyValue list = listOf(QStringLiteral("[{\"id\": 1, \"value\": %1}, {\"id\": 2}]").arg(json).toUtf8());
        QVERIFY2(model.populateFromReply(list, {QStringLiteral("value"), QStringLiteral("id")}, QList<Filter>()),
                 qPrintable(list.reader().failure()));
        QCOMPARE(rowTexts(model), (QStringList{expected + QStringLiteral("|1"), QStringLiteral("|2")}));
    }

    // A list that is no list, a record that is no object, a cell that no cell can show (a list,
    // an object) or a member the caller requires left out is not read: the fill names it
    // and leaves no row, not one of an earlier fill either, where such a record became an empty
    // row and such a cell an empty cell. A record the filters leave out is not read.
    void aListThatDoesNotReadFillsNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("required");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("failure");
        const QString notRead = QStringLiteral("The server's answer could not be read: its member ");
        // Puts a good record ahead of the one under test. The failure must therefore name
        // resource[1], and the row already read from resource[0] must be dropped along with the
        // rest.
        const auto listed = [](const char *records) {
            return QByteArray(R"({"success": true, "resource": [{"code": "C1", "type": "Castle"}, )") + records + "]}";
        };
        const QStringList code{QStringLiteral("code")};
        QTest::newRow("a record that is a text") << listed(R"("C2")") << QStringList() << QStringList()
                                                 << notRead + R"(resource[1] is a text, not a record ("C2").)";
        QTest::newRow("a record that is null") << listed("null") << QStringList() << QStringList()
                                               << notRead + "resource[1] is null, not a record (null).";
        QTest::newRow("a record that is a list") << listed(R"(["C2"])") << QStringList() << QStringList()
                                                 << notRead + "resource[1] is a list, not a record.";
        QTest::newRow("a cell holding a list") << listed(R"({"code": ["C2"]})") << QStringList() << QStringList()
                                               << notRead + "resource[1].code is a list, not a value to show.";
        QTest::newRow("a cell holding an object") << listed(R"({"code": {"text": "C2"}})") << QStringList()
                                                  << QStringList()
                                                  << notRead + "resource[1].code is an object, not a value to show.";
        QTest::newRow("a required cell left out") << listed(R"({"type": "Slide"})") << code << QStringList()
                                                  << notRead + "resource[1].code is missing.";
        // The same null passes in the "a cell null" case further down; requiring the member is
        // what turns it into a failure.
        QTest::newRow("a required cell null") << listed(R"({"code": null})") << code << QStringList()
                                              << notRead + "resource[1].code is null, not a value to show (null).";
        QTest::newRow("a required cell holding a list") << listed(R"({"code": []})") << code << QStringList()
                                                        << notRead + "resource[1].code is a list, not a value to show.";
        QTest::newRow("no list") << QByteArray(R"({"success": true})") << QStringList() << QStringList()
                                 << notRead + "resource is missing.";
        QTest::newRow("a list that is null") << QByteArray(R"({"success": true, "resource": null})") << QStringList()
                                             << QStringList() << notRead + "resource is null, not a list (null).";
        QTest::newRow("a list told as an object")
            << QByteArray(R"({"success": true, "resource": {"0": {"code": "C1"}}})") << QStringList() << QStringList()
            << notRead + "resource is an object, not a list.";
        // What reads: a cell the caller does not require left out or null, a required one of
        // any kind a cell shows, and a record that the filters leave out, whatever it holds.
        QTest::newRow("a cell left out") << listed(R"({"type": "Slide"})") << QStringList()
                                         << QStringList{"C1|Castle", "|Slide"} << QString();
        QTest::newRow("a cell null") << listed(R"({"code": null, "type": "Slide"})") << QStringList()
                                     << QStringList{"C1|Castle", "|Slide"} << QString();
        // Required means present and of a kind a cell can show, not filled in: an empty text
        // counts as read and gives the row "|Slide".
        QTest::newRow("a required cell that is an empty text")
            << listed(R"({"code": "", "type": "Slide"})") << code << QStringList{"C1|Castle", "|Slide"} << QString();
        QTest::newRow("a required cell that is a number")
            << listed(R"({"code": 4294967297, "type": "Slide"})") << code
            << QStringList{"C1|Castle", "4294967297|Slide"} << QString();
        QTest::newRow("a record left out by the filters")
            << listed(R"({"code": ["B1"], "type": "Blower"})") << code << QStringList{"C1|Castle"} << QString();
    }

    void aListThatDoesNotReadFillsNothing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, required);
        QFETCH(QStringList, rows);
        QFETCH(QString, failure);
        JsonStandardItemModel model;
        const QStringList keys{QStringLiteral("code"), QStringLiteral("type")};
        const QList<Filter> filters{{QStringLiteral("type"), QStringLiteral("Blower"), JsonStandardItemModel::NotEqual}};
        // Leaves E1 in the model on purpose. If the second fill fails and only stops short of
        // adding rows, E1 would still be there and the comparison with an empty list would catch
        // it.
        QVERIFY(model.populateFromReply(listOf(R"([{"code": "E1", "type": "Castle"}])"), keys, filters));
        QCOMPARE(model.rowCount(), 1);

        // Kept as a named object because the model reports what it could not read through the
        // reader, and the failure text is asked for after the fill.
        const Kalvex::ReplyReader reader(reply);
        JsonStandardItemModel::RequiredMembers members;
        // Shown is the loosest form used here: texts and numbers pass, while a missing member, a
        // null or a list fails the fill. qAsConst keeps the loop from detaching the list.
        for (const QString &key : qAsConst(required))
            members.insert(key, JsonStandardItemModel::Required::Shown);
        // The return value and the failure text must agree: true exactly when the text is empty.
        QCOMPARE(model.populateFromReply(reader.resource(), keys, filters, members), failure.isEmpty());
        QCOMPARE(reader.failure(), failure);
        QCOMPARE(rowTexts(model), rows);
    }

    // A member the caller acts on reads in its form: an id it sends or opens its record by is a
    // whole number above 0 (or a text of its digits), shown as its digits; a flag it filters by
    // is true or false. Anything else is not read, where it was shown as it came and then taken
    // as id 0 or as not set.
    void requiredMembersReadInTheirForm_data()
    {
        QTest::addColumn<JsonStandardItemModel::Required>("form");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown"); // empty where the list is not read
        QTest::addColumn<QString>("failure");
        const QString notRead = QStringLiteral("The server's answer could not be read: its member resource[0].value ");
        const auto id = JsonStandardItemModel::Required::Id;
        const auto flag = JsonStandardItemModel::Required::Flag;
        QTest::newRow("id, a number") << id << QByteArray("12") << "12" << QString();
        // 4294967297 is 2^32 + 1. Cut down to 32 bits it would become 1, a valid-looking id of
        // some other record, so the digits must survive whole.
        QTest::newRow("id beyond 32 bits") << id << QByteArray("4294967297") << "4294967297" << QString();
        QTest::newRow("id, a text of digits") << id << QByteArray(R"("12")") << "12" << QString();
        QTest::newRow("id, words") << id << QByteArray(R"("twelve")") << QString() << notRead + "is no whole number (\"twelve\").";
        QTest::newRow("id 0") << id << QByteArray("0") << QString() << notRead + "is no record's id (0).";
        QTest::newRow("id, negative") << id << QByteArray("-12") << QString() << notRead + "is no record's id (-12).";
        QTest::newRow("id, a fraction") << id << QByteArray("1.5") << QString() << notRead + "is no whole number (1.5).";
        // The empty byte array is a signal to the test body to leave the member out. It differs
        // from the next row, where the member is there and holds null, and the two give different
        // failure texts.
        QTest::newRow("id left out") << id << QByteArray() << QString() << notRead + "is missing.";
        QTest::newRow("id null") << id << QByteArray("null") << QString() << notRead + "is null, not a whole number (null).";
        QTest::newRow("flag true") << flag << QByteArray("true") << "true" << QString();
        QTest::newRow("flag false") << flag << QByteArray("false") << "false" << QString();
        QTest::newRow("flag, a text") << flag << QByteArray(R"("yes")") << QString() << notRead + "is a text, not true or false (\"yes\").";
        QTest::newRow("flag, a number") << flag << QByteArray("1") << QString() << notRead + "is a number, not true or false (1).";
        QTest::newRow("flag left out") << flag << QByteArray() << QString() << notRead + "is missing.";
        QTest::newRow("flag null") << flag << QByteArray("null") << QString() << notRead + "is null, not true or false (null).";
    }

    void requiredMembersReadInTheirForm()
    {
        QFETCH(JsonStandardItemModel::Required, form);
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        QFETCH(QString, failure);
        // An empty value gives a record with a name but no value member. Otherwise the bytes are
        // pasted in raw, so 12 makes {"name": "Poster", "value": 12}.
        const QByteArray record = value.isEmpty() ? QByteArray(R"({"name": "Poster"})")
                                                  : QByteArray(R"({"name": "Poster", "value": )") + value + "}";
        const Kalvex::ReplyReader reader(QByteArray(R"({"success": true, "resource": [)") + record + "]}");
        JsonStandardItemModel model;
        QCOMPARE(model.populateFromReply(reader.resource(), {QStringLiteral("value"), QStringLiteral("name")}, {},
                                         {{QStringLiteral("value"), form}}),
                 failure.isEmpty());
        QCOMPARE(reader.failure(), failure);
        // A case that reads gives one row, such as "12|Poster". A case that fails gives no row at
        // all, though the name member by itself was fine.
        QCOMPARE(rowTexts(model), shown.isEmpty() ? QStringList() : QStringList{shown + QStringLiteral("|Poster")});
    }

    // The expected texts are the ids of the records that stay, out of the six in the test body. A
    // record stays only if it passes each filter in the list.
    void filters_data()
    {
        QTest::addColumn<QList<Filter>>("filters");
        QTest::addColumn<QStringList>("expected");
        const QString type = QStringLiteral("equipmentType");
        QTest::newRow("none") << QList<Filter>() << QStringList{"1", "2", "3", "4", "5", "6"};
        // Takes out ids 2 and 3. The null, missing and object types of ids 4, 5 and 6 are not
        // equal to either text, so they stay.
        QTest::newRow("neither blower nor venue")
            << QList<Filter>{{type, QStringLiteral("Blower"), JsonStandardItemModel::NotEqual},
                             {type, QStringLiteral("Venue"), JsonStandardItemModel::NotEqual}}
            << QStringList{"1", "4", "5", "6"};
        // Id 6 holds an object whose name is "Venue", and it must not match: the comparison does
        // not look inside an object.
        QTest::newRow("equal") << QList<Filter>{{type, QStringLiteral("Venue"),
                                                 JsonStandardItemModel::Equal}}
                               << QStringList{"3"};
        // An object is a value of its own: neither missing nor any text.
        QTest::newRow("equal invalid keeps null and missing")
            << QList<Filter>{{type, QVariant(), JsonStandardItemModel::Equal}}
            << QStringList{"4", "5"};
        // The filter holds an int, and the match must not depend on which numeric type the JSON
        // value 2 arrives as.
        QTest::newRow("number compares by value")
            << QList<Filter>{{QStringLiteral("id"), 2, JsonStandardItemModel::Equal}}
            << QStringList{"2"};
        QTest::newRow("in list")
            << QList<Filter>{{type, QStringList{"Castle", "Venue"}, JsonStandardItemModel::InList}}
            << QStringList{"1", "3"};
        // The exact complement of the case above: 1 and 3 go, and null, missing and object values
        // count as not being in the list.
        QTest::newRow("not in list")
            << QList<Filter>{{type, QStringList{"Castle", "Venue"},
                              JsonStandardItemModel::NotInList}}
            << QStringList{"2", "4", "5", "6"};
        // The filter value 7 is no list, so nothing can be in it. InList then drops every record
        // and NotInList, in the next case, keeps them all, with no failure reported.
        QTest::newRow("in list without a list keeps none")
            << QList<Filter>{{type, 7, JsonStandardItemModel::InList}} << QStringList();
        QTest::newRow("not in list without a list keeps all")
            << QList<Filter>{{type, 7, JsonStandardItemModel::NotInList}}
            << QStringList{"1", "2", "3", "4", "5", "6"};
        // A mode outside the known ones must let every record through. The values 9, -1 and the
        // largest int try both ends, so a range check that covers only one of them would not do.
        QTest::newRow("unknown mode passes")
            << QList<Filter>{{type, QStringLiteral("x"), JsonStandardItemModel::FilterMode(9)}}
            << QStringList{"1", "2", "3", "4", "5", "6"};
        QTest::newRow("negative mode passes")
            << QList<Filter>{{type, QStringLiteral("x"), JsonStandardItemModel::FilterMode(-1)}}
            << QStringList{"1", "2", "3", "4", "5", "6"};
        QTest::newRow("largest mode passes")
            << QList<Filter>{{type, QStringLiteral("x"),
                              JsonStandardItemModel::FilterMode(std::numeric_limits<int>::max())}}
            << QStringList{"1", "2", "3", "4", "5", "6"};
        // Id 1 passes the first filter and fails the second, the others fail the first, so no
        // record is left. If passing any one filter were enough, all six would stay.
        QTest::newRow("first failing filter ends the test")
            << QList<Filter>{{type, QStringLiteral("Castle"), JsonStandardItemModel::Equal},
                             {type, QStringLiteral("Castle"), JsonStandardItemModel::NotEqual}}
            << QStringList();
    }

    void filters()
    {
        QFETCH(QList<Filter>, filters);
        QFETCH(QStringList, expected);
        JsonStandardItemModel model;
        // The type is filtered on but is not among the keys shown, so filters must look at the
        // record's members and not at the model's columns.
        QVERIFY(model.populateFromReply(listOf(R"([
            {"id": 1, "equipmentType": "Castle"},
            {"id": 2, "equipmentType": "Blower"},
            {"id": 3, "equipmentType": "Venue"},
            {"id": 4, "equipmentType": null},
            {"id": 5},
            {"id": 6, "equipmentType": {"name": "Venue"}}
        ])"),
                                        {QStringLiteral("id")}, filters));
        QCOMPARE(rowTexts(model), expected);
    }

    // Names matched as names: Qt's equality, which the other list modes use, lets a JSON true
    // equal any non-empty text and a number equal its digits; the same-type list takes only
    // texts for texts, and a null or missing member for an invalid element. An object or an
    // array is neither a name nor a missing one, in either mode.
    void listOfSameTypeMatchesOnlyLikeValues_data()
    {
        // The mode travels as an int, which needs no meta-type declaration, and is cast back to
        // FilterMode in the test body.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        // Ids 3 and 4, true and 12, are what separates the two modes. Id 2 fails in both because
        // "auckland" differs from "Auckland" in case, and id 5 because false equals none of the
        // three list elements.
        QTest::newRow("in list") << int(JsonStandardItemModel::InList)
                                 << QStringList{"1", "3", "4", "6", "7"};
        QTest::newRow("in list of the same type") << int(JsonStandardItemModel::InListOfSameType)
                                                  << QStringList{"1", "6", "7"};
    }

    void listOfSameTypeMatchesOnlyLikeValues()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        JsonStandardItemModel model;
        // The invalid last element is what lets null and missing names, ids 6 and 7, through. The
        // text "12" is there to be compared with the number 12 of id 4.
        const QVariantList names{QStringLiteral("Auckland"), QStringLiteral("12"), QVariant()};
        QVERIFY(model.populateFromReply(listOf(R"([
            {"id": 1, "venueName": "Auckland"},
            {"id": 2, "venueName": "auckland"},
            {"id": 3, "venueName": true},
            {"id": 4, "venueName": 12},
            {"id": 5, "venueName": false},
            {"id": 6, "venueName": null},
            {"id": 7},
            {"id": 8, "venueName": {"name": "Auckland"}},
            {"id": 9, "venueName": ["Auckland"]},
            {"id": 10, "venueName": {}},
            {"id": 11, "venueName": []}
        ])"),
                                        {QStringLiteral("id")},
                                        {{QStringLiteral("venueName"), names, JsonStandardItemModel::FilterMode(mode)}}));
        QCOMPARE(rowTexts(model), expected);
    }

    // Shows that a fill lets the event loop run, so other code can see the model halfway through.
    // What it sees must be no rows, not part of them.
    void pendingEventsRunWhileTheArrayLoads()
    {
        JsonStandardItemModel model;
        // Starts at -1, a count no model returns, so that a call that did not run can be told from
        // one that saw 0 rows.
        int rowsSeenMeanwhile = -1;
        // Queued, so it waits until events are processed; nothing in this test does that apart
        // from the fill. With the model as its context, the call is dropped if the model is
        // destroyed first.
        QMetaObject::invokeMethod(
            &model, [&] { rowsSeenMeanwhile = model.rowCount(); }, Qt::QueuedConnection);
        QVERIFY(model.populateFromReply(listOf(R"([{"a": 1}, {"a": 2}])"), QStringList(), QList<Filter>()));
        // The queued call ran during the fill, while the model still looked empty.
        QCOMPARE(rowsSeenMeanwhile, 0);
        QCOMPARE(model.rowCount(), 2);
    }

    // The sort order is set while the model is still empty, so the proxy and the view must apply
    // it to rows that arrive later, through model resets alone.
    void attachedProxyAndViewSeeEveryRowInOrder()
    {
        JsonStandardItemModel model;
        Kalvex::SortFilterProxyModel proxy(nullptr);
        proxy.setSourceModel(&model);
        QTableView view;
        view.setModel(&proxy);
        view.setSortingEnabled(true);
        view.sortByColumn(0, Qt::DescendingOrder);
        QVERIFY(model.populateFromReply(listOf(R"([{"n": "b"}, {"n": "c"}])"), QStringList(), QList<Filter>()));
        // The spies are created after the first fill, so they count just the signals of the second
        // one, which has to replace rows already on show.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.populateFromReply(listOf(R"([{"n": "a"}, {"n": "d"}, {"n": "b"}])"), QStringList(),
                                        QList<Filter>()));
        // No insertion may be announced row by row: a proxy and view that listened to both
        // insertions and a reset would handle the same rows twice.
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 2); // the clearing and the filled model
        QCOMPARE(rowTexts(proxy), QStringList({"d", "b", "a"}));
        QCOMPARE(view.verticalHeader()->count(), 3);

        // An empty list is a list that reads: the fill succeeds, and the proxy and the view's
        // header must both drop the three earlier rows.
        QVERIFY(model.populateFromReply(listOf("[]"), QStringList(), QList<Filter>()));
        QCOMPARE(proxy.rowCount(), 0);
        QCOMPARE(view.verticalHeader()->count(), 0);
    }

    // A view's column set-up holds once the model has columns: at once where it has them, else
    // at the first read that brings them (a query set, behind a proxy too, or a first row
    // appended), and once only: a later read keeps what the user changed since.
    void columnSetUpWaitsForTheColumns_data()
    {
        // The text picks both the model shown and the moment of the first read; the test body
        // compares it by name, so a renamed case must be changed there too.
        QTest::addColumn<QString>("read");
        QTest::newRow("columns there already") << "already";
        QTest::newRow("query set") << "query";
        QTest::newRow("query set behind a proxy") << "proxied query";
        QTest::newRow("first row appended") << "row";
    }

    void columnSetUpWaitsForTheColumns()
    {
        QFETCH(QString, read);
        // A connection of its own name leaves the default connection alone. Each case adds it
        // again, which is why the test removes it at the end. The database lives in memory, so no
        // file remains.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("columns"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQueryModel query;
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&query);
        QStandardItemModel items;
        // True for both "query" and "proxied query", which read through the SQL model; the other
        // two cases fill the standard item model.
        const bool byQuery = read.contains(QLatin1String("query"));
        // Each call stands for one read of the data: it runs the query again, or appends one more
        // row of two cells. The first call is what gives an empty model its two columns.
        const auto readOnce = [&] {
            if (byQuery)
                query.setQuery(QStringLiteral("SELECT 1 AS id, 'Kew' AS name"), db);
            else
                items.appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("Kew"))});
        };
        if (read == QLatin1String("already"))
            readOnce();
        // Declared after the models, so it is destroyed before them and does not outlive the model
        // it shows.
        QTableView view;
        view.setModel(read == QLatin1String("query") ? static_cast<QAbstractItemModel *>(&query)
                      : read == QLatin1String("proxied query") ? static_cast<QAbstractItemModel *>(&proxy)
                                                               : &items);
        int setUps = 0;
        // The callback counts its runs and hides column 0, which leaves a mark on the view that
        // later steps can look for. It refers to locals, so those must outlive the wait.
        Kalvex::setUpColumnsWhenRead(&view, [&] {
            ++setUps;
            view.hideColumn(0);
        });
        const int atOnce = read == QLatin1String("already") ? 1 : 0;
        QCOMPARE(setUps, atOnce);
        // A read that brings no columns (one that failed) leaves the set-up waiting.
        if (byQuery)
            query.setQuery(QSqlQuery());
        else if (!atOnce)
            items.clear();
        // Still 0 for the waiting cases, since an empty query and a cleared item model both have
        // no columns. The "already" case skips that step, as clearing would take away the columns
        // it was set up with, and stays at 1.
        QCOMPARE(setUps, atOnce);
        readOnce();
        QCOMPARE(setUps, 1);
        QVERIFY(view.isColumnHidden(0));
        // Confirms that the view really shows the read columns: the SQL model names the second one
        // after its field, while the item model, having no labels, gives its number.
        QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), byQuery ? QStringLiteral("name") : QStringLiteral("2"));
        // Stands for a user who shows the column again. Were the set-up to run on the following
        // read, it would hide column 0 and undo that.
        view.showColumn(0);
        readOnce();
        QCOMPARE(setUps, 1);
        QVERIFY(!view.isColumnHidden(0));
        // The order matters: the model's query is released, the connection closed and the local
        // handle replaced by an empty one before the name is removed. Qt warns that a connection
        // is still in use if a handle or query remains at that point.
        query.clear();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("columns"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the definition, or the test would not link.
TARN_TEST_MAIN(TestItemModels)
#include "tst_itemmodels.moc"
