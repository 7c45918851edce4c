#pragma once

namespace quorlin {

// Chromium's switches for the hidden browsers; must run before the application object exists.
// The sandbox is turned off only when running as root, where Chromium refuses to start with it.
void PrepareWebEngine();

} // namespace quorlin
