#pragma once

#include "ui_MRichTextEdit.h"

#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextList>
#include <QWidget>

// A rich-text editor: a tool bar of formatting commands over a text area whose HTML, read
// with toHtml, carries bare e-mail and web addresses as links and pasted images as inline
// data.
class MRichTextEdit : public QWidget, public Ui::MRichTextEdit
{
    Q_OBJECT
public:
    explicit MRichTextEdit(QWidget *parent = nullptr);

    // The document as HTML, starting "<html><body", with addresses turned into links.
    QString toHtml() const;

    void appendHtml(const QString &html);
    void insertHtml(const QString &html);
    void hideAttachments();

    // The link step of toHtml, on any HTML text.
    static QString linkAddresses(const QString &html);

signals:
    // The text area's text changed (by the user or the program).
    void textChanged();

public slots:
    // Text starting with "<" is HTML; anything else is shown exactly as typed.
    void setText(const QString &text);
    void setPlainText(const QString &text) { f_textedit->setPlainText(text); }
    void setHtml(const QString &html) { f_textedit->setHtml(html); }

protected slots:
    void textRemoveFormat();
    void textRemoveAllFormat();
    void textBold();
    void textUnderline();
    void textStrikeout();
    void textItalic();
    void textSize(const QString &pointSize);
    void textLink(bool checked);
    void textStyle(int index);
    void textFgColor();
    void textBgColor();
    void listBullet(bool checked);
    void listOrdered(bool checked);
    void slotCurrentCharFormatChanged(const QTextCharFormat &format);
    void slotCursorPositionChanged();
    void slotClipboardDataChanged();
    void increaseIndentation();
    void decreaseIndentation();
    void insertImage();
    void textSource();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    enum ParagraphStyle {
        ParagraphStandard = 0,
        ParagraphHeading1,
        ParagraphHeading2,
        ParagraphHeading3,
        ParagraphHeading4,
        ParagraphMonospace
    };

    void mergeFormatOnWordOrSelection(const QTextCharFormat &format);
    void fontChanged(const QFont &font);
    void setListButtons(const QTextList *list);
    void setSwatch(QToolButton *button, const QColor &colour);
    void changeColour(bool foreground);
    void list(bool checked, QTextListFormat::Style style);
    void indent(int delta);

    QStringList paragraphItems;
    int fontSizeH1 = 18;
    int fontSizeH2 = 16;
    int fontSizeH3 = 14;
    int fontSizeH4 = 12;
    QPointer<QTextList> lastBlockList;
};
