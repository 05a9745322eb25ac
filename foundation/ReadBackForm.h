#pragma once

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QVariant>

class QWidget;

namespace Kalvex {

class ReadBackField;

// The fields of a form that edits a stored record (ReadBackField): each shows the value read and
// gives it back, exactly, to the save until the user changes that field. A form that saves
// takes each value through here, so that OK on an untouched form writes back what it read.
class ReadBackForm : public QObject
{
    Q_OBJECT

public:
    explicit ReadBackForm(QObject *parent = nullptr);

    // Shows stored in editor and remembers it; shownAs, where valid, is what the editor shows
    // (see ReadBackField), and shownAsStored false says that it is not the stored value as it
    // is, so the field is marked. Showing another value in the same editor starts its field
    // afresh.
    ReadBackField *show(QWidget *editor, const QVariant &stored, const QVariant &shownAs = QVariant(),
                        bool shownAsStored = true);

    // Shows a value of a service's reply, as the reply held it, in a text field as the text
    // shown: a value that holds nothing, or that the field shows as no text at all (a value
    // the service sent in another form than a text), is marked.
    ReadBackField *showReplyValue(QWidget *editor, const QJsonValue &stored, const QString &shown);
    // Shows a value of a service's reply as show() does, keeping it whole as the reply held it,
    // to be given back through replyValue() as it came.
    ReadBackField *showWholeReplyValue(QWidget *editor, const QJsonValue &stored, const QVariant &shownAs,
                                       bool shownAsStored = true);
    // The value to send back for an editor: the reply's value as it came while the field is
    // unchanged; given, the value of what the user gave, once it changed or where no reply
    // value was shown.
    QJsonValue replyValue(const QWidget *editor, const QJsonValue &given) const;

    // The field of an editor, or null where none was shown from a stored value.
    ReadBackField *field(const QWidget *editor) const;
    // The value to save from an editor: the stored one while its field is unchanged; what the
    // editor holds once the user changed it, or where it was not shown from a stored value.
    QVariant value(const QWidget *editor) const;
    // Whether the user changed the editor's field; an editor without a field counts as changed.
    bool isChanged(const QWidget *editor) const;
    // Whether the user changed any field.
    bool anyChanged() const;
    // The fields that are marked: each shows a stored value its editor cannot take as it is.
    QList<ReadBackField *> markedFields() const;

private:
    QHash<const QWidget *, ReadBackField *> m_fields;
};

} // namespace Kalvex
