/*
 * Shows a stored value in one form widget and gives back that very value until the user changes
 * the widget. The constructor loads it through showInEditor(), which picks a way by widget class
 * and calls mark() where the widget cannot hold the value as it is; only afterwards does it
 * connect the widget's change signals to noteChange(). The first change removes the mark, and from
 * then on value() reads the widget, except while a choice added for the stored value is selected.
 * A number box that cannot hold the value stands at its minimum under a substitute text, so an
 * event filter hands it a real number at the first input.
 */
#include "ReadBackField.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringListModel>

#include <cmath>

namespace Kalvex {

const char *const ReadBackField::MarkProperty = "readBackMark";

namespace {

// The role that tells the item a choice got for a stored value that is not in its list.
const int StoredChoiceRole = Qt::UserRole + 0x5bac;

// The colour behind a marked field: noticeable, and dark text stays readable on it.
const QColor MarkColour(255, 236, 179);

// Takes number types and bool directly and anything else through its text, so "12.5" counts as a
// number and "abc" does not. *number is meaningful only when the result is true.
bool isNumber(const QVariant &value, double *number)
{
    // A null of a number type would convert to 0 and pass for a stored zero.
    if (value.isNull())
        return false;
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        *number = value.toDouble();
        return std::isfinite(*number);
    default:
        break;
    }
    bool ok = false;
    *number = value.toString().toDouble(&ok);
    // Texts such as "nan" and "inf" parse as numbers, but no range check or rounding works on
    // them.
    return ok && std::isfinite(*number);
}

// Keys that move the focus or answer the dialog: they give the field no value.
bool givesNoValue(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    // Left, Right, Home and End only move the cursor. Up and Down are not listed, because they
    // step the value and so count as input.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        // A shortcut (copy, the dialog's own) is not typing.
        return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    }
}

} // namespace

// The model must be set on the view before the field is built; without a QStringListModel the view
// is taken for an unknown editor.
QStringListModel *ReadBackField::listModel(const QWidget *editor)
{
    auto *view = qobject_cast<const QAbstractItemView *>(editor);
    return view ? qobject_cast<QStringListModel *>(view->model()) : nullptr;
}

QList<QRadioButton *> ReadBackField::radioChoices(const QWidget *editor)
{
    return qobject_cast<const QGroupBox *>(editor) ? editor->findChildren<QRadioButton *>() : QList<QRadioButton *>();
}

// The editor is not owned: it is held by a guarded pointer and may be destroyed before the field.
ReadBackField::ReadBackField(QWidget *editor, const QVariant &stored, const QVariant &shownAs,
                             bool shownAsStored, QObject *parent)
    : QObject(parent), m_editor(editor), m_stored(stored)
{
    m_loading = true;
    showInEditor(shownAs.isValid() ? shownAs : stored);
    // showInEditor() may have marked the field already. A second mark() would save the marked
    // colours and tool tip as the look to go back to.
    if (!shownAsStored && !isMarked())
        mark(stored.isNull() ? noValueNote() : notAsStoredNote(textOf(stored)));
    m_loading = false;

    // Connected after the value is in the editor, so that filling it does not count as a change by
    // the user.
    const auto note = [this] { noteChange(); };
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        connect(line, &QLineEdit::textChanged, this, note);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        connect(text, &QPlainTextEdit::textChanged, this, note);
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, note);
    else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(editor))
        connect(decimal, qOverload<double>(&QDoubleSpinBox::valueChanged), this, note);
    else if (auto *choice = qobject_cast<QComboBox *>(editor)) {
        connect(choice, qOverload<int>(&QComboBox::currentIndexChanged), this, note);
        // Typing in an editable box can change the text without changing the index.
        connect(choice, &QComboBox::editTextChanged, this, note);
    } else if (auto *tick = qobject_cast<QCheckBox *>(editor))
        connect(tick, &QCheckBox::stateChanged, this, note);
    else if (auto *moment = qobject_cast<QDateTimeEdit *>(editor))
        connect(moment, &QDateTimeEdit::dateTimeChanged, this, note);
    else if (auto *calendar = qobject_cast<QCalendarWidget *>(editor))
        connect(calendar, &QCalendarWidget::selectionChanged, this, note);
    else if (!radioChoices(editor).isEmpty()) {
        // The buttons are looked up again here, after loading, so a button added for the stored
        // value is watched too.
        for (QRadioButton *choice : radioChoices(editor))
            connect(choice, &QRadioButton::toggled, this, note);
    } else if (QStringListModel *entries = listModel(editor)) {
        // One edit of a list may raise several of these signals; noteChange() acts on the first
        // alone.
        connect(entries, &QAbstractItemModel::rowsInserted, this, note);
        connect(entries, &QAbstractItemModel::rowsRemoved, this, note);
        connect(entries, &QAbstractItemModel::dataChanged, this, note);
        connect(entries, &QAbstractItemModel::modelReset, this, note);
    } else
        qWarning("ReadBackField: %s is no editor it knows", editor->metaObject()->className());
    if (m_spinShowsStored)
        editor->installEventFilter(this);
}

