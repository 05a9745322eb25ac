#include "BusyDialog.h"

#include "BusyScreenLowering.h"
#include "CommandInputGuard.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace Kalvex {

BusyDialog::BusyDialog(const QString &label, const QString &title)
    : QProgressDialog(label, tr("Cancel"), 0, 0, nullptr, Qt::WindowStaysOnTopHint)
{
    setCancelButton(nullptr);
    setWindowTitle(title);
    resize(400, 100);
    // A progress dialog shows itself once its minimum duration has passed; the busy screen
    // shows only when the program shows it, never over a box of the work.
    reset();
}

void BusyDialog::showAndHideThrough(BusyScreenLowering *lowering)
{
    m_lowering = lowering;
}

void BusyDialog::setVisible(bool visible)
{
    // Qt's progress logic shows the dialog once its minimum duration has passed (from a
    // value set or its own timer) and hides it when the progress is complete. That is what
    // the work wants, which the lowering weighs against the boxes that are open. The hide as
    // the dialog is destroyed does not come here (by then it is a plain dialog), and the
    // application forgets the dialog before deleting it: the lowering never acts on one half
    // destroyed.
    if (m_lowering && !m_lowering->isShowingOrHiding()) {
        m_lowering->setWanted(visible);
        return;
    }
    QProgressDialog::setVisible(visible);
}

void BusyDialog::showEvent(QShowEvent *event)
{
    QProgressDialog::showEvent(event);
    // Shown, it takes input while the work keeps it from the other windows.
    CommandInputGuard::letThrough(this);
}

void BusyDialog::closeEvent(QCloseEvent *event)
{
    // Closing it would only hide the work, not stop it, and leave input blocked with nothing
    // on screen to say why.
    event->ignore();
}

void BusyDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QProgressDialog::keyPressEvent(event);
}

} // namespace Kalvex
