#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Where the main window stands: framed at its first show, its outer size as given whatever the
// window manager's frame, centred on its screen; full screen and frameless on request, covering
// the desktop's panels too, and back where it was, as large as it was, when it leaves.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    WindowPlacement(QWidget *window, QSize outerSize);

    // How long the window manager may take to frame the window after it is first shown.
    static constexpr int frameSettleMs = 300;

    void placeAtFirstShow();
    // Changing the frame hides the window: it is shown again, in its new state.
    void switchFullScreen(bool fullScreen);
    // For a window not shown yet.
    void startFullScreen();

private:
    QWidget *m_window;
    QSize m_outerSize;
    // Where the window was, and how large, before it went full screen.
    QRect m_normalGeometry;
};
