#include "search/webengine_setup.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quorlin {

void PrepareWebEngine()
{
    // Nothing is drawn, so no GPU; and no traffic of Chromium's own besides the pages.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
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
