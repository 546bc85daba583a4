#pragma once

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// The links of the document on screen, read asynchronously. A handler receives nothing
// (std::nullopt) when the document has no readable link list. Handlers are always called,
// exactly once, never from inside the call that asked, unless the source is destroyed first.
class LinkSource
{
public:
    using LinkCountHandler = std::function<void(std::optional<int> count)>;
    using LinksHandler = std::function<void(std::optional<QStringList> addresses)>;

    virtual ~LinkSource() = default;

    virtual void readLinkCount(LinkCountHandler handler) = 0;
    // The full addresses of the links at the given indexes, in the order asked. The answer stops
    // short before the first index that has no link (the page may have changed since its links
    // were counted): the links before it are still given.
    virtual void readLinks(const QList<int> &indexes, LinksHandler handler) = 0;
    virtual void readAllLinks(LinksHandler handler) = 0;
};
