#pragma once

#include <QObject>
#include <QTimer>

// Hides the mouse pointer once it has not moved for a while, and shows it again as soon as it
// moves: on a kiosk the pointer would otherwise sit in the middle of the page for good.
class IdlePointer : public QObject
{
    Q_OBJECT

public:
    static constexpr int stillnessMs = 3000;

    // Watches every event of the application while it lives; the pointer hides once it has not
    // moved for hideAfterMs, counted from now.
    explicit IdlePointer(int hideAfterMs = stillnessMs, QObject *parent = nullptr);
    ~IdlePointer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hide();
    void show();

    QTimer m_stillness;
    bool m_hidden = false;
};
