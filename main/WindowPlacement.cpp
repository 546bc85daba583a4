#include "WindowPlacement.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// The frame of a classic caption, assumed until the window manager tells the real one.
constexpr QSize classicFrame { 8, 34 };

} // namespace

WindowPlacement::WindowPlacement(QWidget *window, QSize outerSize)
    : QObject(window)
    , m_window(window)
    , m_outerSize(outerSize)
{
    m_window->resize(m_outerSize - classicFrame);
}

void WindowPlacement::placeAtFirstShow()
{
    // A window manager tells the frame only once the window is mapped.
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    m_window->resize(m_outerSize - (frame.isNull() ? classicFrame : frame));
    if (const QScreen *screen = m_window->screen()) {
        const QRect available = screen->availableGeometry();
        m_window->move(available.center()
                       - QPoint(m_outerSize.width() / 2, m_outerSize.height() / 2));
    }
    if (frame.isNull()) {
        QTimer::singleShot(frameSettleMs, this, [this] {
            const QSize settled = m_window->frameGeometry().size() - m_window->geometry().size();
            if (!settled.isNull() && m_window->windowState() == Qt::WindowNoState
                && m_window->frameGeometry().size() != m_outerSize) {
                m_window->resize(m_outerSize - settled);
            }
        });
    }
}

void WindowPlacement::switchFullScreen(bool fullScreen)
{
    if (fullScreen) {
        m_normalGeometry = m_window->normalGeometry();
    }
    m_window->setWindowFlag(Qt::FramelessWindowHint, fullScreen);
    // Full screen, not maximised: a maximised window leaves the desktop's panels on screen.
    m_window->setWindowState(fullScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
    // Placed before it is shown again: left to the window manager, the framed window comes back
    // shifted by its frame at every switch.
    if (!fullScreen && m_normalGeometry.isValid()) {
        m_window->setGeometry(m_normalGeometry);
    }
    m_window->show();
}

void WindowPlacement::startFullScreen()
{
    m_window->setWindowFlag(Qt::FramelessWindowHint, true);
    m_window->setWindowState(Qt::WindowFullScreen);
}

#include "moc_WindowPlacement.cpp"
