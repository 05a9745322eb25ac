#include "ReadFailure.h"

#include "BusyScreen.h"

#include <QCoreApplication>

namespace TARNCommon {

QString notReadText()
{
    return QCoreApplication::translate("ReadFailure", "Not read");
}

void showReadFailure(QWidget *parent, const QString &title, const QString &what,
                     const QString &reason)
{
    messageBoxOverBusyScreen(QMessageBox::Warning, parent, title,
                             QCoreApplication::translate("ReadFailure", "%1 could not be read.\n\n%2")
                                 .arg(what, reason));
}

} // namespace TARNCommon
