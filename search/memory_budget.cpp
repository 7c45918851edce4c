#include "search/memory_budget.h"

#include "search/webengine_browser.h"

#include <QFile>
#include <QHash>

namespace quorlin {

qint64 ProcessMemory(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A /proc file has no size: atEnd() is true before anything is read.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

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
    qint64 total = 0;
    for (const QPointer<WebEngineBrowser> &browser : std::as_const(m_browsers)) {
        const qint64 pid = browser ? browser->RendererPid() : 0;
        if (pid <= 0 || renderers.contains(pid))
            continue;
        const qint64 bytes = ProcessMemory(pid);
        renderers.insert(pid, bytes);
        total += bytes;
    }
    if (total <= m_bytes)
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
