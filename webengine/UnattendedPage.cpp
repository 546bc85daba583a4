#include "UnattendedPage.h"

#include "WebEngineLog.h"
#include "core/CoreLog.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QFile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

QWebEngineScript aboutPageRefusal()
{
    QFile file(QStringLiteral(":/webengine/AboutPageRefusal.js"));
    file.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setName(QStringLiteral("flanoir-about-page-refusal"));
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    // Before any script of the page, in a world that the page's scripts cannot reach.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// The text that the engine puts in the confirm() it makes of a page's "leave this page?" handler.
QString leavePageQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

} // namespace

UnattendedPage::UnattendedPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // The engine then asks for a new window only when a person's click or key opens one.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Otherwise the engine hands such a link to the desktop (xdg-open), which opens a mail or
    // telephone program over the walk.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // The engine asks nothing of the program before it shows an about: page (no navigation
    // request), so the page is kept from asking for one.
    scripts().insert(aboutPageRefusal());

    // A login left as it is would be tried with empty credentials, and refused, again and again.
    // A null authenticator cancels it.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) {
                *authenticator = QAuthenticator();
                emit requestRefused({ RefusalKind::Login, addressForLog(url), {} });
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost) {
                *authenticator = QAuthenticator();
                emit requestRefused({ RefusalKind::Login, addressForLog(url), proxyHost });
            });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
                emit requestRefused(
                    { RefusalKind::Permission, addressForLog(origin), nameOf(feature) });
            });
}

void UnattendedPage::javaScriptAlert(const QUrl &securityOrigin, const QString &)
{
    refuseDialog(securityOrigin, QStringLiteral("alerte"));
}

bool UnattendedPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &message)
{
    // A page that objects to being left is left: the walk goes on.
    if (message == leavePageQuestion()) {
        refuseDialog(securityOrigin, QStringLiteral("départ de la page"));
        return true;
    }
    refuseDialog(securityOrigin, QStringLiteral("confirmation"));
    return true;
}

bool UnattendedPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &, const QString &,
                                      QString *)
{
    refuseDialog(securityOrigin, QStringLiteral("saisie"));
    return false;
}

QStringList UnattendedPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    refuseDialog(url(), QStringLiteral("choix de fichier"));
    return {};
}

void UnattendedPage::refuseDialog(const QUrl &address, const QString &kind)
{
    emit requestRefused({ RefusalKind::Dialog, addressForLog(address), kind });
}

void UnattendedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                              const QString &message, int lineNumber,
                                              const QString &sourceId)
{
    // The engine would print them all on standard error, which the journal receives.
    static const char *const levels[] = { "info", "avertissement", "erreur" };
    const QString source = addressForLog(QUrl(sourceId));
    qCDebug(lcPage).noquote() << QStringLiteral("%1 (%2:%3) : %4")
                                     .arg(QLatin1String(levels[qBound(0, int(level), 2)]), source,
                                          QString::number(lineNumber), message);
    // Uncaught exceptions come this way too, as errors that start with "Uncaught".
    if (level == ErrorMessageLevel) {
        emit scriptErrorReported({ message, source, lineNumber });
    }
}

#include "moc_UnattendedPage.cpp"
