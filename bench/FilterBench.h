#pragma once

// The link tests alone, without the engine: LinkWalk::LinkFilter against the FastLinkFilter trial
// over 100,000 addresses and 1,000 excluded prefixes. Returns false when the two disagree on a
// verdict.
namespace FilterBench {

bool run(int repetitions);

} // namespace FilterBench
