/*
 * Measures the CPU time of this process and its threads from tick counters under /proc. Start
 * stores a baseline in m_seen, then a sampler thread refreshes it at each interval until Stop
 * wakes and joins that thread, samples a last time and turns tick differences into seconds. While
 * the sampler runs, m_mutex guards m_stop and m_seen.
 */
#include "bench/thread_cpu.h"

#include "common/process_stats.h"

#include <QDir>
#include <QFile>

#include <pthread.h>
#include <unistd.h>

namespace quorlin {

namespace {

// The name and the user and system ticks of a stat file of this process ("stat", "task/N/stat").
bool ReadTask(const QString &file, QString &name, double &ticks)
{
    const ProcStat stat = ParseProcStat(ProcFile(getpid(), file.toLatin1().constData()));
    // Index 12 is the highest read below, so 13 fields are the minimum; on false, name and ticks
    // keep the caller's values.
    if (stat.fields.size() < 13)
        return false;
    name = stat.name;
    ticks = stat.Ticks(11) + stat.Ticks(12);
    return true;
}

double Ticks()
{
    return static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

ThreadCpuMeter::~ThreadCpuMeter()
{
    Stop();
}

double ThreadCpuMeter::OwnCpuSeconds()
{
    QString name;
    double ticks = 0;
    ReadTask(QStringLiteral("stat"), name, ticks);
    return ticks / Ticks();
}

void ThreadCpuMeter::Start(int intervalMs)
{
    Stop();
    m_stop = false;
    m_seen.clear();
    // Runs before the sampler thread exists, so that thread is missing from the baseline and its
    // own cost counts from zero.
    Sample(true);
    m_thread = std::thread([this, intervalMs] { Run(intervalMs); });
}

void ThreadCpuMeter::Run(int intervalMs)
{
    pthread_setname_np(pthread_self(), "cpu-sampler");
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_stop; })) {
        // Sample locks m_mutex itself, and a std::mutex must not be locked twice by one thread.
        lock.unlock();
        Sample(false);
        lock.lock();
    }
}

void ThreadCpuMeter::Sample(bool baseline)
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QHash<qint64, QPair<QString, double>> now;
    for (const QString &task : tasks) {
        QString name;
        double ticks = 0;
        if (ReadTask(QStringLiteral("task/%1/stat").arg(task), name, ticks))
            now.insert(task.toLongLong(), {name, ticks});
    }
    const std::lock_guard lock(m_mutex);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        auto seen = m_seen.find(it.key());
        if (seen == m_seen.end()) {
            // A thread started since the baseline counts from nothing.
            seen = m_seen.insert(it.key(), {it->first, baseline ? it->second : 0, 0});
        }
        seen->name = it->first; // a thread may name itself after it starts
        seen->last = it->second;
    }
}

QList<ThreadCpu> ThreadCpuMeter::Stop()
{
    if (!m_thread.joinable())
        return {};
    {
        // Without the lock, the notification could fall between the sampler's check of m_stop and
        // its wait, delaying the join by up to an interval.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    Sample(false);
    QList<ThreadCpu> threads;
    // At 100 ticks per second, first 500 and last 650 give 1.5 seconds.
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        threads.append({it.key(), it->name, (it->last - it->first) / Ticks()});
    return threads;
}

} // namespace quorlin
