#pragma once

#include <QObject>

class QTimer;

namespace quorlin {

// CPU time and memory of this process and every process it started (the browser's helpers).
class ProcessTreeMeter final : public QObject
{
    Q_OBJECT

public:
    explicit ProcessTreeMeter(QObject *parent = nullptr);

    // CPU seconds used so far by the whole tree, reaped helpers included.
    static double CpuSeconds();
    // Proportional set size of the whole tree now, in MiB.
    static double MemoryMiB();

    // Samples the memory every interval; PeakMiB() is the largest sample.
    void StartSampling(int intervalMs = 100);
    double PeakMiB() const { return m_peak; }

private:
    QTimer *m_timer;
    double m_peak = 0;
};

} // namespace quorlin
