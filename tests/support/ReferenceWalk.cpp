/*
 * Chooses the walk's next address by drawing links one at a time until one passes the filter, with
 * the base URL as the fallback.
 */
#include "ReferenceWalk.h"

#include <climits>

namespace ReferenceWalk {

QString chooseTarget(const LinkWalk::Settings &settings, const QString &currentUrl,
                     const QStringList &links, const LinkWalk::DrawSequence::Draw &draw)
{
    const LinkWalk::LinkFilter filter(settings, currentUrl);
    // The size of a list can exceed an int, so it is capped at INT_MAX before the cast.
    LinkWalk::DrawSequence draws(int(qMin<qsizetype>(links.size(), INT_MAX)), draw);
    while (draws.drawsLeft() > 0) {
        const QString &candidate = links.at(draws.next(1).constFirst());
        if (filter.accepts(candidate)) {
            return candidate;
        }
    }
    return settings.baseUrl;
}

} // namespace ReferenceWalk
