// The context menus of the catalogue and inventory trees, the document, data record and
// catalogue dialogs they open, and an item's logbook.
#include "ManageConsoleDlg.h"

#include "ApiListLoad.h"
#include "BusyScreen.h"
#include "ConfirmEmailAddressForLogbookDlg.h"
#include "CurrentAdmin.h"
#include "EquipmentDlg.h"
#include "EquipmentDocumentMenus.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "ReplyReader.h"
#include "SignedScriptCalls.h"
#include "SupplementaryDataRecordDlg.h"
#include "SupplementaryDocumentDlg.h"
#include "TARNCommonFolders.h"
#include "TARNServer.h"
#include "TempFileOpener.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QProgressDialog>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace {

const int MenuListTimeoutMs = 3000;
// The server builds the logbook while the request waits.
const int LogbookTimeoutMs = 600000;
const char *const LogbookPrefix = "Logbook_";
const char *const CatalogueMenuMethod =
    "ManageConsoleDlg::on_treeView_inventory_Equipment_rightButtonPressed";


} // namespace

void ManageConsoleDlg::on_treeView_inventory_Inventory_rightButtonPressed(QModelIndex index)
{
    selectedSerialNumbers.clear();
    const QModelIndexList selected =
        ui.treeView_inventory_Inventory->selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : selected)
        if (cell.column() == InventoryDataModel::SerialNumberColumn)
            selectedSerialNumbers.append(cell.data().toString());

    QMenu menu;
    QAction *assign = menu.addAction(tr("Assign to Stadium"), this,
                                     qOverload<>(&ManageConsoleDlg::assignToStadium));
    QAction *move = menu.addAction(tr("Move to Stadium"), this, &ManageConsoleDlg::moveToStadium);
    QAction *remove =
        menu.addAction(tr("Remove From Stadium"), this, &ManageConsoleDlg::removeFromStadium);
    assign->setEnabled(false);
    move->setEnabled(false);
    remove->setEnabled(false);
    QAction *qrCodes =
        menu.addAction(tr("Generate QR Codes"), this, &ManageConsoleDlg::generateQRCodes);
    menu.addSeparator();

    const bool single = selectedSerialNumbers.size() == 1;
    const QString serialNumber = selectedSerialNumbers.value(0);
    // The lists the menu reads tell what could not be read in one box, before it opens.
    std::optional<TARNCommon::ReadFailureGathering> menuReading(std::in_place);
    if (single) {
        menu.addAction(tr("Generate LOGBOOK"), this,
                       [this, serialNumber]() { generateLogbook(serialNumber); });
        TARNCommon::addAnnualInspectionsToMenu(&menu, serialNumber, this);
    }
    QAction *addDocument =
        menu.addAction(tr("Add Document"), this, &ManageConsoleDlg::addInventoryDocument);
    QAction *addRecord = menu.addAction(tr("Add Data Record (link fault/document)"), this,
                                        &ManageConsoleDlg::addDataRecord);
    if (selectedSerialNumbers.size() > 1) {
        addDocument->setEnabled(false);
        addDocument->setText(tr("Add Document (too many items selected)"));
    }
    if (single) {
        menu.addSeparator();
        TARNCommon::addSupplementaryDocumentsToMenu(&menu, serialNumber, this);
        TARNCommon::addTrainingDocumentsToMenuForSerialNumber(&menu, serialNumber, this);
        TARNCommon::addDataRecordsToMenu(&menu, serialNumber, this);
    }
    menuReading.reset();

    const QString stadium =
        inventoryVenueProxy.index(index.row(), InventoryDataModel::StadiumColumn, index.parent())
            .data()
            .toString();
    if (stadium.isEmpty()) {
        assign->setEnabled(true);
    } else {
        remove->setEnabled(true);
        move->setEnabled(true);
    }
    // The clicked row can be outside the selection (Control-click on a selected row): then no
    // item is collected and every command that works on the collected items has none.
    if (selectedSerialNumbers.isEmpty()) {
        for (QAction *command : {assign, move, remove, qrCodes, addDocument, addRecord})
            command->setEnabled(false);
    }
    menu.exec(QCursor::pos());
}

