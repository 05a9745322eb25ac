#include "BusyDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace Kalvex {

BusyDialog::BusyDialog(const QString &label, const QString &title)
    : QProgressDialog(label, tr("Cancel"), 0, 0, nullptr, Qt::WindowStaysOnTopHint)
{
    setCancelButton(nullptr);
    setWindowTitle(title);
    resize(400, 100);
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
