/*
 * Makes a callback that notes what a window shows and then dismisses it. For a message box it also
 * opens the details, to learn the size before and after.
 */
#include "SeenMessageBox.h"

#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

namespace {

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// The "Show Details..." button, where the box has details.
QAbstractButton *detailsButton(QMessageBox *box)
{
    // Qt gives that button the ActionRole; the first button with this role is taken.
    const auto buttons = box->buttons();
    for (QAbstractButton *button : buttons)
        if (box->buttonRole(button) == QMessageBox::ActionRole)
            return button;
    return nullptr;
}

} // namespace

QString SeenMessageBox::sizeText() const
{
    return QStringLiteral("%1 (with details %2) on %3; details: %4")
        .arg(rectText(shown), rectText(expanded), rectText(screenArea), details.left(200));
}

// The callback writes through seen, which must outlive it. A window that is no message box has
// only its title noted before it is closed.
std::function<void(QWidget *)> noteMessageBox(SeenMessageBox *seen, QMessageBox::StandardButton button)
{
    return [seen, button](QWidget *window) {
        seen->title = window->windowTitle();
        auto *box = qobject_cast<QMessageBox *>(window);
        if (!box) {
            window->close();
            return;
        }
        seen->text = box->text();
        seen->details = box->detailedText();
        seen->icon = box->icon();
        seen->screenArea = box->screen()->availableGeometry();
        seen->shown = box->frameGeometry();
        // Stays equal to shown when the box has no details or does not change.
        seen->expanded = seen->shown;
        if (QAbstractButton *details = detailsButton(box)) {
            UserDuringWork::click(details);
            // The box grows once its details are laid out.
            QElapsedTimer waited;
            // Waits for the first change of the frame, for about two seconds at most.
            waited.start();
            while (box->frameGeometry() == seen->shown && waited.elapsed() < 2000)
                QTest::qWait(10);
            seen->expanded = box->frameGeometry();
        }
        if (QAbstractButton *pressed = box->button(button))
            pressed->click();
        else
            box->close();
    };
}
