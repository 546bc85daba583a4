#pragma once

#include <QString>
#include <functional>

// Tests of read-only folders and files. Root writes through any permission, and CI runs as root,
// so such a test would pass there without checking anything.
namespace UnprivilegedRun {

// Runs body where permissions bind: in this process when it is not root's, else in a child
// process that has dropped to user and group 65534 (nobody), with folder and everything in it
// handed to that user first. The child prints its own failures; here they count as one failure of
// the current test. When the child cannot be started or cannot drop root's rights, the current
// test fails: the case is never skipped. Afterwards the owner may write everything in folder
// again, so that a temporary folder can be removed.
void run(const QString &folder, const std::function<void()> &body);

} // namespace UnprivilegedRun
