#include "search/page_wait.h"

#include "search/run_control.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>

namespace {

std::optional<WaitEnd> Interruption(const RunControl &run, Interrupts interrupts)
{
    if (run.StopRequested() || run.ShutdownRequested())
        return WaitEnd::Stop;
    if (interrupts == Interrupts::StopOrNext && run.NextRequested())
        return WaitEnd::Next;
    return std::nullopt;
}

// Pending events first (a Stop click may be queued), then the flags, then the condition; sleeps in
// the loop until a signal quits it.
template <typename Condition>
WaitEnd Wait(QEventLoop &loop, const RunControl &run, Interrupts interrupts, Condition done)
{
    QObject::connect(&run, &RunControl::changed, &loop, &QEventLoop::quit);
    QCoreApplication::processEvents();
    for (;;) {
        if (const auto end = Interruption(run, interrupts))
            return *end;
        if (done())
            return WaitEnd::Complete;
        // A negative result means the application is quitting: no loop will run again.
        if (loop.exec() < 0)
            return WaitEnd::Stop;
    }
}

} // namespace

WaitEnd WaitForPage(Browser &browser, const RunControl &run, Interrupts interrupts)
{
    QEventLoop loop;
    QObject::connect(&browser, &Browser::completed, &loop, &QEventLoop::quit);
    return Wait(loop, run, interrupts, [&browser] { return browser.IsComplete(); });
}

PageRead ReadPage(Browser &browser, const RunControl &run, Interrupts interrupts, Browser::Read what)
{
    QEventLoop loop;
    PageRead read;
    bool answered = false;
    quint64 ticket = 0;
    QObject::connect(&browser, &Browser::contentReady, &loop, [&](quint64 answerTicket, const PageContent &content) {
        if (answerTicket != ticket)
            return; // the late answer of an abandoned read
        read.content = content;
        answered = true;
        loop.quit();
    });
    ticket = browser.RequestContent(what);
    read.end = Wait(loop, run, interrupts, [&answered] { return answered; });
    if (read.end != WaitEnd::Complete)
        read.content = {};
    return read;
}
