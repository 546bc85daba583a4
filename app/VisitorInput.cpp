#include "VisitorInput.h"

#include <QCoreApplication>
#include <QEvent>

VisitorInput::VisitorInput(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

VisitorInput::~VisitorInput()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool VisitorInput::eventFilter(QObject *watched, QEvent *event)
{
    // A person's input comes from the window system. The engine sends key presses of its own to
    // its view as it starts, which would otherwise pass for a visitor before anyone came.
    if (!event->spontaneous()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        emit acted();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_VisitorInput.cpp"
