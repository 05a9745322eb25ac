/*
 * Checks how Highlighter colours HTML line by line and which state it leaves at the end of a line.
 * A test puts text into a QTextDocument, has it highlighted and turns the formats of a text block
 * into a short string through runsOf(), which knows a construct by its colour alone. The table in
 * lines_data() drives lines(); the last test edits a line instead, to see that a changed state
 * reaches the line below.
 */
#include "Highlighter.h"
#include "TestEnvironment.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtCrypto>
#include <QtTest>

namespace {
// The coloured runs of one line as "start+length:construct", adjacent runs of one colour joined.
QString runsOf(const QTextBlock &block, const Highlighter &highlighter)
{
    // Indexed by the Construct value, from DocType to AttributeValue, so the order must follow
    // that enum.
    const QStringList names{"doctype", "entity", "tag", "comment", "name", "value"};
    QList<QPair<QPair<int, int>, QString>> runs;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // The question mark stays if the colour is none of the six, so an unexpected format fails
        // the comparison instead of vanishing.
        QString name = "?";
        for (int construct = Highlighter::DocType; construct <= Highlighter::AttributeValue; ++construct)
            if (range.format.foreground().color() == highlighter.colour(Highlighter::Construct(construct)))
                name = names.at(construct);
        // A run joins the last one only if it has the same name and starts where that one ends:
        // 0+2 and 2+1 of one colour become 0+3, while a gap keeps them apart.
        if (!runs.isEmpty() && runs.last().second == name
            && runs.last().first.first + runs.last().first.second == range.start)
            runs.last().first.second += range.length;
        else
            runs.append({{range.start, range.length}, name});
    }
    std::sort(runs.begin(), runs.end());
    QStringList texts;
    for (const auto &run : runs)
        texts.append(QStringLiteral("%1+%2:%3").arg(run.first.first).arg(run.first.second).arg(run.second));
    return texts.join(' ');
}
} // namespace

class TestHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void colourTable();
    void lines_data();
    void lines();
    void editedLineRecoloursTheNext();
};

// runsOf() tells constructs apart by colour, so the other tests depend on these six staying
// distinct.
void TestHighlighter::colourTable()
{
    QTextDocument document;
    const Highlighter highlighter(&document);
    QCOMPARE(highlighter.colour(Highlighter::DocType), QColor(192, 192, 192));
    QCOMPARE(highlighter.colour(Highlighter::Entity), QColor(128, 128, 128));
    QCOMPARE(highlighter.colour(Highlighter::Tag), QColor(136, 18, 128));
    QCOMPARE(highlighter.colour(Highlighter::Comment), QColor(35, 110, 37));
    QCOMPARE(highlighter.colour(Highlighter::AttributeName), QColor(153, 69, 0));
    QCOMPARE(highlighter.colour(Highlighter::AttributeValue), QColor(36, 36, 170));
}

