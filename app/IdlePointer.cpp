/*
 * A single-shot timer and an application-wide event filter share the pointer's state: each mouse
 * move restarts the timer, and its timeout blanks the cursor until the next move.
 */
#include "IdlePointer.h"

#include <QApplication>
#include <QEvent>

IdlePointer::IdlePointer(int hideAfterMs, QObject *parent)
    : QObject(parent)
{
    m_stillness.setSingleShot(true);
    m_stillness.setInterval(hideAfterMs);
    connect(&m_stillness, &QTimer::timeout, this, &IdlePointer::hide);
    m_stillness.start();
    QCoreApplication::instance()->installEventFilter(this);
}

IdlePointer::~IdlePointer()
{
    QCoreApplication::instance()->removeEventFilter(this);
    show();
}

bool IdlePointer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        show();
        m_stillness.start();
    }
    return QObject::eventFilter(watched, event);
}

void IdlePointer::hide()
{
    // Override cursors form a stack: a second push without its own restore would leave the pointer
    // blank after show().
    if (!m_hidden) {
        m_hidden = true;
        QApplication::setOverrideCursor(Qt::BlankCursor);
    }
}

void IdlePointer::show()
{
    if (m_hidden) {
        m_hidden = false;
        QApplication::restoreOverrideCursor();
    }
}

#include "moc_IdlePointer.cpp"
