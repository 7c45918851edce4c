/*
 * Blocks a request only when blocking is on and the list matches it; one mutex guards both, as
 * they may change while other threads ask.
 */
#include "search/request_blocking.h"

namespace quorlin {

void RequestBlocking::SetList(std::shared_ptr<const FilterList> list)
{
    const QMutexLocker lock(&m_lock);
    m_list = std::move(list);
}

void RequestBlocking::SetEnabled(bool enabled)
{
    const QMutexLocker lock(&m_lock);
    m_enabled = enabled;
}

bool RequestBlocking::Enabled() const
{
    const QMutexLocker lock(&m_lock);
    return m_enabled;
}

bool RequestBlocking::Blocks(const QUrl &request, const QUrl &page, ResourceKind kind) const
{
    std::shared_ptr<const FilterList> list;
    {
        const QMutexLocker lock(&m_lock);
        if (!m_enabled)
            return false;
        // The copied pointer keeps this list alive during matching even if SetList replaces it.
        list = m_list;
    }
    // Matched outside the lock: the list itself is immutable.
    return list && list->Match(request, page, kind).blocked;
}

} // namespace quorlin
