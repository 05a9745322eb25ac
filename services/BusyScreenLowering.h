#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Kalvex {

// Keeps the busy screen, which stays on top of every window, from covering the boxes and
// dialogs that work opens: a modal window shown while a busy screen exists lowers it until the
// window closes, and the busy screen comes back once no such window is open and the work
// still wants it. Work that shows, relabels or raises its busy screen meanwhile only tells
// what it wants; windows that were open before the busy screen are covered by it, as the
// work they wait for is under way.
class BusyScreenLowering : public QObject
{
    Q_OBJECT
public:
    // busyScreen gives the busy screen while it exists, else null.
    BusyScreenLowering(std::function<QWidget *()> busyScreen, QObject *parent);

    // The work wants its busy screen shown or hidden; shown, it stays lowered while a box of
    // the work is open.
    void setWanted(bool wanted);
    // True while the lowering itself shows or hides the busy screen.
    bool isShowingOrHiding() const { return m_showingOrHiding; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void boxDestroyed(QObject *box);
    void update();

    std::function<QWidget *()> m_busyScreen;
    bool m_wanted = false;
    bool m_showingOrHiding = false;
    // The open modal windows that were shown while a busy screen existed, each once.
    QList<QPointer<QWidget>> m_boxes;
};

} // namespace Kalvex
