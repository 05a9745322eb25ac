/*
 * Exercises a rich text editor and its text area through their real widgets: buttons are clicked,
 * menu actions triggered, and the result is read back from the document, its HTML or the button
 * states. Slots ending in _data supply rows that Qt Test feeds to the slot of the same name.
 * Commands that open a modal dialog block until it closes, so those tests queue their replies on a
 * ModalAnswerer first and afterwards check which dialogs appeared. The only state shared between
 * tests is a temporary folder for image files.
 */
#include "CallByName.h"
#include "MRichTextEdit.h"
#include "MTextEdit.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QtCrypto>

namespace {

// Reaches the text area's paste handling directly.
class PastingTextEdit : public MTextEdit
{
public:
    using MTextEdit::canInsertFromMimeData;
    using MTextEdit::insertFromMimeData;
};

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// textCursor() returns a copy, so the selection reaches the editor only once the cursor is set
// back.
void selectAll(MRichTextEdit &editor)
{
    QTextCursor cursor = editor.f_textedit->textCursor();
    cursor.select(QTextCursor::Document);
    editor.f_textedit->setTextCursor(cursor);
}

} // namespace

class TestRichTextEdit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

    // Answers the image file dialog with the file of that name in the test folder.
    static void chooseFile(ModalAnswerer *answerer, const QString &directory, const QString &name)
    {
        // The lambda runs after this function has returned, when the dialog opens, so it captures
        // both strings by value.
        answerer->handle([directory, name](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            // Any other widget is closed, because an open modal dialog would block the test.
            if (!dialog) {
                widget->close();
                return;
            }
            // The directory is set first because the bare file name typed next is resolved against
            // it.
            dialog->setDirectory(directory);
            dialog->findChild<QLineEdit *>()->setText(name);
            // QFileDialog declares accept() as protected, hence the call by name.
            TARN_CALL_BY_NAME(dialog, "accept");
        });
    }

