#pragma once

#include <QThread>

#include <algorithm>

namespace quorlin {

// How hard the searches may press on the sites they read.
namespace PoolLimits {
// Pages loading at once, in all.
inline constexpr int LoadsAtOnce = 6;
// Pages loading at once from one host.
inline constexpr int LoadsPerHost = 4;
// Pages loaded ahead of the search that it has not read yet (loading ones included).
inline constexpr int PagesAhead = 16;
// Pages a search names to the pool at a time, from the one it reads next: the pool cannot load
// more than PagesAhead of them anyway, and a short list keeps the work per page the same however
// long the search's own list grows.
inline constexpr int WantWindow = 4 * PagesAhead;
// Hidden pages that load for the searches: two for each core, as the renderers, not the network,
// bound a search on a small machine (4 pages on 2 cores were as fast as 6, with less CPU and
// memory; 2 were slower). One page means no loading ahead at all.
inline int DefaultPoolPages()
{
    return std::clamp(2 * QThread::idealThreadCount(), 2, LoadsAtOnce);
}
} // namespace PoolLimits

} // namespace quorlin
