/*
 * Drives HtmlEditor and HtmlEditorDlg against a live web engine page and checks the HTML that
 * comes back. The tests of page content share one editor, made in initTestCase(), and replace its
 * document through loadedEditor() before they act on it. Editing commands reach the page
 * asynchronously, so their results are polled through toHtml() until a time limit. Where a call
 * opens a modal dialog, the answer is registered with a ModalAnswerer first, because the call does
 * not return until the dialog is closed. Tests of attachments, icons and the dialog build their
 * own widgets, and two tables check static text functions that need no page.
 */
#include "CutOffControls.h"
#include "FakeHttpServer.h"
#include "HtmlEditor.h"
#include "HtmlEditorDlg.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "TestBudgets.h"
#include "WebEngineTestMain.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {
// An upper bound in milliseconds, not a delay: the waits end as soon as their condition holds.
const int LoadTimeoutMs = 20000;
} // namespace

// The slots run in the order of their declaration and share m_editor, so a test must not count on
// the document that an earlier one left behind.
class TestHtmlEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadedPageIsEditableAndRunsNoScript();
    void insertHtmlKeepsMultiLineQuotedHtml();
    void textFormats_data();
    void textFormats();
    void fontSizes_data();
    void fontSizes();
    void images_data();
    void images();
    void linkQuestionNamesTheAddress_data();
    void linkQuestionNamesTheAddress();
    void urlFromUserText_data();
    void urlFromUserText();
    void editingStyleIsRemoved_data();
    void editingStyleIsRemoved();
    void tabSwitchLeavesPageUnchanged();
    void textNotReadBackIsNoOlderText();
    void hideAttachmentsKeepsAddedButtons();
    void iconsAreRegistered();

    void dialogCancelStillGivesHtml();
    void dialogHidesAttachmentControls();

private:
    // The shared editor with the given document loaded and editable.
    HtmlEditor *loadedEditor(const QString &html);
    bool isEditable(HtmlEditor *editor);

    // Holds the generated images and the attached file, and deletes them with the test object.
    // filePath() only composes a path; it creates nothing.
    QTemporaryDir m_dir;
    // Owned by this class without a Qt parent: created in initTestCase(), deleted in
    // cleanupTestCase(). It stays null if the set-up stops early, and deleting null does nothing.
    HtmlEditor *m_editor = nullptr;
};

void TestHtmlEditor::initTestCase()
{
    // Registers the compiled-in resources by name, which Qt requires when they are linked from a
    // static library. The macro cannot be used inside a namespace.
    Q_INIT_RESOURCE(HtmlEditor);
    // The page answers each read-back: the program's 5 s are no bound for a loaded machine.
    HtmlEditor::toHtmlTimeoutMs = LoadTimeoutMs;
    QVERIFY(m_dir.isValid());
    // One editor serves the tests of the page, so Chromium starts a page once.
    m_editor = new HtmlEditor;
    // Attached before show(), so that the first load cannot finish unobserved.
    QSignalSpy first(m_editor, &HtmlEditor::htmlLoaded);
    m_editor->show();
    QVERIFY(first.wait(LoadTimeoutMs));
}

void TestHtmlEditor::cleanupTestCase()
{
    delete m_editor;
}

// Replaces the shared document and runs the event loop until htmlLoaded arrives. The spy is
// created before setHtml(), and wait() counts only signals that come after it starts, so this
// relies on the load finishing through the event loop and not inside setHtml().
HtmlEditor *TestHtmlEditor::loadedEditor(const QString &html)
{
    QSignalSpy loaded(m_editor, &HtmlEditor::htmlLoaded);
    m_editor->setHtml(html);
    loaded.wait(LoadTimeoutMs);
    return m_editor;
}

// Turns the asynchronous script answer into a return value by running the event loop until the
// callback has set the flag. Without an answer in time the result is false, the same as for a page
// that cannot be edited.
bool TestHtmlEditor::isEditable(HtmlEditor *editor)
{
    QVariant answer;
    bool answered = false;
    // ApplicationWorld is separate from the world in which the page's own scripts run, so the
    // question can be asked although those scripts are kept from running.
    editor->webView()->page()->runJavaScript(QStringLiteral("document.documentElement.isContentEditable"),
                                             QWebEngineScript::ApplicationWorld,
                                             [&](const QVariant &value) {
                                                 answer = value;
                                                 answered = true;
                                             });
    return QTest::qWaitFor([&answered] { return answered; }, LoadTimeoutMs) && answer.toBool();
}

