#pragma once

namespace quorlin {

class FixtureServer;

// Serves a set of small sites with the awkward pages that real forums have.
void AddSearchFixtureSites(FixtureServer &server);

} // namespace quorlin
