/*
 * Puts each link read of the base browser between two clock readings: the question is logged
 * before the base call, and the answer just before the caller's handler runs, so the handler's own
 * work is not counted in the read. An entry's position in the log ties the answer to its question.
 */
#include "TracingBrowser.h"

TracingBrowser::TracingBrowser(QWebEngineProfile *profile, QObject *parent)
    : WebEngineBrowser(parent, profile)
{
    m_clock.start();
}

void TracingBrowser::startTrace()
{
    m_reads.clear();
    m_clock.start();
}

qsizetype TracingBrowser::noteAsked(ReadKind kind, qsizetype size)
{
    m_reads.append(Read { kind, size, m_clock.nsecsElapsed() });
    return m_reads.size() - 1;
}

void TracingBrowser::noteAnswered(qsizetype read)
{
    // An answer may come after startTrace has emptied the log, when its position can lie past the
    // end.
    if (read < m_reads.size()) {
        m_reads[read].answeredNs = m_clock.nsecsElapsed();
    }
}

void TracingBrowser::readLinkCount(LinkCountHandler handler)
{
    const qsizetype read = noteAsked(ReadKind::count, 1);
    WebEngineBrowser::readLinkCount(
        [this, read, handler = std::move(handler)](std::optional<int> count) {
            noteAnswered(read);
            handler(count);
        });
}

void TracingBrowser::readLinks(const QList<int> &indexes, LinksHandler handler)
{
    const qsizetype read = noteAsked(ReadKind::some, indexes.size());
    WebEngineBrowser::readLinks(
        indexes, [this, read, handler = std::move(handler)](std::optional<QStringList> links) {
            noteAnswered(read);
            handler(std::move(links));
        });
}

void TracingBrowser::readAllLinks(LinksHandler handler)
{
    // The number of links is known only from the answer; a failed read keeps 0.
    const qsizetype read = noteAsked(ReadKind::all, 0);
    WebEngineBrowser::readAllLinks(
        [this, read, handler = std::move(handler)](std::optional<QStringList> links) {
            if (read < m_reads.size() && links) {
                m_reads[read].size = links->size();
            }
            noteAnswered(read);
            handler(std::move(links));
        });
}

#include "moc_TracingBrowser.cpp"
