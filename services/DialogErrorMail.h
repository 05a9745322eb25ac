#pragma once

#include <QString>

namespace Kalvex {
class SendgridInterface;
}

namespace TARNCommon {

// "Error in <method>-><line>", or with "ERROR TO INVESTIGATE: " in front where staff were
// told that head office has been notified.
QString dialogErrorSubject(const QString &qualifiedMethod, int line, bool toInvestigate = false);

// E-mails a dialog's error to head office through the mailer the dialog was given, waiting
// for the send (an automatic e-mail: it may go a second time after a failure); a dialog given
// no mailer sends nothing.
void mailDialogError(Kalvex::SendgridInterface *mailer, const QString &qualifiedMethod, int line,
                     const QString &errorText, bool toInvestigate = false);

} // namespace TARNCommon
