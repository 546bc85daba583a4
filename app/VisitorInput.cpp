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
