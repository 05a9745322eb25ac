#pragma once

#include <QString>

// Printed text as read back from a page, for checks that hold wherever the lines broke: where
// a line wraps depends on the faces a machine has, so white space, line breaks included,
// counts for nothing here, and a phrase is found also where a break fell between its words or
// inside a word ("<b>Able</" on one line and "b>" on the next).
class PrintedText
{
public:
    PrintedText() = default;
    explicit PrintedText(const QString &text);

    bool contains(const QString &phrase) const;
    // Where phrase starts, counted in characters other than white space, from the given
    // position on; -1 when it is not there.
    int indexOf(const QString &phrase, int from = 0) const;
    // True when part stands within one printed word; for checks that something is not printed
    // where the text around it, run together, could form it.
    bool containsInAWord(const QString &part) const;
    // True when the parts of phrase stand in order, with anything between them: a phrase
    // printed in a table cell whose line broke is read back with the text of the cells beside
    // it between its parts. A line may break at white space or after a hyphen (which is not
    // read back there), and a character beyond the basic plane (an emoji) reads back only where
    // the machine has a face that draws it: those are no part of what is looked for.
    bool containsAcrossCells(const QString &phrase) const;
    // True when nothing but white space was printed.
    bool isBlank() const { return m_joined.isEmpty(); }
    // The text as read, for failure messages.
    const QString &asRead() const { return m_text; }

private:
    static QString withoutWhiteSpace(const QString &text);

    QString m_text;
    QString m_joined;
};
