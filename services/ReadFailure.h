#pragma once

#include <QByteArray>
#include <QString>

class QAbstractItemView;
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

// A list whose data was not read says so across its empty rows, "<what> could not be read.",
// until its mark is cleared when a later read works. Its model is left as it is, so nothing
// in it can be picked as if it were data.
void markNotRead(QAbstractItemView *view, const QString &what);
void clearNotReadMark(QAbstractItemView *view);

} // namespace TARNCommon