ReadBackField::~ReadBackField()
{
    // The mark goes with the field: an editor shown again from another record starts clean.
    if (m_editor) {
        // Harmless where no filter was installed.
        m_editor->removeEventFilter(this);
        unmark();
        if (m_spinShowsStored)
            static_cast<QAbstractSpinBox *>(m_editor.data())->setSpecialValueText(m_specialTextBefore);
    }
}

// Gives JSON values in JSON notation, so a text keeps its quotes and "5" can be told from 5 in the
// note.
QString ReadBackField::textOf(const QVariant &stored)
{
    // A value of a service's reply is named as the reply wrote it.
    if (stored.userType() == QMetaType::QJsonValue) {
        // A JSON document holds an array or an object at its top, not a bare value, so the value
        // is wrapped in an array and the brackets are cut off: false becomes [false], 7 bytes, of
        // which the 5 from position 1 are kept.
        const QByteArray json = QJsonDocument(QJsonArray{stored.toJsonValue()}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    }
    return stored.toString();
}

QString ReadBackField::noValueNote()
{
    return tr("No value is stored here.  It stays so unless you give one.");
}

QString ReadBackField::notAsStoredNote(const QString &stored)
{
    return tr("Stored as %1, which this field cannot show as it is.  It is kept unless you change it.")
        .arg(stored);
}

// Writes the number as the box's own locale does, 2.5 with a decimal comma in German, in the
// fewest digits that read back as the same double.
QString ReadBackField::numberText(double number) const
{
    QLocale locale = m_editor->locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number, 'g', QLocale::FloatingPointShortest);
}

