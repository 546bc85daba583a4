#include "Program.h"

#include "AppLog.h"
#include "IdlePointer.h"
#include "VisitorInput.h"
#include "config/ConfigUnit.h"
#include "core/FlanoirVersion.h"
#include "desktop/ScreenHoldChoice.h"
#include "main/MainUnit.h"
#include "walk/WalkController.h"
#include "walk/WalkJournal.h"
#include "webengine/EngineLanguage.h"
#include "webengine/WebEngineBrowser.h"
#include "widgets/ErrorBox.h"

#include <QApplication>

void Program::prepare()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Under a systemd unit each line goes to the journal with its level, so that
    // `journalctl -p warning` picks out the warnings.
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM")) {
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
    : m_kiosk(options.kiosk)
{
    installErrorSink(std::move(parts.errorSink));

    m_browser = parts.browser ? parts.browser : new WebEngineBrowser;
    m_walk = std::make_unique<WalkController>(m_browser, &m_random);
    // The observers of the walk.
    new WalkJournal(m_walk->events());
    ErrorReport::setListener([events = m_walk->events()](const QString &message) {
        emit events->errorReported(message);
    });
    m_mainForm = std::make_unique<TMainForm>(m_browser, m_walk.get());
    if (parts.settingsLocation) {
        m_mainForm->setSettingsLocation(*parts.settingsLocation);
    }
    m_configForm = new TConfigForm(m_mainForm.get(), m_walk.get());
    m_walk->setSettings(m_configForm);
    m_mainForm->setConfigForm(m_configForm);

    // The screen stays awake while the walk runs, and is let go before the bus goes away.
    m_screenHold = ScreenHoldChoice::make(parts.bus, [this] { return m_mainForm->windowHandle(); });
    m_screenHold->setReleaseDelay(screenReleaseDelayMs);
    connect(m_walk.get(), &WalkController::walkingChanged, m_screenHold.get(),
            &ScreenHold::setInhibited);
    connect(qApp, &QCoreApplication::aboutToQuit, m_screenHold.get(), &ScreenHold::releaseNow);

    // Started by the systemd unit: ready once the window shows, then pings from the event loop.
    m_serviceManager.notifyReadyOnFirstShow(m_mainForm.get());

    connect(&m_terminationRequests, &TerminationRequests::requested, this, &Program::endForSystem);

    if (m_kiosk) {
        enterKioskMode();
    }
    qCInfo(lcApp, "Flanoir %s démarré%s", FLANOIR_VERSION, m_kiosk ? " en mode borne" : "");
}

Program::~Program()
{
    // The compositor's hold goes while the window's surface still exists.
    m_screenHold.reset();
    // Then the window, with the browser it hosts, while the walk it reports to still
    // exists.
    m_mainForm.reset();
    ErrorReport::setListener({});
    m_walk.reset();
    ErrorReport::setSink({});
}

void Program::installErrorSink(ErrorReport::Sink sink)
{
    if (sink) {
        ErrorReport::setSink(std::move(sink));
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

void Program::show()
{
    m_mainForm->show();
}

void Program::endForSystem()
{
    if (m_kiosk) {
        qCInfo(lcApp, "Arrêt demandé par le système");
        QCoreApplication::exit(0);
        return;
    }
    qCInfo(lcApp, "Arrêt demandé par le système : enregistrement des réglages");
    if (!m_mainForm->closeForSystem()) {
        qCWarning(lcApp, "Réglages non enregistrés ; le programme s'arrête quand même");
        QCoreApplication::exit(1);
        return;
    }
    QCoreApplication::exit(0);
}

#include "moc_Program.cpp"