void TestHtmlEditor::loadedPageIsEditableAndRunsNoScript()
{
    // The script builds the attribute name from two parts because toHtml() may return the script's
    // source as well. Written in one piece, the name would be found there even if the script had
    // never run.
    HtmlEditor *editor(loadedEditor(
        R"(<p id="x">hello</p><script>document.getElementById("x").setAttribute("data-" + "ran", "yes")</script>)"));
    QVERIFY(isEditable(editor));
    QVERIFY(!editor->toHtml().contains("data-ran"));

    // The editor's own commands still run.
    editor->execCommand("selectAll");
    editor->execCommand("bold");
    // The bold tag encloses the whole word only if selectAll took effect before bold, so this also
    // checks that commands keep their order.
    QTRY_VERIFY_WITH_TIMEOUT(editor->toHtml().contains("<b>hello</b>"), LoadTimeoutMs);
}

void TestHtmlEditor::insertHtmlKeepsMultiLineQuotedHtml()
{
    HtmlEditor *editor(loadedEditor("<p>old</p>"));
    editor->execCommand("selectAll");
    // The text holds a line break, double quotes and a backslash, characters that would end or
    // alter a script string if they were passed on unescaped.
    const QString typed = "<p class=\"note\" title=\"a \\ b\">first line\nsecond line</p>";
    ModalAnswerer answerer;
    answerer.handle([typed](QWidget *widget) {
        widget->findChild<QPlainTextEdit *>()->setPlainText(typed);
        qobject_cast<QDialog *>(widget)->accept();
    });
    editor->insertHtml();
    QCOMPARE(answerer.seenTitles(), QStringList{"Insert HTML"});
    // The raw string expects a single backslash, as in the typed text, where the C++ literal has
    // to write it twice.
    QTRY_VERIFY_WITH_TIMEOUT(editor->toHtml().contains(R"(class="note" title="a \ b")"), LoadTimeoutMs);
    const QString html = editor->toHtml();
    // The old text must be gone because it was selected when the new HTML went in.
    QVERIFY2(html.contains("first line") && html.contains("second line") && !html.contains("old"),
             qPrintable(html));
}

void TestHtmlEditor::textFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Heading 3") << "Heading 3" << "<h3>Title</h3>";
    QTest::newRow("Address") << "Address" << "<address>Title</address>";
    // A name that is not a known format must leave the paragraph as it was.
    QTest::newRow("unknown format") << "Heading 9" << "<p>Title</p>";
}

void TestHtmlEditor::textFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    HtmlEditor *editor(loadedEditor("<p>Title</p>"));
    editor->execCommand("selectAll");
    editor->setTextFormat(format);
    // A known command afterwards, so that the check waits for everything sent before it.
    editor->execCommand("underline");
    QTRY_VERIFY2_WITH_TIMEOUT(editor->toHtml().contains("<u>"), qPrintable(editor->toHtml()), LoadTimeoutMs);
    const QString html = editor->toHtml();
    // Underlining puts its tag inside the block, so the expected text is adapted: <h3>Title</h3>
    // becomes <h3><u>Title</u></h3>.
    QVERIFY2(html.contains(expected.replace("Title", "<u>Title</u>")), qPrintable(html));
}

void TestHtmlEditor::fontSizes_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("fontTag");
    // Position 0 is below the page's smallest legacy size and comes out as the smallest;
    // position 3 is the page's own size, so the text loses its larger size and gets no tag.
    QTest::newRow("xx-small") << "xx-small" << R"(<font size="1">)";
    // The empty tag tells fontSizes() to wait for the old 40px to disappear instead of for a font
    // tag.
    QTest::newRow("medium") << "medium" << QString();
    QTest::newRow("xx-large") << "xx-large" << R"(<font size="6">)";
}

void TestHtmlEditor::fontSizes()
{
    QFETCH(QString, size);
    QFETCH(QString, fontTag);
    HtmlEditor *editor(loadedEditor(R"(<p style="font-size: 40px">Sized</p>)"));
    editor->execCommand("selectAll");
    ModalAnswerer answerer;
    QString current;
    answerer.handle([size, &current](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        // Read before the new value is set, to record what the dialog offered when it opened.
        current = dialog->textValue();
        dialog->setTextValue(size);
        dialog->accept();
    });
    editor->formatFontSize();
    QCOMPARE(answerer.seenTitles(), QStringList{"Font Size"});
    // The dialog offers medium here although the selected text is 40px high.
    QCOMPARE(current, QStringLiteral("medium"));
    if (fontTag.isEmpty())
        QTRY_VERIFY2_WITH_TIMEOUT(!editor->toHtml().contains("40px"), qPrintable(editor->toHtml()), LoadTimeoutMs);
    else
        QTRY_VERIFY2_WITH_TIMEOUT(editor->toHtml().contains(fontTag), qPrintable(editor->toHtml()), LoadTimeoutMs);
    QVERIFY(editor->toHtml().contains("Sized"));
}

