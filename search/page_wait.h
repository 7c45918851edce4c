#pragma once

#include "pages/browser.h"

#include <QCoroTask>

namespace quorlin {

class RunControl;

// How a wait ended.
enum class WaitEnd { Complete, Stop, Next };

// Which flags end a wait besides completion. Closing the program always does (as Stop).
enum class Interrupts { Stop, StopOrNext };

// Waits until the browser's latest navigation is complete, or a flag ends the wait. The awaiting
// coroutine sleeps meanwhile and goes on from the event loop once the page or a flag changed;
// closing the program ends the wait at once, so that a run has ended before what it uses goes.
QCoro::Task<WaitEnd> WaitForPage(Browser &browser, const RunControl &run, Interrupts interrupts);

struct PageRead
{
    WaitEnd end = WaitEnd::Complete;
    PageContent content; // only when end is Complete
};

// Reads the links (and, if asked, the body text) of the loaded document. A page that keeps its
// script busy may never answer: the read then ends like a wait, on the flags.
QCoro::Task<PageRead> ReadPage(Browser &browser, const RunControl &run, Interrupts interrupts, Browser::Read what);

} // namespace quorlin
