#pragma once

#include <QMainWindow>
#include <QPointer>

class BrowserControl;
class QLabel;
class QProgressBar;
class QStatusBar;
class TConfigForm;
class WalkStep;
class WalkTimer;

// The main window: hosts the browser, gates the walk timer on the browser's navigation events,
// takes the walk's steps and runs the toolbar's commands.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // With no browser, the real web engine is used. The program directory holds the welcome page
    // and the settings files; by default it is the executable's directory.
    explicit TMainForm(BrowserControl *browser = nullptr, QWidget *parent = nullptr);
    ~TMainForm() override;

    void setConfigForm(TConfigForm *configForm) { m_configForm = configForm; }
    TConfigForm *configForm() const { return m_configForm; }
    void setProgramDirectory(const QString &directory) { m_programDirectory = directory; }
    QString programDirectory() const { return m_programDirectory; }
    QString welcomePagePath() const;

    // Walk controller.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    bool FormClose();
    void WebBrowserBeforeNavigate2();
    void WebBrowserDocumentComplete();
    void WebBrowserStatusTextChange(const QString &text);
    void WebBrowserProgressChange(int progress, int progressMax);
    // The random link walk.
    void TimerTimer();

    bool welcomeLoading() const { return WelcomeLoading; }
    bool isWalkStepPending() const;
    QString statusText() const;

    BrowserControl *WebBrowser = nullptr;
    WalkTimer *Timer = nullptr;
    QStatusBar *StatusBar = nullptr;
    QProgressBar *ProgressBar = nullptr;

signals:
    // A walk step has asked the browser for its next page.
    void walkStepNavigated(const QString &target);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void navigateToStepTarget(const QString &target, quint64 navigationsAtTick);

    bool WelcomeLoading = false;
    QLabel *m_statusPanel = nullptr;
    QPointer<TConfigForm> m_configForm;
    QString m_programDirectory;
    QPointer<WalkStep> m_walkStep;
    // Counts navigation starts, so a step that finishes after a newer navigation is dropped.
    quint64 m_navigationStarts = 0;
};
