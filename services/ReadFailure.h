#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

// The one way a command tells that it could not read its data, whoever made the read (the API
// server, a remote query, a console query, the database): each view that would show the data
// drops what it showed before, so nothing of an earlier read or of another venue stays on
// screen, and says "Not read" where the data would stand; print and export refuse such a view;
// and the user gets a warning that names what was not read and why (the server's or the
// database's own words where they gave any), one box for all the failures of a command (see
// ReadFailureGathering).
namespace TARNCommon {

// "Not read": what a count, a total or a field shows in place of a value that was not read.
QString notReadText();
// "<what> could not be read.": how a failure and a mark name what was not read.
QString couldNotBeRead(const QString &what);
// "<record> could not be read: it is not there.": why a read of a record named by its id, which
// worked, failed all the same: it found none (the record may have been deleted since it was
// listed). No other record, and no empty one, stands in for it.
QString notThereReason(const QString &record);

// Tells a failed read: the views drop what they showed and are marked not read (markNotRead),
// and a warning titled title says "<what> could not be read." and, after an empty line, the
// reason; long material goes to the box's details.
void showReadFailure(QWidget *parent, const QString &title, const QString &what,
                     const QString &reason, const QList<QWidget *> &views = {});

// Why a database read failed, as the product and order lists tell it: the advice that the
// database could not be looked up, then the database's own words (what went wrong, the
// statement).
QString databaseLookupFailureReason(const QString &databaseError);

// Why an API server read failed: the reply's own message (its body where it is no JSON), and
// the call's error where there was one.
QString apiReadFailureReason(const QByteArray &reply, const QString &callError);

// A view whose data was not read drops what it showed and says so until its mark is cleared
// when a later read works: a list loses its rows (its columns stay) and says "<what> could not
// be read." across them; a field, a label or a choice reads "Not read"; any other widget, a
// graph or a form's fields say, is covered by the mark as a whole. The mark takes the clicks,
// the wheel and the drops meant for what it covers, and the keyboard cannot reach that.
void markNotRead(QWidget *view, const QString &what);
// A view whose data is read only when the user asks for it (a comparison before its Refresh, a
// graph before its first series) has not been read yet: print and export refuse it as they
// refuse a view that was not read, until a read clears its mark. It shows no mark, for no read
// failed.
void markNotReadYet(QWidget *view, const QString &what);
// A view that shows what was read with "Not read" in the cells of a part whose read failed
// (a column from another source, say): it keeps its rows, but print and export refuse it as
// they refuse a view not read, naming what, until its mark is cleared.
void markPartNotRead(QWidget *view, const QString &what);
// Clears any mark: the view's data was read.
void clearNotReadMark(QWidget *view);
// Whether the view's data was not read, and what it would have shown.
bool isNotRead(const QWidget *view);
QString notReadWhat(const QWidget *view);

// Print and export of views read before: where any of them was not read, or not read yet, the
// report is not made (it would look complete while it is not) and a warning names what was not
// read. Returns true when the report is refused.
[[nodiscard]] bool refuseUnreadReport(QWidget *parent, const QList<QWidget *> &views);

// Save, apply, release or send of a form read before the user edits it, and any use of a
// choice whose list was read: where any of the views was not read, nothing is saved or sent
// (the form's defaults, or "Not read" in a choice, would be stored as if they had been read)
// and a warning names what was not read. Returns true when the save is refused.
[[nodiscard]] bool refuseUnreadSave(QWidget *parent, const QList<QWidget *> &views);

} // namespace TARNCommon
