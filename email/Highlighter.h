#pragma once

#include <QColor>
#include <QSyntaxHighlighter>

class QTextDocument;

// Colours HTML markup in a plain-text document: a small line-by-line reader whose state at
// the end of a line carries over to the next line through the block states.
class Highlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // What a run of characters is coloured as.
    enum Construct { DocType = 0, Entity, Tag, Comment, AttributeName, AttributeValue };
    // Where the reader stands; kept as each line's block state.
    enum State {
        StateText = -1,
        StateDocType = 0,
        StateComment,
        StateTagStart,
        StateTagName,
        StateInsideTag,
        StateAttributeName,
        StateSingleQuotedValue,
        StateDoubleQuotedValue,
        StateValueStart
    };

    explicit Highlighter(QTextDocument *document);

    QColor colour(Construct construct) const { return colours[construct]; }

protected:
    void highlightBlock(const QString &text) override;

private:
    void colourRun(int start, int end, Construct construct);

    QColor colours[AttributeValue + 1];
};
