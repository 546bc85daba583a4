#pragma once

#include "StatusAccess.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <functional>

class ScreenPicture;
class SnapshotBox;
struct StatusSnapshot;
struct WalkHealth;

// What the status server answers, from the latest snapshot: the page for a person, the picture,
// the facts as JSON, the health, and the figures for Prometheus. Runs on the server's threads and
// touches nothing of the window's but the snapshot box and the picture.
class StatusAnswers
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        // The query's width= value, if any.
        QByteArray width;
        QByteArray host;
        QByteArray authorization;
    };

    struct Answer
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    struct Sources
    {
        const SnapshotBox *snapshots = nullptr;
        // Null: no picture.
        ScreenPicture *picture = nullptr;
        // Milliseconds on the snapshot's steady clock.
        std::function<qint64()> steadyNowMs;
    };

    StatusAnswers(const StatusServerSetup &setup, Sources sources);

    Answer answer(const Request &request) const;

    // The page's own style: the only one its Content-Security-Policy lets in, by its hash.
    static const QByteArray &pageStyle();

private:
    Answer page(const StatusSnapshot &snapshot, const WalkHealth &health) const;
    Answer screenshot(const QByteArray &width) const;

    StatusAccess m_access;
    Sources m_sources;
    QByteArray m_contentSecurityPolicy;
};

namespace StatusJson {
QByteArray status(const StatusSnapshot &snapshot, const WalkHealth &health);
QByteArray health(const WalkHealth &health);
} // namespace StatusJson