void ManageConsoleDlg::on_treeView_inventory_Equipment_rightButtonPressed(QModelIndex)
{
    const QModelIndexList selected =
        ui.treeView_inventory_Equipment->selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : selected) {
        if (cell.column() == 0) {
            selectedEquipmentCode = cell.data().toString();
            break;
        }
    }

    QMenu menu;
    menu.addAction(tr("Add Document"), this, &ManageConsoleDlg::addEquipmentDocument);
    menu.addSeparator();

    TARNCommon::ApiListRequest documents;
    documents.resource = QStringLiteral("SupplementaryDocuments");
    documents.call = Kalvex::UrlMaker().query(QStringLiteral("equipmentCode"), selectedEquipmentCode);
    documents.timeoutMs = MenuListTimeoutMs;
    documents.debugTitle = QStringLiteral("Error getting Supplementary Documents");
    documents.what = tr("The supplementary documents");
    documents.failureText =
        tr("Sorry - I couldn't get Supplementary Document Information.  Please try again.\n\n%1");
    documents.logQualifiedName = QLatin1String(CatalogueMenuMethod);
    documents.logLineNumber = __LINE__;
    // The training documents are asked for even when the documents failed.
    TARNCommon::ApiListRequest training = documents;
    training.resource = QStringLiteral("TrainingDocuments");
    training.call = Kalvex::UrlMaker("getTrainingDocumentsForEquipmentCode")
                        .query(QStringLiteral("equipmentCode"), selectedEquipmentCode);
    training.debugTitle = QStringLiteral("Error getting Training Documents");
    training.what = tr("The training documents");
    training.failureText = tr(
        "Sorry - I couldn't get Training Document Information (2).  Please try again.\n\n%1");
    training.logLineNumber = __LINE__;
    TARNCommon::ApiListReply documentList;
    TARNCommon::ApiListReply trainingList;
    {
        // What could not be read of the two lists is told in one box.
        TARNCommon::ReadFailureGathering menuReading;
        documentList = TARNCommon::fetchApiList(documents);
        trainingList = TARNCommon::fetchApiList(training);
    }
    if (!documentList.ok || !trainingList.ok)
        return;

    // Each document's id, name, type and comments, and each training document's name, as the
    // server sends them: a document of another form is not offered (never the document 0).
    struct Document
    {
        int id;
        QString text, comments;
    };
    QList<Document> supplementary;
    const Kalvex::ReplyReader documentReader =
        Kalvex::ReplyReader::ofValue(documentList.rows, QStringLiteral("getSupplementaryDocuments"), QStringLiteral("resource"));
    for (const Kalvex::ReplyValue &document : documentReader.root().list())
        supplementary.append({storedId(document[QStringLiteral("supplementaryDocumentDbId")]),
                              QStringLiteral("%1 (%2)").arg(document[QStringLiteral("documentName")].text(),
                                                            document[QStringLiteral("documentType")].text()),
                              document[QStringLiteral("documentComments")].text()});
    // Each training document goes whole to the opener, which reads its address.
    struct TrainingDocument
    {
        QString name;
        QJsonObject document;
    };
    QList<TrainingDocument> trainingDocuments;
    const Kalvex::ReplyReader trainingReader = Kalvex::ReplyReader::ofValue(
        trainingList.rows, QStringLiteral("getTrainingDocumentsForEquipmentCode"), QStringLiteral("resource"));
    for (const Kalvex::ReplyValue &document : trainingReader.root().list())
        trainingDocuments.append({document[QStringLiteral("docName")].text(), document.objectAsItCame()});
    if (documentReader.failed() || trainingReader.failed()) {
        TARNCommon::showReadFailure(nullptr, tr("Error Getting Information"),
                                    documentReader.failed() ? documents.what : training.what,
                                    documentReader.failed() ? documentReader.failure() : trainingReader.failure());
        return;
    }

    for (const Document &document : qAsConst(supplementary)) {
        const int documentId = document.id;
        QAction *entry = menu.addAction(document.text, this, [documentId]() {
            TARNCommon::showBusyScreenText(true, tr("Fetching Supplementary Document...please wait"));
            // Also removes the busy screen.
            TARNCommon::openSupplementaryDocument(documentId);
        });
        entry->setToolTip(document.comments);
    }

    QMenu trainingMenu(tr("Training Docs"));
    for (const TrainingDocument &entryDocument : qAsConst(trainingDocuments)) {
        const QJsonObject document = entryDocument.document;
        // The opener shows the busy screen, opens only web addresses and removes it again.
        QAction *entry = trainingMenu.addAction(entryDocument.name, this,
                                                [document]() { TARNCommon::openTrainingDocument(document); });
        entry->setToolTip(tr("Training Document"));
    }
    if (!trainingMenu.actions().isEmpty())
        menu.addMenu(&trainingMenu);
    menu.exec(QCursor::pos());
}

