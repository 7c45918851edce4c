#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorlin {

// CPU time and memory of this process and every process it started (the browser's helpers).
class ProcessTreeMeter final
{
public:
    ProcessTreeMeter() = default;
    ~ProcessTreeMeter();
    ProcessTreeMeter(const ProcessTreeMeter &) = delete;
    ProcessTreeMeter &operator=(const ProcessTreeMeter &) = delete;

    // CPU seconds used so far by the whole tree, reaped helpers included.
    static double CpuSeconds();
    // Proportional set size of the whole tree now, in MiB.
    static double MemoryMiB();

    // Samples the memory every interval on a thread of its own; PeakMiB() is the largest sample.
    // Reading a process's memory walks its page tables, which costs the meter and not the
    // measured work.
    void StartSampling(int intervalMs = 100);
    double PeakMiB();
    // The largest sample of the pages the tree's processes hold alone (no shared library, nor
    // what one process shares with another): unlike the proportional size, it does not shrink
    // when other programs on the machine map the same libraries.
    double PeakPrivateMiB();
    // CpuSeconds() less what this meter's samples have cost so far.
    double CpuSecondsBesidesSampling();

private:
    void Sample(int intervalMs);
    void Stop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    double m_peak = 0;
    double m_peakPrivate = 0;
    double m_samplingCpu = 0;
    std::thread m_thread;
};

} // namespace quorlin
