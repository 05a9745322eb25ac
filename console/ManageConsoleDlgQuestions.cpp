// The Questions tab: which of the consoles' equipment questions belong to which equipment.
#include "ManageConsoleDlg.h"

#include "BusyScreen.h"
#include "ConsoleScriptCall.h"
#include "FittedMessageBox.h"
#include "IdIn.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "ReplyReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

// Shows the equipment questions and which of them belong to which equipment, and stores changes to
// that mapping through console scripts. populateQuestions fills questionModel and
// questionMappings; a click on an equipment then ticks its questions, a tick being a selected row
// of the question tree. A confirmed click on a question sets questionMappingChanged. While that
// flag is set, choosing another equipment or another tab offers to save the ticks under
// currentQuestionEquipmentCode, so the save has to run before that code or the ticks are replaced.
void ManageConsoleDlg::populateQuestions()
{
    TARNCommon::showBusyScreenText(true, tr("Populating Questions"));
    // Lets the busy text be painted before the script is called.
    QCoreApplication::processEvents();
    questionModel.clear();
    questionMappings.clear();
    ConsoleScriptCall call(QStringLiteral("getEquipmentQuestions.php"),
                           QStringLiteral("ManageConsoleDlg::populateQuestions"), __LINE__);
    call.readsOnly().readsLists({QStringLiteral("equipmentQuestions"), QStringLiteral("equipmentQuestionMappings")});
    // The questions are shown as they came; an answer without them is no list of no questions.
    // Each mapping's code and question id as the script sends them (a console without mappings
    // may leave them out): a mapping of another form ticks no question (never the question 0),
    // the questions are not read.
    const bool answered = call.run();
    const Kalvex::ReplyReader reader =
        Kalvex::ReplyReader::ofValue(call.reply(), QStringLiteral("getEquipmentQuestions.php"));
    const QStringList keys = {QStringLiteral("equipmentQuestionDbId"), QStringLiteral("questionText"),
                              QStringLiteral("responseType"), QStringLiteral("compulsory"),
                              QStringLiteral("buttonText"), QStringLiteral("buttonSlotString"),
                              QStringLiteral("responseTypeSlots")};
    // Gathered apart from questionMappings, which stays empty until both lists are read: neither
    // an event handled inside the loop below nor a failure halfway leaves a part of the mappings
    // in use.
    QMultiMap<QString, Kalvex::ReadId> mappings;
    bool filled = false;
    if (answered) {
        // A question's id is what ticks it and what its mapping sends: a question without one
        // is not read. A reply without its list of mappings is not read either, never taken for
        // questions that no equipment asks.
        filled = questionModel.populateFromReply(reader.root()[QStringLiteral("equipmentQuestions")], keys, {},
                                                 {{QStringLiteral("equipmentQuestionDbId"),
                                                   Kalvex::JsonStandardItemModel::Required::Id}});
        for (const Kalvex::ReplyValue &mapping : reader.root()[QStringLiteral("equipmentQuestionMappings")].list()) {
            QCoreApplication::processEvents();
            mappings.insert(mapping[QStringLiteral("equipmentCode")].text(),
                            mapping[QStringLiteral("equipmentQuestionDbId")].id());
        }
    }
    // The reader is asked only now, after both lists were walked, because a mapping that can't be
    // read shows up in it during the loop, when the questions may already be filled.
    if (filled && !reader.failed()) {
        questionModel.setHorizontalHeaderLabels({tr("Id"), tr("Text"), tr("Response Type"), tr("compulsory"),
                                                 tr("button text"), tr("button slot"), tr("responsetype slots")});
        questionMappings = mappings;
        TARNCommon::clearNotReadMark(ui.treeView_questions_questions);
    } else if (answered) {
        // The questions may have been read while the mappings were not. Left in the list they
        // would appear without ticks, as if no equipment asked them.
        questionModel.clear();
        TARNCommon::showReadFailure(nullptr, tr("Error Getting Data"), tr("The equipment questions"), reader.failure(),
                                    {ui.treeView_questions_questions});
    } else {
        call.showReadFailure(nullptr, tr("The equipment questions"), {ui.treeView_questions_questions});
    }
    restoreLayout();
    TARNCommon::showBusyScreenText(false);
}

void ManageConsoleDlg::on_treeView_questions_Equipment_clicked(const QModelIndex &)
{
    // Must come first: it saves the present ticks under the previous equipment's code, and the
    // lines below replace both. It may also reload the questions and mappings, so the ticks are
    // set from the fresh lists.
    promptAndSaveEquipmentQuestionMapping();
    QItemSelectionModel *ticks = ui.treeView_questions_questions->selectionModel();
    ticks->clearSelection();
    const QModelIndexList selected = ui.treeView_questions_Equipment->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.column() == 0) {
            currentQuestionEquipmentCode = index.data().toString();
            break;
        }
    }
    const QList<Kalvex::ReadId> mapped = questionMappings.values(currentQuestionEquipmentCode);
    for (int row = 0; row < questionModel.rowCount(); ++row) {
        // The ticks are selections in the view, so the row is addressed through the proxy and not
        // through questionModel, whose order can differ.
        const QModelIndex index = questionProxy.index(row, 0);
        if (mapped.contains(Kalvex::IdIn::fromData(index.data())))
            ticks->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The save above returns early while no equipment has been chosen and then leaves the flag
    // set; clearing it here keeps such clicks from counting as changes to the equipment just
    // chosen.
    questionMappingChanged = false;
}

