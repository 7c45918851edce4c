#pragma once

#include "common/process_stats.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

namespace quorlin {

class WebEngineBrowser;

// One budget for the memory of all the hidden pages' renderers together: each page's own bound
// leaves room for several pages that each stay just under it. Past the budget, the pages of the
// largest renderer are ended, and the search goes on with the rest. The browsers ask for a check
// as they watch their own pages; it looks at most once per interval.
class MemoryBudget final
{
public:
    MemoryBudget(qint64 bytes, int checkIntervalMs);

    void Add(WebEngineBrowser *browser);
    void Remove(WebEngineBrowser *browser);
    void Check();

private:
    const qint64 m_bytes;
    const int m_checkIntervalMs;
    QList<QPointer<WebEngineBrowser>> m_browsers;
    QElapsedTimer m_sinceCheck;
};

} // namespace quorlin
