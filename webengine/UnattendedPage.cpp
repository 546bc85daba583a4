#include "UnattendedPage.h"

#include "WebEngineLog.h"
#include "core/CoreLog.h"

#include <QAuthenticator>
#include <QWebEngineSettings>

UnattendedPage::UnattendedPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // The engine then asks for a new window only when a person's click or key opens one.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Otherwise the engine hands such a link to the desktop (xdg-open), which opens a mail or
    // telephone program over the walk.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    // A login left as it is would be tried with empty credentials, and refused, again and again.
    // A null authenticator cancels it.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &url, QAuthenticator *authenticator) {
                qCInfo(lcWebEngine).noquote()
                    << QStringLiteral("Identification annulée : %1").arg(addressForLog(url));
                *authenticator = QAuthenticator();
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost) {
                qCInfo(lcWebEngine).noquote()
                    << QStringLiteral("Identification au proxy %1 annulée : %2")
                           .arg(proxyHost, addressForLog(url));
                *authenticator = QAuthenticator();
            });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                qCInfo(lcWebEngine).noquote() << QStringLiteral("Permission refusée (%1) : %2")
                                                     .arg(nameOf(feature), addressForLog(origin));
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

void UnattendedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                              const QString &message, int lineNumber,
                                              const QString &sourceId)
{
    // The engine would print them all on standard error, which the journal receives.
    static const char *const levels[] = { "info", "avertissement", "erreur" };
    qCDebug(lcPage).noquote() << QStringLiteral("%1 (%2:%3) : %4")
                                     .arg(QLatin1String(levels[qBound(0, int(level), 2)]),
                                          addressForLog(QUrl(sourceId)),
                                          QString::number(lineNumber), message);
}

#include "moc_UnattendedPage.cpp"
