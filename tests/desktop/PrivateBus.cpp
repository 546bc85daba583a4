/*
 * Runs a dbus-daemon for the lifetime of the object. The constructor writes the configuration,
 * starts the daemon and waits for the address it prints; a failure on the way leaves m_address
 * empty and a reason in m_error.
 */
#include "PrivateBus.h"

#include <QFile>
#include <QTest>

namespace {

// The %1 becomes the socket's path in the temporary folder. Allowing every name to be owned lets a
// test's fake service take a well-known one.
const char *const configuration = R"(<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus()
{
    const QString configurationPath = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(configurationPath);
    if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("no temporary folder for the bus");
        return;
    }
    file.write(QString::fromLatin1(configuration)
                   .arg(m_folder.filePath(QStringLiteral("socket")))
                   .toUtf8());
    // Closing flushes the buffered text, so the daemon finds the whole configuration when it
    // starts.
    file.close();

    // The address is printed on standard output, where readLine() picks it up. Without --nofork
    // the daemon could leave this child process, and m_daemon would no longer follow or stop it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   { QStringLiteral("--config-file=") + configurationPath,
                     QStringLiteral("--print-address"), QStringLiteral("--nofork") });
    if (!m_daemon.waitForStarted()) {
        m_error = QStringLiteral("dbus-daemon did not start (scripts/deps installs it): ")
            + m_daemon.errorString();
        return;
    }
    // The wait also ends when the daemon exits, so an early stop is reported without using up the
    // ten seconds. An empty address then means a stop if answered is true, a timeout if not.
    const bool answered = QTest::qWaitFor(
        [this] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
        10000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_error = answered ? QStringLiteral("dbus-daemon stopped: ")
                + QString::fromUtf8(m_daemon.readAllStandardError())
                           : QStringLiteral("dbus-daemon printed no address in time");
    }
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() == QProcess::NotRunning) {
        return;
    }
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}
