#include "common/web_address.h"

namespace quorlin {

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QUrl WebLinkTarget(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    return IsWebAddress(url) ? url : QUrl();
}

} // namespace quorlin
