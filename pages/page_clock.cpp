/*
 * Subtracts from wall time the growth in a renderer's run-queue wait between Elapsed calls; before
 * Start, Elapsed gives 0.
 */
#include "pages/page_clock.h"

#include "common/process_stats.h"

#include <algorithm>

namespace quorlin {

void PageClock::Start()
{
    m_wall.start();
    m_pid = 0;
    m_lastWaitNs = -1;
    m_waitedNs = 0;
}

void PageClock::Invalidate()
{
    m_wall.invalidate();
}

qint64 PageClock::Elapsed(qint64 pid) const
{
    if (!m_wall.isValid())
        return 0;
    const qint64 waitNs = pid > 0 ? RunQueueWaitNs(pid) : -1;
    // A new renderer's earlier waits were not this page's.
    if (pid == m_pid && waitNs >= 0 && m_lastWaitNs >= 0 && waitNs > m_lastWaitNs)
        m_waitedNs += waitNs - m_lastWaitNs;
    m_pid = pid;
    m_lastWaitNs = waitNs;
    // 900 ms of wall time with 250'000'000 ns waited gives 650; the result never falls below 0.
    return std::max<qint64>(0, m_wall.elapsed() - m_waitedNs / 1'000'000);
}

} // namespace quorlin
