#include "UnattendedPage.h"

#include <QAuthenticator>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

UnattendedPage::UnattendedPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile ? profile : QWebEngineProfile::defaultProfile(), parent)
{
    // The engine then asks for a new window only when a person's click or key opens one.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

    // A login left as it is would be tried with empty credentials, and refused, again and again.
    // A null authenticator cancels it.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator, const QString &) {
                *authenticator = QAuthenticator();
            });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}
