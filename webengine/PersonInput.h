#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Notices a person's hand on a widget: a press of a mouse button, a touch or a key in it or in
// any widget it comes to hold (the engine puts its page view into a child that it may replace).
// The engine cannot tell a link that a person clicked from one that a script followed; what came
// shortly after such input is taken as the person's doing.
class PersonInput : public QObject
{
    Q_OBJECT

public:
    explicit PersonInput(QWidget *watched);

    // Long enough for a click's navigation to start on a loaded machine.
    static constexpr int recentMs = 2000;
    bool isRecent() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    QElapsedTimer m_sinceInput;
};
