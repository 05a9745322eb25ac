// The Training Documents tab: the list with its status and text filters, the editor for new
// and replaced documents, and the current flag.
#include "ManageConsoleDlg.h"

#include "APICall.h"
#include "BusyScreen.h"
#include "ConsoleCallLog.h"
#include "ConsoleTrainingDocumentDlg.h"
#include "ApiListLoad.h"
#include "FittedMessageBox.h"
#include "IdIn.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "TARNServer.h"
#include "UnconfirmedChange.h"

#include <QProgressDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QMenu>

namespace {

// Must match the zero-based place of "current" in the key list of populateTrainingDocuments, where
// trainingDocumentDbId is 0 and "current" is 7. A key put in before it would turn the status
// filter and the context menu to another column.
const int CurrentColumn = 7;
const int ListTimeoutMs = 3000;
const int StatusTimeoutMs = 20000;

} // namespace

// Reloads the whole list, also after an edit, an addition or a status change, then puts back the
// layout and the status filter that the user had chosen.
void ManageConsoleDlg::populateTrainingDocuments()
{
    TARNCommon::showBusyScreenText(true, tr("Populating Training Documents"));
    // Gives the busy text a chance to be painted before the load begins. Other queued events are
    // delivered here too, while the model still holds its old rows.
    QCoreApplication::processEvents();
    trainingDocumentModel.clear();
    TARNCommon::ApiListRequest request;
    request.resource = QStringLiteral("TrainingDocuments");
    request.call = "getTrainingDocuments";
    request.timeoutMs = ListTimeoutMs;
    request.debugTitle = QStringLiteral("Error getting Training Documents");
    request.failureText =
        tr("Sorry - I couldn't get Training Document Information (1).  Please try again.\n\n%1");
    request.what = tr("The training documents");
    request.views = {ui.treeView_training_TrainingDocuments};
    // Every failure the reply reports is logged, not only a failed transport.
    request.logQualifiedName = QStringLiteral("ManageConsoleDlg::populateTrainingDocuments");
    request.logLineNumber = __LINE__;
    const QStringList keys = {QStringLiteral("trainingDocumentDbId"), QStringLiteral("releaseDateUTC"),
                              QStringLiteral("docName"), QStringLiteral("version"), QStringLiteral("staffType"),
                              QStringLiteral("equipmentCode"), QStringLiteral("countryCode"),
                              QStringLiteral("current")};
    // A document's id is what opens it and what its current flag is sent by; the flag is what
    // the choice of current or non-current documents shows it by and what the menu changes. A
    // document without a flag (or with one of another form) would be left out of both choices
    // and offered as not current.
    if (TARNCommon::loadApiList(request, &trainingDocumentModel, keys, keys, {},
                                {{QStringLiteral("trainingDocumentDbId"), Kalvex::JsonStandardItemModel::Required::Id},
                                 {QStringLiteral("current"), Kalvex::JsonStandardItemModel::Required::Flag}})
            .ok)
        TARNCommon::clearNotReadMark(ui.treeView_training_TrainingDocuments);
    // Runs after a failed load as well: only clearing the not-read mark depends on the result.
    restoreLayout();
    // A reload emits no click, so the slot of the checked button is called directly to set its
    // filter again. With no button checked, the proxy keeps the filter it had.
    if (ui.radioButtonTrainingDocumentsAll->isChecked())
        on_radioButtonTrainingDocumentsAll_clicked();
    else if (ui.radioButtonTrainingDocumentsCurrent->isChecked())
        on_radioButtonTrainingDocumentsCurrent_clicked();
    else if (ui.radioButtonTrainingDocumentsNonCurrent->isChecked())
        on_radioButtonTrainingDocumentsNonCurrent_clicked();
    // Nothing above returns early, so the busy text also goes away when the load failed.
    TARNCommon::showBusyScreenText(false);
}

void ManageConsoleDlg::on_radioButtonTrainingDocumentsCurrent_clicked()
{
    // The column is set on each click because the "All" slot moves it to -1.
    trainingCurrentProxy.setFilterKeyColumn(CurrentColumn);
    trainingCurrentProxy.setFilterFixedString(QStringLiteral("true"));
}

void ManageConsoleDlg::on_radioButtonTrainingDocumentsNonCurrent_clicked()
{
    trainingCurrentProxy.setFilterKeyColumn(CurrentColumn);
    trainingCurrentProxy.setFilterFixedString(QStringLiteral("false"));
}

void ManageConsoleDlg::on_radioButtonTrainingDocumentsAll_clicked()
{
    // Column -1 makes the proxy look at all columns, and the empty pattern then accepts every row.
    trainingCurrentProxy.setFilterKeyColumn(-1);
    trainingCurrentProxy.setFilterFixedString(QString());
}

