#pragma once

#include "pages/browser.h"

#include <QVariant>

namespace quorlin {

// The one script that reads a document. It runs in an isolated world, so the page's own scripts
// cannot change what it sees, and it never throws: a missing body, a frameset, an SVG or XML
// document give what they have.
QString PageReadScript(Browser::Read what);

// What a page's script reports of its document while it loads: its ready state, its size, and
// whether all of it has arrived (the parser may still wait for a stylesheet or a script), as
// [state, size, arrived]; it never throws either.
QString DocumentProbeScript();

// Unpacks the script's answer; anything malformed gives what is usable of it.
PageContent ParsePageReadResult(const QVariant &result);

} // namespace quorlin
