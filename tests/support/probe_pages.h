#pragma once

#include "tests/support/fixture_server.h"

#include <QStringList>

namespace quorlin {

// The ways a page can make the browser send a request somewhere: scripts' requests of every kind
// and method, a worker's, links that load ahead, a stylesheet, a form and a navigation.
QStringList ProbeChannels();

// Serves /probe?channel=C&to=T: a page with one link ("kiwi thread") that tries to reach T by
// channel C; and the worker script that the worker channel starts.
void AddProbePages(FixtureServer &server);

// The address of the probe page on `server`, reached under `host`.
QString ProbeAddress(const FixtureServer &server, const QString &host, const QString &channel, const QString &target);

} // namespace quorlin
