/*
 * Collects datagrams from a local socket for a test to inspect. The constructor ends with either
 * m_path or m_error set. takeMessages() and waitFor() both drain the socket through receive() and
 * remove from the same m_received list, so a message taken by one is gone for the other.
 */
#include "NotifySocket.h"

#include <QFile>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

NotifySocket::NotifySocket()
{
    const QByteArray path = QFile::encodeName(m_folder.filePath(QStringLiteral("notify")));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The >= keeps room for the closing zero, which the zeroed address supplies: with a sun_path
    // of 108 bytes, the longest path accepted is 107.
    if (!m_folder.isValid() || path.size() >= qsizetype(sizeof address.sun_path)) {
        m_error = QStringLiteral("no temporary folder with a short enough path for the socket");
        return;
    }
    std::memcpy(address.sun_path, path.constData(), path.size());
    m_socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0
        || bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        m_error = QStringLiteral("datagram socket: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    m_path = QFile::decodeName(path);
}

NotifySocket::~NotifySocket()
{
    if (m_socket >= 0) {
        close(m_socket);
    }
}

QByteArrayList NotifySocket::takeMessages()
{
    receive();
    return std::exchange(m_received, {});
}

bool NotifySocket::waitFor(const QByteArray &message, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            receive();
            const qsizetype index = m_received.indexOf(message);
            if (index < 0) {
                return false;
            }
            // Messages after the match stay for the next call: a match at index 2 removes three
            // entries, 0 to 2.
            m_received.remove(0, index + 1);
            return true;
        },
        timeoutMs);
}

void NotifySocket::receive()
{
    char buffer[4096];
    ssize_t size = 0;
    // The socket is non-blocking, so recv() gives -1 once the queue is empty and the loop ends; a
    // size of 0 is an empty datagram and is kept.
    while (m_socket >= 0 && (size = recv(m_socket, buffer, sizeof buffer, 0)) >= 0) {
        m_received.append(QByteArray(buffer, size));
    }
}