// Runs and states need one entry for each line of the text. A state of -1 is also what QTextBlock
// reports before any state is set.
void TestHighlighter::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QList<int>>("states");

    QTest::newRow("paragraph tags") << "<p>Hello</p>" << QStringList{"0+3:tag 8+4:tag"} << QList<int>{-1};
    // The name run takes in the = sign (3+5 is href=), the opening quote at 8 has no colour, and
    // the value run takes in the closing quote (9+7).
    QTest::newRow("double-quoted value")
        << R"(<a href="x.html">link</a>)" << QStringList{"0+2:tag 3+5:name 9+7:value 21+4:tag"} << QList<int>{-1};
    QTest::newRow("bare attribute before >")
        << "<input disabled>after" << QStringList{"0+6:tag 7+8:name"} << QList<int>{-1};
    QTest::newRow("unquoted value") << "<td width=100>" << QStringList{"0+3:tag 4+6:name 10+3:value"}
                                    << QList<int>{-1};
    QTest::newRow("single-quoted value") << "<b class='x y'/>" << QStringList{"0+2:tag 3+6:name 10+4:value"}
                                         << QList<int>{-1};
    QTest::newRow("entity with ;") << "Tom &amp; Jerry" << QStringList{"4+5:entity"} << QList<int>{-1};
    // Without a semicolon the entity runs to the end of the line: 14 characters less the 4 before
    // the & leave 10.
    QTest::newRow("entity without ;") << "Tom &amp Jerry" << QStringList{"4+10:entity"} << QList<int>{-1};
    QTest::newRow("lower-case doctype") << "<!doctype html>" << QStringList{"0+15:doctype"} << QList<int>{-1};
    QTest::newRow("doctype over two lines")
        << "<!DOCTYPE html\nPUBLIC>x" << QStringList{"0+14:doctype", "0+7:doctype"} << QList<int>{0, -1};
    // The empty middle line has no runs but must still pass state 1 on, or the third line would
    // not be read as comment.
    QTest::newRow("comment over three lines")
        << "<!-- start\n\nend -->after" << QStringList{"0+10:comment", "", "0+7:comment"} << QList<int>{1, 1, -1};
    QTest::newRow("shortest comment") << "<!-->x" << QStringList{"0+5:comment"} << QList<int>{-1};
    QTest::newRow("value closed on the next line")
        << "<a title=\"one\ntwo\" href=x>" << QStringList{"0+2:tag 3+6:name 10+3:value", "0+10:name 10+1:value"}
        << QList<int>{4, -1};
    QTest::newRow("lone <") << "a < b" << QStringList{"2+1:tag 4+1:name"} << QList<int>{5};
    QTest::newRow("line ends after =") << "<a href=\nx>" << QStringList{"0+2:tag 3+5:name", "0+1:value"}
                                       << QList<int>{8, -1};
    QTest::newRow("line ends on a blank after =")
        << "<a href= \nx>" << QStringList{"0+2:tag 3+5:name", "0+1:name"} << QList<int>{4, -1};
    QTest::newRow("tag name over a line end") << "<tab\nle>" << QStringList{"0+4:tag", "0+3:tag"} << QList<int>{3, -1};
}

void TestHighlighter::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, runs);
    QFETCH(QList<int>, states);
    QTextDocument document;
    Highlighter highlighter(&document);
    document.setPlainText(text);
    // Colours the whole document at once, so the checks do not depend on a pass made later from
    // the event loop.
    highlighter.rehighlight();
    QCOMPARE(document.blockCount(), runs.size());
    for (int i = 0; i < runs.size(); ++i) {
        const QTextBlock block = document.findBlockByNumber(i);
        QCOMPARE(runsOf(block, highlighter), runs.at(i));
        QCOMPARE(block.userState(), states.at(i));
    }
}

void TestHighlighter::editedLineRecoloursTheNext()
{
    QTextDocument document;
    Highlighter highlighter(&document);
    document.setPlainText("<b>plain</b>\n-->after");
    highlighter.rehighlight();
    QCOMPARE(runsOf(document.findBlockByNumber(0), highlighter), QStringLiteral("0+3:tag 8+4:tag"));
    QCOMPARE(runsOf(document.findBlockByNumber(1), highlighter), QString());

    // Opening a comment on the first line carries the comment state into the second.
    QTextCursor cursor(document.findBlockByNumber(0));
    cursor.insertText("<!-- ");
    // Only the first block is asked for; the second gets its new colours because the state at the
    // end of the first has changed.
    highlighter.rehighlightBlock(document.findBlockByNumber(0));
    QCOMPARE(document.findBlockByNumber(0).userState(), int(Highlighter::StateComment));
    QCOMPARE(runsOf(document.findBlockByNumber(1), highlighter), QStringLiteral("0+3:comment"));
    QCOMPARE(document.findBlockByNumber(1).userState(), int(Highlighter::StateText));
}

TARN_TEST_MAIN(TestHighlighter)
#include "tst_highlighter.moc"
