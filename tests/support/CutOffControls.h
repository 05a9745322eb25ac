#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// The smallest screen the forms are made for (a 1366 by 768 laptop), less a desktop panel and a
// window title bar: a window larger than this does not fit on it.
constexpr QSize SmallestScreenRoom(1366, 768 - 40 - 30);

// Walks a shown widget and reports what a user would find cut off or unusable, one entry each,
// as "objectName (ClassName): what":
// - a visible label, check box, radio button or push button whose text is wider (or, for a
//   wrapped label, taller) than the control shows;
// - a combo box, spin box or date edit narrower than its size hint or too low for its text; a
//   line edit below its minimum width, too low for its text or too narrow for the text it holds;
// - an item view that shows fewer than three rows, a header section named only by its number,
//   a header section or a cell in view whose text is cut and that shows no tool tip with it
//   when the pointer rests on it;
// - the window itself when it is larger than SmallestScreenRoom.
// A widget that is not shown is reported as such, since nothing of it can be measured.
// An empty list means every control reads whole and can be used.
QStringList cutOffControls(QWidget *root);

// In a Qt test: fails, naming them, when any control of the shown widget is cut off.
#define TARN_VERIFY_READS_WHOLE(widget)                                                        \
    do {                                                                                       \
        const QStringList tarnCutOff = cutOffControls(widget);                                 \
        QVERIFY2(tarnCutOff.isEmpty(),                                                         \
                 qPrintable(QStringLiteral("Cut off: ") + tarnCutOff.join(QStringLiteral("; ")))); \
    } while (false)
