#pragma once

#include <QUrl>

#include <functional>

namespace quorlin {

// Hands an address or a file to the desktop's default handler for it, and ignores the outcome.
void OpenWithSystem(const QUrl &target);

// Tests see what would be opened instead; an empty function restores the desktop opener.
using OpenerHook = std::function<void(const QUrl &target)>;
void SetOpenerHook(OpenerHook hook);

} // namespace quorlin
