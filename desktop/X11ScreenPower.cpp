/*
 * Blanks the screen over an XCB connection and later undoes what it did. turnOff() asks the server
 * about DPMS, lets chooseMeans() pick the way and notes in m_offWith and m_enabledDpms what the
 * server accepted; turnOn() acts on those two notes alone, then clears them. Requests that change
 * the server's state go out checked and pass through accepted(), which waits for the verdict. The
 * connection is borrowed and must outlive the object.
 */
#include "X11ScreenPower.h"

#include "DesktopLog.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

// Replies and errors of XCB are the caller's to free, with free().
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// T is deduced from the argument, so callers need not name the XCB type. A null answer gives an
// empty Reply, which tests false and frees nothing.
template<typename T> Reply<T> reply(T *answer)
{
    return Reply<T>(answer, &std::free);
}

} // namespace

// For example { true, true, false } gives DpmsEnabledWhileOff, while { true, false, true } gives
// ScreenSaver: being enabled does not help a screen that cannot sleep.
X11ScreenPower::Means X11ScreenPower::chooseMeans(const DpmsOffer &offer)
{
    if (!offer.extensionPresent || !offer.capable) {
        return Means::ScreenSaver;
    }
    return offer.enabled ? Means::Dpms : Means::DpmsEnabledWhileOff;
}

std::unique_ptr<X11ScreenPower> X11ScreenPower::forApplication()
{
    // Qt's X11 platform, not a DISPLAY variable: under XWayland the screen is the compositor's.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    return std::make_unique<X11ScreenPower>(x11->connection());
}

X11ScreenPower::X11ScreenPower(xcb_connection_t *connection)
    : m_connection(connection)
{ }

X11ScreenPower::DpmsOffer X11ScreenPower::askDpms() const
{
    // XCB keeps this answer with the connection: it must not be freed, hence no reply() around it.
    const xcb_query_extension_reply_t *extension
        = xcb_get_extension_data(m_connection, &xcb_dpms_id);
    // Asking further would be fatal: XCB shuts the connection down on a request of an extension
    // the server lacks.
    if (!extension || !extension->present) {
        return {};
    }
    const auto capable
        = reply(xcb_dpms_capable_reply(m_connection, xcb_dpms_capable(m_connection), nullptr));
    const auto info
        = reply(xcb_dpms_info_reply(m_connection, xcb_dpms_info(m_connection), nullptr));
    // A query that failed left a null reply, which counts as "no" here.
    return DpmsOffer { true, capable && capable->capable, info && info->state };
}

bool X11ScreenPower::accepted(unsigned int sequence, const char *what) const
{
    // Only a request sent in its _checked form leaves its error for this call; it blocks until the
    // server has dealt with the request.
    const auto error = reply(xcb_request_check(m_connection, xcb_void_cookie_t { sequence }));
    if (error) {
        qCWarning(lcDesktop, "Le serveur X a refusé %s (erreur X %d)", what,
                  int(error->error_code));
    }
    return !error;
}

bool X11ScreenPower::screenSaverIsOn() const
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (!screen) {
        return false;
    }
    const auto info = reply(xcb_screensaver_query_info_reply(
        m_connection, xcb_screensaver_query_info(m_connection, screen->root), nullptr));
    return info && info->state == XCB_SCREENSAVER_STATE_ON;
}

void X11ScreenPower::turnOff()
{
    const Means means = chooseMeans(askDpms());
    if (means == Means::ScreenSaver) {
        if (accepted(xcb_force_screen_saver_checked(m_connection, XCB_SCREEN_SAVER_ACTIVE).sequence,
                     "de mettre son économiseur d'écran en marche")) {
            // Noted before the state is verified, so turnOn() resets the screen saver even if the
            // screen stayed lit.
            m_offWith = means;
            if (screenSaverIsOn()) {
                qCInfo(lcDesktop, "Écran éteint par l'économiseur d'écran du serveur X");
            } else {
                qCWarning(lcDesktop,
                          "L'économiseur d'écran du serveur X ne s'est pas mis en "
                          "marche : l'écran reste allumé");
            }
        }
        return;
    }
    if (means == Means::DpmsEnabledWhileOff && !m_enabledDpms) {
        if (!accepted(xcb_dpms_enable_checked(m_connection).sequence, "d'activer DPMS")) {
            return;
        }
        // Set before the level is forced: should that be refused, turnOn() still switches DPMS off
        // again.
        m_enabledDpms = true;
    }
    if (accepted(xcb_dpms_force_level_checked(m_connection, XCB_DPMS_DPMS_MODE_OFF).sequence,
                 "d'éteindre l'écran par DPMS")) {
        // Stands for both DPMS means; m_enabledDpms alone remembers the difference.
        m_offWith = Means::Dpms;
        qCInfo(lcDesktop, "Écran éteint par DPMS");
    }
}

void X11ScreenPower::turnOn()
{
    if (m_offWith == Means::ScreenSaver) {
        accepted(xcb_force_screen_saver_checked(m_connection, XCB_SCREEN_SAVER_RESET).sequence,
                 "d'arrêter son économiseur d'écran");
        qCInfo(lcDesktop, "Écran rallumé : économiseur d'écran du serveur X arrêté");
    } else if (m_offWith == Means::Dpms) {
        accepted(xcb_dpms_force_level_checked(m_connection, XCB_DPMS_DPMS_MODE_ON).sequence,
                 "de rallumer l'écran par DPMS");
        qCInfo(lcDesktop, "Écran rallumé par DPMS");
    }
    // As the administrator left it.
    if (m_enabledDpms) {
        // Comes after the level was forced on, which needs DPMS still enabled.
        accepted(xcb_dpms_disable_checked(m_connection).sequence, "de désactiver DPMS");
        m_enabledDpms = false;
    }
    m_offWith.reset();
}
