#pragma once

class QApplication;

namespace quorlin {

// Builds the session, then the windows in their order, shows the main window (or with `inTray`
// only the tray icon, when there are watches and a tray) and runs the event loop.
int RunQuorlin(QApplication &app, bool inTray = false);

} // namespace quorlin
