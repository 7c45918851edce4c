#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace quorlin {

// Time as a page lived it: the wall time since Start, less the time its renderer had work and
// waited for a CPU, as the kernel counts it. On a busy machine a page is slower and its bounds
// last longer with it; a page that works, or waits on the network, is charged in full, so the
// bounds still end what never finishes.
class PageClock final
{
public:
    // From now. The renderer is looked at from the first Elapsed that names it.
    void Start();
    void Invalidate();
    bool IsValid() const { return m_wall.isValid(); }

    // The page's milliseconds so far, its renderer `pid` (0 while it has none) looked at first.
    // The kernel's counts are totals: looking seldom loses nothing, as long as the renderer stays.
    qint64 Elapsed(qint64 pid) const;
    bool HasExpired(qint64 pid, qint64 ms) const { return Elapsed(pid) >= ms; }

private:
    QElapsedTimer m_wall;
    // What looking has learnt so far.
    mutable qint64 m_pid = 0;
    mutable qint64 m_lastWaitNs = -1; // the renderer's count when last looked at
    mutable qint64 m_waitedNs = 0;    // what the renderer waited since Start
};

} // namespace quorlin
