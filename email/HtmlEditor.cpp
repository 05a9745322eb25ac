/*
 * Edits HTML in a web engine page whose root element is made editable after each load, with
 * buttons and combo boxes around it. A command goes from a form action to a slot and on to the
 * page as a document.execCommand() script, or straight to the page's own action for undo, the
 * clipboard and the basic styles. Loading and reading are asynchronous: setHtml() marks a load as
 * running, onLoadFinished() ends it, and readHtml() waits in a local event loop until the page has
 * answered or the time is up. Attachments are kept as one button each, mapped to the file's path.
 */
#include "HtmlEditor.h"
#include "ui_HtmlEditor.h"
#include "ui_HtmlEditorInsertHtml.h"

#include "DesktopOpener.h"
#include "FittedMessageBox.h"
#include "Highlighter.h"
#include "UrlMaker.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

using Kalvex::FittedMessageBox;

// The whole time one readHtml() call may wait, for a running load and for the page's answer
// together. It is not const, so a new value counts from the next call on.
int HtmlEditor::toHtmlTimeoutMs = 5000;

namespace {
// The attribute the editing engine puts on an editable document's root.
const char *const EditingStyle =
    " style=\"word-wrap: break-word; -webkit-nbsp-mode: space; -webkit-line-break: after-white-space; \"";

// The editor's own scripts run apart from the page's: page scripts are switched off, so
// content loaded into the editor can never run code of its own.
const quint32 EditorWorld = QWebEngineScript::ApplicationWorld;

// Turns text into a quoted JavaScript string, so that it reaches a script as data and cannot end
// the string early. The line breaks, U+2028 and U+2029 among them, are escaped because a raw one
// may not stand inside such a string. Each character is handled once, so added backslashes are not
// escaped again: a"b becomes "a\"b".
QString stringLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '\\': literal += QLatin1String("\\\\"); break;
        case '"': literal += QLatin1String("\\\""); break;
        case '\n': literal += QLatin1String("\\n"); break;
        case '\r': literal += QLatin1String("\\r"); break;
        case 0x2028: literal += QLatin1String("\\u2028"); break;
        case 0x2029: literal += QLatin1String("\\u2029"); break;
        default: literal += ch;
        }
    }
    literal += QLatin1Char('"');
    return literal;
}
} // namespace

