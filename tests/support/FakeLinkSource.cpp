/*
 * Works out each answer at the moment of asking, then hands it to answer(), which either holds it
 * or posts it to the event loop. Changes made to the links in between don't alter an answer on its
 * way.
 */
#include "FakeLinkSource.h"

#include <QTimer>

FakeLinkSource::FakeLinkSource(QStringList links, QObject *parent)
    : QObject(parent)
    , links(std::move(links))
{ }

void FakeLinkSource::readLinkCount(LinkCountHandler handler)
{
    // The count is taken before the page shrinks: with 5 links and linksLeftAfterCount at 3, the
    // answer says 5 and later reads find 3. A failed count shrinks the page as well.
    const std::optional<int> count
        = fails(reads++) ? std::nullopt : std::optional<int>(int(links.size()));
    if (linksLeftAfterCount < links.size()) {
        links.resize(linksLeftAfterCount);
    }
    answer([handler, count] { handler(count); });
}

void FakeLinkSource::readLinks(const QList<int> &indexes, LinksHandler handler)
{
    ++indexReads;
    std::optional<QStringList> result;
    if (!fails(reads++)) {
        result.emplace();
        for (const int index : indexes) {
            // Ends at the first index out of range rather than skipping it: with 3 links, indexes
            // 0, 7, 1 give just the first link.
            if (index < 0 || index >= links.size() || result->size() >= answerAtMost) {
                break;
            }
            result->append(links.at(index));
        }
    }
    answer([handler, result] { handler(result); });
}

void FakeLinkSource::readAllLinks(LinksHandler handler)
{
    ++fullReads;
    std::optional<QStringList> result;
    if (!fails(reads++)) {
        result = links;
    }
    answer([handler, result] { handler(result); });
}

bool FakeLinkSource::fails(int read) const
{
    return unreadable || failingReads.contains(read);
}

void FakeLinkSource::releaseAnswers()
{
    // The list is emptied before the handlers run, so a handler that asks again while answers are
    // held adds to the new list, not the one being walked.
    for (const auto &call : std::exchange(m_held, {})) {
        call();
    }
}

void FakeLinkSource::answer(std::function<void()> call)
{
    if (holdAnswers) {
        m_held.append(std::move(call));
        return;
    }
    ++m_inFlight;
    QTimer::singleShot(0, this, [this, call = std::move(call)] {
        --m_inFlight;
        call();
    });
}

#include "moc_FakeLinkSource.cpp"
