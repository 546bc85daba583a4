/*
 * Records what clients ask of the screen-saver service and answers as the test chose. Both slots
 * append to the call lists, and a late answer waits in m_lateAnswers until answerLateCalls() sends
 * it.
 */
#include "FakeScreenSaver.h"

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

FakeScreenSaver::FakeScreenSaver(const QDBusConnection &bus, const QStringList &paths)
    : m_bus(bus)
    , m_paths(paths)
{
    m_registered = true;
    for (const QString &path : paths) {
        // registerObject() stands left of && so that a failure at one path does not skip the paths
        // after it.
        m_registered = m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots)
            && m_registered;
    }
    // The name is taken last, so a client that sees the service appear finds its objects already
    // exported.
    m_registered = m_bus.registerService(screenSaverService) && m_registered;
}

FakeScreenSaver::~FakeScreenSaver()
{
    m_bus.unregisterService(screenSaverService);
    for (const QString &path : std::as_const(m_paths)) {
        m_bus.unregisterObject(path);
    }
}

void FakeScreenSaver::answerLateCalls()
{
    for (const QDBusMessage &answer : std::as_const(m_lateAnswers)) {
        m_bus.send(answer);
    }
    m_lateAnswers.clear();
}

uint FakeScreenSaver::Inhibit(const QString &application, const QString &reason)
{
    // Recorded before the answer is chosen, so a refused call is listed too and keeps cookie 0.
    m_inhibitCalls.append({ message().path(), application, reason, 0 });
    if (m_answer == Answer::Refusal) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused by the test"));
        return 0;
    }
    const uint cookie = ++m_lastCookie;
    m_inhibitCalls.last().cookie = cookie;
    if (m_answer == Answer::Late) {
        // With the reply marked as delayed, Qt does not send the returned cookie; the stored
        // message carries it instead.
        setDelayedReply(true);
        m_lateAnswers.append(message().createReply(cookie));
    }
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    m_unInhibitCalls.append({ message().path(), cookie });
}

#include "moc_FakeScreenSaver.cpp"