HtmlEditor::HtmlEditor(QWidget *parent) : QWidget(parent), ui(new Ui::HtmlEditor)
{
    ui->setupUi(this);
    const struct {
        QToolButton *button;
        QAction *action;
    } buttons[] = {
        {ui->toolButtonBold, ui->actionFormatBold},
        {ui->toolButtonItalics, ui->actionFormatItalic},
        {ui->toolButtonUnderline, ui->actionFormatUnderline},
        {ui->toolButtonStrikethrough, ui->actionFormatStrikethrough},
        {ui->toolButtonAlignLeft, ui->actionFormatAlignLeft},
        {ui->toolButtonAlignCenter, ui->actionFormatAlignCenter},
        {ui->toolButtonAlignRight, ui->actionFormatAlignRight},
        {ui->toolButtonAlignJustify, ui->actionFormatAlignJustify},
        {ui->toolButtonDecreaseIndent, ui->actionFormatDecreaseIndent},
        {ui->toolButtonIncreaseIndent, ui->actionFormatIncreaseIndent},
        {ui->toolButtonBulletList, ui->actionFormatBulletedList},
        {ui->toolButtonNumberedList, ui->actionFormatNumberedList},
        {ui->toolButtonInsertImage, ui->actionInsertImage},
        {ui->toolButtonInsertHtml, ui->actionInsertHtml},
        {ui->toolButtonCreateLink, ui->actionCreateLink},
        {ui->toolButtonUndo, ui->actionEditUndo},
        {ui->toolButtonRedo, ui->actionEditRedo},
        {ui->toolButtonCut, ui->actionEditCut},
        {ui->toolButtonCopy, ui->actionEditCopy},
        {ui->toolButtonPaste, ui->actionEditPaste},
        {ui->toolButtonFontColour, ui->actionFormatTextColor},
        {ui->toolButtonBackgroundColour, ui->actionFormatBackgroundColor},
        {ui->toolButtonAddAttachment, ui->actionAttach},
    };
    // The button takes its text, icon and enabled state from the action and triggers it when
    // clicked, so the code below connects and updates the actions alone.
    for (const auto &pair : buttons)
        pair.button->setDefaultAction(pair.action);

    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &HtmlEditor::changeTab);
    resize(600, 600);
    sourceHighlighter = new Highlighter(ui->plainTextEdit->document());

    connect(ui->actionInsertImage, &QAction::triggered, this, &HtmlEditor::insertImage);
    connect(ui->actionCreateLink, &QAction::triggered, this, &HtmlEditor::createLink);
    connect(ui->actionInsertHtml, &QAction::triggered, this, &HtmlEditor::insertHtml);

    QWebEngineSettings *settings = ui->webView->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // Connected before the first setHtml() below: without this slot the loading flag would stay
    // set and the page would not become editable.
    connect(ui->webView->page(), &QWebEnginePage::loadFinished, this, &HtmlEditor::onLoadFinished);

    bindPageAction(ui->actionEditUndo, QWebEnginePage::Undo);
    bindPageAction(ui->actionEditRedo, QWebEnginePage::Redo);
    bindPageAction(ui->actionEditCut, QWebEnginePage::Cut);
    bindPageAction(ui->actionEditCopy, QWebEnginePage::Copy);
    bindPageAction(ui->actionEditPaste, QWebEnginePage::Paste);
    bindPageAction(ui->actionFormatBold, QWebEnginePage::ToggleBold);
    bindPageAction(ui->actionFormatItalic, QWebEnginePage::ToggleItalic);
    bindPageAction(ui->actionFormatUnderline, QWebEnginePage::ToggleUnderline);

    connect(ui->actionFormatTextColor, &QAction::triggered, this, &HtmlEditor::formatTextColor);
    connect(ui->actionFormatBackgroundColor, &QAction::triggered, this, &HtmlEditor::formatBackgroundColor);
    // The activated signal comes from a choice by the user, not from a change in code, so filling
    // the boxes further down sends no command to the page.
    connect(ui->fontComboBox, QOverload<const QString &>::of(&QComboBox::activated), this,
            &HtmlEditor::setFontFamily);
    connect(ui->comboBoxSize, QOverload<const QString &>::of(&QComboBox::activated), this,
            &HtmlEditor::setTextSize);
    connect(ui->comboBoxFormats, QOverload<const QString &>::of(&QComboBox::activated), this,
            &HtmlEditor::setTextFormat);
    connect(ui->actionAttach, &QAction::triggered, this, &HtmlEditor::attachFile);
    connect(ui->actionFormatStrikethrough, &QAction::triggered, this, &HtmlEditor::formatStrikeThrough);
    connect(ui->actionFormatAlignLeft, &QAction::triggered, this, &HtmlEditor::formatAlignLeft);
    connect(ui->actionFormatAlignCenter, &QAction::triggered, this, &HtmlEditor::formatAlignCenter);
    connect(ui->actionFormatAlignRight, &QAction::triggered, this, &HtmlEditor::formatAlignRight);
    connect(ui->actionFormatAlignJustify, &QAction::triggered, this, &HtmlEditor::formatAlignJustify);
    connect(ui->actionFormatDecreaseIndent, &QAction::triggered, this, &HtmlEditor::formatDecreaseIndent);
    connect(ui->actionFormatIncreaseIndent, &QAction::triggered, this, &HtmlEditor::formatIncreaseIndent);
    connect(ui->actionFormatNumberedList, &QAction::triggered, this, &HtmlEditor::formatNumberedList);
    connect(ui->actionFormatBulletedList, &QAction::triggered, this, &HtmlEditor::formatBulletedList);
    connect(ui->webView->page(), &QWebEnginePage::selectionChanged, this, &HtmlEditor::adjustActions);

    ui->webView->setFocus();
    // "[*]" is Qt's place for the modified mark; setWindowModified() shows or hides the asterisk
    // there.
    setWindowTitle(tr("[*]"));

    setHtml(QStringLiteral("<p></p>"));
    ui->webView->setFocus();
    setWindowModified(false);

    // A left click in the middle of the view, at the size it has now. The events are delivered
    // once the event loop runs, and postEvent() takes ownership of them, so they must be on the
    // heap and are not deleted here.
    const QPoint centre(ui->webView->width() / 2, ui->webView->height() / 2);
    QCoreApplication::postEvent(ui->webView, new QMouseEvent(QEvent::MouseButtonPress, centre, Qt::LeftButton,
                                                             Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(ui->webView, new QMouseEvent(QEvent::MouseButtonRelease, centre, Qt::LeftButton,
                                                             Qt::LeftButton, Qt::NoModifier));

    // The order matters: a size's position in this list is the number sent with the fontSize
    // command, so "medium" sends 3.
    sizes = QStringList{QStringLiteral("xx-small"), QStringLiteral("x-small"), QStringLiteral("small"),
                        QStringLiteral("medium"),   QStringLiteral("large"),   QStringLiteral("x-large"),
                        QStringLiteral("xx-large")};
    ui->comboBoxSize->addItems(sizes);
    // Runs parallel to the tags in setTextFormat(): a new entry needs its tag at the same position
    // there. The texts are translated, so they are matched by position and never sent to the page.
    formats = QStringList{tr("Paragraph"), tr("Heading 1"), tr("Heading 2"), tr("Heading 3"), tr("Heading 4"),
                          tr("Heading 5"), tr("Heading 6"), tr("Preformatted"), tr("Address")};
    ui->comboBoxFormats->addItems(formats);

    adjustActions();
    setWindowModified(false);
}

HtmlEditor::~HtmlEditor()
{
    // The highlighter goes while its document still exists, since the child widgets are destroyed
    // only after this body. The two ui objects are plain structs without a parent, so they are
    // deleted by hand; the insert dialog itself is a child of this widget.
    delete sourceHighlighter;
    delete insertHtmlForm;
    delete ui;
}

QWebEngineView *HtmlEditor::webView() const
{
    return ui->webView;
}

void HtmlEditor::bindPageAction(QAction *formAction, int pageAction)
{
    // The link runs both ways: the form's action triggers the page's, and a change in the page's
    // action brings the form back in step through adjustActions().
    QAction *action = ui->webView->pageAction(static_cast<QWebEnginePage::WebAction>(pageAction));
    connect(formAction, &QAction::triggered, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &HtmlEditor::adjustActions);
}

void HtmlEditor::setHtml(const QString &html)
{
    // Set before the load starts, because setHtml() of the view returns before the document is
    // there. Until onLoadFinished() clears the flag, readHtml() waits instead of reading the
    // document that is being replaced.
    loading = true;
    ui->webView->setHtml(html, QUrl());
}

void HtmlEditor::onLoadFinished(bool ok)
{
    // Every loaded document is made editable, once it is there to be edited.
    loading = false;
    // The setting belongs to the document, so each load needs it again. The flag above is cleared
    // before the signal below goes out, because readHtml() wakes on that signal and then tests the
    // flag.
    ui->webView->page()->runJavaScript(QStringLiteral("document.documentElement.contentEditable = true"),
                                       EditorWorld);
    emit htmlLoaded(ok);
}

void HtmlEditor::runScript(const QString &script)
{
    // Returns before the script has run, and its result is dropped, so a command that fails in the
    // page goes unnoticed here.
    ui->webView->page()->runJavaScript(script, EditorWorld);
}

QString HtmlEditor::commandScript(const QString &command, const QString &argument)
{
    // Only the argument is escaped; the command goes in as it stands and must be a fixed word. The
    // two-argument arg() fills both marks in one pass, so a "%2" in the user's text stays as
    // typed.
    return QStringLiteral("document.execCommand(\"%1\", false, %2)").arg(command, stringLiteral(argument));
}

void HtmlEditor::execCommand(const QString &command)
{
    // For commands that take no value, such as "indent": the script passes null.
    runScript(QStringLiteral("document.execCommand(\"%1\", false, null)").arg(command));
}

void HtmlEditor::execCommand(const QString &command, const QString &argument)
{
    runScript(commandScript(command, argument));
}

QString HtmlEditor::withoutEditingStyle(const QString &html)
{
    QString result = html;
    // Only this exact text is removed, wherever it stands in the document; a style attribute that
    // differs in one character stays.
    result.remove(QLatin1String(EditingStyle), Qt::CaseSensitive);
    return result;
}

QString HtmlEditor::toHtml()
{
    QString html;
    // An empty result can mean an empty answer or a time-out. A caller that must tell them apart
    // uses readHtml().
    return readHtml(&html) ? html : QString();
}

bool HtmlEditor::readHtml(QString *html)
{
    // Cleared first, so a false return leaves an empty text and not an old one.
    html->clear();
    // Shared with the callback, which may come after a time-out has given up on it.
    struct Wait {
        QString html;
        bool done = false;
        QEventLoop *loop = nullptr;
    };
    auto wait = std::make_shared<Wait>();
    // The local loop keeps the window working during the wait, so other slots of this widget can
    // run before this method returns.
    QEventLoop loop;
    wait->loop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Started once for both waits: with 5000 ms, a load that takes 2000 ms leaves 3000 ms for the
    // page's answer.
    timer.start(toHtmlTimeoutMs);

    if (loading) {
        const QMetaObject::Connection loaded =
            connect(this, &HtmlEditor::htmlLoaded, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(loaded);
    }
    // After a time-out the timer is no longer active. Asking the page then would enter a loop that
    // nothing but the answer could end.
    if (!loading && timer.isActive()) {
        ui->webView->page()->toHtml([wait](const QString &html) {
            wait->html = html;
            wait->done = true;
            if (wait->loop)
                wait->loop->quit();
        });
        // If the answer has already come, its quit() had no running loop to end, and entering the
        // loop now would wait for the timer.
        if (!wait->done)
            loop.exec();
    }
    // The loop lives on this stack frame. A late answer finds null here and writes only to the
    // shared Wait, which the callback keeps alive.
    wait->loop = nullptr;
    if (!wait->done) {
        // Neither an empty e-mail nor the text from before the user's edits goes out because
        // the page was slow: the caller tells the user.
        qWarning().noquote() << "HtmlEditor::readHtml: the page did not answer in time";
        return false;
    }
    *html = withoutEditingStyle(wait->html);
    return true;
}

void HtmlEditor::hideAttachments()
{
    // Takes away only the means to add an attachment by hand: addAttachment() still works, and
    // buttons already there stay.
    ui->labelAttachments->hide();
    ui->toolButtonAddAttachment->hide();
}

void HtmlEditor::closeEvent(QCloseEvent *event)
{
    // The editor closes without asking about unsaved changes; a caller that wants the question
    // must ask it before closing.
    event->accept();
}

void HtmlEditor::editSelectAll()
{
    ui->webView->pageAction(QWebEnginePage::SelectAll)->trigger();
}

// formatBlock changes the block that holds the caret or selection into the named element. The tags
// are those that setTextFormat() picks by position.
void HtmlEditor::styleParagraph() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("p")); }
void HtmlEditor::styleHeading1() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("h1")); }
void HtmlEditor::styleHeading2() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("h2")); }
void HtmlEditor::styleHeading3() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("h3")); }
void HtmlEditor::styleHeading4() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("h4")); }
void HtmlEditor::styleHeading5() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("h5")); }
void HtmlEditor::styleHeading6() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("h6")); }
void HtmlEditor::stylePreformatted() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("pre")); }
void HtmlEditor::styleAddress() { execCommand(QStringLiteral("formatBlock"), QStringLiteral("address")); }
void HtmlEditor::formatStrikeThrough() { execCommand(QStringLiteral("strikeThrough")); }
void HtmlEditor::formatAlignLeft() { execCommand(QStringLiteral("justifyLeft")); }
void HtmlEditor::formatAlignCenter() { execCommand(QStringLiteral("justifyCenter")); }
void HtmlEditor::formatAlignRight() { execCommand(QStringLiteral("justifyRight")); }
void HtmlEditor::formatAlignJustify() { execCommand(QStringLiteral("justifyFull")); }
void HtmlEditor::formatIncreaseIndent() { execCommand(QStringLiteral("indent")); }
void HtmlEditor::formatDecreaseIndent() { execCommand(QStringLiteral("outdent")); }
void HtmlEditor::formatNumberedList() { execCommand(QStringLiteral("insertOrderedList")); }
void HtmlEditor::formatBulletedList() { execCommand(QStringLiteral("insertUnorderedList")); }

