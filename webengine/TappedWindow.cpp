#include "TappedWindow.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>

TappedWindow::TappedWindow(QWebEnginePage *opener, QWebEngineNewWindowRequest &request)
    : UnattendedPage(opener->profile(), opener)
{
    acceptAsNewWindow(request);
    // The engine may still be in the call that made the window: it goes from the event loop.
    connect(this, &QWebEnginePage::windowCloseRequested, this, &QObject::deleteLater);
    connect(opener, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    deleteLater();
                }
            });
}

#include "moc_TappedWindow.cpp"
