#include "WebEngineLog.h"

#include <QUrl>

Q_LOGGING_CATEGORY(lcWebEngine, "flanoir.webengine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPage, "flanoir.page", QtInfoMsg)

namespace WebEngineLog {

QString address(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo);
}

} // namespace WebEngineLog
