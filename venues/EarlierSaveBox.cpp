/*
 * Turns the outcome of a save into at most one message box. A true result means that the user has
 * already been told; a false one leaves the telling to the caller.
 */
#include "EarlierSaveBox.h"

#include "FittedMessageBox.h"

#include <QCoreApplication>

bool TARNCommon::showEarlierOrUnknownSave(const WriteOutcome &outcome,
                                          const QString &alreadyTitle,
                                          const QString &mayHaveText)
{
    using Kalvex::FittedMessageBox;
    switch (outcome.result) {
    case WriteOutcome::Result::AlreadyDone:
        FittedMessageBox::information(nullptr, alreadyTitle, outcome.text);
        return true;
    case WriteOutcome::Result::Corrected:
        FittedMessageBox::information(
            nullptr, QCoreApplication::translate("TARNCommon", "Earlier Save Corrected"),
            outcome.text);
        return true;
    case WriteOutcome::Result::Unknown:
        FittedMessageBox::showBox(nullptr, QMessageBox::Warning,
                                  QCoreApplication::translate("TARNCommon", "Not Confirmed"),
                                  mayHaveText, outcome.text);
        return true;
    // These results are listed without a default, so that a compiler can warn here when a new
    // result is added.
    case WriteOutcome::Result::Done:
    case WriteOutcome::Result::Refused:
    case WriteOutcome::Result::Failed:
        break;
    }
    return false;
}
