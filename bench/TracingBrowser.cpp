#include "TracingBrowser.h"

#include "browser/WebEngineBrowser.h"

#include <QVBoxLayout>

TracingBrowser::TracingBrowser(QWebEngineProfile *profile, QWidget *parent)
    : BrowserControl(parent)
    , m_engine(new WebEngineBrowser(this, profile))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_engine);
    setFocusProxy(m_engine);
    connect(m_engine, &BrowserControl::navigationStarted, this, &BrowserControl::navigationStarted);
    connect(m_engine, &BrowserControl::documentComplete, this, &BrowserControl::documentComplete);
    connect(m_engine, &BrowserControl::statusTextChanged, this, &BrowserControl::statusTextChanged);
    connect(m_engine, &BrowserControl::progressChanged, this, &BrowserControl::progressChanged);
    m_clock.start();
}

void TracingBrowser::startTrace()
{
    m_reads.clear();
    m_clock.start();
}

void TracingBrowser::navigate(const QString &address)
{
    m_engine->navigate(address);
}

void TracingBrowser::goBack()
{
    m_engine->goBack();
}

void TracingBrowser::goForward()
{
    m_engine->goForward();
}

void TracingBrowser::refresh()
{
    m_engine->refresh();
}

void TracingBrowser::stop()
{
    m_engine->stop();
}

QString TracingBrowser::locationUrl() const
{
    return m_engine->locationUrl();
}

qsizetype TracingBrowser::noteAsked(ReadKind kind, qsizetype size)
{
    m_reads.append(Read { kind, size, m_clock.nsecsElapsed() });
    return m_reads.size() - 1;
}

void TracingBrowser::noteAnswered(qsizetype read)
{
    if (read < m_reads.size()) {
        m_reads[read].answeredNs = m_clock.nsecsElapsed();
    }
}

void TracingBrowser::readLinkCount(LinkCountHandler handler)
{
    const qsizetype read = noteAsked(ReadKind::count, 1);
    m_engine->readLinkCount([this, read, handler = std::move(handler)](std::optional<int> count) {
        noteAnswered(read);
        handler(count);
    });
}

void TracingBrowser::readLinks(const QList<int> &indexes, LinksHandler handler)
{
    const qsizetype read = noteAsked(ReadKind::some, indexes.size());
    m_engine->readLinks(
        indexes, [this, read, handler = std::move(handler)](std::optional<QStringList> links) {
            noteAnswered(read);
            handler(std::move(links));
        });
}

void TracingBrowser::readAllLinks(LinksHandler handler)
{
    const qsizetype read = noteAsked(ReadKind::all, 0);
    m_engine->readAllLinks(
        [this, read, handler = std::move(handler)](std::optional<QStringList> links) {
            if (read < m_reads.size() && links) {
                m_reads[read].size = links->size();
            }
            noteAnswered(read);
            handler(std::move(links));
        });
}
