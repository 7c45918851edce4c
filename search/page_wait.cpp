#include "search/page_wait.h"

#include "search/run_control.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <array>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace quorlin {

namespace {

std::optional<WaitEnd> Interruption(const RunControl &run, Interrupts interrupts)
{
    if (run.StopRequested() || run.ShutdownRequested())
        return WaitEnd::Stop;
    if (interrupts == Interrupts::StopOrNext && run.NextRequested())
        return WaitEnd::Next;
    return std::nullopt;
}

// Sleeps until the browser signals or the run's flags change. A page that completes or answers
// wakes it at once, so that its document is read before its scripts can move on. Stop and Next
// wake it from the event loop, once the handler that asked has finished, as a button's handler
// must not find the search running inside it; closing the program wakes it at once, with no event
// loop left to run.
class Wakeup final
{
public:
    Wakeup(Browser &browser, const RunControl &run)
        : m_browser(browser)
        , m_run(run)
    {
    }
    ~Wakeup() { Disconnect(); }
    // Moved only before it sleeps: the connections it makes then point at it.
    Wakeup(Wakeup &&) = default;
    Wakeup &operator=(Wakeup &&) = delete;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> sleeper)
    {
        m_sleeper = sleeper;
        m_connections = {
            QObject::connect(&m_browser, &Browser::completed, [this] { Resume(); }),
            QObject::connect(&m_browser, &Browser::contentReady, [this] { Resume(); }),
            QObject::connect(&m_run, &RunControl::changed, [this] { m_run.ShutdownRequested() ? Resume() : Post(); }),
        };
    }

    void await_resume() const noexcept {}

private:
    void Post()
    {
        if (m_posted)
            return;
        m_posted = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, asleep = std::weak_ptr<bool>(m_asleep)] {
                if (asleep.lock())
                    Resume();
            },
            Qt::QueuedConnection);
    }

    void Resume()
    {
        Disconnect();
        if (!m_sleeper)
            return;
        // Nothing of this object may be touched once the coroutine goes on: it ends with the wait.
        std::exchange(m_sleeper, nullptr).resume();
    }

    void Disconnect()
    {
        m_asleep.reset();
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }

    Browser &m_browser;
    const RunControl &m_run;
    std::coroutine_handle<> m_sleeper;
    std::array<QMetaObject::Connection, 3> m_connections;
    std::shared_ptr<bool> m_asleep = std::make_shared<bool>(true); // a posted wake-up finds it gone
    bool m_posted = false;
};

// Looks at the flags, then at the condition, and sleeps until something changed.
QCoro::Task<WaitEnd> Until(Browser &browser, const RunControl &run, Interrupts interrupts, std::function<bool()> done)
{
    for (;;) {
        if (const auto end = Interruption(run, interrupts))
            co_return *end;
        if (done())
            co_return WaitEnd::Complete;
        co_await Wakeup(browser, run);
    }
}

} // namespace

QCoro::Task<WaitEnd> WaitForPage(Browser &browser, const RunControl &run, Interrupts interrupts)
{
    co_return co_await Until(browser, run, interrupts, [&browser] { return browser.IsComplete(); });
}

QCoro::Task<PageRead> ReadPage(Browser &browser, const RunControl &run, Interrupts interrupts, Browser::Read what)
{
    std::optional<PageContent> answer;
    quint64 ticket = 0;
    const QMetaObject::Connection keep =
        QObject::connect(&browser, &Browser::contentReady, [&](quint64 answered, const PageContent &content) {
            if (answered == ticket) // not the late answer of an abandoned read
                answer = content;
        });
    const auto forget = qScopeGuard([keep] { QObject::disconnect(keep); });
    ticket = browser.RequestContent(what);
    const WaitEnd end = co_await Until(browser, run, interrupts, [&answer] { return answer.has_value(); });
    co_return PageRead{end, end == WaitEnd::Complete ? std::move(*answer) : PageContent{}};
}

} // namespace quorlin
