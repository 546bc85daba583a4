#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes over what the desktop does with web addresses while it lives, and keeps them.
class WebAddressCatcher : public QObject
{
    Q_OBJECT

public:
    WebAddressCatcher()
    {
        for (const QString &scheme : schemes) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~WebAddressCatcher() override
    {
        for (const QString &scheme : schemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    QStringList opened;

public slots:
    void open(const QUrl &url) { opened.append(url.toString()); }

private:
    const QStringList schemes { QStringLiteral("http"), QStringLiteral("https") };
};
