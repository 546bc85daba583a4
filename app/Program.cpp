/*
 * Builds the browser, the walk, the window and the services around them into one running program,
 * and takes them apart again. The constructor creates the objects in the order they depend on one
 * another and connects them by signals; start() then shows the window, opens the run's reports
 * and, unless the run is refused, starts the opening hours and the status server. WalkFigures
 * turns the walk's events into a snapshot read by the unit's status line, the watchdog condition
 * and the status server. A reached bound and a request from the system both end in quit(), which
 * finishes the reports before the event loop is left.
 */
#include "Program.h"

#include "AppLog.h"
#include "IdlePointer.h"
#include "ShopHours.h"
#include "VisitorInput.h"
#include "config/ConfigUnit.h"
#include "core/Clock.h"
#include "core/CoreLog.h"
#include "core/FlanoirVersion.h"
#include "core/ListEntries.h"
#include "core/OperationError.h"
#include "desktop/ScreenHoldChoice.h"
#include "main/MainUnit.h"
#include "report/WalkRun.h"
#include "schedule/ScheduleSettings.h"
#include "settings/SettingsFields.h"
#include "status/ScreenPicture.h"
#include "status/StatusLog.h"
#include "status/StatusServer.h"
#include "status/WalkFigures.h"
#include "status/WalkHealth.h"
#include "walk/WalkController.h"
#include "walk/WalkJournal.h"
#include "walk/WalkTimer.h"
#include "webengine/EngineLanguage.h"
#include "webengine/WebEngineBrowser.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

void Program::prepare()
{
    // Qt takes this attribute into account only when it is set before the application object
    // exists; the web engine needs the shared contexts to bring its rendered pages into the
    // window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Under a systemd unit each line goes to the journal with its level, so that
    // `journalctl -p warning` picks out the warnings.
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM")) {
        // The number in angle brackets is the syslog priority that the journal reads at the head
        // of a line: a warning "x" in a category named c is written as "<4>c: x".
        qSetMessagePattern(
            QStringLiteral("%{if-debug}<7>%{endif}%{if-info}<6>%{endif}%{if-warning}<4>%{endif}"
                           "%{if-critical}<3>%{endif}%{if-fatal}<2>%{endif}"
                           "%{if-category}%{category}: %{endif}%{message}"));
    }
}

void Program::nameApplication()
{
    QApplication::setApplicationName(QStringLiteral("Flanoir"));
    QApplication::setOrganizationName(QStringLiteral("Ternisk"));
    QApplication::setApplicationVersion(QStringLiteral(FLANOIR_VERSION));
    // The whole screen in French, the engine's own pages included, whatever the machine's
    // locale: before the first engine object.
    EngineLanguage::startEngineInFrench();
}

Program::Program(const ProgramOptions &options)
    : Program(options, Parts {})
{ }

