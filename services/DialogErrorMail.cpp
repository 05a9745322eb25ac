/*
 * Builds an e-mail from a dialog's error, with the place of the error in the subject and the error
 * text as the body.
 */
#include "DialogErrorMail.h"

#include "SendgridInterface.h"

namespace TARNCommon {

QString dialogErrorSubject(const QString &qualifiedMethod, int line, bool toInvestigate)
{
    // For A::b and 12 the inner text is A::b->12, which makes the subject Error in A::b->12.
    const QString subject = QStringLiteral("Error in %1")
                                .arg(QStringLiteral("%1->%2").arg(qualifiedMethod).arg(line));
    return toInvestigate ? QStringLiteral("ERROR TO INVESTIGATE: ") + subject : subject;
}

void mailDialogError(Kalvex::SendgridInterface *mailer, const QString &qualifiedMethod, int line,
                     const QString &errorText, bool toInvestigate)
{
    if (!mailer)
        return;
    mailer->sendAutomaticEmail(dialogErrorSubject(qualifiedMethod, line, toInvestigate),
                               errorText);
}

} // namespace TARNCommon
