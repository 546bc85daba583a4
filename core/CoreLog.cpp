#include "CoreLog.h"

#include <QString>
#include <QUrl>

// Info and above reach the journal; debug only when QT_LOGGING_RULES asks for it.
Q_LOGGING_CATEGORY(lcCore, "flanoir.core", QtInfoMsg)

QString addressForLog(const QString &address)
{
    const QUrl url(address);
    if (url.isValid() && !url.userInfo().isEmpty()) {
        return addressForLog(url);
    }
    return address;
}

QString addressForLog(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo);
}

QString withoutControlCharacters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control) {
            kept.append(c);
        }
    }
    return kept;
}
