#pragma once

#include <QString>

class QWidget;

namespace Kalvex {

// A key that records are found by (a code, a serial number, a user name), as the user gave
// it: taken without the spaces around it, and refused with a box that names the field when
// nothing else is left, so that no record is stored under an empty key.
class EnteredKey
{
public:
    // The given text without its leading and trailing white space; an empty text, after a
    // warning box naming fieldName (the field's caption on the form), when only white space
    // or nothing was given. The field, where given, then takes the focus; its text stays as
    // typed.
    static QString take(const QString &given, const QString &fieldName, QWidget *field = nullptr);
};

} // namespace Kalvex
