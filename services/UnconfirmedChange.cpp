#include "UnconfirmedChange.h"

#include "BusyScreen.h"
#include "HttpRequestRunner.h"

#include <QMessageBox>

namespace TARNCommon {

void showUnconfirmedChange(const QString &title, const QString &whatWasSent,
                           const QString &whatToCheck, const QString &cause)
{
    setBusyScreenVisible(false);
    QMessageBox box(QMessageBox::Warning, title,
                    Kalvex::unconfirmedChangeText(whatWasSent, whatToCheck, cause),
                    QMessageBox::Ok);
    // Names and server texts in it are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    setBusyScreenVisible(true);
}

} // namespace TARNCommon
