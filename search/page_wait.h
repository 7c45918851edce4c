#pragma once

#include "search/browser.h"

class RunControl;

// How a wait ended.
enum class WaitEnd { Complete, Stop, Next };

// Which flags end a wait besides completion. Closing the program always does (as Stop).
enum class Interrupts { Stop, StopOrNext };

// Waits in a local event loop until the browser's latest navigation is complete, or a flag ends
// the wait. Window events keep being handled; no CPU is used while nothing happens.
WaitEnd WaitForPage(Browser &browser, const RunControl &run, Interrupts interrupts);

struct PageRead
{
    WaitEnd end = WaitEnd::Complete;
    PageContent content; // only when end is Complete
};

// Reads the links (and, if asked, the body text) of the loaded document. A page that keeps its
// script busy may never answer: the read then ends like a wait, on the flags.
PageRead ReadPage(Browser &browser, const RunControl &run, Interrupts interrupts, Browser::Read what);
