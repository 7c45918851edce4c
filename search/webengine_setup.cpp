#include "search/webengine_setup.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quorlin {

void PrepareWebEngine()
{
    // The pages' scripts run to be read, not to be fast: their heaps are collected sooner, which
    // keeps each renderer about a fifth smaller at no measurable cost. It goes first so that
    // scripting flags given by the user win.
    QByteArray flags = "--js-flags=--optimize-for-size " + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Nothing is drawn, so no GPU; and no traffic of Chromium's own besides the pages.
    flags += " --disable-gpu --disable-background-networking --disable-component-update --disable-sync"
             " --no-first-run --disable-domain-reliability --disable-breakpad";
#ifdef Q_OS_UNIX
    if (geteuid() == 0) {
        flags += " --no-sandbox";
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
#endif
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace quorlin
