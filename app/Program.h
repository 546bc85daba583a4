#pragma once

#include "ProgramOptions.h"
#include "core/ErrorReport.h"
#include "core/RandomGenerator.h"
#include "desktop/ScreenHold.h"
#include "desktop/ServiceManagerNotifier.h"
#include "desktop/TerminationRequests.h"
#include "settings/SettingsLocation.h"

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

class BrowserControl;
class ScreenPicture;
class ShopHours;
class StatusServer;
class WalkFigures;
class WalkRun;
class TConfigForm;
class TMainForm;
class WalkController;

// The whole program, built and wired in one place: the browser, the walk, the main window and the
// configuration dialog, the error box, the screen kept awake while the walk runs, the messages to
// a systemd unit, the system's requests to end, the kiosk mode, the opening hours and the status
// server. main() builds one; the tests
// and the benchmarks build the same, with some parts of their own.
class Program : public QObject
{
    Q_OBJECT

public:
    // What a test or a benchmark may put in place of the program's own.
    struct Parts
    {
        // The browser, taken over by the program; by default the web engine's.
        BrowserControl *browser = nullptr;
        // Where the settings files and the welcome page lie; by default beside the executable
        // when the program may write there, else in the user's folder.
        std::optional<SettingsLocation> settingsLocation;
        // Receives every error the program shows; by default a box.
        ErrorReport::Sink errorSink;
        // The session bus, on which the screen saver is asked to hold off; without the service, on
        // Wayland, the compositor is asked instead.
        QDBusConnection bus = QDBusConnection::sessionBus();
    };

    // How long an error box waits for somebody in kiosk mode before it closes by itself.
    static constexpr std::chrono::seconds unattendedBoxTime { 30 };
    // The walk stops and starts again within one command (full screen): the screen is let go
    // only once it has stayed stopped this long.
    static constexpr int screenReleaseDelayMs = 1000;

    // Before the application object: what the engine and the log need to know first.
    static void prepare();
    // After it, before the Program: the names and the version that the system and the settings
    // folders use, and the engine's language.
    static void nameApplication();

    explicit Program(const ProgramOptions &options);
    Program(const ProgramOptions &options, Parts parts);
    ~Program() override;

    // Shows the main window, which reads the settings and opens the welcome page.
    void show();
    // Shows the main window and starts what the command line asked of this run: its reports,
    // and for a bounded run the walk itself. Gives the status to end with at once when the run
    // cannot be made (the reason is on standard error).
    std::optional<int> start();
    // The system asks the program to end (the unit's stop, the end of the session, Ctrl+C). In
    // kiosk mode the event loop ends at once with status 0, nothing saved. Otherwise the walk
    // stops and the settings are saved, and the loop ends with status 0, or 1 when the save
    // failed (the failure is in the log): the system's stop is never refused.
    void endForSystem();

    TMainForm &mainForm() const { return *m_mainForm; }
    TConfigForm &configForm() const { return *m_configForm; }
    WalkController &walk() const { return *m_walk; }
    BrowserControl &browser() const { return *m_browser; }

private:
    void installErrorSink(ErrorReport::Sink sink);
    void enterKioskMode();
    void applyRunSettings();
    std::optional<int> startRun();
    void startShopHours();
    void startStatusServer();
    void followWalkForTheUnit();
    // "kiosk", "ordinary" or "bounded".
    QString modeName() const;
    // How long the browser waits for a page before it gives up on it.
    int loadGiveUpMs() const;
    // Ends the event loop with status, after the run's reports have been finished.
    void quit(int status, const QString &reason);

    ProgramOptions m_options;
    bool m_kiosk;
    quint32 m_seed = 0;
    // Errors reported since the program started.
    int m_errors = 0;
    std::unique_ptr<WalkRun> m_run;
    // The walk's facts, for the status server and the unit's status line and watchdog.
    std::unique_ptr<WalkFigures> m_figures;
    std::unique_ptr<ScreenPicture> m_picture;
    // Destroyed first: its threads read the figures and the picture.
    std::unique_ptr<StatusServer> m_statusServer;
    std::unique_ptr<ShopHours> m_shopHours;
    RandomGenerator m_random;
    // Owned by the main window, which hosts its view.
    BrowserControl *m_browser;
    std::unique_ptr<WalkController> m_walk;
    // Destroyed before the walk: the window's browser reports to the walk until it goes.
    std::unique_ptr<TMainForm> m_mainForm;
    TConfigForm *m_configForm = nullptr;
    // The desktop's screen-saver service, or the Wayland compositor where there is none.
    std::unique_ptr<ScreenHold> m_screenHold;
    ServiceManagerNotifier m_serviceManager;
    TerminationRequests m_terminationRequests;
};
