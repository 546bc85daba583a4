#pragma once

#include "core/ErrorReport.h"
#include "settings/SettingsGuard.h"
#include "settings/SettingsLocation.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class BrowserControl;
class MainToolBar;
class NightCover;
class PaintHold;
class PictureList;
class QAction;
class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;
class SettingsFields;
class TConfigForm;
class WalkController;
class WindowPlacement;

// The main window: shows the page, the browser's status and progress and the toolbar, and hands
// the toolbar's commands to the walk, which takes the browser's navigation events itself. Its
// controls are its own; tests find them by their object names.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // The window takes the browser over and hosts its view; the walk drives it.
    TMainForm(BrowserControl *browser, WalkController *walk, QWidget *parent = nullptr);
    ~TMainForm() override;

    void setConfigForm(TConfigForm *configForm);
    TConfigForm *configForm() const;
    // By default, the executable's folder and the user's folder of the program.
    void setSettingsLocation(const SettingsLocation &location) { m_settingsLocation = location; }
    const SettingsLocation &settingsLocation() const { return m_settingsLocation; }
    QString welcomePagePath() const;
    // Values of this run that win over the settings files, applied after each load.
    void setSettingsOverride(std::function<void(SettingsFields &)> override)
    {
        m_settingsOverride = std::move(override);
    }
    // Off: closing writes no settings file.
    void setSavesSettings(bool saves) { m_savesSettings = saves; }

    // A screen that nobody from the staff watches, for good; called before the window is first
    // shown. The window shows full screen and stays so; the toolbar keeps only what a visitor may
    // use (back, forward, refresh, and the logo, which then opens nothing) and back or forward
    // with nowhere to go does nothing; every request to close the window is refused, so the
    // settings are never saved; settings that cannot be read are reported and replaced by their
    // defaults, so the walk still runs.
    void enterKioskMode();
    // The system ends the program: the walk and the browser stop and the settings are saved, as
    // when the window closes, but a failure is logged and never shown, since nobody may be there
    // to close a box. False when the settings could not be saved.
    bool closeForSystem();

    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    void FormClose();
    void WebBrowserStatusTextChange(const QString &text);
    void WebBrowserProgressChange(int progress, int progressMax);

    // Commands.
    void PrevPageExecute();
    void NextPageExecute();
    void UpdExecute();
    void StopExecute();
    void BlackUrlExecute();
    void ExitExecute();
    void FullScreenExecute();
    void AppConfigExecute();
    void Image1Click();
    void ToolButton14Click();

    QString statusText() const;
    // The toolbar's items by name, left to right, as they are laid out.
    QList<QWidget *> toolBarItems() const;

    static constexpr QSize outerSize { 870, 600 };
    static const QString makerHint;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    QAction *createAction(const QString &name, const QString &caption, const QString &hint,
                          int picture, void (TMainForm::*handler)());
    QIcon toolBarIcon(int picture) const;
    void loadSettingsOrDefaults();
    void historyMove(const std::function<void()> &move);
    // A slot that runs handler under the error guard, as every event handler runs.
    template<typename... Args> auto guarded(void (TMainForm::*handler)(Args...))
    {
        return [this, handler](Args... args) {
            ErrorReport::guarded([&] { (this->*handler)(args...); });
        };
    }

    BrowserControl *WebBrowser;
    QStatusBar *StatusBar;
    PictureList *GrayImageList;
    PictureList *ColorImageList;
    QAction *AppConfig = nullptr;
    QAction *PrevPage = nullptr;
    QAction *NextPage = nullptr;
    QAction *Upd = nullptr;
    QAction *Stop = nullptr;
    QAction *BlackUrl = nullptr;
    QAction *Exit = nullptr;
    QAction *FullScreen = nullptr;
    MainToolBar *ToolBar1 = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *Image1 = nullptr;

    QLabel *m_statusPanel;
    WalkController *m_walk;
    WindowPlacement *m_placement;
    NightCover *m_nightCover;
    // The status bar and the progress bar paint at most once per hold.
    PaintHold *m_statusPaintHold = nullptr;
    QPointer<TConfigForm> m_configForm;
    SettingsLocation m_settingsLocation;
    SettingsGuard m_settingsGuard;
    std::function<void(SettingsFields &)> m_settingsOverride;
    bool m_savesSettings = true;
    bool m_placed = false;
    bool m_kiosk = false;
    // The frame change of a full-screen switch hides and shows the window: not a new show.
    bool m_switchingFullScreen = false;
};
