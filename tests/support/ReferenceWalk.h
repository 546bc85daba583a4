#pragma once

#include "walk/LinkWalk.h"

#include <QString>
#include <QStringList>

// The walk step as a plain loop over a page whose links are all at hand: one draw at a time, each
// tested as it comes. The asynchronous WalkStep reads links in batches and keeps each link's
// verdict; whatever it reads, it must end where this loop ends for the same draws.
namespace ReferenceWalk {

// The link to follow, or the base URL text when no draw passes or there are no links.
QString chooseTarget(const LinkWalk::Settings &settings, const QString &currentUrl,
                     const QStringList &links, const LinkWalk::DrawSequence::Draw &draw);

} // namespace ReferenceWalk
