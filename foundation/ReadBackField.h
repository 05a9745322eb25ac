#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QRadioButton;
class QStringListModel;

namespace Kalvex {

// One editor of a form that shows a stored value: it remembers the value as it was read and
// whether the user has changed the field since, so that a save writes back exactly what was
// read until the user gives another value. A value that the editor cannot take as it is (a
// fraction in a whole-number box, a number beyond the box's range, a choice not in the list, no
// value at all, a text longer than the field takes) is shown as stored and marked; the editor
// keeps its own range, list and length for what the user enters.
//
// Editors: QLineEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QCheckBox,
// QDateTimeEdit (and QDateEdit, QTimeEdit), QCalendarWidget, a list view of texts (a view
// whose model is a QStringListModel: the value is the list), and a group box of radio buttons
// (the value is the text of the button chosen; a stored choice that none of them names gets a
// button of its own, as a choice not in a combo box's list does).
class ReadBackField : public QObject
{
    Q_OBJECT

public:
    // Shows stored in editor. The editor shows shownAs where it is valid (the text of a value
    // kept in another form, a date taken from the text the service sends, say), else stored;
    // shownAsStored false says that shownAs is not the stored value as it is (a colour code
    // beyond what the colour holds), and the field is marked.
    ReadBackField(QWidget *editor, const QVariant &stored, const QVariant &shownAs = QVariant(),
                  bool shownAsStored = true, QObject *parent = nullptr);
    ~ReadBackField() override;

    QWidget *editor() const { return m_editor; }
    const QVariant &stored() const { return m_stored; }

    // Whether the user changed the field after it was read: typed, stepped, chose, ticked, or
    // had a command of the form fill it.
    bool isChanged() const { return m_changed; }
    // Whether the field shows a stored value that it cannot take as it is, and says so.
    bool isMarked() const { return !m_markNote.isEmpty(); }
    // What the mark says (the editor's tool tip while it stands); empty when unmarked.
    QString markNote() const { return m_markNote; }

    // The value to save: the stored one, exactly, while the field is unchanged (or shows the
    // stored choice again); what the editor holds once the user changed it.
    QVariant value() const;
    // What an editor holds, as its own kind of value: a text, a whole number, a number, a
    // choice's text, a tick, a date and time, a date.
    static QVariant editorValue(const QWidget *editor);

    // The name of the dynamic property that the mark sets on its editor (its note), so that a
    // look from outside (a test, an accessibility tool) can find the marked fields.
    static const char *const MarkProperty;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The user changed the field for the first time.
    void changed();

private:
    static QStringListModel *listModel(const QWidget *editor);
    // The radio buttons of a group box that is an editor; none for any other widget.
    static QList<QRadioButton *> radioChoices(const QWidget *editor);
    void showInEditor(const QVariant &shown);
    bool showInSpinBox(const QVariant &shown);
    bool showInComboBox(const QVariant &shown);
    bool showInLineEdit(const QVariant &shown);
    bool showInRadioChoices(const QVariant &shown);
    void mark(const QString &note);
    void unmark();
    void noteChange();
    // A spin box that shows a stored value as its text takes, at the user's first step or key,
    // the nearest value it can hold and shows numbers again.
    void takeOverSpinBox();
    QString numberText(double number) const;
    // A stored value as its note names it.
    static QString textOf(const QVariant &stored);
    static QString noValueNote();
    static QString notAsStoredNote(const QString &stored);
    bool isStoredChoiceCurrent() const;

    QPointer<QWidget> m_editor;
    QVariant m_stored;
    bool m_changed = false;
    bool m_loading = false;
    QString m_markNote;
    QString m_toolTipBefore;
    QPalette m_paletteBefore;
    bool m_paletteWasSet = false;
    // A spin box showing the stored value as its special text, and the value it takes over.
    bool m_spinShowsStored = false;
    double m_spinNearest = 0;
    QString m_specialTextBefore;
    // The item added to a choice for a stored value not in its list, and the button added to a
    // group of radio buttons for one that none of them names.
    int m_storedChoiceIndex = -1;
    QPointer<QRadioButton> m_storedChoiceButton;
};

} // namespace Kalvex
