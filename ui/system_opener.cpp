#include "ui/system_opener.h"

#include <QDesktopServices>

namespace quorlin {

namespace {
OpenerHook &Hook()
{
    static OpenerHook hook;
    return hook;
}
} // namespace

void OpenWithSystem(const QUrl &target)
{
    if (Hook()) {
        Hook()(target);
        return;
    }
    QDesktopServices::openUrl(target);
}

void SetOpenerHook(OpenerHook hook)
{
    Hook() = std::move(hook);
}

} // namespace quorlin
