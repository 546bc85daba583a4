/*
 * Builds a whole program in a temporary folder, on the browser handed in or on a real engine with
 * its own profile. The constructor writes a small welcome page but shows nothing, so a test can
 * replace that page before it calls showUntilWelcomed(). The file writers pass through
 * SettingsFolder, which reports a failure to the current test.
 */
#include "ProgramHarness.h"

#include "SettingsFolder.h"
#include "webengine/WebEngineBrowser.h"

#include <QTest>
#include <QWebEngineProfile>

ProgramHarness::ProgramHarness(BrowserControl *browser, ProgramOptions options)
{
    if (!browser) {
        m_profile = std::make_unique<QWebEngineProfile>();
        browser = new WebEngineBrowser(nullptr, m_profile.get());
    }
    Program::Parts parts;
    parts.browser = browser;
    parts.settingsLocation = SettingsLocation(m_folder.path());
    // Only the message is kept; the first argument is dropped.
    parts.errorSink = [this](const QString &, const QString &message) { errors.append(message); };
    m_program = std::make_unique<Program>(options, std::move(parts));
    writeWelcomePage("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bienvenue</title>"
                     "</head><body><h1>Bienvenue</h1></body></html>");
}

ProgramHarness::~ProgramHarness()
{
    // The program goes first, while the profile its page lives in still exists.
    m_program.reset();
}

bool ProgramHarness::writeFile(const QString &name, const QByteArray &content) const
{
    return SettingsFolder::writeFile(m_folder.filePath(name), content);
}

bool ProgramHarness::writeConfig(const QString &baseUrl, const QString &delay) const
{
    return SettingsFolder::writeConfig(folder(), baseUrl, delay);
}

bool ProgramHarness::writeList(const QString &fileName, const QString &text) const
{
    return SettingsFolder::writeList(folder(), fileName, text);
}

bool ProgramHarness::writeWelcomePage(const QByteArray &html) const
{
    return writeFile(QStringLiteral("welcome.htm"), html);
}

WebEngineBrowser &ProgramHarness::engine()
{
    // The cast gives null for a browser of another class, so engine() may be called only when the
    // program runs on a WebEngineBrowser.
    auto *engine = qobject_cast<WebEngineBrowser *>(&m_program->browser());
    Q_ASSERT(engine);
    return *engine;
}

bool ProgramHarness::showUntilWelcomed(int timeoutMs)
{
    m_program->show();
    // The timeout counts for each wait separately: with 15000 the call can last about 30 seconds.
    // The second wait is skipped when the window is not exposed in time.
    return QTest::qWaitForWindowExposed(&mainForm(), timeoutMs)
        && QTest::qWaitFor([this] { return !walk().welcomeLoading(); }, timeoutMs);
}

// The catcher has no file of its own.
#include "moc_WebAddressCatcher.cpp"
