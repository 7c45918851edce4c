#pragma once

class QApplication;

namespace quorlin {

// Builds the session, then the three windows in their order, shows the main window and runs the
// event loop.
int RunQuorlin(QApplication &app);

} // namespace quorlin
