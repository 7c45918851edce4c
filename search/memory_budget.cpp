#include "search/memory_budget.h"

#include "search/webengine_browser.h"

#include <QHash>

namespace quorlin {

MemoryBudget::MemoryBudget(qint64 bytes, int checkIntervalMs)
    : m_bytes(bytes)
    , m_checkIntervalMs(checkIntervalMs)
{
}

void MemoryBudget::Add(WebEngineBrowser *browser)
{
    m_browsers.append(browser);
}

void MemoryBudget::Remove(WebEngineBrowser *browser)
{
    m_browsers.removeAll(browser);
}

void MemoryBudget::Check()
{
    if (m_sinceCheck.isValid() && !m_sinceCheck.hasExpired(m_checkIntervalMs))
        return;
    m_sinceCheck.start();
    // Pages may share a renderer: each process counts once.
    QHash<qint64, qint64> renderers;
    for (const QPointer<WebEngineBrowser> &browser : std::as_const(m_browsers)) {
        const qint64 pid = browser ? browser->RendererPid() : 0;
        if (pid > 0)
            renderers.insert(pid, 0);
    }
    const auto total = [&renderers](qint64 (*measure)(qint64)) {
        qint64 sum = 0;
        for (auto it = renderers.begin(); it != renderers.end(); ++it)
            sum += (it.value() = measure(it.key()));
        return sum;
    };
    // Resident sizes count shared pages in full: only over the budget is it worth the exact look.
    if (total(ResidentMemory) <= m_bytes || total(ProcessMemory) <= m_bytes)
        return;
    qint64 largest = 0;
    for (auto it = renderers.cbegin(); it != renderers.cend(); ++it) {
        if (largest == 0 || it.value() > renderers.value(largest))
            largest = it.key();
    }
    // Ending a page may resume a search that navigates others: work on a copy.
    const QList<QPointer<WebEngineBrowser>> browsers = m_browsers;
    for (const QPointer<WebEngineBrowser> &browser : browsers) {
        if (browser && browser->RendererPid() == largest)
            browser->End(PageBound::SharedMemory);
    }
}

} // namespace quorlin
