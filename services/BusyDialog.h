#pragma once

#include <QProgressDialog>

namespace Kalvex {

// The busy screen's dialog: an indefinite progress dialog without a cancel button, on top of
// the other windows, that the user cannot close or hide (Escape, the close button) while its
// command runs; the program removes it when the work is done.
class BusyDialog : public QProgressDialog
{
    Q_OBJECT
public:
    BusyDialog(const QString &label, const QString &title);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace Kalvex
