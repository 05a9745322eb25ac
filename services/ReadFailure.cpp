#include "ReadFailure.h"

#include "APICall.h"
#include "FittedMessageBox.h"
#include "NotReadMark.h"
#include "QueryModelRows.h"
#include "ReadFailureGathering.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTextEdit>

namespace {

const char *const MarkName = "labelNotRead";
// The dynamic property that holds what a view would show, while it was not read.
const char *const NotReadProperty = "tarnNotRead";
// The same, while it has not been read yet.
const char *const NotReadYetProperty = "tarnNotReadYet";
// What parts of a view that shows its other data were not read.
const char *const PartsNotReadProperty = "tarnPartsNotRead";

// Where a view's mark stands: over a list's rows, else over the widget itself.
QWidget *markedArea(QWidget *view)
{
    if (auto *list = qobject_cast<QAbstractItemView *>(view))
        return list->viewport();
    return view;
}

// The rows of a model, below any proxies, are dropped; the columns and their headers stay
// where the model keeps them apart from its rows.
void dropRows(QAbstractItemModel *model)
{
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    if (auto *standard = qobject_cast<QStandardItemModel *>(model))
        standard->removeRows(0, standard->rowCount());
    else if (auto *query = qobject_cast<QSqlQueryModel *>(model))
        Kalvex::dropQueryModelRows(query);
    else if (auto *strings = qobject_cast<QStringListModel *>(model))
        strings->setStringList({});
}

// Drops what the view shows; true where its own text now says "Not read", so it needs no mark.
bool dropShownData(QWidget *view)
{
    const QString notRead = TARNCommon::notReadText();
    if (auto *list = qobject_cast<QAbstractItemView *>(view)) {
        dropRows(list->model());
        return false;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(view)) {
        edit->setText(notRead);
    } else if (auto *label = qobject_cast<QLabel *>(view)) {
        label->setText(notRead);
    } else if (auto *combo = qobject_cast<QComboBox *>(view)) {
        combo->clear();
        combo->addItem(notRead);
    } else if (auto *textEdit = qobject_cast<QTextEdit *>(view)) {
        textEdit->setPlainText(notRead);
    } else if (auto *plainEdit = qobject_cast<QPlainTextEdit *>(view)) {
        plainEdit->setPlainText(notRead);
    } else {
        return false;
    }
    return true;
}

// What a refusal says: its title, what was not read (one, or several), what has not been read
// yet (left out where notYet is empty: such views are then let through) and the advice, which
// differs where nothing failed and the data has only not been read yet.
struct Refusal
{
    QString title;
    QString single;
    QString several;
    QString advice;
    QString notYet = QString();
    QString notYetAdvice = QString();
};

// Refuses what would pass views that were not read off as read: a warning names what was not
// read, and what has not been read yet, followed by advice.
bool refuseUnread(QWidget *parent, const QList<QWidget *> &views, const Refusal &refusal)
{
    QStringList whats;
    QStringList notYet;
    for (const QWidget *view : views) {
        // A view that a dialog does not have (yet) holds nothing to refuse.
        if (!view)
            continue;
        const QString yet = view->property(NotReadYetProperty).toString();
        for (const QString &part : view->property(PartsNotReadProperty).toStringList())
            if (!whats.contains(part))
                whats << part;
        if (TARNCommon::isNotRead(view) && !whats.contains(TARNCommon::notReadWhat(view)))
            whats << TARNCommon::notReadWhat(view);
        else if (!refusal.notYet.isEmpty() && !TARNCommon::isNotRead(view) && !yet.isEmpty()
                 && !notYet.contains(yet))
            notYet << yet;
    }
    if (whats.isEmpty() && notYet.isEmpty())
        return false;
    QStringList summary;
    if (whats.size() == 1)
        summary << refusal.single.arg(whats.first());
    else if (!whats.isEmpty())
        summary << refusal.several.arg(whats.join(QLatin1Char('\n')));
    if (!notYet.isEmpty())
        summary << refusal.notYet.arg(notYet.join(QLatin1Char('\n')));
    const QString advice = whats.isEmpty() ? refusal.notYetAdvice : refusal.advice;
    Kalvex::FittedMessageBox::showBox(parent, QMessageBox::Warning, refusal.title,
                                      summary.join(QLatin1String("\n\n")) + QLatin1String("\n\n") + advice,
                                      QString(), QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return true;
}

} // namespace

namespace TARNCommon {

QString notReadText()
{
    return QCoreApplication::translate("ReadFailure", "Not read");
}

QString notThereReason(const QString &record)
{
    return QCoreApplication::translate("ReadFailure", "%1 could not be read: it is not there.").arg(record);
}

QString couldNotBeRead(const QString &what)
{
    return QCoreApplication::translate("ReadFailure", "%1 could not be read.").arg(what);
}

void showReadFailure(QWidget *parent, const QString &title, const QString &what,
                     const QString &reason, const QList<QWidget *> &views)
{
    for (QWidget *view : views)
        markNotRead(view, what);
    if (ReadFailureGathering *gathering = ReadFailureGathering::current())
        gathering->add(title, what, reason);
    else
        ReadFailureGathering::showBox(parent, title, {what}, {reason});
}

QString databaseLookupFailureReason(const QString &databaseError)
{
    const QString advice = QCoreApplication::translate(
        "ReadFailure", "TARN has had an error looking up database data.  Please restart TARN");
    return databaseError.isEmpty() ? advice : advice + QLatin1String("\n\n") + databaseError;
}

QString apiReadFailureReason(const QByteArray &reply, const QString &callError)
{
    // The call's error, where there was one, is part of the message.
    return Kalvex::APICall::getErrorMessage(reply, callError);
}

void markNotRead(QWidget *view, const QString &what)
{
    clearNotReadMark(view);
    view->setProperty(NotReadProperty, what);
    if (!dropShownData(view))
        (new NotReadMark(TARNCommon::couldNotBeRead(what), markedArea(view), view))
            ->setObjectName(QLatin1String(MarkName));
}

void markNotReadYet(QWidget *view, const QString &what)
{
    view->setProperty(NotReadYetProperty, what);
}

void markPartNotRead(QWidget *view, const QString &what)
{
    QStringList parts = view->property(PartsNotReadProperty).toStringList();
    if (!parts.contains(what))
        parts << what;
    view->setProperty(PartsNotReadProperty, parts);
}

void clearNotReadMark(QWidget *view)
{
    view->setProperty(NotReadProperty, QVariant());
    view->setProperty(NotReadYetProperty, QVariant());
    view->setProperty(PartsNotReadProperty, QVariant());
    delete markedArea(view)->findChild<QLabel *>(QLatin1String(MarkName), Qt::FindDirectChildrenOnly);
}

bool isNotRead(const QWidget *view)
{
    return !notReadWhat(view).isEmpty();
}

QString notReadWhat(const QWidget *view)
{
    return view ? view->property(NotReadProperty).toString() : QString();
}

bool refuseUnreadReport(QWidget *parent, const QList<QWidget *> &views)
{
    return refuseUnread(
        parent, views,
        {QCoreApplication::translate("ReadFailure", "Report Not Made"),
         QCoreApplication::translate("ReadFailure", "%1 could not be read, so no report is made of it."),
         QCoreApplication::translate("ReadFailure", "These could not be read, so no report is made of them:\n%1"),
         QCoreApplication::translate("ReadFailure", "Read the data again, then make the report."),
         QCoreApplication::translate("ReadFailure", "No report is made of data that has not been read yet:\n%1"),
         QCoreApplication::translate("ReadFailure", "Read the data, then make the report.")});
}

bool refuseUnreadSave(QWidget *parent, const QList<QWidget *> &views)
{
    return refuseUnread(
        parent, views,
        {QCoreApplication::translate("ReadFailure", "Not Saved"),
         QCoreApplication::translate("ReadFailure", "%1 could not be read, so nothing was saved or sent."),
         QCoreApplication::translate("ReadFailure", "These could not be read, so nothing was saved or sent:\n%1"),
         QCoreApplication::translate("ReadFailure", "Close the window and open it again to read the data again.")});
}

} // namespace TARNCommon
