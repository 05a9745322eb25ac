/*
 * Edits rich text in a text area with a tool bar. Control runs both ways: a tool bar action
 * changes the text or its format, and a move of the cursor or a change of format sets the buttons,
 * boxes and colour swatches to match. The tool bar's actions hang on signals that its user sets
 * off, so updating it from the text formats nothing in turn. Text comes in as plain text or HTML,
 * and goes out as HTML in which bare web and mail addresses have become links.
 */
#include "MRichTextEdit.h"

#include "FittedMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

// Resources of a static library must be registered by hand, outside any namespace.
static void registerRichTextEditorResources()
{
    Q_INIT_RESOURCE(MRichTextEditor);
}

namespace {

// Images wider or higher than this may be too large for the recipient of the text.
constexpr int LargeImageSide = 1000;
// Both ways of removing formatting show this size in the size box; textRemoveFormat also gives it
// to the text.
constexpr qreal RemovedFormatPointSize = 9;
// textStyle sets this family and fontChanged compares with it, so both must use the same name for
// monospace text to be recognised.
const QString MonospaceFamily = QStringLiteral("Monospace");

} // namespace

MRichTextEdit::MRichTextEdit(QWidget *parent)
    : QWidget(parent)
{
    // Comes before setupUi, so that whatever the form loads from the resource can be found.
    registerRichTextEditorResources();
    setupUi(this);
    connect(f_textedit, &QTextEdit::textChanged, this, &MRichTextEdit::textChanged);
    f_textedit->setTabStopDistance(40);
    f_undo->setShortcut(QKeySequence::Undo);
    f_redo->setShortcut(QKeySequence::Redo);
    f_cut->setShortcut(QKeySequence::Cut);
    f_copy->setShortcut(QKeySequence::Copy);
    f_paste->setShortcut(QKeySequence::Paste);

    // The style and list buttons take their state here; the two boxes are filled and set
    // afterwards.
    fontChanged(f_textedit->font());

    // The order must follow the Paragraph constants: fontChanged sets the box by them as indexes,
    // and textStyle reads the chosen index as one of them.
    paragraphItems << tr("Standard") << tr("Heading 1") << tr("Heading 2") << tr("Heading 3")
                   << tr("Heading 4") << tr("Monospace");
    f_paragraph->addItems(paragraphItems);
    f_paragraph->setCurrentIndex(ParagraphStandard);

    const QList<int> sizes = QFontDatabase::standardSizes();
    for (int size : sizes)
        f_fontsize->addItem(QString::number(size));
    // A size that is not among the entries gives -1, which leaves the box without a selection. A
    // font sized in pixels does so too, as its pointSize is -1.
    f_fontsize->setCurrentIndex(
        f_fontsize->findText(QString::number(QApplication::font().pointSize())));

    setSwatch(f_fgcolor, QApplication::palette().windowText().color());
    setSwatch(f_bgcolor, QApplication::palette().window().color());

    // The signals connected below report only changes, so the state at the start is set by hand:
    // nothing is selected yet, and undo and redo ask the document.
    f_cut->setEnabled(false);
    f_copy->setEnabled(false);
    f_undo->setEnabled(f_textedit->document()->isUndoAvailable());
    f_redo->setEnabled(f_textedit->document()->isRedoAvailable());

    auto *menu = new QMenu(this);
    QAction *removeAll = menu->addAction(tr("Remove all formatting"));
    QAction *removeFormat = menu->addAction(tr("Remove character formatting"));
    removeFormat->setShortcut(QKeySequence(QStringLiteral("CTRL+M")));
    QAction *source = menu->addAction(tr("Edit document source"));
    source->setShortcut(QKeySequence(QStringLiteral("CTRL+O")));
    f_menu->setMenu(menu);
    f_menu->setPopupMode(QToolButton::InstantPopup);
    // Adding the actions to the text area as well lets their shortcuts work without the menu being
    // open.
    f_textedit->addActions({removeAll, removeFormat, source});
    connect(removeAll, &QAction::triggered, this, &MRichTextEdit::textRemoveAllFormat);
    connect(removeFormat, &QAction::triggered, this, &MRichTextEdit::textRemoveFormat);
    connect(source, &QAction::triggered, this, &MRichTextEdit::textSource);

    connect(f_textedit, &QTextEdit::currentCharFormatChanged, this,
            &MRichTextEdit::slotCurrentCharFormatChanged);
    connect(f_textedit, &QTextEdit::cursorPositionChanged, this,
            &MRichTextEdit::slotCursorPositionChanged);
    // The signals activated, textActivated and clicked come from the user's choice and not from
    // setCurrentIndex or setChecked. That is what lets fontChanged and the slots update the tool
    // bar without formatting the text again.
    connect(f_paragraph, QOverload<int>::of(&QComboBox::activated), this,
            &MRichTextEdit::textStyle);
    connect(f_fontsize, &QComboBox::textActivated, this, &MRichTextEdit::textSize);
    connect(f_link, &QToolButton::clicked, this, &MRichTextEdit::textLink);
    connect(f_bold, &QToolButton::clicked, this, &MRichTextEdit::textBold);
    connect(f_italic, &QToolButton::clicked, this, &MRichTextEdit::textItalic);
    connect(f_underline, &QToolButton::clicked, this, &MRichTextEdit::textUnderline);
    connect(f_strikeout, &QToolButton::clicked, this, &MRichTextEdit::textStrikeout);
    connect(f_list_bullet, &QToolButton::clicked, this, &MRichTextEdit::listBullet);
    connect(f_list_ordered, &QToolButton::clicked, this, &MRichTextEdit::listOrdered);
    connect(f_indent_inc, &QToolButton::clicked, this, &MRichTextEdit::increaseIndentation);
    connect(f_indent_dec, &QToolButton::clicked, this, &MRichTextEdit::decreaseIndentation);
    connect(f_fgcolor, &QToolButton::clicked, this, &MRichTextEdit::textFgColor);
    connect(f_bgcolor, &QToolButton::clicked, this, &MRichTextEdit::textBgColor);
    connect(f_image, &QToolButton::clicked, this, &MRichTextEdit::insertImage);
    connect(f_undo, &QToolButton::clicked, f_textedit, &QTextEdit::undo);
    connect(f_redo, &QToolButton::clicked, f_textedit, &QTextEdit::redo);
    connect(f_cut, &QToolButton::clicked, f_textedit, &QTextEdit::cut);
    connect(f_copy, &QToolButton::clicked, f_textedit, &QTextEdit::copy);
    connect(f_paste, &QToolButton::clicked, f_textedit, &QTextEdit::paste);
    // These two belong to the document object, not to the text area. setHtml and setPlainText keep
    // that object, but giving the text area another document would need them connected again.
    connect(f_textedit->document(), &QTextDocument::undoAvailable, f_undo, &QWidget::setEnabled);
    connect(f_textedit->document(), &QTextDocument::redoAvailable, f_redo, &QWidget::setEnabled);
    connect(f_textedit, &QTextEdit::copyAvailable, f_cut, &QWidget::setEnabled);
    connect(f_textedit, &QTextEdit::copyAvailable, f_copy, &QWidget::setEnabled);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &MRichTextEdit::slotClipboardDataChanged);
}

