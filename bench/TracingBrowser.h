#pragma once

#include "webengine/WebEngineBrowser.h"

#include <QElapsedTimer>
#include <QList>

// The web engine browser with a log of its link reads: each read's kind and size, when it was
// asked and when it was answered, in nanoseconds from the start of the trace.
class TracingBrowser : public WebEngineBrowser
{
    Q_OBJECT

public:
    enum class ReadKind { count, some, all };

    struct Read
    {
        ReadKind kind;
        qsizetype size = 0;
        qint64 askedNs = 0;
        qint64 answeredNs = -1;
    };

    explicit TracingBrowser(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Forgets the reads so far; times from now on are counted from here.
    void startTrace();
    qint64 elapsedNs() const { return m_clock.nsecsElapsed(); }
    const QList<Read> &reads() const { return m_reads; }

    void readLinkCount(LinkCountHandler handler) override;
    void readLinks(const QList<int> &indexes, LinksHandler handler) override;
    void readAllLinks(LinksHandler handler) override;

private:
    qsizetype noteAsked(ReadKind kind, qsizetype size);
    void noteAnswered(qsizetype read);

    QElapsedTimer m_clock;
    QList<Read> m_reads;
};