Program::Program(const ProgramOptions &options, Parts parts)
    : m_options(options)
    , m_kiosk(options.kiosk)
{
    // Done before anything else is built, so that an error reported during the construction below
    // already finds its sink.
    installErrorSink(std::move(parts.errorSink));

    m_browser = parts.browser ? parts.browser : new WebEngineBrowser;
    // The walk keeps using this same generator, which is seeded further down, once the window
    // exists.
    m_walk = std::make_unique<WalkController>(m_browser, &m_random);
    // The observers of the walk.
    new WalkJournal(m_walk->events());
    // The listener uses both this object and the walk's events, so the destructor removes it
    // before the walk goes. The count it keeps is what startRun() looks at before it accepts a
    // bounded run.
    ErrorReport::setListener([this, events = m_walk->events()](const QString &message) {
        ++m_errors;
        emit events->errorReported(message);
    });
    // The interval and the give-up time are passed as functions because neither is settled yet:
    // the settings are read only when the window shows. The clock is the steady one, which a
    // change of the system's time does not move; whatever compares a time with these figures must
    // use the same clock.
    m_figures = std::make_unique<WalkFigures>(
        m_walk->events(),
        WalkFigures::Setup { QStringLiteral(FLANOIR_VERSION), modeName(),
                             [this] { return m_walk->timer()->interval(); },
                             [this] { return loadGiveUpMs(); },
                             [] { return Clock::steady().nowMs(); } });
    m_mainForm = std::make_unique<TMainForm>(m_browser, m_walk.get());
    // The place has to be known before the window shows and reads the settings. The opening hours
    // and the status server later ask the window for it, so they read the same files.
    if (parts.settingsLocation) {
        m_mainForm->setSettingsLocation(*parts.settingsLocation);
    }
    // The form needs the window and the walk, and both need the form: it is created once they
    // exist, then handed to each.
    m_configForm = new TConfigForm(m_mainForm.get(), m_walk.get());
    m_walk->setSettings(m_configForm);
    m_mainForm->setConfigForm(m_configForm);
    // Once the window is created, which seeds the draws from the clock: a seed given replays a
    // walk, and the one drawn is told so that it can be replayed.
    m_seed = options.seed.value_or(RandomGenerator::clockSeed());
    // The seed is also kept in m_seed, from which startRun() copies it into the report's
    // description.
    m_random.seed(m_seed);
    applyRunSettings();

    // The screen stays awake while the walk runs, and is let go before the bus goes away.
    m_screenHold = ScreenHoldChoice::make(parts.bus, [this] { return m_mainForm->windowHandle(); });
    m_screenHold->setReleaseDelay(screenReleaseDelayMs);
    connect(m_walk.get(), &WalkController::walkingChanged, m_screenHold.get(),
            &ScreenHold::setInhibited);
    // Once the event loop has ended, the release delay could no longer run out, so the hold is
    // dropped at once.
    connect(qApp, &QCoreApplication::aboutToQuit, m_screenHold.get(), &ScreenHold::releaseNow);

    // Started by the systemd unit: ready once the window shows, then pings from the event loop.
    m_serviceManager.notifyReadyOnFirstShow(m_mainForm.get());
    followWalkForTheUnit();

    connect(&m_terminationRequests, &TerminationRequests::requested, this, &Program::endForSystem);
    // The window closed: the loop ends by itself, and the run's reports are finished.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // This also runs after quit(), which has already finished the run with its own reason: a
        // second call to finish() must leave the first result in place. The status returned is not
        // used, since the loop's exit code is settled by now.
        if (m_run) {
            m_run->finish(QStringLiteral("window_closed"), 0);
        }
    });

    if (m_kiosk) {
        enterKioskMode();
    }
    qCInfo(lcApp, "Flanoir %s démarré%s", FLANOIR_VERSION, m_kiosk ? " en mode borne" : "");
}

Program::~Program()
{
    // These resets cannot be left to the members' own destruction. That goes in reverse order of
    // declaration, which would destroy the walk before the server, the opening hours and the run
    // that depend on it.
    m_statusServer.reset();
    m_shopHours.reset();
    m_run.reset();
    // The compositor's hold goes while the window's surface still exists.
    m_screenHold.reset();
    // Then the window, with the browser it hosts, while the walk it reports to still
    // exists.
    m_mainForm.reset();
    // The listener emits through the walk's events, so it goes just before the walk. The sink
    // stays a little longer, so that an error reported while the walk is destroyed still has
    // somewhere to go.
    ErrorReport::setListener({});
    m_walk.reset();
    ErrorReport::setSink({});
}

void Program::installErrorSink(ErrorReport::Sink sink)
{
    // The order of the cases matters: a sink handed in wins over the mode, and a bounded run in
    // kiosk mode opens no box at all rather than one that closes by itself.
    if (sink) {
        ErrorReport::setSink(std::move(sink));
    } else if (m_options.run.bounded()) {
        // A test run opens no box: its errors are in the log, on standard error.
        ErrorReport::setSink({});
    } else if (m_kiosk) {
        ErrorBox::installUnattended(unattendedBoxTime);
    } else {
        ErrorBox::install();
    }
}

void Program::enterKioskMode()
{
    m_mainForm->enterKioskMode();
    m_walk->setStartsByItself(true);
    connect(new VisitorInput(this), &VisitorInput::acted, m_walk.get(),
            &WalkController::handleVisitorInput);
    new IdlePointer(IdlePointer::stillnessMs, this);
    m_terminationRequests.setStatusOnRepeat(0);
}

