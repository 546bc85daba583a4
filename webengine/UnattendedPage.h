#pragma once

#include "browser/BrowserEvents.h"

#include <QWebEnginePage>

// A page shown on a screen that nobody attends. What a page asks of its user is answered at once,
// so that the page goes on by its own fallback and nothing is left on screen waiting:
// - dialogs are closed; a page that objects to being left is left all the same;
// - logins, to the site or to a proxy, are cancelled: the page shows what the site sent with its
//   refusal, as a browser does when its login dialog is cancelled;
// - requests for the position, notifications, the camera, the microphone, the screen and the
//   mouse are refused;
// - windows that a script opens by itself are refused; one that a person's tap asks for is left
//   to newWindowRequested() (see TappedWindow);
// - a file to send is never chosen: no file dialog opens over the walk, none shows the machine's
//   files to a passer-by;
// - a link to a scheme that the engine cannot show (mailto:, tel:, sms:, an application's) starts
//   no program of the machine, even when a person touches it: the engine reports it as a load
//   that failed, and the page stays;
// - the page cannot replace itself with an about: page (a tapped link to about:blank, a script),
//   which would leave the screen white until the next step: it stays. The program's own loads
//   of such pages are not the page's doing and go ahead.
// The view that shows it opens no menu and no colour dialog either (see WebEngineBrowser).
// Each refusal is reported; so are the errors of its scripts. What the page writes to its console
// reaches the log only when the flanoir.page category is switched on at debug level.
class UnattendedPage : public QWebEnginePage
{
    Q_OBJECT

public:
    UnattendedPage(QWebEngineProfile *profile, QObject *parent);

signals:
    void requestRefused(const Refusal &refusal);
    void scriptErrorReported(const ScriptError &error);

protected:
    // Left to newWindowRequested(), which only a person's tap reaches (see the constructor).
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl &securityOrigin, const QString &) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &, const QString &,
                          QString *) override;
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    void refuseDialog(const QUrl &address, const QString &kind);
};
