#include "VenuePicking.h"

#include "ModalAnswerer.h"

#include <QDialog>
#include <QTreeView>

namespace {

QModelIndex findRow(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        const QModelIndex below = findRow(model, text, index);
        if (below.isValid())
            return below;
    }
    return {};
}

} // namespace

void answerVenuePicker(ModalAnswerer &answerer, const QString &venueText)
{
    answerer.handle([venueText](QWidget *dialog) {
        if (auto *view = dialog->findChild<QTreeView *>()) {
            view->selectionModel()->select(findRow(view->model(), venueText),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        if (auto *picker = qobject_cast<QDialog *>(dialog))
            picker->accept();
    });
}
