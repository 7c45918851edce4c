/*
 * Ends early with a message where no display is set, otherwise prepares the web engine and runs
 * the program.
 */
#include "app/quorlin_app.h"
#include "search/webengine_setup.h"

#include <QApplication>

#include <cstdio>

using namespace quorlin;

namespace {

bool HasDisplay()
{
    // QT_QPA_PLATFORM=offscreen passes with no display; a variable set but empty passes too.
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
           || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Must precede QApplication, whose constructor aborts the process when no display can be
    // reached.
    if (!HasDisplay()) {
        std::fputs("Quorlin is a desktop program and needs a graphical display, but neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set.\n",
                   stderr);
        return 1;
    }
#endif
    PrepareWebEngine();
    QApplication app(argc, argv);
    return RunQuorlin(app);
}