// Each pattern captures what stands before an address as its first group and the address as its
// second. The replacement puts the first back unchanged, so the tag or white space that led to the
// match is not lost.
QString MRichTextEdit::linkAddresses(const QString &html)
{
    // An address counts when it follows a white-space character, or a tag other than an
    // anchor's start tag (optionally followed by a span start tag).
    static const QRegularExpression email(QStringLiteral(
        "(<[^a][^>]+>(?:<span[^>]+>)?|\\s)([a-zA-Z\\d]+@[a-zA-Z\\d]+\\.[a-zA-Z]+)"));
    // The address ends before white space, a quote or an angle bracket, so a tag that follows it
    // stays out of the link.
    static const QRegularExpression web(QStringLiteral(
        "(<[^a][^>]+>(?:<span[^>]+>)?|\\s)((?:http|https|ftp|file)://[^\\s'\"<>]+)"));
    // Matches across line breaks from the start of the document up to its body tag, so the
    // document type and the head with its styles are dropped. The body tag's own attributes stay.
    static const QRegularExpression head(QStringLiteral(".*<body"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QString linked = html;
    linked.replace(email, QStringLiteral("\\1<a href=\"mailto:\\2\">\\2</a>"));
    linked.replace(web, QStringLiteral("\\1<a href=\"\\2\">\\2</a>"));
    linked.replace(head, QStringLiteral("<html><body"));
    return linked;
}

// The links are added to the returned copy only; the document being edited keeps its addresses as
// they were typed.
QString MRichTextEdit::toHtml() const
{
    return linkAddresses(f_textedit->toHtml());
}

// The first character alone decides: "<b>x</b>" is read as HTML, while the same text after a
// leading space, or an empty text, is taken as plain.
void MRichTextEdit::setText(const QString &text)
{
    if (!text.isEmpty() && text.at(0) == QLatin1Char('<'))
        setHtml(text);
    else
        setPlainText(text);
}

void MRichTextEdit::appendHtml(const QString &html)
{
    // A cursor of its own leaves the text area's visible cursor where it is.
    QTextCursor cursor(f_textedit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(html);
}

// Unlike appendHtml, this inserts at the visible cursor and replaces what is selected there.
void MRichTextEdit::insertHtml(const QString &html)
{
    f_textedit->insertHtml(html);
}

void MRichTextEdit::hideAttachments()
{
    labelAttachments->hide();
    toolButtonAddAttachment->hide();
}

// Passes focus on to the text area, so that code or a tab order that focuses the whole editor lets
// the user type at once.
void MRichTextEdit::focusInEvent(QFocusEvent *)
{
    f_textedit->setFocus(Qt::TabFocusReason);
}

// Changes only the properties that are set in the given format, so making text bold leaves its
// size and colour alone. Without a selection the word under the cursor is formatted; it is
// selected on a copy of the cursor, so the user sees no selection appear.
void MRichTextEdit::mergeFormatOnWordOrSelection(const QTextCharFormat &format)
{
    QTextCursor cursor = f_textedit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Carries the format over to what is typed next, also where the cursor touches no word. Focus
    // then goes back from the tool bar to the text.
    f_textedit->mergeCurrentCharFormat(format);
    f_textedit->setFocus(Qt::TabFocusReason);
}

void MRichTextEdit::textBold()
{
    QTextCharFormat format;
    // A checkable button has already switched when clicked arrives, so isChecked is the state
    // wanted. Normal weight is set explicitly because a merge cannot take bold away by leaving it
    // out.
    format.setFontWeight(f_bold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormatOnWordOrSelection(format);
}

void MRichTextEdit::textUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(f_underline->isChecked());
    mergeFormatOnWordOrSelection(format);
}

void MRichTextEdit::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(f_italic->isChecked());
    mergeFormatOnWordOrSelection(format);
}

void MRichTextEdit::textStrikeout()
{
    QTextCharFormat format;
    format.setFontStrikeOut(f_strikeout->isChecked());
    mergeFormatOnWordOrSelection(format);
}

void MRichTextEdit::textSize(const QString &pointSize)
{
    const qreal size = pointSize.toDouble();
    // Text that is no number converts to 0 and is ignored like a size of 0; "10.5" is accepted.
    if (size <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    mergeFormatOnWordOrSelection(format);
}

void MRichTextEdit::textLink(bool checked)
{
    bool linked = false;
    QTextCharFormat format;
    if (checked) {
        bool accepted = false;
        const QString target = QInputDialog::getText(
            this, tr("Create a link"), tr("Link URL:"), QLineEdit::Normal,
            f_textedit->currentCharFormat().anchorHref(), &accepted);
        if (accepted) {
            format.setAnchor(true);
            format.setAnchorHref(target);
            format.setForeground(QBrush(palette().color(QPalette::Link)));
            format.setFontUnderline(true);
            linked = true;
        }
    }
    // Reached when the button was switched off and also when the dialog was cancelled. As the
    // format is merged, the link's colour and underline have to be overwritten with plain values,
    // which also replaces a colour or underline the text had of its own.
    if (!linked) {
        format.setAnchor(false);
        format.setForeground(QBrush(palette().color(QPalette::Text)));
        format.setFontUnderline(false);
    }
    mergeFormatOnWordOrSelection(format);
}

// Works on characters, not on a heading level of the paragraph: with a selection only the selected
// text changes, without one the whole paragraph does. The edit block makes the reset and the new
// format a single undo step.
void MRichTextEdit::textStyle(int index)
{
    QTextCursor cursor = f_textedit->textCursor();
    cursor.beginEditBlock();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::BlockUnderCursor);
    // The empty format wipes the old one first, so nothing of an earlier style, such as a
    // heading's italics, remains. For Standard, or an index without a case, this is the whole
    // effect.
    QTextCharFormat format;
    cursor.setCharFormat(format);
    f_textedit->setCurrentCharFormat(format);

    switch (index) {
    case ParagraphHeading1:
        format.setFontPointSize(fontSizeH1);
        format.setFontWeight(QFont::Bold);
        break;
    case ParagraphHeading2:
        format.setFontPointSize(fontSizeH2);
        format.setFontWeight(QFont::Bold);
        format.setFontItalic(true);
        break;
    case ParagraphHeading3:
        format.setFontPointSize(fontSizeH3);
        format.setFontWeight(QFont::Bold);
        break;
    case ParagraphHeading4:
        format.setFontPointSize(fontSizeH4);
        format.setFontWeight(QFont::Bold);
        format.setFontItalic(true);
        break;
    case ParagraphMonospace:
        // Read after the reset above, so it holds nothing of the style the text had before.
        format = cursor.charFormat();
        format.setFontFamily(MonospaceFamily);
        format.setFontStyleHint(QFont::Monospace, QFont::PreferDefault);
        format.setFontFixedPitch(true);
        break;
    default:
        break;
    }
    cursor.setCharFormat(format);
    f_textedit->setCurrentCharFormat(format);
    cursor.endEditBlock();
}

// A cancelled colour dialog returns an invalid colour. That removes the colour from the text and
// sets the swatch back to the palette's.
void MRichTextEdit::changeColour(bool foreground)
{
    const QColor initial =
        foreground ? f_textedit->textColor() : f_textedit->textBackgroundColor();
    const QColor colour = QColorDialog::getColor(initial, this);
    QTextCursor cursor = f_textedit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    // The format is read, changed and set whole, because a merge could not remove a colour. The
    // whole selection therefore takes on the one format read at the cursor.
    QTextCharFormat format = cursor.charFormat();
    if (foreground) {
        if (colour.isValid())
            format.setForeground(colour);
        else
            format.clearForeground();
    } else {
        if (colour.isValid())
            format.setBackground(colour);
        else
            format.clearBackground();
    }
    cursor.setCharFormat(format);
    f_textedit->setCurrentCharFormat(format);
    const QPalette &palette = QApplication::palette();
    if (foreground)
        setSwatch(f_fgcolor, colour.isValid() ? colour : palette.windowText().color());
    else
        setSwatch(f_bgcolor, colour.isValid() ? colour : palette.window().color());
}

void MRichTextEdit::textFgColor()
{
    changeColour(true);
}

void MRichTextEdit::textBgColor()
{
    changeColour(false);
}

void MRichTextEdit::setSwatch(QToolButton *button, const QColor &colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    button->setIcon(swatch);
}

// Writes plain values over weight, underline, strikeout, italics and size, since merging an empty
// format would change nothing. Colours, links and the font family are not set here and stay.
void MRichTextEdit::textRemoveFormat()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Normal);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    format.setFontItalic(false);
    format.setFontPointSize(RemovedFormatPointSize);
    for (QToolButton *button : {f_bold, f_underline, f_italic, f_strikeout})
        button->setChecked(false);
    mergeFormatOnWordOrSelection(format);
    // The size prints as "9", without decimals, in the form the box's entries have.
    f_fontsize->setCurrentText(QString::number(RemovedFormatPointSize));
}

