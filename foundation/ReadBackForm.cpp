/*
 * Keeps one ReadBackField for each editor in which a stored value was shown, and answers the
 * form's questions about an editor by looking up its field. An editor without a field counts as
 * filled in by the user. The variants for service replies store the JSON value itself, so that
 * replyValue() can return it unaltered.
 */
#include "ReadBackForm.h"

#include "ReadBackField.h"


namespace Kalvex {

ReadBackForm::ReadBackForm(QObject *parent) : QObject(parent)
{
}

ReadBackField *ReadBackForm::show(QWidget *editor, const QVariant &stored, const QVariant &shownAs,
                                  bool shownAsStored)
{
    // The old field goes first: its destructor restores the editor's look, which the new field
    // would otherwise save with the old mark on it.
    delete m_fields.take(editor);
    auto *field = new ReadBackField(editor, stored, shownAs, shownAsStored, this);
    m_fields.insert(editor, field);
    return field;
}

ReadBackField *ReadBackForm::showReplyValue(QWidget *editor, const QJsonValue &stored, const QString &shown)
{
    // A null of type text is still a valid QVariant, so the field shows it instead of the JSON
    // value and takes the path for no value.
    if (stored.isNull() || stored.isUndefined())
        return showWholeReplyValue(editor, stored, QVariant(QVariant::String));
    // A null QString would be taken for no value, so it becomes an empty text. An empty text is
    // unmarked when the reply held a text, but marked when it held, say, 5.
    return showWholeReplyValue(editor, stored, shown.isNull() ? QStringLiteral("") : shown,
                               stored.isString() || !shown.isEmpty());
}

ReadBackField *ReadBackForm::showWholeReplyValue(QWidget *editor, const QJsonValue &stored, const QVariant &shownAs,
                                                 bool shownAsStored)
{
    return show(editor, QVariant(stored), shownAs, shownAsStored);
}

QJsonValue ReadBackForm::replyValue(const QWidget *editor, const QJsonValue &given) const
{
    const ReadBackField *shown = field(editor);
    // A field filled through show() with a value that is not JSON has nothing to return in the
    // reply's form.
    if (!shown || shown->isChanged() || shown->stored().userType() != QMetaType::QJsonValue)
        return given;
    return shown->stored().toJsonValue();
}

ReadBackField *ReadBackForm::field(const QWidget *editor) const
{
    return m_fields.value(editor);
}

QVariant ReadBackForm::value(const QWidget *editor) const
{
    if (const ReadBackField *shown = field(editor))
        return shown->value();
    // An editor that no stored value was shown in (a new record's form) gives what it holds.
    return ReadBackField::editorValue(editor);
}

bool ReadBackForm::isChanged(const QWidget *editor) const
{
    const ReadBackField *shown = field(editor);
    return !shown || shown->isChanged();
}

// Looks at fields alone: an editor without one does not count here, though isChanged() gives true
// for it.
bool ReadBackForm::anyChanged() const
{
    for (const ReadBackField *shown : m_fields)
        if (shown->isChanged())
            return true;
    return false;
}

// The order is that of the hash, not of the form.
QList<ReadBackField *> ReadBackForm::markedFields() const
{
    QList<ReadBackField *> marked;
    for (ReadBackField *shown : m_fields)
        if (shown->isMarked())
            marked << shown;
    return marked;
}

} // namespace Kalvex