void ManageConsoleDlg::on_treeView_questions_questions_clicked(const QModelIndex &index)
{
    if (questionMappingChanged)
        return;
    if (Kalvex::FittedMessageBox::question(
            nullptr, tr("Make Changes"),
            tr("Do you want to make changes to the questions for this equipment item?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes) {
        // The view has already changed the row's selection when the click arrives, so a second
        // toggle puts the tick back. The flag stays false, and the next click asks again.
        ui.treeView_questions_questions->selectionModel()->select(
            index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        return;
    }
    questionMappingChanged = true;
}

// Works out the difference between the stored mappings and the ticks, sends it as one list to add
// and one to remove, then reloads. Does nothing without a confirmed change or a chosen equipment.
void ManageConsoleDlg::promptAndSaveEquipmentQuestionMapping()
{
    if (!questionMappingChanged || currentQuestionEquipmentCode.isEmpty())
        return;
    if (Kalvex::FittedMessageBox::question(
            nullptr, tr("Save Changes"),
            tr("Do you want to save changes you made to the questions for %1?")
                .arg(currentQuestionEquipmentCode),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes) {
        // QMultiMap hands back the most recent entry first; the list keeps the reply's order.
        QList<Kalvex::ReadId> toRemove = questionMappings.values(currentQuestionEquipmentCode);
        std::reverse(toRemove.begin(), toRemove.end());
        // A question the list does not show could be neither seen nor unticked: its mapping
        // stays as it is stored.
        QSet<Kalvex::ReadId> listed;
        for (int row = 0; row < questionModel.rowCount(); ++row)
            listed.insert(Kalvex::IdIn::fromData(questionModel.index(row, 0).data()));
        toRemove.erase(std::remove_if(toRemove.begin(), toRemove.end(), [&listed](Kalvex::ReadId id) { return !listed.contains(id); }),
                       toRemove.end());
        QJsonArray toAdd;
        const QModelIndexList ticked = ui.treeView_questions_questions->selectionModel()->selectedIndexes();
        for (const QModelIndex &index : ticked) {
            // A ticked row has a selected cell in each column. Only column 0 holds the id; taking
            // a row twice would cancel its mapping first and then add it again.
            if (index.column() != 0)
                continue;
            const Kalvex::ReadId id = Kalvex::IdIn::fromData(index.data());
            // With 3, 5 and 8 stored and 5, 8 and 9 ticked, 5 and 8 leave toRemove and 9 goes to
            // toAdd, so 3 is removed and 9 added.
            if (toRemove.contains(id))
                toRemove.removeAll(id);
            else
                toAdd.append(Kalvex::IdOut::json(id));
        }
        QJsonArray removeArray;
        for (const Kalvex::ReadId id : qAsConst(toRemove))
            removeArray.append(Kalvex::IdOut::json(id));

        ConsoleScriptCall call(QStringLiteral("updateQuestionsForEquipment.php"),
                               QStringLiteral("ManageConsoleDlg::promptAndSaveEquipmentQuestionMapping"), __LINE__);
        call.withData({{"equipmentCode", currentQuestionEquipmentCode},
                       {"questionDbIdsToAdd", toAdd},
                       {"questionDbIdsToRemove", removeArray}});
        if (call.run())
            Kalvex::FittedMessageBox::information(nullptr, tr("Updated"),
                                                  tr("Equipment Questions updated - refreshing."));
        else
            call.showChangeFailure(nullptr, tr("Update Error"), tr("Couldn't Update.\n\n%1"));
    }
    // Also runs after a No or a failed update, so the ticks that were not saved are dropped and
    // the list shows what the console holds.
    populateQuestions();
    questionMappingChanged = false;
}

void ManageConsoleDlg::on_tabWidget_currentChanged(int)
{
    if (questionMappingChanged)
        promptAndSaveEquipmentQuestionMapping();
    // Clearing the selection leaves currentQuestionEquipmentCode as it is: until another equipment
    // is clicked, a change to the ticks still counts for that code.
    ui.treeView_questions_Equipment->clearSelection();
}

void ManageConsoleDlg::on_lineEdit_questions_EquipmentFilter_textChanged(const QString &text)
{
    questionEquipmentProxy.setFilterWildcard(text);
    // Rows that return when the filter is loosened come back collapsed, so the tree is expanded
    // after each change of the text.
    ui.treeView_questions_Equipment->expandAll();
}