void MRichTextEdit::textRemoveAllFormat()
{
    // Neither the current format (an image's, when the cursor follows one) nor the images'
    // placeholder characters may carry over into the plain text.
    QString plain = f_textedit->toPlainText();
    plain.remove(QChar::ObjectReplacementCharacter);
    f_textedit->setCurrentCharFormat(QTextCharFormat());
    // Replacing the text this way also clears the undo history, so the removal cannot be undone.
    f_textedit->setPlainText(plain);
    // After the new document's format has updated the tool bar.
    for (QToolButton *button : {f_bold, f_underline, f_italic, f_strikeout})
        button->setChecked(false);
    f_fontsize->setCurrentText(QString::number(RemovedFormatPointSize));
}

void MRichTextEdit::list(bool checked, QTextListFormat::Style style)
{
    QTextCursor cursor = f_textedit->textCursor();
    cursor.beginEditBlock();
    if (checked) {
        QTextListFormat format;
        // Starting from the present list's format keeps its other properties: a numbered list at
        // indent 2 that becomes a bullet list stays at indent 2.
        if (QTextList *current = cursor.currentList())
            format = current->format();
        format.setStyle(style);
        cursor.createList(format);
    } else {
        // A fresh block format keeps only the indent; it no longer belongs to the list.
        QTextBlockFormat format;
        format.setIndent(cursor.blockFormat().indent());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// The two list buttons exclude each other. Switching the other one off by setChecked emits no
// clicked, so its own slot does not run and undo the new list.
void MRichTextEdit::listBullet(bool checked)
{
    if (checked)
        f_list_ordered->setChecked(false);
    list(checked, QTextListFormat::ListDisc);
}

void MRichTextEdit::listOrdered(bool checked)
{
    if (checked)
        f_list_bullet->setChecked(false);
    list(checked, QTextListFormat::ListDecimal);
}

// A result below 0 is dropped: at indent 0 a delta of -1 gives -1, and the paragraph stays as it
// is.
void MRichTextEdit::indent(int delta)
{
    QTextCursor cursor = f_textedit->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat format = cursor.blockFormat();
    const int indent = format.indent() + delta;
    if (indent >= 0) {
        format.setIndent(indent);
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void MRichTextEdit::increaseIndentation()
{
    indent(1);
}

void MRichTextEdit::decreaseIndentation()
{
    indent(-1);
}

// Sets the tool bar from a font, and the list buttons from the cursor's list. The constructor
// calls it once for the starting font, later slotCurrentCharFormatChanged does.
void MRichTextEdit::fontChanged(const QFont &font)
{
    f_fontsize->setCurrentIndex(f_fontsize->findText(QString::number(font.pointSize())));
    // Weights between medium and bold, such as demi-bold, show as bold too.
    f_bold->setChecked(font.weight() > QFont::Medium);
    f_italic->setChecked(font.style() != QFont::StyleNormal);
    f_underline->setChecked(font.underline());
    f_strikeout->setChecked(font.strikeOut());

    // The point size alone marks a heading, so text given the size fontSizeH1 in the size box
    // shows as Heading 1 even if it is not bold. Monospace is tested last, and needs fixed pitch
    // as well as the family.
    int style = ParagraphStandard;
    if (font.pointSize() == fontSizeH1)
        style = ParagraphHeading1;
    else if (font.pointSize() == fontSizeH2)
        style = ParagraphHeading2;
    else if (font.pointSize() == fontSizeH3)
        style = ParagraphHeading3;
    else if (font.pointSize() == fontSizeH4)
        style = ParagraphHeading4;
    else if (font.fixedPitch() && font.family() == MonospaceFamily)
        style = ParagraphMonospace;
    f_paragraph->setCurrentIndex(style);
    setListButtons(f_textedit->textCursor().currentList());
}

void MRichTextEdit::setListButtons(const QTextList *list)
{
    // No list, or a list of another style, leaves both buttons unchecked.
    const QTextListFormat::Style style =
        list ? list->format().style() : QTextListFormat::ListStyleUndefined;
    f_list_bullet->setChecked(style == QTextListFormat::ListDisc);
    f_list_ordered->setChecked(style == QTextListFormat::ListDecimal);
}

void MRichTextEdit::slotCurrentCharFormatChanged(const QTextCharFormat &format)
{
    fontChanged(format.font());
    const QPalette &palette = QApplication::palette();
    // A format without a colour of its own has an empty brush, which is not opaque, so the swatch
    // shows the palette's colour instead. A partly transparent colour is treated the same way.
    setSwatch(f_bgcolor, format.background().isOpaque() ? format.background().color()
                                                         : palette.window().color());
    setSwatch(f_fgcolor, format.foreground().isOpaque() ? format.foreground().color()
                                                         : palette.windowText().color());
    f_link->setChecked(format.isAnchor());
}

// Runs on each move of the cursor, but touches the buttons only when the list style under it may
// differ: moving within one list, or from one list to another of the same style, returns early.
void MRichTextEdit::slotCursorPositionChanged()
{
    QTextList *list = f_textedit->textCursor().currentList();
    if (list == lastBlockList.data())
        return;
    if (list && lastBlockList && list->format().style() == lastBlockList->format().style())
        return;
    lastBlockList = list;
    setListButtons(list);
}

// Only text enables the button, so a clipboard holding just an image disables it. Without any
// clipboard data the button keeps its state.
void MRichTextEdit::slotClipboardDataChanged()
{
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        f_paste->setEnabled(data->hasText());
}

void MRichTextEdit::insertImage()
{
    const QString folder =
        QSettings().value(QStringLiteral("general/filedialog-path")).toString();
    const QString filter = tr("Common Graphics (*.png *.jpg *.jpeg *.gif);;")
        + tr("Portable Network Graphics (PNG) (*.png);;") + tr("JPEG (*.jpg *.jpeg);;")
        + tr("Graphics Interchange Format (*.gif);;") + tr("All Files (*)");
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Select an image"), folder, filter);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    QImageReader reader(file);
    // Goes by the file's content instead of its name, so a PNG named as a JPEG can still be read.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // A side of exactly 1000 passes without a word and 1001 brings the warning, after which the
    // image is inserted all the same.
    if (image.width() > LargeImageSide || image.height() > LargeImageSide) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("Large Resolution"),
                                          tr("The resolution of this image is %1x%2.  This may be too large "
                                             "to be viewed by the recipient.  Consider making it smaller, "
                                             "but I will allow you to proceed anyway.")
                                              .arg(image.width())
                                              .arg(image.height()));
    }
    // The format name comes from the file name: "photo.png" hands over "PNG".
    f_textedit->dropImage(image, QFileInfo(file).suffix().toUpper());
}

// The dialog is modal and lives on the stack. It owns the source editor, whose text can therefore
// still be read after exec returns.
void MRichTextEdit::textSource()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Document source"));
    dialog.setMinimumWidth(400);
    dialog.setMinimumHeight(600);
    auto *source = new QPlainTextEdit(&dialog);
    // Takes the text area's own HTML and not this class's toHtml, so the links made for output do
    // not get into the document.
    source->setPlainText(f_textedit->toHtml());
    auto *layout = new QGridLayout(&dialog);
    layout->addWidget(source, 0, 0, 1, 1);
    dialog.exec();
    // However the dialog was closed, the edited source becomes the document.
    f_textedit->setHtml(source->toPlainText());
}
