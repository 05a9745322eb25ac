#include "UnconfirmedChange.h"

#include "FittedMessageBox.h"
#include "HttpRequestRunner.h"

namespace TARNCommon {

void showUnconfirmedChange(const QString &title, const QString &whatWasSent,
                           const QString &whatToCheck, const QString &cause)
{
    // Names and server texts in it are shown as they are, never as markup.
    Kalvex::FittedMessageBox::showBox(nullptr, QMessageBox::Warning, title,
                                      Kalvex::unconfirmedChangeText(whatWasSent, whatToCheck, cause),
                                      QString(), QMessageBox::Ok, QMessageBox::NoButton,
                                      Qt::PlainText);
}

} // namespace TARNCommon
