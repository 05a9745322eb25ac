#pragma once

#include <QObject>
#include <QtGlobal>

class QEvent;
class QWindow;

// When each window last appeared, as a user sees it: a filter on the application's events,
// installed as the application starts in every test program that asks for it, notes the
// moment each window is shown, on UserDuringWork's clock.
class WindowAppearances : public QObject
{
    Q_OBJECT
public:
    // The moment window was last shown (UserDuringWork::now()); -1 when that is not known.
    static qint64 shownAt(const QWindow *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Installs the filter on the application; called as the application starts.
    static void install();

private:
    explicit WindowAppearances(QObject *parent);
};
