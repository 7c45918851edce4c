#pragma once

#include <QString>
#include <QUrl>

namespace quorlin {

// A fragment that a script of the page turns into another view ("#!/..." or "#/..."): the page
// shows another document for it.
inline bool IsRouteFragment(QStringView fragment)
{
    return fragment.startsWith(QLatin1Char('!')) || fragment.startsWith(QLatin1Char('/'));
}

// The document an address shows: the address without its fragment, unless the fragment is a route.
inline QString DocumentAddress(const QString &address)
{
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    if (hash < 0 || IsRouteFragment(QStringView(address).mid(hash + 1)))
        return address;
    return address.left(hash);
}

// Whether the target is the current document with a fragment: a browser only scrolls to it, and
// what was read of the current document is what the target holds. A route is another document.
inline bool DiffersOnlyInFragment(const QUrl &target, const QUrl &current)
{
    return target.hasFragment() && !IsRouteFragment(target.fragment())
           && target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
}

} // namespace quorlin