// The limit is 1000 pixels for each side on its own: 1000x1000 passes without a warning, while one
// side of 1001 is enough to get one, however small the other is.
void TestHtmlEditor::images_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("warned");
    QTest::newRow("1000x1000") << QSize(1000, 1000) << false;
    QTest::newRow("1001x10") << QSize(1001, 10) << true;
    QTest::newRow("10x1001") << QSize(10, 1001) << true;
}

void TestHtmlEditor::images()
{
    QFETCH(QSize, size);
    QFETCH(bool, warned);
    // The file name contains a space, so the check further down also covers how such an address is
    // written into the page.
    const QString path = m_dir.filePath(QStringLiteral("image %1x%2.png").arg(size.width()).arg(size.height()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(path));

    HtmlEditor *editor(loadedEditor("<p>x</p>"));
    editor->execCommand("selectAll");
    ModalAnswerer answerer;
    // Registered for every row. Where no warning is due it goes unused, and the list of seen
    // titles must stay empty.
    answerer.pressButton(QMessageBox::Ok);
    editor->insertImageFile(path);
    QCOMPARE(answerer.seenTitles(), warned ? QStringList{"Large Resolution"} : QStringList());
    if (warned)
        QCOMPARE(answerer.seenTexts().first(),
                 QStringLiteral("The resolution of this image is %1x%2.  This may be too large to be viewed by the "
                                "recipient.  Consider making it smaller, but I will allow you to proceed anyway.")
                     .arg(size.width())
                     .arg(size.height()));
    const QString source = QUrl::fromLocalFile(path).toString();
    QTRY_VERIFY2_WITH_TIMEOUT(editor->toHtml().contains(source), qPrintable(editor->toHtml() + " " + source), LoadTimeoutMs);

    // No file at the path: nothing happens.
    editor->insertImageFile(m_dir.filePath("missing.png"));
    QVERIFY(!editor->toHtml().contains("missing.png"));
}

void TestHtmlEditor::linkQuestionNamesTheAddress_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("answer");
    QTest::newRow("opened") << QUrl("https://example.com/offers?a=1&b=2") << "Open";
    QTest::newRow("cancelled") << QUrl("http://example.com/x") << "Cancel";
    // Text that reads as markup stays as written.
    QTest::newRow("entities in the address") << QUrl("https://example.com/?q=&lt;b&gt;x") << "Cancel";
}

// The question shows the address it asks about, as written (never as markup), and only Open
// opens it.
void TestHtmlEditor::linkQuestionNamesTheAddress()
{
    QFETCH(QUrl, url);
    QFETCH(QString, answer);
    // Has to exist before openLink() is called, so that it can record what gets opened.
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    QString shown;
    answerer.handle([&shown, answer](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        // A failure here leaves only the handler, not the test function around it.
        QVERIFY(box);
        // Reads the text as rich text, the way markup would be displayed. An address inserted
        // without escaping would change on the way: &lt;b&gt;x would come out as <b>x and fail the
        // comparison.
        shown = QTextDocumentFragment::fromHtml(box->text()).toPlainText();
        // Buttons are found by their label, with the & that marks the keyboard shortcut taken out.
        for (QAbstractButton *button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == answer)
                button->click();
    });
    m_editor->openLink(url);
    // An answer still pending would mean that the question never came up.
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(shown, QStringLiteral("Open %1 ?").arg(url.toString()));
    QCOMPARE(opened.urls(), answer == QLatin1String("Open") ? QList<QUrl>{url} : QList<QUrl>());
}

void TestHtmlEditor::urlFromUserText_data()
{
    const QString existing = m_dir.filePath("attached.txt");
    QFile file(existing);
    // Opening for writing creates the file. It must be on disk when the rows run, since the same
    // path would otherwise not count as an existing file.
    QVERIFY(file.open(QIODevice::WriteOnly));

    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("expected");
    // Blanks around the text are dropped and the ftp prefix is recognised in any case. QUrl lowers
    // the case of scheme and host while parsing, so the mixed case does not affect the comparison.
    QTest::newRow("ftp in mixed case") << " FtP.example.com/files " << QUrl("ftp://FtP.example.com/files");
    QTest::newRow("other dotted text") << "www.example.com/a?b=1" << QUrl("http://www.example.com/a?b=1");
    // Only a leading ftp selects that scheme; elsewhere in the host name it leaves the default,
    // http.
    QTest::newRow("ftp not the first part") << "files.ftp.example.com" << QUrl("http://files.ftp.example.com");
    QTest::newRow("a scheme") << "  mailto:someone@example.com" << QUrl("mailto:someone@example.com");
    QTest::newRow("https scheme") << "HTTPS://Example.com" << QUrl("https://example.com");
    QTest::newRow("an existing file") << existing << QUrl::fromLocalFile(existing);
    // Without a dot or a scheme the text stays a relative address and gets no http in front.
    QTest::newRow("no dot") << "intranet" << QUrl("intranet", QUrl::TolerantMode);
}

