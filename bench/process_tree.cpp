#include "bench/process_tree.h"

#include "common/process_stats.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace quorlin {

namespace {

// The process and every process below it.
QList<qint64> TreePids()
{
    const qint64 self = getpid();
    return QList<qint64>{self} + DescendantsOf(self);
}

double KiB(const QByteArray &line, qsizetype name)
{
    return line.mid(name).trimmed().split(' ').value(0).toDouble();
}

// The process's proportional set size, and what of it is its own (private pages), in KiB.
void MemoryKiB(qint64 pid, double &pss, double &own)
{
    for (const QByteArray &line : ProcFile(pid, "smaps_rollup").split('\n')) {
        if (line.startsWith("Pss:"))
            pss += KiB(line, 4);
        else if (line.startsWith("Private_Clean:"))
            own += KiB(line, 14);
        else if (line.startsWith("Private_Dirty:"))
            own += KiB(line, 14);
    }
}

// Of the whole tree, in MiB.
void TreeMemory(double &pss, double &own)
{
    double pssKiB = 0;
    double ownKiB = 0;
    for (const qint64 pid : TreePids())
        MemoryKiB(pid, pssKiB, ownKiB);
    pss = pssKiB / 1024.0;
    own = ownKiB / 1024.0;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

ProcessTreeMeter::~ProcessTreeMeter()
{
    Stop();
}

double ProcessTreeMeter::CpuSeconds()
{
    double ticks = 0;
    // Own and reaped children's user and system time.
    for (const qint64 pid : TreePids()) {
        const ProcStat stat = ParseProcStat(ProcFile(pid, "stat"));
        ticks += stat.Ticks(11) + stat.Ticks(12) + stat.Ticks(13) + stat.Ticks(14);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessTreeMeter::MemoryMiB()
{
    double pss = 0;
    double own = 0;
    TreeMemory(pss, own);
    return pss;
}

void ProcessTreeMeter::StartSampling(int intervalMs)
{
    Stop();
    m_stop = false;
    // A run shorter than one sample still has its memory taken: the first look is made here.
    double pss = 0;
    double own = 0;
    TreeMemory(pss, own);
    m_peak = std::max(m_peak, pss);
    m_peakPrivate = std::max(m_peakPrivate, own);
    m_thread = std::thread([this, intervalMs] { Sample(intervalMs); });
}

void ProcessTreeMeter::Sample(int intervalMs)
{
    // Named, so that a per-thread account can leave it out.
    pthread_setname_np(pthread_self(), "tree-meter");
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_stop; })) {
        lock.unlock();
        double pss = 0;
        double own = 0;
        TreeMemory(pss, own);
        lock.lock();
        m_peak = std::max(m_peak, pss);
        m_peakPrivate = std::max(m_peakPrivate, own);
        m_samplingCpu = ThreadCpuSeconds();
    }
}

void ProcessTreeMeter::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

double ProcessTreeMeter::PeakMiB()
{
    const std::lock_guard lock(m_mutex);
    return m_peak;
}

double ProcessTreeMeter::PeakPrivateMiB()
{
    const std::lock_guard lock(m_mutex);
    return m_peakPrivate;
}

double ProcessTreeMeter::CpuSecondsBesidesSampling()
{
    const std::lock_guard lock(m_mutex);
    return CpuSeconds() - m_samplingCpu;
}

} // namespace quorlin
