#include "bench/process_tree.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace quorlin {

namespace {

struct ProcStat
{
    qint64 parent = 0;
    double cpuTicks = 0; // own and reaped children's user and system time
};

bool ReadStat(qint64 pid, ProcStat &stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    // The command name may hold blanks and parentheses: fields start after the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return false;
    stat.parent = fields.at(1).toLongLong();
    stat.cpuTicks =
        fields.at(11).toDouble() + fields.at(12).toDouble() + fields.at(13).toDouble() + fields.at(14).toDouble();
    return true;
}

QList<qint64> TreePids()
{
    QHash<qint64, qint64> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        ProcStat stat;
        if (numeric && ReadStat(pid, stat))
            parents.insert(pid, stat.parent);
    }
    QList<qint64> tree{static_cast<qint64>(getpid())};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == tree.at(i))
                tree.append(it.key());
        }
    }
    return tree;
}

double KiB(const QByteArray &line, qsizetype name)
{
    return line.mid(name).trimmed().split(' ').value(0).toDouble();
}

// The process's proportional set size, and what of it is its own (private pages), in KiB.
void MemoryKiB(qint64 pid, double &pss, double &own)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : file.readAll().split('\n')) {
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
    for (const qint64 pid : TreePids()) {
        ProcStat stat;
        if (ReadStat(pid, stat))
            ticks += stat.cpuTicks;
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
