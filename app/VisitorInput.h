#pragma once

#include <QObject>

// Notices a person using the screen anywhere in the program: a touch, a click, a key or a turn of
// the wheel, whichever window or widget it reaches, as the window system delivers it. A pointer
// that only moves is not counted: a mouse nudged by a passer-by is no reader.
class VisitorInput : public QObject
{
    Q_OBJECT

public:
    // Watches every event of the application while it lives.
    explicit VisitorInput(QObject *parent = nullptr);
    ~VisitorInput() override;

signals:
    void acted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
