/*
 * Trims the typed key, or warns, moves the focus to the field and returns an empty string, which a
 * caller must take as a refusal.
 */
#include "EnteredKey.h"

#include "FittedMessageBox.h"

#include <QCoreApplication>
#include <QWidget>

namespace Kalvex {

QString EnteredKey::take(const QString &given, const QString &fieldName, QWidget *field)
{
    const QString key = given.trimmed();
    if (!key.isEmpty())
        return key;
    FittedMessageBox::warning(
        nullptr, QCoreApplication::translate("Kalvex::EnteredKey", "%1 Missing").arg(fieldName),
        QCoreApplication::translate("Kalvex::EnteredKey",
                                    "The field \"%1\" cannot be empty or only spaces: it is what "
                                    "the record is found by.  Enter it, and try again.")
            .arg(fieldName));
    // The warning blocks until closed, so the focus is not lost to it.
    if (field)
        field->setFocus();
    return QString();
}

} // namespace Kalvex
