#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Notices a person's hand on a widget: a press of a mouse button, a touch or a key in it or in
// any widget it comes to hold (the engine puts its page view into a child that it may replace).
// The engine states the kind of each navigation (typed, reload, back or forward, redirect, form,
// followed link), but reports a link that a person clicked and one that a script followed alike;
// so a followed link or a form that comes shortly after such input is taken as the person's
// doing. Nothing else in the engine tells a person's hand, so this is a time window.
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