void HtmlEditor::formatFontName()
{
    const QStringList families = QFontDatabase().families();
    bool ok = false;
    // The list is not editable, so an accepted answer is one of the installed families.
    const QString family = QInputDialog::getItem(this, tr("Font"), tr("Select font:"), families, 0, false, &ok);
    if (ok)
        execCommand(QStringLiteral("fontName"), family);
}

void HtmlEditor::formatFontSize()
{
    bool ok = false;
    // Opens with "medium" selected, position 3. The answer comes from the same list, so its
    // position is found again below.
    const QString size = QInputDialog::getItem(this, tr("Font Size"), tr("Select font size:"), sizes,
                                               sizes.indexOf(QStringLiteral("medium")), false, &ok);
    if (ok)
        execCommand(QStringLiteral("fontSize"), QString::number(sizes.indexOf(size)));
}

void HtmlEditor::setFontFamily(const QString &family)
{
    execCommand(QStringLiteral("fontName"), family);
}

void HtmlEditor::setTextSize(const QString &size)
{
    // A text that is not in the list gives -1 and sends nothing.
    const int position = sizes.indexOf(size);
    if (position >= 0)
        execCommand(QStringLiteral("fontSize"), QString::number(position));
}

void HtmlEditor::setTextFormat(const QString &format)
{
    // One tag for each entry of formats, in the same order: "Heading 2" is at position 2 in both
    // and sends "h2".
    static const QStringList tags{QStringLiteral("p"),  QStringLiteral("h1"), QStringLiteral("h2"),
                                  QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"),
                                  QStringLiteral("h6"), QStringLiteral("pre"), QStringLiteral("address")};
    const int position = formats.indexOf(format);
    if (position >= 0)
        execCommand(QStringLiteral("formatBlock"), tags.at(position));
}

