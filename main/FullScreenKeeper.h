#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Keeps a kiosk's window full screen for good: whatever the window manager offers a passer-by
// (minimise, restore, a window menu), the window comes back full screen. Some window managers
// also report a plain state while they map the window, before they give it the full screen it
// asked for: that is put right silently. Where no window manager gives the full screen at all,
// the window covers its screen by itself.
class FullScreenKeeper : public QObject
{
    Q_OBJECT

public:
    explicit FullScreenKeeper(QWidget *window);

    // How long a window manager is given to make the window full screen.
    static constexpr int windowManagerGraceMs = 500;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void coverScreenUnlessDone();

    QWidget *m_window;
    QTimer m_coverCheck;
};