void Program::applyRunSettings()
{
    // The options are captured by copy, so the function does not depend on this object. Only the
    // options given on the command line touch their field; the others keep what the settings files
    // hold.
    if (m_options.setsWalkSettings()) {
        m_mainForm->setSettingsOverride([options = m_options](SettingsFields &fields) {
            if (options.baseUrl) {
                fields.setBaseUrlText(*options.baseUrl);
            }
            if (options.delay) {
                fields.setDelayText(*options.delay);
            }
            // One entry a line, as the files hold them.
            const auto list = [](const QStringList &entries) {
                // The entries ".htm" and ".html" give ".htm\r\n.html\r\n". A list holding one
                // empty entry, as from --type "", gives "\r\n", a single empty line, which is not
                // the same as the empty text of an empty list.
                return entries.isEmpty()
                    ? QString()
                    : entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            };
            if (options.types) {
                fields.setTypesText(list(*options.types));
            }
            if (options.exclusions) {
                fields.setExcludedText(list(*options.exclusions));
            }
        });
    }
    if (m_options.setsWalkSettings() || m_options.run.bounded()) {
        // The fields may hold values meant for this run alone, and saving them would carry them
        // over to the next one. A bounded run saves nothing even when it overrides no setting.
        m_mainForm->setSavesSettings(false);
    }
    if (m_options.run.bounded()) {
        m_walk->setStartsByItself(true);
    }
}

void Program::show()
{
    m_mainForm->show();
}

std::optional<int> Program::start()
{
    show();
    // The window has read the settings by now, and startRun() relies on that to count their errors
    // and check the delay. A refusal returns before the opening hours and the status server are
    // started.
    if (const auto status = startRun()) {
        return status;
    }
    startShopHours();
    startStatusServer();
    return std::nullopt;
}

int Program::loadGiveUpMs() const
{
    // A browser handed in through Parts may be of another class; the web engine's default limit
    // then stands in for the current one.
    const auto *engine = dynamic_cast<const WebEngineBrowser *>(m_browser);
    return engine ? engine->currentLoadTimeLimitMs() : WebEngineBrowser::loadTimeLimitMs;
}

QString Program::modeName() const
{
    // The bounds come first: --kiosk with --pages 5 is reported as "bounded", not "kiosk".
    if (m_options.run.bounded()) {
        return QStringLiteral("bounded");
    }
    return m_kiosk ? QStringLiteral("kiosk") : QStringLiteral("ordinary");
}

void Program::followWalkForTheUnit()
{
    const auto statusLine = [this] {
        const StatusSnapshot &facts = m_figures->current();
        const WalkHealth health = WalkHealth::judge(facts, Clock::steady().nowMs());
        // The title, or the address when there is none, comes from the visited site. A line break
        // in it would cut the status line in two, hence the removal of control characters.
        const QString page = facts.page ? withoutControlCharacters(facts.page->load.title.isEmpty()
                                                                       ? facts.page->load.reachedUrl
                                                                       : facts.page->load.title)
                                        : QStringLiteral("aucune page");
        // French keeps the singular for zero and one: "0 page", "1 page", "2 pages".
        const auto counted = [](qint64 count, const char *one, const char *many) {
            return QStringLiteral("%1 %2").arg(count).arg(
                QString::fromUtf8(count <= 1 ? one : many));
        };
        // All four values go into one call, because Qt then replaces the markers in a single pass:
        // a page title that contains "%4" is shown as it is.
        return QStringLiteral("%1 · %2 · %3 · %4")
            .arg(health.frenchState(), counted(facts.pagesShown, "page", "pages"), page,
                 counted(qint64(facts.problems), "erreur", "erreurs"));
    };
    connect(m_figures.get(), &WalkFigures::published, this,
            [this, statusLine] { m_serviceManager.setStatus(statusLine()); });
    // In kiosk mode, a walk that should step and has not for longer than its delay and twice the
    // browser's give-up time is stuck: the pings stop and the unit starts the program again.
    if (m_kiosk) {
        m_serviceManager.setPingCondition([this] {
            // Widened before it is doubled, so that the product is computed in 64 bits.
            return !WalkHealth::overdue(m_figures->current(), Clock::steady().nowMs(),
                                        2 * qint64(loadGiveUpMs()));
        });
    }
}

void Program::startStatusServer()
{
    StatusSettings settings = StatusSettings::read(m_mainForm->settingsLocation());
    // The command line replaces the address only; the rest of the status settings still comes from
    // the files.
    if (m_options.status) {
        settings.listen = *m_options.status;
    }
    if (settings.listen.isEmpty()) {
        return;
    }
    const auto prepared = StatusServerSetup::prepare(settings);
    // A status server that cannot be prepared or started costs a warning in the log and nothing
    // more: the walk goes on without it.
    if (const auto *error = std::get_if<QString>(&prepared)) {
        qCWarning(lcStatus, "Serveur d'état inactif : %s", qUtf8Printable(*error));
        return;
    }
    const StatusServerSetup &setup = std::get<StatusServerSetup>(prepared);
    // Grabbing a widget is only allowed on the GUI thread, so ScreenPicture has to call this
    // function there, whichever thread asks for the picture.
    m_picture = std::make_unique<ScreenPicture>([this] { return m_mainForm->grab().toImage(); });
    // The server receives plain pointers to the figures' box and to the picture, and owns neither:
    // both must outlive it.
    m_statusServer = std::make_unique<StatusServer>(
        setup, StatusAnswers::Sources { &m_figures->box(), m_picture.get(), [] {
                                           return Clock::steady().nowMs();
                                       } });
    if (!m_statusServer->start()) {
        qCWarning(lcStatus, "Serveur d'état inactif : %s",
                  qUtf8Printable(m_statusServer->errorString()));
        m_statusServer.reset();
        return;
    }
    qCInfo(lcStatus, "Serveur d'état à l'écoute sur %s://%s/",
           setup.certificatePem.isEmpty() ? "http" : "https", qUtf8Printable(setup.listen.text()));
}

