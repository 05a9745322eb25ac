#pragma once

#include <QDialog>
#include <QString>

class HtmlEditor;

namespace Ui {
class HtmlEditorDlg;
}

// Shows one HTML e-mail in the HTML e-mail editor for review, confirmed with OK or turned
// down with Cancel; the HTML stays readable afterwards either way.
class HtmlEditorDlg : public QDialog
{
    Q_OBJECT

public:
    explicit HtmlEditorDlg(QWidget *parent = nullptr);
    ~HtmlEditorDlg() override;

    void setHtml(const QString &html);
    // The editor's text as the user left it (HtmlEditor::readHtml); false when it could not be
    // read back.
    [[nodiscard]] bool readHtml(QString *html);
    // The same, a null string when it could not be read back.
    QString toHtml();
    HtmlEditor *editor() const;

private:
    Ui::HtmlEditorDlg *ui;
};
