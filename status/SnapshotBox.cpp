/*
 * Guards one shared pointer with a mutex, starting from a default snapshot so that take() has one
 * before the first put().
 */
#include "SnapshotBox.h"

SnapshotBox::SnapshotBox()
    : m_snapshot(std::make_shared<const StatusSnapshot>())
{ }

void SnapshotBox::put(std::shared_ptr<const StatusSnapshot> snapshot)
{
    const std::lock_guard lock(m_mutex);
    m_snapshot = std::move(snapshot);
}

std::shared_ptr<const StatusSnapshot> SnapshotBox::take() const
{
    const std::lock_guard lock(m_mutex);
    return m_snapshot;
}
