#pragma once

#include <QString>

struct SoakResult;

// The plain-text report of a soak run.
namespace SoakReport {

// A page not finished this long after it was asked for is one the walk gave up on.
constexpr qint64 giveUpMs = 60000;

QString format(const SoakResult &result);

} // namespace SoakReport
