#pragma once

#include <QObject>

namespace quorlin {

// The flags by which Stop, Next and closing the program reach a running search. The waits
// wake up on changed().
class RunControl final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool StopRequested() const { return m_stop; }
    bool NextRequested() const { return m_next; }
    bool ShutdownRequested() const { return m_shutdown; }

    void SetStopRequested(bool on);
    void SetNextRequested(bool on);
    // Closing the program ends every wait for good.
    void RequestShutdown();

Q_SIGNALS:
    void changed();

private:
    bool m_stop = false;
    bool m_next = false;
    bool m_shutdown = false;
};

} // namespace quorlin
