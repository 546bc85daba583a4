#include "PaintHold.h"

#include <QWidget>

PaintHold::PaintHold(const QList<QWidget *> &widgets, int holdMs, QObject *parent)
    : QObject(parent)
{
    for (QWidget *widget : widgets) {
        m_widgets.append(widget);
    }
    m_release.setSingleShot(true);
    m_release.setInterval(holdMs);
    connect(&m_release, &QTimer::timeout, this, &PaintHold::release);
}

void PaintHold::hold()
{
    if (m_release.isActive()) {
        return;
    }
    // Also drops the repaints a widget asks for from inside a setter (a progress bar's new value),
    // and those of a parent that lays itself out again (a status bar around a new text).
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets)) {
        if (widget) {
            widget->setUpdatesEnabled(false);
        }
    }
    m_release.start();
}

void PaintHold::release()
{
    // Enabling updates again schedules one paint of each widget.
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets)) {
        if (widget) {
            widget->setUpdatesEnabled(true);
        }
    }
}

#include "moc_PaintHold.cpp"
