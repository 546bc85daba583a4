#pragma once

#include <QWidget>

class QMainWindow;

// A black cover over the page while the shop is closed: the screen shows nothing of the site, and
// a passer-by's touch reaches no page. It covers the page area, or the whole window (a kiosk), and
// follows the window's size.
class NightCover : public QWidget
{
    Q_OBJECT

public:
    explicit NightCover(QMainWindow *window);

    void setWholeWindow(bool wholeWindow) { m_wholeWindow = wholeWindow; }
    void cover(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QMainWindow *m_window;
    bool m_wholeWindow = false;
};
