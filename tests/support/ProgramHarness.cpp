#include "ProgramHarness.h"

#include "core/ErrorReport.h"
#include "webengine/WebEngineBrowser.h"

#include <QFile>
#include <QTest>
#include <QWebEngineProfile>

ProgramHarness::ProgramHarness(BrowserControl *browser)
{
    ErrorReport::setSink(
        [this](const QString &, const QString &message) { errors.append(message); });
    if (!browser) {
        m_profile = std::make_unique<QWebEngineProfile>();
        browser = new WebEngineBrowser(nullptr, m_profile.get());
    }
    m_walk = std::make_unique<WalkController>(browser, &m_random);
    m_mainForm = std::make_unique<TMainForm>(browser, m_walk.get());
    m_mainForm->setSettingsLocation(SettingsLocation(m_folder.path()));
    m_configForm = new TConfigForm(m_mainForm.get(), m_walk.get());
    m_walk->setSettings(m_configForm);
    m_mainForm->setConfigForm(m_configForm);
    writeWelcomePage("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bienvenue</title>"
                     "</head><body><h1>Bienvenue</h1></body></html>");
}

ProgramHarness::~ProgramHarness()
{
    // The window goes first, while the profile its page lives in still exists.
    m_mainForm.reset();
    m_walk.reset();
    ErrorReport::setSink({});
}

void ProgramHarness::writeFile(const QString &name, const QByteArray &content) const
{
    QFile file(m_folder.filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
}

void ProgramHarness::writeConfig(const QString &baseUrl, const QString &delay) const
{
    writeFile(
        QStringLiteral("Flanoir.cfg"),
        QStringLiteral("[General]\r\nBaseUrl=%1\r\nDelay=%2\r\n").arg(baseUrl, delay).toUtf8());
}

void ProgramHarness::writeWelcomePage(const QByteArray &html) const
{
    writeFile(QStringLiteral("welcome.htm"), html);
}

WebEngineBrowser &ProgramHarness::engine()
{
    auto *engine = qobject_cast<WebEngineBrowser *>(m_mainForm->WebBrowser);
    Q_ASSERT(engine);
    return *engine;
}

bool ProgramHarness::showUntilWelcomed(int timeoutMs)
{
    m_mainForm->show();
    return QTest::qWaitForWindowExposed(m_mainForm.get(), timeoutMs)
        && QTest::qWaitFor([this] { return !m_walk->welcomeLoading(); }, timeoutMs);
}
