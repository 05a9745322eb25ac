#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// How a command tells that it could not read its data: a warning box, above the busy screen,
// saying what was not read and why (the server's or the database's own words where they gave
// any), and the mark its view shows where the data would stand, so that no failure ever looks
// like a 0 or an empty list.
namespace TARNCommon {

// "Not read": what a count, a total or a field shows in place of a value that was not read.
QString notReadText();

// A warning box titled title whose text is "<what> could not be read." and, after an empty
// line, the reason.
void showReadFailure(QWidget *parent, const QString &title, const QString &what,
                     const QString &reason);

// Why an API server read failed: the reply's own message (its body where it is no JSON), and
// the call's error where there was one.
QString apiReadFailureReason(const QByteArray &reply, const QString &callError);

// A view whose data was not read says so across it, "<what> could not be read.", until its
// mark is cleared when a later read works: a list across its empty rows (its model is left as
// it is, so nothing in it can be picked as if it were data), any other widget, a graph say,
// across the whole of it.
void markNotRead(QWidget *view, const QString &what);
void clearNotReadMark(QWidget *view);

} // namespace TARNCommon
