#include "PersonInput.h"

#include <QChildEvent>
#include <QWidget>

PersonInput::PersonInput(QWidget *watched)
    : QObject(watched)
{
    watch(watched);
}

bool PersonInput::isRecent() const
{
    return m_sinceInput.isValid() && m_sinceInput.elapsed() < recentMs;
}

void PersonInput::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType()) {
            watch(child);
        }
    }
}

bool PersonInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
        // A person's input comes from the window system; the engine sends key presses of its own
        // to its view as it starts.
        if (event->spontaneous()) {
            m_sinceInput.start();
        }
        break;
    case QEvent::ChildAdded:
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType()) {
            watch(child);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_PersonInput.cpp"
