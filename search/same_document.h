#pragma once

#include <QUrl>

// Whether the target is the current document with a fragment: a browser only scrolls to it, and
// what was read of the current document is what the target holds.
inline bool DiffersOnlyInFragment(const QUrl &target, const QUrl &current)
{
    return target.hasFragment() && target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
}
