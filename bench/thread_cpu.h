#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorlin {

// CPU seconds one thread of this process used while a ThreadCpuMeter ran.
struct ThreadCpu
{
    qint64 tid = 0;
    QString name; // as the kernel knows it (at most 15 characters)
    double seconds = 0;
};

// The CPU time of each thread of this process, from /proc/self/task. Threads end during a run (a
// thread pool lets idle ones go): it samples every interval on a thread of its own, named
// "cpu-sampler", so that an ended thread still counts up to its last sample.
class ThreadCpuMeter final
{
public:
    ThreadCpuMeter() = default;
    ~ThreadCpuMeter();
    ThreadCpuMeter(const ThreadCpuMeter &) = delete;
    ThreadCpuMeter &operator=(const ThreadCpuMeter &) = delete;

    // User and system seconds of this process alone, its ended threads included, its children not.
    static double OwnCpuSeconds();

    void Start(int intervalMs = 200);
    // The threads' seconds since Start, each thread that ran meanwhile.
    QList<ThreadCpu> Stop();

private:
    struct Seen
    {
        QString name;
        double first = 0; // ticks when first seen
        double last = 0;
    };
    void Sample(bool baseline);
    void Run(int intervalMs);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QHash<qint64, Seen> m_seen;
    std::thread m_thread;
};

} // namespace quorlin