void ManageConsoleDlg::on_lineEdit_training_documentFilter_textChanged(const QString &text)
{
    // The characters * and ? in the typed text act as wildcards. The text has a proxy of its own,
    // so typing leaves the pattern of trainingCurrentProxy as it is.
    trainingTextProxy.setFilterWildcard(text);
    ui.treeView_training_TrainingDocuments->expandAll();
}

// Takes the document from the view's selection, not from the index passed in. The menu's slots
// have no arguments: the id and flag reach them through selectedTrainingDocumentDbId and
// selectedTrainingDocumentCurrent, which must be set before the menu opens.
void ManageConsoleDlg::on_treeView_training_TrainingDocuments_rightButtonPressed(const QModelIndex &)
{
    const QModelIndexList selected = ui.treeView_training_TrainingDocuments->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.column() == 0)
            selectedTrainingDocumentDbId = Kalvex::IdIn::fromText(index.data().toString());
        else if (index.column() == CurrentColumn)
            selectedTrainingDocumentCurrent = index.data().toString() == QLatin1String("true");
    }
    QMenu *menu = new QMenu(this);
    // The menu deletes itself once closed. Without this, each right click would leave another menu
    // behind as a child of the window until the window itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("View"), this, &ManageConsoleDlg::editTrainingDocument);
    // The label names the state the document would change to: a flag of true offers "Make Document
    // Uncurrent".
    menu->addAction(tr("Make Document %1")
                        .arg(selectedTrainingDocumentCurrent ? tr("Uncurrent") : tr("Current")),
                    this, &ManageConsoleDlg::toggleCurrentFlagForTrainingDocument);
    menu->exec(QCursor::pos());
}

void ManageConsoleDlg::editTrainingDocument()
{
    {
        // The inner block destroys the editor before the reload starts. The result of exec() is
        // not looked at, so a cancelled edit reloads the list too.
        ConsoleTrainingDocumentDlg editor(selectedTrainingDocumentDbId, nullptr);
        editor.exec();
    }
    populateTrainingDocuments();
}

void ManageConsoleDlg::on_pushButtonAddTrainingDocument_clicked()
{
    {
        // No document id is handed over here, unlike in editTrainingDocument.
        ConsoleTrainingDocumentDlg editor(nullptr);
        editor.exec();
    }
    populateTrainingDocuments();
}

// Sends the wanted state and not a request to flip it: a document listed as true is sent with
// newCurrentState false, even if its status on the server has changed since the list was loaded.
void ManageConsoleDlg::toggleCurrentFlagForTrainingDocument()
{
    QString errorText;
    bool unconfirmed = false;
    const QByteArray reply = TARNServer::instance()->postCall(
        QStringLiteral("TrainingDocuments"), "changeTrainingDocumentCurrentStatus",
        QJsonObject{{"trainingDocumentDbId", Kalvex::IdOut::json(selectedTrainingDocumentDbId)},
                    {"newCurrentState", !selectedTrainingDocumentCurrent}},
        &errorText, nullptr, StatusTimeoutMs, &unconfirmed);
    if (!errorText.isEmpty())
        appendConsoleCallLogLine(QStringLiteral("ManageConsoleDlg::toggleCurrentFlagForTrainingDocument"), __LINE__, errorText);
    const QString replyError = Kalvex::APICall::getErrorMessage(reply, errorText);
    // Tested before the errors, because an unconfirmed change can carry an error text as well and
    // would then be reported as a plain failure.
    if (unconfirmed) {
        // The reloaded list shows the status the server holds now.
        populateTrainingDocuments();
        TARNCommon::showUnconfirmedChange(tr("Status Change Not Confirmed"),
                                          tr("The change of the document's current status"),
                                          tr("its status in the reloaded list"), replyError);
        return;
    }
    // Either text alone is enough to count as a failure. The list is not reloaded on this path.
    if (!replyError.isEmpty() || !errorText.isEmpty()) {
        qDebug() << "Error toggling Training Document Status";
        qDebug() << replyError;
        // The server's reason stands in the details.
        Kalvex::FittedMessageBox::showBox(nullptr, QMessageBox::Critical, tr("Error"),
                                          tr("Error toggling Training Document Current Status"),
                                          replyError.isEmpty() ? errorText : replyError);
        return;
    }
    // Reloading first lets the table show the new status while the box is still open.
    populateTrainingDocuments();
    Kalvex::FittedMessageBox::information(nullptr, tr("Done"), tr("Update complete!"));
}
