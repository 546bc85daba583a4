#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Holds the painting of a few widgets for a moment after they change, so that the changes of that
// moment cost one paint, made when it ends. The widgets take their new state at once; only the
// painting waits.
//
// A window that holds the web view composes the whole window again for each paint, on the thread
// that the engine also runs its own work on. Without a graphics card that takes tens of
// milliseconds, and the browser's status and progress reports come exactly when the engine is
// about to send the next page's request or to report a page complete: painting them there delays
// the walk by that much.
class PaintHold : public QObject
{
    Q_OBJECT

public:
    PaintHold(const QList<QWidget *> &widgets, int holdMs, QObject *parent = nullptr);

    // Call before changing the widgets. A hold already running is not prolonged, so a stream of
    // changes still paints once per hold.
    void hold();

private:
    void release();

    QList<QPointer<QWidget>> m_widgets;
    QTimer m_release;
};
