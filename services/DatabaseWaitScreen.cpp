#include "DatabaseWaitScreen.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace Kalvex {

DatabaseWaitScreen::DatabaseWaitScreen(std::function<bool()> otherScreenShown, QObject *parent)
    : QObject(parent), m_otherScreenShown(std::move(otherScreenShown))
{
    qApp->installEventFilter(this);
}

DatabaseWaitScreen::~DatabaseWaitScreen()
{
    delete m_panel;
}

void DatabaseWaitScreen::setWaiting(bool waiting)
{
    if (waiting)
        raise();
    else
        lower();
}

QWidget *DatabaseWaitScreen::shownScreen() const
{
    return m_panel && m_panel->isVisible() ? m_panel.data() : nullptr;
}

void DatabaseWaitScreen::raise()
{
    // The window the user's input went to; a menu has closed by the time its entry acts,
    // and a shortcut acts for the active window.
    QWidget *commandWindow = m_inputWindow;
    if (!commandWindow || !commandWindow->isVisible() || commandWindow->windowType() == Qt::Popup)
        commandWindow = QApplication::activeWindow();
    if (shownScreen() || !commandWindow || !commandWindow->isVisible()
        || (m_otherScreenShown && m_otherScreenShown()))
        return;
    delete m_panel;
    auto *panel = new QFrame(commandWindow);
    panel->setObjectName(QStringLiteral("databaseWaitScreen"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(tr("Waiting for the database...Please wait"), panel));
    auto *bar = new QProgressBar(panel);
    bar->setRange(0, 0);
    layout->addWidget(bar);
    panel->adjustSize();
    const QSize size = panel->size().boundedTo(commandWindow->size());
    QRect placed(QPoint(), size);
    placed.moveCenter(commandWindow->rect().center());
    panel->setGeometry(placed);
    m_panel = panel;
    panel->show();
    panel->raise();
    // Painted now, into the window that is on screen already: once the statement runs,
    // nothing is drawn until it ends. The picture goes out to the window system as the
    // window system's own events are taken (input stays queued; timers and network replies
    // wait).
    panel->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                    | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
}

void DatabaseWaitScreen::lower()
{
    // Gone, not hidden: no widget of the program stays behind a wait.
    delete m_panel;
}

bool DatabaseWaitScreen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        if (event->spontaneous() && watched->isWidgetType())
            m_inputWindow = static_cast<QWidget *>(watched)->window();
        break;
    default:
        break;
    }
    // Another window appears: a box or a dialog of the command, or the program's own busy
    // screen. The wait it shows is over.
    if (event->type() == QEvent::Show && m_panel && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && type != Qt::ToolTip && type != Qt::Popup)
            lower();
    }
    return false;
}

} // namespace Kalvex
