#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorlin {

// SIGTERM, SIGINT and SIGHUP ask the program to end as Quit does. The handler only notes the
// signal and writes a byte to a socket; received() follows from the event loop, where ending is
// safe. A second of them while the program ends itself ends it at once, by that signal. While one
// object lives, another hears nothing; the signals' default handling comes back with its end.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // The first signal that asked the program to end; 0 while none did.
    static int Received();

    // Once the program has ended cleanly after a signal: ends the process by that signal, with
    // its default handling, so that whoever started it sees how it ended. Returns when none came.
    static void EndAsSignalled();

Q_SIGNALS:
    void received(int signal);

private:
    void Read();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quorlin
