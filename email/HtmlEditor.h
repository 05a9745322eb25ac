#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class Highlighter;
class QDialog;
class QPushButton;
class QWebEngineView;

namespace Ui {
class HtmlEditor;
class HtmlEditorInsertHtml;
}

// Edits the HTML body of an e-mail as it will look: a web view whose document is editable,
// formatting commands run by the page's own editing engine, a coloured read-only source view
// and an optional row of file attachments.
class HtmlEditor : public QWidget
{
    Q_OBJECT

public:
    explicit HtmlEditor(QWidget *parent = nullptr);
    ~HtmlEditor() override;

    // Loads the text as a new document; it is made editable once it has loaded. Scripts in it
    // never run.
    void setHtml(const QString &html);
    // The page's HTML without the editing-style attribute into html; waits for a pending load
    // and for the page, at most a few seconds. False when the page did not answer: the text
    // the user sees could not be read back, and no other text (the one loaded before the
    // user's edits, say) stands in for it.
    [[nodiscard]] bool readHtml(QString *html);
    // readHtml's text, or a null string when it could not be read back.
    QString toHtml();
    void hideAttachments();
    void execCommand(const QString &command);
    void execCommand(const QString &command, const QString &argument);
    void addAttachment(const QString &path);
    // Inserts an image file by its file URL, after a warning when it is over 1000 pixels
    // wide or high; nothing happens when no file is at the path.
    void insertImageFile(const QString &path);
    static QUrl urlFromUserText(const QString &text);
    // The command script for a command and its argument, the argument as a string literal.
    static QString commandScript(const QString &command, const QString &argument);
    // Removes every copy of the style attribute that the editing engine adds.
    static QString withoutEditingStyle(const QString &html);

    QWebEngineView *webView() const;
    QStringList attachmentPaths() const { return attachments.values(); }

    // How long toHtml waits for the page.
    static int toHtmlTimeoutMs;

signals:
    // A document has loaded and been made editable.
    void htmlLoaded(bool ok);

public slots:
    void editSelectAll();
    void styleParagraph();
    void styleHeading1();
    void styleHeading2();
    void styleHeading3();
    void styleHeading4();
    void styleHeading5();
    void styleHeading6();
    void stylePreformatted();
    void styleAddress();
    void formatStrikeThrough();
    void formatAlignLeft();
    void formatAlignCenter();
    void formatAlignRight();
    void formatAlignJustify();
    void formatIncreaseIndent();
    void formatDecreaseIndent();
    void formatNumberedList();
    void formatBulletedList();
    void formatFontName();
    void formatFontSize();
    void setFontFamily(const QString &family);
    void setTextSize(const QString &size);
    void setTextFormat(const QString &format);
    void formatTextColor();
    void formatBackgroundColor();
    void insertImage();
    void createLink();
    void insertHtml();
    void adjustActions();
    void changeTab(int index);
    void openLink(const QUrl &url);
    void attachFile();
    void showAttachmentMenu();
    void removeCurrentAttachment();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onLoadFinished(bool ok);
    void runScript(const QString &script);
    void bindPageAction(class QAction *formAction, int pageAction);

    Ui::HtmlEditor *ui;
    Highlighter *sourceHighlighter;
    QDialog *insertHtmlDialog = nullptr;
    Ui::HtmlEditorInsertHtml *insertHtmlForm = nullptr;
    QStringList sizes;
    QStringList formats;
    QMap<QPushButton *, QString> attachments;
    QPointer<QPushButton> currentAttachment;
    bool loading = false;
};
