#pragma once

#include <QWebEnginePage>

// A page shown on a screen that nobody attends. What a page asks of its user is answered at once,
// so that the page goes on by its own fallback and nothing is left on screen waiting:
// - dialogs are closed; a page that objects to being left is left all the same;
// - logins, to the site or to a proxy, are cancelled: the page shows what the site sent with its
//   refusal, as a browser does when its login dialog is cancelled;
// - requests for the position, notifications, the camera, the microphone, the screen and the
//   mouse are refused;
// - windows that a script opens by itself are refused; a link that a person clicks opens in place
//   even when it asks for a new window, since there is no room for another one;
// - a file to send is never chosen: no file dialog opens over the walk, none shows the machine's
//   files to a passer-by;
// - a link to a scheme that the engine cannot show (mailto:, tel:, sms:, an application's) starts
//   no program of the machine, even when a person touches it: the engine reports it as a load
//   that failed, and the page stays.
// The view that shows it opens no menu and no colour dialog either (see WebEngineBrowser).
// Refusals are written to the journal; what the page writes to its console is not, unless the
// flanoir.page category is switched on at debug level.
class UnattendedPage : public QWebEnginePage
{
    Q_OBJECT

public:
    UnattendedPage(QWebEngineProfile *profile, QObject *parent);

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return this; }
    void javaScriptAlert(const QUrl &, const QString &) override { }
    bool javaScriptConfirm(const QUrl &, const QString &) override { return true; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;
};