void Program::startShopHours()
{
    // A test run walks whatever the hour.
    if (m_options.run.bounded()) {
        return;
    }
    ScheduleSettings settings = ScheduleSettings::read(m_mainForm->settingsLocation());
    // As with the status address, only the hours are replaced; the commands that switch the screen
    // stay those of the files.
    if (m_options.hours) {
        settings.hours = *m_options.hours;
    }
    // In kiosk mode nobody is there to read a box, so unreadable hours are only logged. The result
    // is null when the hours cannot be read or never close, and the walk then runs without a
    // timetable.
    m_shopHours = ShopHours::make(settings, m_walk.get(), !m_kiosk);
    if (m_shopHours) {
        m_shopHours->start();
    }
}

std::optional<int> Program::startRun()
{
    const RunOptions &run = m_options.run;
    const auto refuse = [](const QString &reason) {
        QTextStream(stderr) << QCoreApplication::applicationName() << " : " << reason << '\n';
        return std::optional<int>(WalkRun::runFailed);
    };
    // A bounded run serves as a test: made with settings that could not be read, its verdict would
    // be about some other walk than the one asked for.
    if (run.bounded() && m_errors > 0) {
        return refuse(QStringLiteral("les réglages n'ont pu être lus, la promenade n'a pas lieu"));
    }
    if (run.bounded() && m_walk->timer()->interval() == 0) {
        return refuse(QStringLiteral("une promenade bornée demande un délai non nul"));
    }
    // With neither bound nor report there is nothing to follow, and m_run stays null, which quit()
    // and the end of the loop both check. A report alone is enough to create a run.
    if (!run.bounded() && !run.reports()) {
        return std::nullopt;
    }
    // Taken from the form and not from the options, so that the report describes the settings in
    // force, whether they come from the files or from the command line.
    const TConfigForm &settings = *m_configForm;
    const JsonLinesReport::Run description {
        QStringLiteral(FLANOIR_VERSION),
        QDateTime::currentDateTime(),
        modeName(),
        m_seed,
        settings.baseUrlText(),
        settings.delayText(),
        ListEntries::all(settings.typesText()),
        ListEntries::all(settings.excludedText()),
    };
    try {
        m_run = std::make_unique<WalkRun>(m_walk->events(), run, description);
    } catch (const OperationError &error) {
        return refuse(error.message());
    }
    // Queued: the run ends once the page that reached the bound has been written.
    connect(
        m_run.get(), &WalkRun::boundReached, this,
        [this](const QString &reason) { quit(WalkRun::passed, reason); }, Qt::QueuedConnection);
    // Started after the connection above, so that no signal of the bound can be missed.
    m_run->start();
    return std::nullopt;
}

void Program::quit(int status, const QString &reason)
{
    if (m_run) {
        // The run has the last word on the status: the one passed in is only a proposal, and
        // finish() returns the one the program ends with.
        status = m_run->finish(reason, status);
    }
    QCoreApplication::exit(status);
}

void Program::endForSystem()
{
    if (m_kiosk || m_options.run.bounded()) {
        qCInfo(lcApp, "Arrêt demandé par le système");
        quit(0, QStringLiteral("signal"));
        return;
    }
    qCInfo(lcApp, "Arrêt demandé par le système : enregistrement des réglages");
    // Saving comes before quit(), since its outcome decides the status. A failed save does not
    // keep the program from ending.
    if (!m_mainForm->closeForSystem()) {
        qCWarning(lcApp, "Réglages non enregistrés ; le programme s'arrête quand même");
        quit(1, QStringLiteral("signal"));
        return;
    }
    quit(0, QStringLiteral("signal"));
}

#include "moc_Program.cpp"
