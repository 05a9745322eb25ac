/*
 * Passes HTML to and from the form's editor widget, and keeps no copy of its own.
 */
#include "HtmlEditorDlg.h"
#include "ui_HtmlEditorDlg.h"

#include "HtmlEditor.h"

HtmlEditorDlg::HtmlEditorDlg(QWidget *parent) : QDialog(parent), ui(new Ui::HtmlEditorDlg)
{
    ui->setupUi(this);
    ui->htmleditor->hideAttachments();
}

HtmlEditorDlg::~HtmlEditorDlg()
{
    // Frees only the struct of widget pointers; Qt deletes the widgets with the dialog, their
    // parent.
    delete ui;
}

HtmlEditor *HtmlEditorDlg::editor() const
{
    return ui->htmleditor;
}

void HtmlEditorDlg::setHtml(const QString &html)
{
    ui->htmleditor->setHtml(html);
}

QString HtmlEditorDlg::toHtml()
{
    return ui->htmleditor->toHtml();
}

bool HtmlEditorDlg::readHtml(QString *html)
{
    return ui->htmleditor->readHtml(html);
}
