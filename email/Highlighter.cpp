/*
 * Colours HTML markup one text block at a time with a state machine. highlightBlock() takes up the
 * state in which the block before ended, walks the characters with one position index, hands runs
 * to colourRun() and saves its last state for the next block. Each pass of its loop moves the
 * position on or changes the state, which is what ends the loop. A tag with attributes goes from
 * tag start to tag name to inside tag, then through attribute name and value back to inside tag,
 * until a ">" returns it to text.
 */
#include "Highlighter.h"

#include <QTextDocument>

Highlighter::Highlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    // The array is indexed by Construct, so a new construct needs its colour here. The base
    // constructor only schedules the first highlighting, so the colours are in place when it runs.
    colours[DocType] = QColor(192, 192, 192);
    colours[Entity] = QColor(128, 128, 128);
    colours[Tag] = QColor(136, 18, 128);
    colours[Comment] = QColor(35, 110, 37);
    colours[AttributeName] = QColor(153, 69, 0);
    colours[AttributeValue] = QColor(36, 36, 170);
}

void Highlighter::colourRun(int start, int end, Construct construct)
{
    // Empty runs do occur: a line that goes on with a tag name but begins with a blank gives start
    // equal to end.
    if (end > start)
        setFormat(start, end - start, colours[construct]);
}

void Highlighter::highlightBlock(const QString &text)
{
    // The first block reports -1, which is StateText. The switch below has no default case, so a
    // state outside the enum would never move pos and the loop would not end; such a value becomes
    // text.
    int state = previousBlockState();
    if (state < StateDocType || state > StateValueStart)
        state = StateText;
    const int length = text.length();
    int pos = 0;

    // An empty line skips the loop and passes its state on, so a comment continues across it.
    while (pos < length) {
        switch (state) {
        case StateText:
            // The "<" is left for the state it leads to.
            while (pos < length) {
                const QChar ch = text.at(pos);
                if (ch == QLatin1Char('<')) {
                    if (text.midRef(pos, 4) == QLatin1String("<!--"))
                        state = StateComment;
                    else if (text.mid(pos, 9).toUpper() == QLatin1String("<!DOCTYPE"))
                        state = StateDocType;
                    else
                        state = StateTagStart;
                    break;
                }
                if (ch == QLatin1Char('&')) {
                    // In "a &amp; b" the "&" is at 2 and the ";" at 6, so five characters are
                    // coloured. Without a ";" the rest of the line is.
                    const int semicolon = text.indexOf(QLatin1Char(';'), pos);
                    const int end = semicolon < 0 ? length : semicolon + 1;
                    colourRun(pos, end, Entity);
                    pos = end;
                    continue;
                }
                ++pos;
            }
            break;

        case StateDocType: {
            const int close = text.indexOf(QLatin1Char('>'), pos);
            const int end = close < 0 ? length : close + 1;
            colourRun(pos, end, DocType);
            pos = end;
            if (close >= 0)
                state = StateText;
            break;
        }

        case StateComment: {
            // Searching from the comment's own "<" makes "<!-->" a whole comment.
            const int close = text.indexOf(QLatin1String("-->"), pos);
            // "<!-- a -->" has its "-->" at 7, so the run ends at 10. An unclosed comment keeps
            // its state, and the next line is searched from its first character.
            const int end = close < 0 ? length : close + 3;
            colourRun(pos, end, Comment);
            pos = end;
            if (close >= 0)
                state = StateText;
            break;
        }

        case StateTagStart:
            while (pos < length && text.at(pos).isSpace())
                ++pos;
            if (pos < length) {
                if (text.at(pos) == QLatin1Char('>')) {
                    ++pos;
                    state = StateText;
                } else {
                    state = StateTagName;
                }
            }
            break;

        case StateTagName: {
            // The run takes in the "<", and the ">" too when no blank comes first: "<br>" is
            // coloured whole.
            const int start = pos;
            while (pos < length) {
                const QChar ch = text.at(pos);
                if (ch.isSpace()) {
                    state = StateInsideTag;
                    break;
                }
                ++pos;
                if (ch == QLatin1Char('>')) {
                    state = StateText;
                    break;
                }
            }
            colourRun(start, pos, Tag);
            break;
        }

        case StateInsideTag:
            while (pos < length && (text.at(pos).isSpace() || text.at(pos) == QLatin1Char('/')))
                ++pos;
            if (pos < length) {
                if (text.at(pos) == QLatin1Char('>')) {
                    ++pos;
                    state = StateText;
                } else {
                    state = StateAttributeName;
                }
            }
            break;

        case StateAttributeName: {
            // In <a href="x"> this run covers "href=", from 3 up to 8. The opening quote at 8
            // keeps the default colour, and the value run covers the x and the closing quote, from
            // 9 up to 11.
            const int start = pos;
            while (pos < length) {
                const QChar ch = text.at(pos);
                if (ch == QLatin1Char('=')) {
                    ++pos;
                    state = StateValueStart;
                    break;
                }
                // A name without a value: the ">" or "/" is read inside the tag.
                if (ch == QLatin1Char('>') || ch == QLatin1Char('/')) {
                    state = StateInsideTag;
                    break;
                }
                ++pos;
            }
            colourRun(start, pos, AttributeName);
            break;
        }

        case StateValueStart: {
            const int start = pos;
            while (pos < length && text.at(pos).isSpace())
                ++pos;
            if (pos >= length) {
                // A line that ends on blanks after the "=" goes on inside the tag.
                if (pos > start)
                    state = StateInsideTag;
                break;
            }
            const QChar ch = text.at(pos);
            if (ch == QLatin1Char('\'')) {
                ++pos;
                state = StateSingleQuotedValue;
            } else if (ch == QLatin1Char('"')) {
                ++pos;
                state = StateDoubleQuotedValue;
            } else {
                const int valueStart = pos;
                while (pos < length) {
                    const QChar c = text.at(pos);
                    if (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('/'))
                        break;
                    ++pos;
                }
                // The run is empty for "a=>", but the change of state still carries the loop on.
                colourRun(valueStart, pos, AttributeValue);
                state = StateInsideTag;
            }
            break;
        }

        case StateSingleQuotedValue:
        case StateDoubleQuotedValue: {
            // The closing quote takes the value's colour; a value never runs onto the next line.
            const QChar quote = state == StateSingleQuotedValue ? QLatin1Char('\'') : QLatin1Char('"');
            const int close = text.indexOf(quote, pos);
            const int end = close < 0 ? length : close + 1;
            colourRun(pos, end, AttributeValue);
            pos = end;
            state = StateInsideTag;
            break;
        }
        }
    }
    // Qt highlights the next block again when this state differs from the one saved before, so
    // closing a comment recolours the lines after it.
    setCurrentBlockState(state);
}