private slots:
    void setTextTellsHtmlFromPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("bold");
        QTest::newRow("html") << "<b>Bold</b> note" << "Bold note" << true;
        // This text contains a complete tag pair but does not begin with a tag, and it must still
        // come back literally, angle brackets included.
        QTest::newRow("plain keeps tags") << "Note with <b>tags</b>" << "Note with <b>tags</b>"
                                          << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void setTextTellsHtmlFromPlainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QFETCH(bool, bold);
        MRichTextEdit editor;
        // Existing content makes the empty row meaningful: setting an empty string has to clear
        // the document.
        editor.setText(QStringLiteral("old content"));
        editor.setText(text);
        QCOMPARE(editor.f_textedit->toPlainText(), plain);
        QTextCursor cursor(editor.f_textedit->document());
        // charFormat() describes the character before the cursor, so one step forward reads the
        // first character: "B" in the html row, "N" in the plain one. In the empty document the
        // cursor cannot move, and the default format counts as not bold.
        cursor.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(cursor.charFormat().fontWeight() > QFont::Normal, bold);
    }

    void linkStep_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Each row starts with this doctype and head, while each expected value starts at
        // "<html><body". Every row therefore also checks that both are dropped and that the body's
        // attributes survive.
        const QString head = QStringLiteral(
            "<!DOCTYPE HTML><html><head><style>body { }</style></head><body style=\"x\">");
        QTest::newRow("address after a space")
            << head + "<p>Mail bob@example.com now</p>"
            << "<html><body style=\"x\"><p>Mail <a href=\"mailto:bob@example.com\">"
               "bob@example.com</a> now</p>";
        QTest::newRow("dot before the at sign stays plain")
            << head + "<p>Mail bob.smith@example.com</p>"
            << "<html><body style=\"x\"><p>Mail bob.smith@example.com</p>";
        QTest::newRow("hyphen before the at sign stays plain")
            << head + "<p>Mail a-b@example.com</p>"
            << "<html><body style=\"x\"><p>Mail a-b@example.com</p>";
        QTest::newRow("web address after a space")
            << head + "<p>See http://example.com/a?b=1 today</p>"
            << "<html><body style=\"x\"><p>See <a href=\"http://example.com/a?b=1\">"
               "http://example.com/a?b=1</a> today</p>";
        // Here the address follows a tag's ">" instead of a space, and it must end before
        // "</span>".
        QTest::newRow("web address at paragraph start in a span")
            << head + "<p style=\"m\"><span style=\"s\">https://example.com</span></p>"
            << "<html><body style=\"x\"><p style=\"m\"><span style=\"s\"><a "
               "href=\"https://example.com\">https://example.com</a></span></p>";
        QTest::newRow("after a parenthesis stays plain")
            << head + "<p>(http://example.com)</p>"
            << "<html><body style=\"x\"><p>(http://example.com)</p>";
        // The address occurs twice, in the href and as the link's text. Neither may be wrapped
        // again, which would break the attribute or nest anchors.
        QTest::newRow("address inside an anchor is left alone")
            << head + "<p><a href=\"mailto:x@y.com\">x@y.com</a></p>"
            << "<html><body style=\"x\"><p><a href=\"mailto:x@y.com\">x@y.com</a></p>";
    }

    void linkStep()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(MRichTextEdit::linkAddresses(html), expected);
    }

    void toHtmlLinksTheDocumentsAddresses()
    {
        MRichTextEdit editor;
        editor.setText(QStringLiteral("Write to bob@example.com or visit https://example.com/x"));
        const QString html = editor.toHtml();
        QVERIFY(html.startsWith(QStringLiteral("<html><body")));
        QVERIFY(!html.contains(QStringLiteral("<head")));
        QVERIFY(html.contains(
            QStringLiteral("<a href=\"mailto:bob@example.com\">bob@example.com</a>")));
        QVERIFY(html.contains(
            QStringLiteral("<a href=\"https://example.com/x\">https://example.com/x</a>")));
    }

    void pastedImageBecomesAJpegDataAddress()
    {
        PastingTextEdit edit;
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QMimeData data;
        data.setImageData(image);
        // The mime data offers the same picture twice, as a decoded image and as raw PNG bytes.
        data.setData(QStringLiteral("image/png"), pngBytes(image));
        QVERIFY(edit.canInsertFromMimeData(&data));
        edit.insertFromMimeData(&data);

        // The second capture takes everything up to the closing quote, line breaks included, since
        // a negated character class also matches newlines. Width and height must be those of the
        // 30 by 20 source.
        const QRegularExpression address(QStringLiteral(
            "<img src=\"data:image/(\\d+)\\.JPG;base64,([^\"]*)\" width=\"30\" height=\"20\""));
        const QRegularExpressionMatch match = address.match(edit.toHtml());
        QVERIFY2(match.hasMatch(), qPrintable(edit.toHtml()));
        QString wrapped = match.captured(2);
        const QStringList lines = wrapped.split(QLatin1Char('\n'));
        // The base64 text is broken after its first character and then after every 80, so breaks
        // fall after characters 1, 81, 161 and so on. The last line holds the remainder, and the
        // loop below leaves it out.
        QCOMPARE(lines.first().size(), 1);
        for (int i = 1; i < lines.size() - 1; ++i)
            QCOMPARE(lines.at(i).size(), 80);
        // The line breaks are taken out before decoding. Although PNG bytes were offered, the
        // decoded data must open with the JPEG marker, which shows that the picture was encoded
        // anew.
        const QByteArray bytes = QByteArray::fromBase64(wrapped.remove(QLatin1Char('\n')).toLatin1());
        QVERIFY(bytes.startsWith("\xFF\xD8")); // JPEG data

        // Data without an image is pasted as the text area always does.
        QMimeData text;
        text.setText(QStringLiteral(" and text"));
        edit.insertFromMimeData(&text);
        QVERIFY(edit.toPlainText().endsWith(QStringLiteral(" and text")));
    }

    void listsAndIndentation()
    {
        MRichTextEdit editor;
        editor.setText(QStringLiteral("First line"));
        // setChecked() does not emit clicked(), unlike click() on the next line. It puts the
        // ordered button in the checked state that the bullet button then has to clear.
        editor.f_list_ordered->setChecked(true);
        editor.f_list_bullet->click();
        QVERIFY(editor.f_list_bullet->isChecked());
        QVERIFY(!editor.f_list_ordered->isChecked());
        QTextList *list = editor.f_textedit->textCursor().currentList();
        QVERIFY(list);
        QCOMPARE(list->format().style(), QTextListFormat::ListDisc);

        // Takes a new cursor on each call, so it reports the block's indent after the latest
        // click.
        auto indent = [&] { return editor.f_textedit->textCursor().blockFormat().indent(); };
        editor.f_indent_inc->click();
        editor.f_indent_inc->click();
        QCOMPARE(indent(), 2);
        editor.f_indent_dec->click();
        QCOMPARE(indent(), 1);

        // Leaving the list keeps the block's indent.
        editor.f_list_bullet->click();
        QVERIFY(!editor.f_textedit->textCursor().currentList());
        QCOMPARE(indent(), 1);
        editor.f_indent_dec->click();
        // The indent was 1, so the first click brings it to 0 and this one must leave it there
        // instead of going negative.
        editor.f_indent_dec->click();
        QCOMPARE(indent(), 0);

        editor.f_list_ordered->click();
        QCOMPARE(editor.f_textedit->textCursor().currentList()->format().style(),
                 QTextListFormat::ListDecimal);
        QVERIFY(!editor.f_list_bullet->isChecked());
    }

    void headingStyleAndParagraphCombo()
    {
        MRichTextEdit editor;
        editor.setText(QStringLiteral("Title of the note"));
        // The argument 2 selects "Heading 2", which is also index 2 of the paragraph combo, as the
        // check at the end relies on.
        TARN_CALL_BY_NAME(&editor, "textStyle", Q_ARG(int, 2));
        QTextCursor cursor = editor.f_textedit->textCursor();
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat format = cursor.charFormat();
        QCOMPARE(format.fontPointSize(), 16.0);
        QVERIFY(format.fontItalic());
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(editor.f_paragraph->currentText(), QStringLiteral("Heading 2"));

        // Any 16-point text shows "Heading 2", whatever its weight.
        QTextCharFormat plain16;
        plain16.setFontPointSize(16);
        plain16.setFontWeight(QFont::Normal);
        editor.f_textedit->setCurrentCharFormat(plain16);
        QCOMPARE(editor.f_paragraph->currentIndex(), 2);
        QVERIFY(!editor.f_bold->isChecked());
    }

    void removeAllFormattingLeavesPlainText()
    {
        MRichTextEdit editor;
        editor.setText(QStringLiteral("<p><a href=\"https://example.com\">site</a> and "
                                      "<b>bold</b></p>"));
        // A new cursor starts at position 0, so it is moved to the end to place the image after
        // the text.
        QTextCursor end(editor.f_textedit->document());
        end.movePosition(QTextCursor::End);
        editor.f_textedit->setTextCursor(end);
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(Qt::blue);
        editor.f_textedit->dropImage(image, QStringLiteral("PNG"));
        QVERIFY(editor.f_textedit->toHtml().contains(QStringLiteral("<img")));
        editor.f_bold->setChecked(true);

        // The cursor sits right after the image, so the current format is the image's.
        editor.f_menu->menu()->actions().at(0)->trigger();
        const QString html = editor.f_textedit->toHtml();
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(!html.contains(QStringLiteral("<a ")));
        QVERIFY(!html.contains(QStringLiteral("font-weight:600")));
        // An inline image counts as one object replacement character in plain text, so this exact
        // match also proves that the image is gone.
        QCOMPARE(editor.f_textedit->toPlainText(), QStringLiteral("site and bold"));
        QVERIFY(!editor.f_bold->isChecked());
        QCOMPARE(editor.f_fontsize->currentText(), QStringLiteral("9"));
    }

    void linkCommandAsksForTheAddress()
    {
        MRichTextEdit editor;
        editor.setText(QStringLiteral("visit us"));
        selectAll(editor);
        ModalAnswerer answerer;
        // The reply must be queued before the click, which does not return until the dialog has
        // been closed.
        answerer.fillAndAccept(QStringLiteral("https://example.com/"));
        editor.f_link->click();
        QCOMPARE(answerer.seenTitles(), QStringList({"Create a link"}));
        QTextCursor cursor(editor.f_textedit->document());
        cursor.movePosition(QTextCursor::NextCharacter);
        QVERIFY(cursor.charFormat().isAnchor());
        QCOMPARE(cursor.charFormat().anchorHref(), QStringLiteral("https://example.com/"));

        // Unchecking removes the link again.
        selectAll(editor);
        // click() toggles the button, so it has to be checked beforehand for the click to uncheck
        // it and take the removal path.
        editor.f_link->setChecked(true);
        editor.f_link->click();
        cursor = QTextCursor(editor.f_textedit->document());
        cursor.movePosition(QTextCursor::NextCharacter);
        QVERIFY(!cursor.charFormat().isAnchor());
        // The underline has to go together with the anchor, or the text would still look like a
        // link.
        QVERIFY(!cursor.charFormat().fontUnderline());
    }

    void insertedImagesWarnWhenLarge_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("warned");
        // The limit concerns a side, not the area: 1001x10 is only 10,010 pixels yet warns, while
        // 1000x1000 has a million and does not. Exactly 1000 is still accepted.
        QTest::newRow("1001 wide") << QSize(1001, 10) << true;
        QTest::newRow("1000 square") << QSize(1000, 1000) << false;
    }

    void insertedImagesWarnWhenLarge()
    {
        QFETCH(QSize, size);
        QFETCH(bool, warned);
        // The width in the name keeps the rows' files apart in the shared folder.
        const QString name = QStringLiteral("picture%1.png").arg(size.width());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(folder.filePath(name)));

        MRichTextEdit editor;
        ModalAnswerer answerer;
        chooseFile(&answerer, folder.path(), name);
        // The button press is queued only for the row that expects a warning, since an unused
        // reply would make the pendingCount() check fail.
        if (warned)
            answerer.pressButton(QMessageBox::Ok);
        editor.f_image->click();
        QCOMPARE(answerer.pendingCount(), 0);
        QStringList expectedTitles{"Select an image"};
        if (warned)
            expectedTitles << "Large Resolution";
        // Comparing the full list also fails if an unexpected dialog appears, such as a warning
        // for the 1000 square image.
        QCOMPARE(answerer.seenTitles(), expectedTitles);
        if (warned)
            QCOMPARE(answerer.seenTexts().last(),
                     QStringLiteral("The resolution of this image is 1001x10.  This may be too "
                                    "large to be viewed by the recipient.  Consider making it "
                                    "smaller, but I will allow you to proceed anyway."));
        // Inserted either way, in the file's own format.
        QVERIFY(editor.f_textedit->toHtml().contains(QStringLiteral(".PNG;base64,")));
    }

    void sourceDialogReplacesTheDocument()
    {
        MRichTextEdit editor;
        editor.setText(QStringLiteral("<p>Before</p>"));
        ModalAnswerer answerer;
        QString shownSource;
        // Capturing by reference works here because the handler runs while trigger() is still
        // executing, when shownSource is in scope.
        answerer.handle([&shownSource](QWidget *dialog) {
            auto *source = dialog->findChild<QPlainTextEdit *>();
            shownSource = source->toPlainText();
            source->setPlainText(QStringLiteral("<p>After <b>editing</b></p>"));
            // Closing the dialog is enough to apply the edited source; no button is pressed.
            dialog->close();
        });
        editor.f_menu->menu()->actions().at(2)->trigger();
        QCOMPARE(answerer.seenTitles(), QStringList({"Document source"}));
        QVERIFY(shownSource.contains(QStringLiteral("Before")));
        QCOMPARE(editor.f_textedit->toPlainText(), QStringLiteral("After editing"));
    }

    void appendAndInsertHtml()
    {
        MRichTextEdit editor;
        editor.setText(QStringLiteral("Body"));
        QTextCursor start(editor.f_textedit->document());
        editor.f_textedit->setTextCursor(start);
        editor.appendHtml(QStringLiteral("<i>Signature</i>"));
        // Appending must write at the end without moving the user's cursor from the start, which
        // is why the tag inserted next lands before "Body".
        QCOMPARE(editor.f_textedit->textCursor().position(), 0);
        editor.insertHtml(QStringLiteral("<b>[tag]</b>"));
        QCOMPARE(editor.f_textedit->toPlainText(), QStringLiteral("[tag]BodySignature"));
        editor.hideAttachments();
        // The editor is never shown, so isVisible() would be false in any case. isHidden() becomes
        // true for a child widget only when it has been hidden explicitly.
        QVERIFY(editor.labelAttachments->isHidden());
        QVERIFY(editor.toolButtonAddAttachment->isHidden());
    }
};

TARN_TEST_MAIN(TestRichTextEdit)
#include "tst_richtextedit.moc"
