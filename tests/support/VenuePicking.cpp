/*
 * Answers and drives venue lists by setting the tree view's selection directly, with no mouse
 * input. The picker's answer is stored in the answerer and runs once a dialog is handed to it; the
 * list variant acts at once and then calls the widget's click slot by name.
 */
#include "VenuePicking.h"

#include "CallByName.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"

#include <QDialog>
#include <QTreeView>


void answerVenuePicker(ModalAnswerer &answerer, const QString &venueText)
{
    answerer.handle([venueText](QWidget *dialog) {
        if (auto *view = dialog->findChild<QTreeView *>()) {
            view->selectionModel()->select(findItemText(view->model(), venueText),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        if (auto *picker = qobject_cast<QDialog *>(dialog))
            picker->accept();
    });
}

bool selectVenueInList(QWidget *venueList, const QString &rowText)
{
    auto *view = venueList ? venueList->findChild<QTreeView *>(QStringLiteral("treeViewVenueFilter")) : nullptr;
    const QModelIndex index = view ? findItemText(view->model(), rowText) : QModelIndex();
    if (!index.isValid())
        return false;
    // Calling the slot moves no selection as a mouse click would, so the row is selected first.
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return CallByName::call(__FILE__, __LINE__, venueList, "on_treeViewVenueFilter_clicked",
                            Q_ARG(QModelIndex, index));
}
