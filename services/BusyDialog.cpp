#include "BusyDialog.h"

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