void HtmlEditor::formatTextColor()
{
    // A cancelled dialog returns an invalid colour, and the page is left alone. name() gives the
    // "#rrggbb" form, so black is sent as "#000000".
    const QColor colour = QColorDialog::getColor(Qt::black, this);
    if (colour.isValid())
        execCommand(QStringLiteral("foreColor"), colour.name());
}

void HtmlEditor::formatBackgroundColor()
{
    const QColor colour = QColorDialog::getColor(Qt::white, this);
    if (colour.isValid())
        execCommand(QStringLiteral("hiliteColor"), colour.name());
}

void HtmlEditor::insertImage()
{
    const QString filters = tr("Common Graphics (*.png *.jpg *.jpeg *.gif);;")
                            + tr("Portable Network Graphics (PNG) (*.png);;") + tr("JPEG (*.jpg *.jpeg);;")
                            + tr("Graphics Interchange Format (*.gif);;") + tr("All Files (*)");
    // A cancelled dialog gives an empty path, which insertImageFile() ignores.
    insertImageFile(QFileDialog::getOpenFileName(this, tr("Open image..."), QString(), filters));
}

void HtmlEditor::insertImageFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // Asks the image reader for the size without decoding the picture. A file whose size cannot be
    // read gives -1 by -1, which passes without a warning.
    const QSize size = QImageReader(path).size();
    // Either side alone is enough: 1001x10 warns, 1000x1000 does not. The warning has only an OK
    // button, and the image is inserted afterwards in any case.
    if (size.width() > 1000 || size.height() > 1000) {
        FittedMessageBox::warning(nullptr, tr("Large Resolution"),
                                  tr("The resolution of this image is %1x%2.  This may be too large to be viewed by "
                                     "the recipient.  Consider making it smaller, but I will allow you to proceed "
                                     "anyway.")
                                      .arg(size.width())
                                      .arg(size.height()),
                                  QMessageBox::Ok);
    }
    // The page gets a file address, not the picture's bytes, so the HTML read back refers to a
    // file on this computer.
    execCommand(QStringLiteral("insertImage"), QUrl::fromLocalFile(path).toString());
}

