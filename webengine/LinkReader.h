#pragma once

#include "browser/LinkSource.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QJsonValue;
class QVariant;
class QWebEnginePage;

// Reads the links of the document on screen, in the program's own script world so that page
// scripts cannot fake or hide them. The engine answers a read only when the page's renderer gets
// to it: a read that gets no answer in its time (a page script that never yields) fails. A read
// that timed out, when no navigation overtook it and the renderer that got it still shows the
// page, tells that this renderer has stopped answering (silentRendererPid()).
class LinkReader : public QObject
{
    Q_OBJECT

public:
    explicit LinkReader(QObject *parent = nullptr);
    ~LinkReader() override;

    static constexpr int defaultTimeoutMs = 10000;
    // For the reads sent from now on.
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    // The page whose document is read from now on.
    void setPage(QWebEnginePage *page) { m_page = page; }
    // While it says so, reads fail at once: a page without its renderer answers nothing.
    void setRendererLostCheck(std::function<bool()> rendererLost);

    void readLinkCount(LinkSource::LinkCountHandler handler);
    void readLinks(const QList<int> &indexes, LinkSource::LinksHandler handler);
    void readAllLinks(LinkSource::LinksHandler handler);

    // A main-frame navigation has been asked of the engine, by the program or the page: the
    // documents of the reads sent before it may be gone.
    void noteNavigation() { ++m_navigations; }
    // The reads still waiting answer as failed, each from the event loop.
    void failPending();

    // The process of a renderer that let a read time out and has answered nothing since; 0 when
    // there is none.
    qint64 silentRendererPid() const { return m_silentRendererPid; }
    void forgetSilentRenderer() { m_silentRendererPid = 0; }

private:
    struct PendingRead
    {
        std::function<void(const QVariant &)> handler;
        qint64 rendererPid;
        // Main-frame navigations asked for before the read was sent.
        quint64 navigationsBefore;
    };

    void read(const QJsonValue &wanted, std::function<void(const QVariant &)> handler);
    void answer(quint64 id, const QVariant &result);
    void handleUnanswered(quint64 id);

    QPointer<QWebEnginePage> m_page;
    std::function<bool()> m_rendererLost;
    int m_timeoutMs = defaultTimeoutMs;
    quint64 m_navigations = 0;
    qint64 m_silentRendererPid = 0;
    quint64 m_nextReadId = 0;
    QHash<quint64, PendingRead> m_pendingReads;
};