// Marks the field at most once on each path, as mark() saves the look it replaces. The shown value
// may differ from m_stored, which stays untouched here.
void ReadBackField::showInEditor(const QVariant &shown)
{
    QWidget *editor = m_editor;
    // Combo boxes and radio groups are left out because their own methods handle null, with an
    // added blank choice or with no button chosen.
    if (shown.isNull() && !qobject_cast<QComboBox *>(editor) && radioChoices(editor).isEmpty()) {
        // No value: the editor shows none where it can, and the mark says that none is stored.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->clear();
        else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
            text->clear();
        else if (auto *tick = qobject_cast<QCheckBox *>(editor))
            tick->setCheckState(Qt::PartiallyChecked);
        else if (QStringListModel *entries = listModel(editor))
            entries->setStringList({});
        else if (qobject_cast<QAbstractSpinBox *>(editor) && !qobject_cast<QDateTimeEdit *>(editor))
            showInSpinBox(shown);
        // Date editors and calendars have no empty state and go on showing what they held; the
        // mark alone tells that this is not the stored value.
        mark(noValueNote());
        return;
    }
    if (qobject_cast<QSpinBox *>(editor) || qobject_cast<QDoubleSpinBox *>(editor)) {
        if (!showInSpinBox(shown))
            mark(notAsStoredNote(shown.toString()));
    } else if (qobject_cast<QComboBox *>(editor)) {
        if (!showInComboBox(shown))
            mark(shown.isNull() ? noValueNote()
                                : tr("Stored as \"%1\", which is not in this list.  It is kept "
                                     "unless you choose another.")
                                      .arg(shown.toString()));
    } else if (!radioChoices(editor).isEmpty()) {
        if (!showInRadioChoices(shown))
            mark(shown.isNull() ? noValueNote()
                                : tr("Stored as \"%1\", which is none of these choices.  It is kept "
                                     "unless you choose another.")
                                      .arg(shown.toString()));
    } else if (qobject_cast<QLineEdit *>(editor)) {
        if (!showInLineEdit(shown))
            mark(tr("The stored text (%1 characters) is longer than this field takes.  It is "
                    "kept unless you change it.")
                     .arg(shown.toString().size()));
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
        text->setPlainText(shown.toString());
    } else if (auto *tick = qobject_cast<QCheckBox *>(editor)) {
        double number = 0;
        // Only a bool, 0 or 1 fits a tick exactly. A stored 2 ticks the box too, but is marked,
        // and an untouched field still gives back 2.
        const bool flag = shown.userType() == QMetaType::Bool
                          || (isNumber(shown, &number) && (number == 0 || number == 1));
        tick->setChecked(shown.toBool());
        if (!flag)
            mark(notAsStoredNote(shown.toString()));
    } else if (auto *moment = qobject_cast<QDateTimeEdit *>(editor)) {
        const QDateTime dateTime = shown.toDateTime();
        moment->setDateTime(dateTime);
        // Reading the editor back reveals a value that it moved into its range.
        if (!dateTime.isValid() || moment->dateTime() != dateTime)
            mark(notAsStoredNote(shown.toString()));
    } else if (QStringListModel *entries = listModel(editor)) {
        entries->setStringList(shown.toStringList());
    } else if (auto *calendar = qobject_cast<QCalendarWidget *>(editor)) {
        const QDate date = shown.toDate();
        calendar->setSelectedDate(date);
        if (!date.isValid() || calendar->selectedDate() != date) {
            // A calendar shows no day outside its range: it turns to the stored month.
            if (date.isValid())
                calendar->setCurrentPage(date.year(), date.month());
            mark(tr("Stored as %1, which this calendar cannot choose.  It is kept unless you "
                    "choose another day.")
                     .arg(date.isValid() ? QLocale().toString(date, QLocale::LongFormat)
                                         : shown.toString()));
        }
    }
}

// Returns true if the box now holds exactly the shown number. Otherwise it sets up the substitute
// text and the number to take over later, and leaves the marking to the caller.
bool ReadBackField::showInSpinBox(const QVariant &shown)
{
    auto *box = static_cast<QAbstractSpinBox *>(m_editor.data());
    auto *whole = qobject_cast<QSpinBox *>(box);
    auto *decimal = qobject_cast<QDoubleSpinBox *>(box);
    double number = 0;
    const bool numeric = isNumber(shown, &number);
    const double minimum = whole ? whole->minimum() : decimal->minimum();
    const double maximum = whole ? whole->maximum() : decimal->maximum();
    if (numeric && number >= minimum && number <= maximum) {
        // A fraction such as 2.5 would be cut by the conversion to int, so it goes on to the
        // substitute text.
        if (whole && number == std::trunc(number)) {
            whole->setValue(int(number));
            return true;
        }
        if (decimal) {
            decimal->setValue(number);
            // The box rounds to its decimals: with two of them 0.125 does not read back as 0.125
            // and so is not held exactly.
            if (decimal->value() == number)
                return true;
        }
    }
    // The box shows the stored value as its text (the text it shows at its minimum), and
    // takes the nearest value it holds when the user first steps or types in it.
    m_spinShowsStored = true;
    // In a box from 0 to 99 a stored 150 gives 99; a value that is no number gives the minimum.
    m_spinNearest = numeric ? qBound(minimum, number, maximum) : minimum;
    m_specialTextBefore = box->specialValueText();
    // A space stands for no number, because an empty special text switches the feature off and the
    // box would show its minimum as if it were stored.
    box->setSpecialValueText(numeric ? numberText(number) : QStringLiteral(" "));
    if (whole)
        whole->setValue(whole->minimum());
    else
        decimal->setValue(decimal->minimum());
    // 2.5 becomes 3. The limits of the box are whole numbers, so rounding cannot leave the range.
    if (whole)
        m_spinNearest = std::round(m_spinNearest);
    return false;
}