void HtmlEditor::createLink()
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, tr("Create link"), tr("Enter URL"), QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty())
        return;
    // Text that gives no valid address inserts nothing, and the user is not told.
    const QUrl url = urlFromUserText(text);
    if (url.isValid())
        execCommand(QStringLiteral("createLink"), url.toString());
}

// Tries the readings of the typed text in a fixed order: an address with its own scheme, an
// existing file, a host name without a scheme, and last the text as typed. The result may be
// invalid, so the caller checks it.
QUrl HtmlEditor::urlFromUserText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Letters followed by a colon count as a scheme. The drive letter in "C:/a.png" matches too,
    // so such a path reaches the file test only if typed() finds no valid address in it.
    static const QRegularExpression schemePattern(QStringLiteral("^[a-zA-Z]+\\:.*"));
    const bool hasScheme = schemePattern.match(trimmed).hasMatch();
    if (hasScheme) {
        const QUrl url = Kalvex::UrlMaker::typed(trimmed);
        if (url.isValid())
            return url;
    }
    // Comes before the guess at a host name, so "report.txt" becomes a file address when that file
    // exists in the working directory, and an http one otherwise.
    if (QFileInfo::exists(trimmed))
        return QUrl::fromLocalFile(trimmed);
    const int dot = trimmed.indexOf(QLatin1Char('.'));
    if (!hasScheme && dot >= 0) {
        // Only the part before the first dot decides: "ftp" in any case selects ftp, everything
        // else http.
        const QString first = trimmed.left(dot).toLower();
        const QString scheme = first == QLatin1String("ftp") ? QStringLiteral("ftp") : QStringLiteral("http");
        const QUrl url = Kalvex::UrlMaker::typed(trimmed, scheme);
        if (url.isValid())
            return url;
    }
    return Kalvex::UrlMaker::typed(text);
}

