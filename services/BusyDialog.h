#pragma once

#include <QPointer>
#include <QProgressDialog>

namespace Kalvex {

class BusyScreenLowering;

// The busy screen's dialog: an indefinite progress dialog without a cancel button, on top of
// the other windows, that the user cannot close or hide (Escape, the close button) while its
// command runs; the program removes it when the work is done. Handed out as a download's
// progress dialog, it is shown and hidden by Qt's progress logic too: every such change is
// passed to its lowering, which keeps it down while a box of the work is open.
class BusyDialog : public QProgressDialog
{
    Q_OBJECT
public:
    BusyDialog(const QString &label, const QString &title);

    // From now on a show or hide that does not come from lowering tells it whether the dialog
    // is wanted, and lowering decides.
    void showAndHideThrough(BusyScreenLowering *lowering);
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<BusyScreenLowering> m_lowering;
};

} // namespace Kalvex