void TestHtmlEditor::urlFromUserText()
{
    QFETCH(QString, text);
    QFETCH(QUrl, expected);
    QCOMPARE(HtmlEditor::urlFromUserText(text), expected);
}

void TestHtmlEditor::editingStyleIsRemoved_data()
{
    // The leading space belongs to the attribute. Removing all 97 characters turns the tag back
    // into <p>, with no blank left before the bracket.
    const QString attribute =
        R"( style="word-wrap: break-word; -webkit-nbsp-mode: space; -webkit-line-break: after-white-space; ")";
    QCOMPARE(attribute.size(), 97);
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // A style attribute with other content is the author's own and must survive.
    QTest::newRow("none") << R"(<body style="color: red"><p>x</p></body>)" << R"(<body style="color: red"><p>x</p></body>)";
    QTest::newRow("several") << "<html" + attribute + "><body" + attribute + "><p" + attribute + ">x</p></body></html>"
                             << "<html><body><p>x</p></body></html>";
    // The match is exact, including case, so the upper-case form is left alone.
    QTest::newRow("other case stays") << "<p" + attribute.toUpper() + ">x</p>" << "<p" + attribute.toUpper() + ">x</p>";
}

void TestHtmlEditor::editingStyleIsRemoved()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HtmlEditor::withoutEditingStyle(html), expected);
}

void TestHtmlEditor::tabSwitchLeavesPageUnchanged()
{
    // The &amp; would reveal a text that was decoded or escaped once too often on its way to the
    // source tab.
    HtmlEditor *editor(loadedEditor("<h1>Head</h1><p>Body &amp; more</p>"));
    const QString before = editor->toHtml();
    QVERIFY(before.contains("<h1>Head</h1>"));
    auto *tabs = editor->findChild<QTabWidget *>("tabWidget");
    auto *source = editor->findChild<QPlainTextEdit *>("plainTextEdit");
    // Index 1 is the source tab, which must show the same HTML that toHtml() gave before the
    // switch; index 0 is the page.
    tabs->setCurrentIndex(1);
    QCOMPARE(source->toPlainText(), before);
    QVERIFY(source->isReadOnly());
    tabs->setCurrentIndex(0);
    QCOMPARE(editor->toHtml(), before);
}

// The page does not answer in time: the text the user edited is not read, and the text loaded
// before the edits does not stand in for it, neither for the caller nor in the source tab.
// The page is kept from answering for as long as the test needs, however fast the machine: a
// script in it waits for a server that holds its answer back, and the page answers nothing
// while a script runs.
void TestHtmlEditor::textNotReadBackIsNoOlderText()
{
    HtmlEditor *editor(loadedEditor("<p>Loaded</p>"));
    editor->execCommand("selectAll");
    // Makes the edited text differ from the loaded one, so that the later checks can tell which of
    // the two they got.
    editor->execCommand("bold");
    QTRY_VERIFY_WITH_TIMEOUT(editor->toHtml().contains("<b>Loaded</b>"), LoadTimeoutMs);

    FakeHttpServer server(FakeHttpServer::Http);
    // The header lets the page, which has another origin, accept the reply once it is released.
    server.setDefaultReply(
        FakeReply::ok(QByteArray()).withHeader("Access-Control-Allow-Origin", "*").heldUntilReleased());
    // The third argument of open() is false, which makes the request synchronous: send() blocks
    // the page until the reply arrives.
    editor->webView()->page()->runJavaScript(
        QStringLiteral("var request = new XMLHttpRequest();"
                       "request.open('GET', '%1', false);"
                       "try { request.send(); } catch (e) {}")
            .arg(server.url(QStringLiteral("/busy")).toString()),
        QWebEngineScript::ApplicationWorld);
    // Once the server has the request, the page is inside send(). Reading earlier could still get
    // an answer and defeat the test.
    QVERIFY2(server.waitForRequests(1, LoadTimeoutMs), "the page's script did not reach the server");
    // Runs on an early return from a failed check too; otherwise the shared page would stay
    // blocked for the tests that follow.
    const auto answer = qScopeGuard([&server] { server.releaseHeldReplies(); });
    const int waited = HtmlEditor::toHtmlTimeoutMs;
    // The limit is static and applies to every editor, hence the guard below that puts the old
    // value back. A short one keeps the expected failures quick.
    HtmlEditor::toHtmlTimeoutMs = 200;
    const auto restore = qScopeGuard([waited] { HtmlEditor::toHtmlTimeoutMs = waited; });

    // Starts with some text, to show that a failed read empties the string and does not merely
    // leave it alone.
    QString html = QStringLiteral("unchanged");
    QVERIFY(!editor->readHtml(&html));
    QVERIFY2(html.isEmpty(), qPrintable(html));
    // Null, not just empty, so a caller can tell a failed read from an empty result.
    QVERIFY(editor->toHtml().isNull());
    auto *tabs = editor->findChild<QTabWidget *>("tabWidget");
    auto *source = editor->findChild<QPlainTextEdit *>("plainTextEdit");
    tabs->setCurrentIndex(1);
    QVERIFY2(!source->toPlainText().contains("Loaded"), qPrintable(source->toPlainText()));
    QVERIFY2(source->toPlainText().contains("could not be read back"), qPrintable(source->toPlainText()));
    tabs->setCurrentIndex(0);

    // Once the page answers again, the edited text is read, and the late answers to the reads
    // given up on change nothing.
    server.releaseHeldReplies();
    HtmlEditor::toHtmlTimeoutMs = LoadTimeoutMs;
    QVERIFY(editor->readHtml(&html));
    QVERIFY2(html.contains("<b>Loaded</b>"), qPrintable(html));
}