void HtmlEditor::insertHtml()
{
    // The dialog is built on first use and kept, which is why its text is cleared each time below.
    if (!insertHtmlDialog) {
        insertHtmlDialog = new QDialog(this);
        insertHtmlForm = new Ui::HtmlEditorInsertHtml;
        insertHtmlForm->setupUi(insertHtmlDialog);
    }
    insertHtmlForm->plainTextEdit->clear();
    insertHtmlForm->plainTextEdit->setFocus();
    // Made for one showing and deleted afterwards. The document outlives the dialog's closing, so
    // without the delete each showing would add another highlighter to it.
    auto *highlighter = new Highlighter(insertHtmlForm->plainTextEdit->document());
    if (insertHtmlDialog->exec() == QDialog::Accepted)
        execCommand(QStringLiteral("insertHTML"), insertHtmlForm->plainTextEdit->toPlainText());
    delete highlighter;
}

void HtmlEditor::adjustActions()
{
    QWebEngineView *view = ui->webView;
    // These copies go from the page's actions to the form's. setChecked() does not emit triggered,
    // so copying a checked state does not run the command again.
    const auto mirrorEnabled = [view](QAction *formAction, QWebEnginePage::WebAction pageAction) {
        formAction->setEnabled(view->pageAction(pageAction)->isEnabled());
    };
    const auto mirrorChecked = [view](QAction *formAction, QWebEnginePage::WebAction pageAction) {
        formAction->setChecked(view->pageAction(pageAction)->isChecked());
    };
    mirrorEnabled(ui->actionEditUndo, QWebEnginePage::Undo);
    mirrorEnabled(ui->actionEditRedo, QWebEnginePage::Redo);
    mirrorEnabled(ui->actionEditCut, QWebEnginePage::Cut);
    mirrorEnabled(ui->actionEditCopy, QWebEnginePage::Copy);
    mirrorEnabled(ui->actionEditPaste, QWebEnginePage::Paste);
    mirrorChecked(ui->actionFormatBold, QWebEnginePage::ToggleBold);
    mirrorChecked(ui->actionFormatItalic, QWebEnginePage::ToggleItalic);
    mirrorChecked(ui->actionFormatUnderline, QWebEnginePage::ToggleUnderline);
    // Hidden anew on each pass, so showing one of these actions elsewhere lasts only until the
    // next change of selection or page action.
    ui->actionFormatStrikethrough->setVisible(false);
    ui->actionFormatNumberedList->setVisible(false);
    ui->actionFormatBulletedList->setVisible(false);
}

