/*
 * Opens one parentless window for the kind asked for and blocks in its nested event loop until
 * something closes it; the answer is discarded, so the caller learns only that the wait ended.
 */
#include "ModalWindowKinds.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

void openModalAndWait(ModalKind kind)
{
    switch (kind) {
    case ModalKind::MessageBox:
        QMessageBox::warning(nullptr, QStringLiteral("Could Not Open"), QStringLiteral("Nobody reads this"));
        break;
    case ModalKind::InputDialog:
        QInputDialog::getText(nullptr, QStringLiteral("Campaign Name"), QStringLiteral("Name:"));
        break;
    case ModalKind::FileDialog:
        // Qt's own dialog is a QWidget that QApplication reports as the active modal widget; a
        // native one could not be found that way.
        QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save As"), QString(), QString(), nullptr,
                                     QFileDialog::DontUseNativeDialog);
        break;
    case ModalKind::Dialog: {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Pick One"));
        dialog.exec();
        break;
    }
    case ModalKind::Menu: {
        QMenu menu;
        menu.addAction(QStringLiteral("Remove Entry"));
        menu.exec(QPoint(10, 10));
        break;
    }
    }
}
