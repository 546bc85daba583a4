#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes over what the desktop does with the addresses of the given schemes (web addresses by
// default) while it lives, and keeps them: what QDesktopServices would have opened.
class WebAddressCatcher : public QObject
{
    Q_OBJECT

public:
    explicit WebAddressCatcher(const QStringList &schemes
                               = { QStringLiteral("http"), QStringLiteral("https") })
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~WebAddressCatcher() override
    {
        for (const QString &scheme : m_schemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    QStringList opened;

public slots:
    void open(const QUrl &url) { opened.append(url.toString()); }

private:
    const QStringList m_schemes;
};
