#include "ScreenSaverInhibitor.h"

#include "DesktopLog.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString interfaceName = QStringLiteral("org.freedesktop.ScreenSaver");
// Desktops export the service at the first path; some older ones only at the second.
const QStringList objectPaths
    = { QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver") };

bool isMissingObject(QDBusError::ErrorType error)
{
    return error == QDBusError::UnknownObject || error == QDBusError::UnknownInterface
        || error == QDBusError::UnknownMethod;
}

void sendUnInhibit(const QDBusConnection &bus, const QString &path, uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, path, interfaceName,
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    bus.send(call);
}

void keepDisplayOn([[maybe_unused]] bool on)
{
#ifdef Q_OS_WIN
    SetThreadExecutionState(on ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
#endif
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent)
    : ScreenHold(parent)
    , m_bus(bus)
{ }

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (isHeld()) {
        keepDisplayOn(false);
    }
    release();
    releaseOnceAnswered();
}

QDBusPendingCall ScreenSaverInhibitor::askWhetherServiceRuns(const QDBusConnection &bus)
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    question << serviceName;
    // The bus itself answers at once; one that does not answer soon counts as one without it.
    return bus.asyncCall(question, 2000);
}

void ScreenSaverInhibitor::hold(bool held)
{
    keepDisplayOn(held);
    // While a request is on its way its answer decides, so that only one inhibition is ever held.
    if (m_request) {
        return;
    }
    if (held) {
        requestInhibition(0);
    } else {
        release();
    }
}

void ScreenSaverInhibitor::requestInhibition(qsizetype pathIndex)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPaths[pathIndex],
                                                       interfaceName, QStringLiteral("Inhibit"));
    call << QStringLiteral("Flanoir") << QStringLiteral("Défilement automatique en cours");
    m_request = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    m_requestPathIndex = pathIndex;
    connect(m_request, &QDBusPendingCallWatcher::finished, this,
            &ScreenSaverInhibitor::handleInhibitReply);
}

void ScreenSaverInhibitor::handleInhibitReply(QDBusPendingCallWatcher *watcher)
{
    const QDBusPendingReply<uint> reply = *watcher;
    watcher->deleteLater();
    m_request = nullptr;
    if (reply.isError()) {
        const qsizetype nextPath = m_requestPathIndex + 1;
        if (isHeld() && nextPath < objectPaths.size() && isMissingObject(reply.error().type())) {
            requestInhibition(nextPath);
            return;
        }
        // A desktop without the service is no news; one that refuses is.
        if (reply.error().type() != QDBusError::ServiceUnknown
            && !isMissingObject(reply.error().type())) {
            qCInfo(lcDesktop, "L'écran peut se mettre en veille : %s",
                   qUtf8Printable(reply.error().message()));
        }
        return;
    }
    m_held = Inhibition { objectPaths[m_requestPathIndex], reply.value() };
    qCDebug(lcDesktop, "Écran tenu éveillé");
    if (!isHeld()) {
        release();
    }
}

void ScreenSaverInhibitor::release()
{
    if (m_held) {
        sendUnInhibit(m_bus, m_held->path, m_held->cookie);
        m_held.reset();
        qCDebug(lcDesktop, "Écran laissé à sa veille");
    }
}

// The answer to a request still on its way outlives this object, and so must its release: the
// watcher goes to the application, which frees it once the answer or the call's timeout came.
void ScreenSaverInhibitor::releaseOnceAnswered()
{
    if (!m_request) {
        return;
    }
    QDBusPendingCallWatcher *watcher = m_request;
    m_request = nullptr;
    disconnect(watcher, nullptr, this, nullptr);
    watcher->setParent(QCoreApplication::instance());
    const QString &path = objectPaths[m_requestPathIndex];
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [bus = m_bus, path](QDBusPendingCallWatcher *answered) {
                const QDBusPendingReply<uint> reply = *answered;
                if (reply.isValid()) {
                    sendUnInhibit(bus, path, reply.value());
                }
                answered->deleteLater();
            });
}

#include "moc_ScreenSaverInhibitor.cpp"