void HtmlEditor::changeTab(int index)
{
    // Only the tab at index 1 is filled. The copy goes one way: nothing is written back to the
    // page when the user leaves that tab.
    if (index != 1)
        return;
    QString html;
    if (readHtml(&html))
        ui->plainTextEdit->setPlainText(html);
    else
        ui->plainTextEdit->setPlainText(tr("The page's HTML could not be read back. Show this tab again to try again."));
}

void HtmlEditor::openLink(const QUrl &url)
{
    // The address is what the question is about, so it stays in the text (a plain text would
    // have it moved to the details); written as text, never read as markup.
    const QString text = tr("Open %1 ?").arg(url.toString().toHtmlEscaped());
    // Any answer but Open leaves the address unopened.
    if (FittedMessageBox::showBox(this, QMessageBox::Question, tr("Open link"), text, QString(),
                                  QMessageBox::Open | QMessageBox::Cancel, QMessageBox::NoButton,
                                  Qt::RichText)
        == QMessageBox::Open)
        Kalvex::DesktopOpener::open(url, this);
}

void HtmlEditor::attachFile()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, tr("File To Attach"));
    if (!path.isEmpty())
        addAttachment(path);
}

void HtmlEditor::addAttachment(const QString &path)
{
    // The button shows the file name alone, with the full path in its tool tip. It is also the key
    // in attachments, so the same file added twice gives two separate entries.
    auto *button = new QPushButton(QIcon(QStringLiteral(":/images/attachment.png")), QFileInfo(path).fileName(),
                                   this);
    button->setToolTip(path);
    connect(button, &QPushButton::clicked, this, &HtmlEditor::showAttachmentMenu);
    attachments.insert(button, path);
    ui->horizontalLayoutAttachments->addWidget(button);
}

void HtmlEditor::showAttachmentMenu()
{
    // sender() names the clicked button only while its signal is being handled. The button is
    // remembered because popup() returns at once, before the user has chosen.
    currentAttachment = qobject_cast<QPushButton *>(sender());
    auto *menu = new QMenu(this);
    QAction *remove = menu->addAction(tr("Remove"));
    connect(remove, &QAction::triggered, this, &HtmlEditor::removeCurrentAttachment);
    menu->popup(QCursor::pos());
}

void HtmlEditor::removeCurrentAttachment()
{
    // The pointer may be null, as it becomes when the button was deleted in the meantime.
    if (!currentAttachment)
        return;
    // The entry goes first, while its key still points to a living button. The call comes from the
    // menu's action and not from the button's own click, so the button can be deleted at once,
    // which also takes it out of the layout.
    attachments.remove(currentAttachment);
    delete currentAttachment.data();
    currentAttachment = nullptr;
}
