#include "MainUnit.h"

#include "WalkStep.h"
#include "config/ConfigUnit.h"
#include "platform/BrowserControl.h"
#include "platform/DelayConversion.h"
#include "platform/ErrorReport.h"
#include "platform/ListEntries.h"
#include "platform/RandomGenerator.h"
#include "platform/SettingsFiles.h"
#include "platform/WalkTimer.h"
#include "platform/WebEngineBrowser.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

TMainForm::TMainForm(BrowserControl *browser, QWidget *parent)
    : QMainWindow(parent), WebBrowser(browser ? browser : new WebEngineBrowser),
      Timer(new WalkTimer(this)), StatusBar(new QStatusBar(this)),
      ProgressBar(new QProgressBar(this)), m_statusPanel(new QLabel(StatusBar)),
      m_programDirectory(QCoreApplication::applicationDirPath())
{
    setWindowTitle(QStringLiteral("Ternisk Flanoir"));
    WebBrowser->setParent(this);
    setCentralWidget(WebBrowser);
    StatusBar->addWidget(m_statusPanel, 1);
    setStatusBar(StatusBar);
    ProgressBar->setTextVisible(false);

    connect(WebBrowser, &BrowserControl::navigationStarted, this,
            [this] { ErrorReport::guarded([this] { WebBrowserBeforeNavigate2(); }); });
    connect(WebBrowser, &BrowserControl::documentComplete, this,
            [this] { ErrorReport::guarded([this] { WebBrowserDocumentComplete(); }); });
    connect(WebBrowser, &BrowserControl::statusTextChanged, this, [this](const QString &text) {
        ErrorReport::guarded([&] { WebBrowserStatusTextChange(text); });
    });
    connect(WebBrowser, &BrowserControl::progressChanged, this, [this](int progress, int max) {
        ErrorReport::guarded([&] { WebBrowserProgressChange(progress, max); });
    });
    connect(Timer, &WalkTimer::timeout, this,
            [this] { ErrorReport::guarded([this] { TimerTimer(); }); });

    ErrorReport::guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

QString TMainForm::welcomePagePath() const
{
    return QDir::toNativeSeparators(
        QDir(m_programDirectory).filePath(QStringLiteral("welcome.htm")));
}

bool TMainForm::isWalkStepPending() const
{
    return !m_walkStep.isNull();
}

QString TMainForm::statusText() const
{
    return m_statusPanel->text();
}

void TMainForm::FormCreate()
{
    WelcomeLoading = false;
    RandomGenerator::instance().seed(RandomGenerator::clockSeed());
}

void TMainForm::FormShow()
{
    SettingsFiles::load(m_programDirectory, *m_configForm);
    Timer->setInterval(DelayConversion::toIntervalMs(m_configForm->delayText()));
    WelcomeLoading = true;
    WebBrowser->navigate(welcomePagePath());
}

bool TMainForm::FormCloseQuery()
{
    Timer->setEnabled(false);
    WebBrowser->stop();
    return true;
}

bool TMainForm::FormClose()
{
    SettingsFiles::save(m_programDirectory, *m_configForm);
    return true;
}

void TMainForm::WebBrowserBeforeNavigate2()
{
    ++m_navigationStarts;
    Timer->setEnabled(false);
}

void TMainForm::WebBrowserDocumentComplete()
{
    if (!WelcomeLoading) {
        Timer->setEnabled(true);
    }
    WelcomeLoading = false;
}

void TMainForm::WebBrowserStatusTextChange(const QString &text)
{
    m_statusPanel->setText(text);
}

void TMainForm::WebBrowserProgressChange(int progress, int progressMax)
{
    // The bar cannot show a range below its minimum of 0: such a report leaves it idle.
    if (progressMax <= 0) {
        ProgressBar->setMaximum(100);
        ProgressBar->setValue(0);
        return;
    }
    ProgressBar->setMaximum(progressMax);
    ProgressBar->setValue(progress);
}

void TMainForm::TimerTimer()
{
    // The links of a large page are still being read: this tick has nothing new to do.
    if (m_walkStep) {
        return;
    }
    LinkWalk::Settings settings { m_configForm->baseUrlText(),
                                  ListEntries::all(m_configForm->typesText()),
                                  ListEntries::all(m_configForm->excludedText()) };
    m_walkStep = new WalkStep(
        WebBrowser, std::move(settings), WebBrowser->locationUrl(),
        [](int count) { return RandomGenerator::instance().draw(count); }, this);
    const quint64 navigationsAtTick = m_navigationStarts;
    m_walkStep->start([this, navigationsAtTick](const QString &target) {
        ErrorReport::guarded([&] { navigateToStepTarget(target, navigationsAtTick); });
    });
}

void TMainForm::navigateToStepTarget(const QString &target, quint64 navigationsAtTick)
{
    m_walkStep->deleteLater();
    m_walkStep = nullptr;
    // The walk was stopped, or another page is on its way, while the links were read.
    if (!Timer->isEnabled() || navigationsAtTick != m_navigationStarts) {
        return;
    }
    WebBrowser->navigate(target);
    emit walkStepNavigated(target);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from minimised is shown by the system, not by the program.
    if (!event->spontaneous()) {
        ErrorReport::guarded([this] { FormShow(); });
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!ErrorReport::guarded([this] { FormCloseQuery(); })
        || !ErrorReport::guarded([this] { FormClose(); })) {
        event->ignore();
        return;
    }
    event->accept();
}
