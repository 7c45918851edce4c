#include "common/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlin {

namespace {

constexpr std::array HandledSignals{SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, which may only touch these and call async-signal-safe functions. Two
// signals may be handled at once on two threads: the first to set g_received is the first.
int g_socket[2] = {-1, -1};
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

extern "C" void OnTerminationSignal(int signal)
{
    int none = 0;
    if (!g_received.compare_exchange_strong(none, signal)) {
        // Asked again while ending: end now.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_socket[0], &byte, 1);
    errno = savedErrno;
}

// A signal ignored when the program started (nohup ignores SIGHUP) stays ignored.
void SetHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals) {
        struct sigaction old = {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (g_socket[0] >= 0)
        return; // the first one still hears them
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_socket) != 0) {
        g_socket[0] = g_socket[1] = -1;
        return; // the signals keep their default: the program still ends, only less cleanly
    }
    // A handler must never block on a full socket.
    ::fcntl(g_socket[0], F_SETFL, ::fcntl(g_socket[0], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_socket[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Read);
    SetHandler(OnTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // A signal from now on ends the program as it would have without this object, after
    // EndAsSignalled has had its say on one that came before.
    SetHandler(SIG_DFL);
    delete m_notifier;
    ::close(g_socket[0]);
    ::close(g_socket[1]);
    g_socket[0] = g_socket[1] = -1;
}

int TerminationSignals::Received()
{
    return g_received;
}

void TerminationSignals::EndAsSignalled()
{
    const int signal = g_received;
    if (signal == 0)
        return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void TerminationSignals::Read()
{
    char byte = 0;
    if (::read(g_socket[1], &byte, 1) == 1)
        Q_EMIT received(int(byte));
}

} // namespace quorlin
