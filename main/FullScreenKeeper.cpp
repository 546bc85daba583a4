#include "FullScreenKeeper.h"

#include "MainLog.h"

#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

FullScreenKeeper::FullScreenKeeper(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool FullScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::WindowStateChange
        || m_window->windowState() == Qt::WindowFullScreen) {
        return false;
    }
    const bool leftFullScreen
        = static_cast<QWindowStateChangeEvent *>(event)->oldState() == Qt::WindowFullScreen;
    // Not from within the window manager's own change.
    QTimer::singleShot(0, this, [this, leftFullScreen] {
        if (m_window->windowState() == Qt::WindowFullScreen) {
            return;
        }
        if (leftFullScreen) {
            qCInfo(lcMain, "Plein écran rétabli");
        }
        m_window->setWindowState(Qt::WindowFullScreen);
    });
    return false;
}

#include "moc_FullScreenKeeper.cpp"
