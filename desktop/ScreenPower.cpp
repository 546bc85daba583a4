/*
 * Turns the screen off and on through X11, where built in and available, and through the
 * configured shell commands, where set. While the screen is meant to be off, an event filter on
 * the application watches for input, and each input starts a timer that repeats the off order.
 * Turning on removes the filter and stops the timer.
 */
#include "ScreenPower.h"

#include "ShellCommandRunner.h"
#include "X11ScreenPower.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

ScreenPower::ScreenPower(ScreenCommands commands, QObject *parent)
    : ScreenPower(std::move(commands), ShellCommandRunner::defaultTimeLimit,
                  defaultOffAgainAfterInput, parent)
{ }

ScreenPower::ScreenPower(ScreenCommands commands, std::chrono::milliseconds commandTimeLimit,
                         std::chrono::milliseconds offAgainAfterInput, QObject *parent)
    : QObject(parent)
    , m_commands(std::move(commands))
    , m_runner(new ShellCommandRunner(commandTimeLimit, this))
{
#ifdef FLANOIR_HAVE_XCB_POWER
    m_x11 = X11ScreenPower::forApplication();
#endif
    m_offAgain.setSingleShot(true);
    m_offAgain.setInterval(offAgainAfterInput);
    connect(&m_offAgain, &QTimer::timeout, this, &ScreenPower::applyOff);
}

// X11ScreenPower is complete here.
ScreenPower::~ScreenPower() = default;

void ScreenPower::turnOff()
{
    // A repeated call keeps the filter already installed but still sends the off order again.
    if (!m_off) {
        m_off = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
    m_offAgain.stop();
    applyOff();
}

void ScreenPower::turnOn()
{
    if (m_off) {
        m_off = false;
        QCoreApplication::instance()->removeEventFilter(this);
    }
    // A pending alarm would otherwise turn the screen off again after this call.
    m_offAgain.stop();
#ifdef FLANOIR_HAVE_XCB_POWER
    if (m_x11) {
        m_x11->turnOn();
    }
#endif
    if (!m_commands.screenOn.isEmpty()) {
        m_runner->run(QStringLiteral("ScreenOn"), m_commands.screenOn);
    }
}

void ScreenPower::applyOff()
{
#ifdef FLANOIR_HAVE_XCB_POWER
    if (m_x11) {
        m_x11->turnOff();
    }
#endif
    if (!m_commands.screenOff.isEmpty()) {
        m_runner->run(QStringLiteral("ScreenOff"), m_commands.screenOff);
    }
}

bool ScreenPower::eventFilter(QObject *watched, QEvent *event)
{
    if (m_off && isInput(event->type())) {
        // Restarts the full wait: with an interval of 5000 ms, input at 0 and 3000 ms gives the
        // off order at 8000 ms.
        m_offAgain.start();
    }
    // The input is only observed and still reaches its target.
    return QObject::eventFilter(watched, event);
}

#include "moc_ScreenPower.cpp"
