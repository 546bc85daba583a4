/*
 * Blacks out the page or the whole window with an opaque child widget, which an event filter on
 * the main window keeps in place.
 */
#include "NightCover.h"

#include <QEvent>
#include <QMainWindow>

NightCover::NightCover(QMainWindow *window)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("NightCover"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setCursor(Qt::BlankCursor);
    hide();
    window->installEventFilter(this);
}

void NightCover::cover(bool on)
{
    if (on) {
        place();
        show();
        // Raised at each showing: a sibling stacked above it would otherwise stay visible.
        raise();
    } else {
        hide();
    }
}

void NightCover::place()
{
    const QWidget *page = m_window->centralWidget();
    setGeometry(m_wholeWindow || !page ? m_window->rect() : page->geometry());
}

bool NightCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && isVisible()
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        place();
    }
    // Only observed: returning true would keep the window from handling its own resize.
    return false;
}

#include "moc_NightCover.cpp"
