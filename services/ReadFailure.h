#pragma once

#include <QString>

class QWidget;

// How a command tells that it could not read its data: a warning box, above the busy screen,
// saying what was not read and why (the server's or the database's own words where they gave
// any), and the text its view shows where figures that were not read would stand, so that no
// failure ever looks like a 0 or an empty list.
namespace TARNCommon {

// "Not read": what a count, a total or a cell shows in place of a value that was not read.
QString notReadText();

// A warning box titled title whose text is "<what> could not be read." and, after an empty
// line, the reason.
void showReadFailure(QWidget *parent, const QString &title, const QString &what,
                     const QString &reason);

} // namespace TARNCommon