void TestHtmlEditor::hideAttachmentsKeepsAddedButtons()
{
    // A separate editor, because the added attachment would otherwise stay in the shared one.
    HtmlEditor editor;
    editor.show();
    editor.addAttachment(m_dir.filePath("report.pdf"));
    editor.hideAttachments();
    QVERIFY(editor.findChild<QLabel *>("labelAttachments")->isHidden());
    QVERIFY(editor.findChild<QToolButton *>("toolButtonAddAttachment")->isHidden());
    // The add button is a QToolButton, which is no QPushButton, so this finds only the button made
    // for the attachment.
    QList<QPushButton *> attachments = editor.findChildren<QPushButton *>();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments.first()->text(), QStringLiteral("report.pdf"));
    QCOMPARE(attachments.first()->toolTip(), m_dir.filePath("report.pdf"));
    QTRY_VERIFY_WITH_TIMEOUT(attachments.first()->isVisible(), TestBudgets::ComingMs);
    QCOMPARE(editor.attachmentPaths(), QStringList{m_dir.filePath("report.pdf")});
}

void TestHtmlEditor::iconsAreRegistered()
{
    HtmlEditor editor;
    const QList<QToolButton *> buttons =
        editor.findChildren<QToolButton *>(QRegularExpression("^toolButton"));
    QCOMPARE(buttons.size(), 23);
    int withIcons = 0;
    for (QToolButton *button : buttons) {
        QVERIFY(button->defaultAction());
        QVERIFY(button->minimumSize().width() >= 32 && button->minimumSize().height() >= 32);
        if (!button->icon().isNull())
            ++withIcons;
    }
    // All but the two colour buttons show an icon.
    QCOMPARE(withIcons, 21);
    QVERIFY(!QIcon(":/images/attachment.png").isNull());
}

void TestHtmlEditor::dialogCancelStillGivesHtml()
{
    HtmlEditorDlg dialog;
    dialog.setHtml("<p>Summary of the run</p>");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Cancel);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Email Editor"));
    // The content stays readable after the dialog was cancelled, when exec() has already returned.
    QVERIFY(dialog.toHtml().contains("<p>Summary of the run</p>"));
}

void TestHtmlEditor::dialogHidesAttachmentControls()
{
    HtmlEditorDlg dialog;
    // Children of a dialog that is not shown are never visible, so without this call the two
    // visibility checks would prove nothing.
    dialog.show();
    TARN_VERIFY_READS_WHOLE(&dialog);
    QVERIFY(!dialog.findChild<QLabel *>("labelAttachments")->isVisible());
    QVERIFY(!dialog.findChild<QToolButton *>("toolButtonAddAttachment")->isVisible());
    QVERIFY(dialog.findChild<HtmlEditor *>("htmleditor"));
}

TARN_WEBENGINE_TEST_MAIN(TestHtmlEditor)
#include "tst_htmleditor.moc"
