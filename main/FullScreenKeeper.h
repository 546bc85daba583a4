#pragma once

#include <QObject>

class QWidget;

// Keeps a kiosk's window full screen for good: whatever the window manager offers a passer-by
// (minimise, restore, a window menu), the window comes back full screen. Some window managers
// also report a plain state while they map the window, before they give it the full screen it
// asked for: that is put right silently.
class FullScreenKeeper : public QObject
{
    Q_OBJECT

public:
    explicit FullScreenKeeper(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