bool ReadBackField::showInComboBox(const QVariant &shown)
{
    auto *choice = static_cast<QComboBox *>(m_editor.data());
    const QString text = shown.toString();
    // Null is not searched for, as its empty text could match a blank entry and pass for a stored
    // choice.
    const int index = shown.isNull() ? -1 : choice->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        choice->setCurrentIndex(index);
        return true;
    }
    // The stored value becomes a choice of its own, after the list, and is chosen.
    const int countBefore = choice->count();
    choice->addItem(text);
    // addItem() can leave the list as it was, so the count tells whether there is a new item to
    // tag and select.
    if (choice->count() > countBefore) {
        m_storedChoiceIndex = choice->count() - 1;
        // The tag lets isStoredChoiceCurrent() recognise this item when the user comes back to it.
        choice->setItemData(m_storedChoiceIndex, true, StoredChoiceRole);
        choice->setCurrentIndex(m_storedChoiceIndex);
    } else {
        // A list whose model takes no further rows shows no choice at all.
        choice->setCurrentIndex(-1);
    }
    return false;
}

// Needs at least one button in the box, which showInEditor() checks before it calls.
bool ReadBackField::showInRadioChoices(const QVariant &shown)
{
    const QList<QRadioButton *> choices = radioChoices(m_editor);
    const QString text = shown.toString();
    if (shown.isNull()) {
        // No value: no button is chosen, which an exclusive group allows only while it is not.
        for (QRadioButton *choice : choices) {
            QButtonGroup *group = choice->group();
            const bool autoExclusive = choice->autoExclusive();
            if (group)
                group->setExclusive(false);
            // A button in a group follows the group's exclusivity, one without a group its own
            // autoExclusive, so both are lifted before it is unchecked.
            choice->setAutoExclusive(false);
            choice->setChecked(false);
            choice->setAutoExclusive(autoExclusive);
            if (group)
                group->setExclusive(true);
        }
        return false;
    }
    for (QRadioButton *choice : choices) {
        if (choice->text() == text) {
            choice->setChecked(true);
            return true;
        }
    }
    // The stored value becomes a choice of its own, after the others, and is chosen.
    auto *stored = new QRadioButton(text, m_editor);
    // In the same group, choosing another button unchecks this one.
    if (QButtonGroup *group = choices.first()->group())
        group->addButton(stored);
    if (QLayout *layout = m_editor->layout())
        layout->addWidget(stored);
    // A button added to a box already on screen is shown with it at once.
    stored->show();
    stored->setChecked(true);
    m_storedChoiceButton = stored;
    return false;
}

bool ReadBackField::showInLineEdit(const QVariant &shown)
{
    auto *line = static_cast<QLineEdit *>(m_editor.data());
    const QString text = shown.toString();
    // A longer text would be cut by setText(), and the cut text would look like the stored one.
    if (text.size() <= line->maxLength()) {
        line->setText(text);
        return true;
    }
    // The field takes the stored text whole; what the user types stays within that length.
    line->setMaxLength(text.size());
    line->setText(text);
    return false;
}

// Saves the look first, then changes it. The note must not be empty, since isMarked() and unmark()
// tell a marked field by it.
void ReadBackField::mark(const QString &note)
{
    m_markNote = note;
    m_toolTipBefore = m_editor->toolTip();
    // Tells a palette set on the widget itself from one it inherits, so that unmark() can return
    // to inheriting.
    m_paletteWasSet = m_editor->testAttribute(Qt::WA_SetPalette);
    m_paletteBefore = m_editor->palette();
    QPalette palette = m_paletteBefore;
    palette.setColor(QPalette::Base, MarkColour);
    // Text fields paint their background with Base, button-like widgets with Button.
    palette.setColor(QPalette::Button, MarkColour);
    m_editor->setPalette(palette);
    m_editor->setToolTip(note);
    m_editor->setProperty(MarkProperty, note);
}