void ManageConsoleDlg::addEquipmentDocument()
{
    SupplementaryDocumentDlg dialog(&consoleDb, visibleVenues, selectedEquipmentCode, QString(), nullptr);
    dialog.exec();
}

void ManageConsoleDlg::addInventoryDocument()
{
    SupplementaryDocumentDlg dialog(&consoleDb, visibleVenues, QString(),
                                    selectedSerialNumbers.value(0), nullptr);
    dialog.exec();
}

void ManageConsoleDlg::addDataRecord()
{
    SupplementaryDataRecordDlg dialog(&consoleDb, visibleVenues, selectedSerialNumbers.value(0), nullptr);
    dialog.exec();
}

void ManageConsoleDlg::on_pushButtonAddEquipment_clicked()
{
    {
        EquipmentDlg dialog(&consoleDb, nullptr);
        dialog.exec();
    }
    reloadAfterChange();
}

void ManageConsoleDlg::generateLogbook(const QString &serialNumber)
{
    ConfirmEmailAddressForLogbookDlg confirm(TARNCommon::currentAdminEmailAddress, nullptr);
    if (confirm.exec() != QDialog::Accepted)
        return;
    const QString address = confirm.emailAddress();

    TARNCommon::showBusyScreenText(
        true, tr("Generating Report...Please Wait.\n\nThis may take several minutes."));
    Kalvex::UrlMaker logbook("logbook");
    logbook.segment(serialNumber);
    if (!address.isEmpty())
        logbook.query(QStringLiteral("emailTo"), address);
    QString callError;
    const QByteArray reply =
        TARNServer::instance()->getCall(QStringLiteral("Inventory"), logbook, &callError, LogbookTimeoutMs);
    const QString what = tr("The logbook of %1").arg(serialNumber);
    TARNCommon::showBusyScreenText(false);
    if (TARNCommon::reportedPostReadFailure(what, "Error generating logbook", reply, callError))
        return;

    if (!address.isEmpty()) {
        Kalvex::FittedMessageBox::information(
            nullptr, tr("Creating Logbook"),
            tr("The logbook is being created.  When it is ready, it will be emailed to %1.")
                .arg(address));
        return;
    }

    // A logbook that did not arrive whole is reported instead of opened as a broken file.
    const Kalvex::ReplyReader reader(reply);
    const QByteArray pdf = reader.resource()[QStringLiteral("base64")].base64Content();
    if (reader.failed()) {
        TARNCommon::showReadFailure(nullptr, tr("Logbook Not Received"), what,
                                    tr("The server sent it empty or unreadable, so nothing was opened.\n\n%1")
                                        .arg(reader.failure()));
        return;
    }

    // Only the newest logbook is kept in the user's folder (when there is none, the writer
    // below reports it).
    const QString folder = TARNCommon::tempLocation();
    if (!folder.isEmpty()) {
        QDir tempFolder(folder);
        const QStringList earlier = tempFolder.entryList(
            {QStringLiteral("%1*.pdf").arg(QLatin1String(LogbookPrefix))}, QDir::Files);
        for (const QString &old : earlier)
            tempFolder.remove(old);
    }
    // The serial number becomes part of a file name, so the writer cleans the name.
    const QString name =
        QStringLiteral("%1%2_%3.pdf")
            .arg(QLatin1String(LogbookPrefix), serialNumber,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    // A file that cannot be written is reported by the writer and nothing is opened.
    Kalvex::TempFileOpener::writeAndOpen(name, pdf);
}
