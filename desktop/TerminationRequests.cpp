#include "TerminationRequests.h"

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

constexpr int requestSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The signal handler may only write to a descriptor; the event loop reads the other end.
int requestSockets[2] = { -1, -1 };
// Any thread may take a signal, and two may take one each at the same moment: a lock-free atomic
// counts them, which a signal handler may use.
std::atomic<int> requestsReceived = 0;
static_assert(std::atomic<int>::is_always_lock_free);
volatile sig_atomic_t statusOnRepeat = 1;

void forwardRequest(int)
{
    // A second request means the first was not enough (a save that hangs, a loop that does not
    // answer): the program ends here and now.
    if (requestsReceived.fetch_add(1) > 0) {
        ::_exit(statusOnRepeat);
    }
    // The interrupted code may be about to read errno. The write end never blocks: one byte
    // waiting is enough to wake the event loop.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(requestSockets[0], &byte, 1);
    errno = savedErrno;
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
    ::fcntl(requestSockets[0], F_SETFL, ::fcntl(requestSockets[0], F_GETFL) | O_NONBLOCK);
    requestsReceived = 0;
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

void TerminationRequests::setStatusOnRepeat(int status)
{
#ifdef Q_OS_UNIX
    statusOnRepeat = status;
#else
    Q_UNUSED(status);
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

#include "moc_TerminationRequests.cpp"
