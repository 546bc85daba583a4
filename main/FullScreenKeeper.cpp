#include "FullScreenKeeper.h"

#include "MainLog.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

FullScreenKeeper::FullScreenKeeper(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_coverCheck.setSingleShot(true);
    m_coverCheck.setInterval(windowManagerGraceMs);
    connect(&m_coverCheck, &QTimer::timeout, this, &FullScreenKeeper::coverScreenUnlessDone);
    window->installEventFilter(this);
}

void FullScreenKeeper::coverScreenUnlessDone()
{
    const QScreen *screen = m_window->screen();
    if (!screen || m_window->windowState() != Qt::WindowFullScreen
        || m_window->geometry() == screen->geometry()) {
        return;
    }
    qCInfo(lcMain,
           "Aucun gestionnaire de fenêtres n'a mis la fenêtre en plein écran : elle "
           "couvre l'écran d'elle-même");
    m_window->setGeometry(screen->geometry());
}

bool FullScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window) {
        return false;
    }
    // Full screen is the window manager's to give: without one (a bare X server started by
    // xinit), the state is set but the window keeps its size, so it covers the screen itself
    // once a window manager would have done it.
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
        m_coverCheck.start();
        return false;
    }
    if (event->type() != QEvent::WindowStateChange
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
