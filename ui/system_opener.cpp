/*
 * Sends each target to one shared hook if set, otherwise to the desktop; both setters write that
 * hook, so the later call wins.
 */
#include "ui/system_opener.h"

#include <QDesktopServices>

namespace quorlin {

namespace {
CheckedOpenerHook &Hook()
{
    static CheckedOpenerHook hook;
    return hook;
}
} // namespace

bool OpenWithSystem(const QUrl &target)
{
    if (Hook())
        return Hook()(target);
    return QDesktopServices::openUrl(target);
}

void SetOpenerHook(OpenerHook hook)
{
    // Wrapped in the lambda, an empty hook would count as set and throw when called.
    if (!hook) {
        Hook() = {};
        return;
    }
    Hook() = [hook = std::move(hook)](const QUrl &target) {
        hook(target);
        return true;
    };
}

void SetCheckedOpenerHook(CheckedOpenerHook hook)
{
    Hook() = std::move(hook);
}

} // namespace quorlin
