#pragma once

#include <QString>
#include <QUrl>

// The only addresses the hidden browsers load: http and https with a host. Anything else (file:,
// javascript:, data:, view-source:, an internal page) could read local files or run a script in
// the origin of the page loaded before.
inline bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

// How a site row or a link's address is turned into what the browser loads.
inline QUrl PageUrl(const QString &address)
{
    return QUrl::fromUserInput(address);
}