void ReadBackField::unmark()
{
    // An unmarked field has saved no look, and restoring one would wipe the editor's own tool tip.
    if (m_markNote.isEmpty() || !m_editor)
        return;
    m_markNote.clear();
    m_editor->setToolTip(m_toolTipBefore);
    if (m_paletteWasSet)
        m_editor->setPalette(m_paletteBefore);
    else
        m_editor->setPalette(QPalette());
    m_editor->setProperty(MarkProperty, QVariant());
    // Showing no value put the box into the partial state, which also made it tristate; without
    // this the user could tick it back to partial.
    if (auto *tick = qobject_cast<QCheckBox *>(m_editor.data()))
        tick->setTristate(false);
}

void ReadBackField::noteChange()
{
    // Later changes need nothing more, so changed() is emitted once in the life of a field.
    if (m_loading || m_changed)
        return;
    m_changed = true;
    unmark();
    emit changed();
}

// Runs before the box handles the input itself. With 2.5 stored in a whole-number box, the first
// Up sets 3 here and the box then steps to 4.
void ReadBackField::takeOverSpinBox()
{
    if (!m_spinShowsStored)
        return;
    m_spinShowsStored = false;
    auto *box = static_cast<QAbstractSpinBox *>(m_editor.data());
    // The stored value leaves the box: the user now gives one, from the nearest it holds.
    noteChange();
    box->setSpecialValueText(m_specialTextBefore);
    if (auto *whole = qobject_cast<QSpinBox *>(box))
        whole->setValue(int(m_spinNearest));
    else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(box))
        decimal->setValue(m_spinNearest);
    // With everything selected, a typed digit replaces the taken-over number instead of being
    // added to it.
    box->selectAll();
}

bool ReadBackField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && m_spinShowsStored) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!givesNoValue(static_cast<QKeyEvent *>(event)))
                takeOverSpinBox();
            break;
        case QEvent::Wheel:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::InputMethod:
            takeOverSpinBox();
            break;
        default:
            break;
        }
    }
    // The base class lets the event through, so the key or step that caused the takeover still
    // reaches the box.
    return QObject::eventFilter(watched, event);
}

bool ReadBackField::isStoredChoiceCurrent() const
{
    if (m_storedChoiceButton)
        return m_storedChoiceButton->isChecked();
    auto *choice = qobject_cast<QComboBox *>(m_editor.data());
    return choice && choice->currentIndex() >= 0
           && choice->itemData(choice->currentIndex(), StoredChoiceRole).toBool();
}

// Going back to the added choice gives the stored value in its own type, say the number 7 and not
// the text "7".
QVariant ReadBackField::value() const
{
    if (!m_changed || isStoredChoiceCurrent())
        return m_stored;
    return editorValue(m_editor);
}

QVariant ReadBackField::editorValue(const QWidget *editor)
{
    if (auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(editor))
        return text->toPlainText();
    if (auto *spin = qobject_cast<const QSpinBox *>(editor))
        return spin->value();
    if (auto *decimal = qobject_cast<const QDoubleSpinBox *>(editor))
        return decimal->value();
    if (auto *choice = qobject_cast<const QComboBox *>(editor))
        return choice->currentText();
    if (auto *tick = qobject_cast<const QCheckBox *>(editor))
        return tick->isChecked();
    if (auto *moment = qobject_cast<const QDateTimeEdit *>(editor))
        return moment->dateTime();
    if (auto *calendar = qobject_cast<const QCalendarWidget *>(editor))
        return calendar->selectedDate();
    if (QStringListModel *entries = listModel(editor))
        return entries->stringList();
    const QList<QRadioButton *> choices = radioChoices(editor);
    for (const QRadioButton *choice : choices) {
        if (choice->isChecked())
            return choice->text();
    }
    // An unknown widget gives an invalid value, a radio group with nothing chosen a null text.
    return choices.isEmpty() ? QVariant() : QVariant(QString());
}

} // namespace Kalvex
