#pragma once

#include "StatusSnapshot.h"

#include <memory>
#include <mutex>

// Hands the latest snapshot from the window's thread to the server's: the window's thread puts a
// new one in whole, each reader takes the one in at that moment and keeps it as long as it needs.
class SnapshotBox
{
public:
    SnapshotBox();

    void put(std::shared_ptr<const StatusSnapshot> snapshot);
    std::shared_ptr<const StatusSnapshot> take() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const StatusSnapshot> m_snapshot;
};
