#include "TerminationRequests.h"

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

constexpr int requestSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The signal handler may only write to a descriptor; the event loop reads the other end.
int requestSockets[2] = { -1, -1 };

void forwardRequest(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(requestSockets[0], &byte, 1);
}

} // namespace
#endif

TerminationRequests::TerminationRequests(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requestSockets) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(requestSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        [[maybe_unused]] const ssize_t read = ::read(requestSockets[1], bytes, sizeof bytes);
        emit requested();
    });
    struct sigaction action = {};
    action.sa_handler = forwardRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : requestSignals) {
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

TerminationRequests::~TerminationRequests()
{
#ifdef Q_OS_UNIX
    if (!m_notifier) {
        return;
    }
    for (const int signal : requestSignals) {
        ::signal(signal, SIG_DFL);
    }
    delete m_notifier;
    ::close(requestSockets[0]);
    ::close(requestSockets[1]);
    requestSockets[0] = requestSockets[1] = -1;
#endif
}
