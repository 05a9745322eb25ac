#include "SelectResourceDlg.h"
#include "ui_SelectResourceDlg.h"

#include "ApiListLoad.h"
#include "IdIn.h"
#include "IdOut.h"

SelectResourceDlg::SelectResourceDlg(QWidget *parent)
    : QDialog(parent), ui(new Ui::SelectResourceDlg)
{
    ui->setupUi(this);
    ui->treeViewResources->setModel(&resourceModel);

    TARNCommon::ApiListRequest request;
    request.resource = QStringLiteral("TrackedDocument");
    request.call = "TrackedDocuments";
    request.timeoutMs = 3000;
    request.debugTitle = QStringLiteral("Error getting Documents");
    request.what = tr("The tracked documents");
    request.failureText = tr("Sorry - I couldn't get Tracked Documents.  Please try again.\n\n%1");
    request.views = {ui->treeViewResources};
    // A failed load has been told and leaves the list empty and marked not read, so nothing of
    // it can be chosen. The id is what the chosen document's tag names: a document without one
    // is not read.
    static_cast<void>(TARNCommon::loadApiList(request, &resourceModel,
                            {QStringLiteral("trackableDocumentDbId"), QStringLiteral("name"),
                             QStringLiteral("url"), QStringLiteral("documentType")},
                            {tr("id"), tr("Name"), tr("Url"), tr("Document Type")}, {},
                            {{QStringLiteral("trackableDocumentDbId"), Kalvex::JsonStandardItemModel::Required::Id}}));
}

SelectResourceDlg::~SelectResourceDlg()
{
    delete ui;
}

QString SelectResourceDlg::getResourceTag() const
{
    const QModelIndexList rows = ui->treeViewResources->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return QString();
    // The brackets are entities so that the tag survives insertion into the editor as HTML.
    return QStringLiteral("&lt;&lt;VHA_INSERT_RESOURCE %1&gt;&gt;")
        .arg(Kalvex::IdOut::text(Kalvex::IdIn::fromText(rows.first().data().toString())));
}
