#pragma once

#include "app/Program.h"
#include "config/ConfigUnit.h"
#include "main/MainUnit.h"
#include "walk/WalkController.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class BrowserControl;
class QWebEngineProfile;
class WebEngineBrowser;

// The program as app/main.cpp builds it, in a temporary program folder that holds the welcome
// page and the settings files, with errors collected instead of shown in boxes.
class ProgramHarness
{
public:
    // With no browser, the real web engine on a fresh off-the-record profile.
    explicit ProgramHarness(BrowserControl *browser = nullptr, ProgramOptions options = {});
    ~ProgramHarness();

    QString folder() const { return m_folder.path(); }
    // The files of the program folder, written as SettingsFolder says: a failure fails the test.
    // Any file, as these bytes.
    bool writeFile(const QString &name, const QByteArray &content) const;
    // Flanoir.cfg with the given base URL and delay, as the program saves it.
    bool writeConfig(const QString &baseUrl, const QString &delay) const;
    // A list file (Flanoir.typ, Flanoir.blk), as the program saves it.
    bool writeList(const QString &fileName, const QString &text) const;
    bool writeWelcomePage(const QByteArray &html) const;

    Program &program() { return *m_program; }
    TMainForm &mainForm() { return m_program->mainForm(); }
    WalkController &walk() { return m_program->walk(); }
    BrowserControl &browser() { return m_program->browser(); }
    TConfigForm &configForm() { return m_program->configForm(); }
    // The browser, when it is the real engine's.
    WebEngineBrowser &engine();

    // Shows the main window and waits until it is on screen and the welcome page has completed;
    // false after the timeout.
    bool showUntilWelcomed(int timeoutMs = 15000);

    QStringList errors;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<Program> m_program;
};
