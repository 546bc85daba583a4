#pragma once

#include <memory>
#include <optional>

struct xcb_connection_t;

// Turns the screen off and on through the X server that Qt's X11 platform speaks to: with DPMS
// when the server offers it, else by forcing the server's own screen saver on, which blanks the
// screen until input or until it is reset. Under XWayland neither reaches the screen, so this is
// for Qt's X11 platform alone, and only where the program was built with the XCB libraries.
class X11ScreenPower
{
public:
    // What the server answers about DPMS.
    struct DpmsOffer
    {
        bool extensionPresent = false;
        // The screen itself can be put to sleep (Xvfb and Xorg's dummy driver cannot).
        bool capable = false;
        // DPMS is switched on in the server (xset -dpms switches it off).
        bool enabled = false;
    };
    enum class Means {
        Dpms,
        // DPMS switched off by the administrator: switched on while the screen is off, and off
        // again when it is turned on, since a forced level needs it on.
        DpmsEnabledWhileOff,
        ScreenSaver,
    };
    static Means chooseMeans(const DpmsOffer &offer);

    // Null unless the application runs on Qt's X11 platform.
    static std::unique_ptr<X11ScreenPower> forApplication();

    explicit X11ScreenPower(xcb_connection_t *connection);

    DpmsOffer askDpms() const;
    // Each failure the server reports is logged; neither waits for more than the server's answer.
    void turnOff();
    // Undoes what turnOff() did; nothing when it did nothing.
    void turnOn();

private:
    // Whether the server accepted the request, logged under `what` when it did not.
    bool accepted(unsigned int sequence, const char *what) const;
    bool screenSaverIsOn() const;

    xcb_connection_t *m_connection;
    std::optional<Means> m_offWith;
    bool m_enabledDpms = false;
};
