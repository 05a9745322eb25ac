#include "ReadFailure.h"

#include "APICall.h"
#include "BusyScreen.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace {

const char *const MarkName = "labelNotRead";

QString couldNotBeRead(const QString &what)
{
    return QCoreApplication::translate("ReadFailure", "%1 could not be read.").arg(what);
}

// The mark over a list's viewport; it keeps the viewport's size and lets clicks through.
class NotReadMark : public QLabel
{
public:
    NotReadMark(const QString &text, QWidget *viewport) : QLabel(text, viewport)
    {
        setObjectName(QLatin1String(MarkName));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(viewport->rect());
        viewport->installEventFilter(this);
        show();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == parent())
            setGeometry(parentWidget()->rect());
        return false;
    }
};

// Where a view's mark stands: over a list's rows, else over the widget itself.
QWidget *markedArea(QWidget *view)
{
    if (auto *list = qobject_cast<QAbstractItemView *>(view))
        return list->viewport();
    return view;
}

} // namespace

namespace TARNCommon {

QString notReadText()
{
    return QCoreApplication::translate("ReadFailure", "Not read");
}

void showReadFailure(QWidget *parent, const QString &title, const QString &what,
                     const QString &reason)
{
    messageBoxOverBusyScreen(QMessageBox::Warning, parent, title,
                             QStringLiteral("%1\n\n%2").arg(couldNotBeRead(what), reason));
}

QString apiReadFailureReason(const QByteArray &reply, const QString &callError)
{
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    if (callError.isEmpty() || message.contains(callError))
        return message;
    if (message.isEmpty())
        return callError;
    return QStringLiteral("%1\n%2").arg(message, callError);
}

void markNotRead(QWidget *view, const QString &what)
{
    clearNotReadMark(view);
    new NotReadMark(couldNotBeRead(what), markedArea(view));
}

void clearNotReadMark(QWidget *view)
{
    delete markedArea(view)->findChild<QLabel *>(QLatin1String(MarkName), Qt::FindDirectChildrenOnly);
}

} // namespace TARNCommon
