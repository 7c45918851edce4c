#pragma once

class QApplication;

// Creates the three windows in their order, shows the main window and runs the event loop.
int RunQuorlin(QApplication &app);
