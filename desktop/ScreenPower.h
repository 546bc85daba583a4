#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class ShellCommandRunner;
class X11ScreenPower;

// The administrator's commands that turn the screen off and on, from the settings; empty for
// none.
struct ScreenCommands
{
    QString screenOff;
    QString screenOn;
};

// Turns the screen off and on, by every means the session offers: the X server (on Qt's X11
// platform, X11ScreenPower), and the administrator's commands wherever they are given, run
// asynchronously (ShellCommandRunner), for the screens that neither the program nor the display
// server can reach (a Wayland compositor's outputs, a television over HDMI-CEC).
// - turnOff() and turnOn() apply each time they are called: a screen that woke by itself is
//   turned off again.
// - While off, any input to the program (a visitor's touch, a key, the mouse) starts a countdown,
//   and the screen is turned off again once that long has passed without input: input wakes the
//   screen, and the program shows nothing but what it shows while closed.
class ScreenPower : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultOffAgainAfterInput = std::chrono::minutes(1);

    explicit ScreenPower(ScreenCommands commands, QObject *parent = nullptr);
    // With the commands' time limit and the countdown after input chosen, for tests.
    ScreenPower(ScreenCommands commands, std::chrono::milliseconds commandTimeLimit,
                std::chrono::milliseconds offAgainAfterInput, QObject *parent = nullptr);
    ~ScreenPower() override;

    void turnOff();
    void turnOn();
    bool isOff() const { return m_off; }
    // Whether the X server is asked; false off Qt's X11 platform.
    bool reachesX11() const { return m_x11 != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyOff();

    ScreenCommands m_commands;
    std::unique_ptr<X11ScreenPower> m_x11;
    ShellCommandRunner *m_runner;
    QTimer m_offAgain;
    bool m_off = false;
};
