#pragma once

#include <QUrl>

#include <functional>

namespace quorlin {

// Hands an address or a file to the desktop's default handler for it; false when the desktop has
// none or it failed to start.
bool OpenWithSystem(const QUrl &target);

// Tests see what would be opened instead; an empty function restores the desktop opener. The
// first kind of hook opens everything; the second answers whether it opened the target.
using OpenerHook = std::function<void(const QUrl &target)>;
void SetOpenerHook(OpenerHook hook);
using CheckedOpenerHook = std::function<bool(const QUrl &target)>;
void SetCheckedOpenerHook(CheckedOpenerHook hook);

} // namespace quorlin
