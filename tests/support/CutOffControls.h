#pragma once

#include <QStringList>

class QWidget;

// Walks a shown widget and reports every visible label, check box, radio button or push button
// whose text is wider (or, for a wrapped label, taller) than the control shows, as
// "objectName (ClassName): text". An empty list means every such control reads whole.
QStringList cutOffControls(QWidget *root);
