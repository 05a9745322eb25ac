#pragma once

#include <QStringList>

class QWidget;

// Walks a shown widget and reports every visible label, check box, radio button or push button
// whose text is wider (or, for a wrapped label, taller) than the control shows, as
// "objectName (ClassName): text". An empty list means every such control reads whole.
QStringList cutOffControls(QWidget *root);

// In a Qt test: fails, naming them, when any control of the shown widget is cut off.
#define TARN_VERIFY_READS_WHOLE(widget)                                                        \
    do {                                                                                       \
        const QStringList tarnCutOff = cutOffControls(widget);                                 \
        QVERIFY2(tarnCutOff.isEmpty(),                                                         \
                 qPrintable(QStringLiteral("Cut off: ") + tarnCutOff.join(QStringLiteral("; ")))); \
    } while (false)
