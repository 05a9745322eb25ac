#pragma once

#include <QString>

class QWidget;

// The text of the mark that says a view's data could not be read ("... could not be read."),
// as the user sees it over a list's rows or over any other widget; empty where the view
// carries no such mark.
QString notReadMarkText(QWidget *view);
