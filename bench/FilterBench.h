#pragma once

// The link tests alone, without the engine: LinkWalk::LinkFilter over 100,000 addresses and
// 1,000 excluded prefixes, and the real WalkStep over 100,000 links held in memory. Returns false
// when a verdict or a step's target is not the one the bench expects.
namespace FilterBench {

bool run(int repetitions);

} // namespace FilterBench
