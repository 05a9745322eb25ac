#pragma once

#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>

// The mark that says a view's data could not be read, over a list's rows or over a whole
// widget: it keeps the size of the area it covers and hides what stands below it, and it takes
// the input meant for the covered view (clicks, the wheel, context menus, touches, drops), so
// nothing that was not read is acted on; while it stands, the keyboard cannot reach the covered
// view either.
class NotReadMark : public QLabel
{
public:
    // Covers area, which lies in view (a list's viewport) or is the view itself.
    NotReadMark(const QString &text, QWidget *area, QWidget *view);
    ~NotReadMark() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    bool event(QEvent *event) override;

private:
    // The covered widgets that took the keyboard, with the focus policy each had before.
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> m_focusPolicies;
};
