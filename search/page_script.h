#pragma once

#include "pages/browser.h"

#include <QVariant>

namespace quorlin {

// The one script that reads a document. It runs in an isolated world, so the page's own scripts
// cannot change what it sees, and it never throws: a missing body, a frameset, an SVG or XML
// document give what they have.
QString PageReadScript(Browser::Read what);

// Unpacks the script's answer; anything malformed gives what is usable of it.
PageContent ParsePageReadResult(const QVariant &result);

} // namespace quorlin
