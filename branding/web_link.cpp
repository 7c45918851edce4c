/*
 * Parses strictly and returns the address only for http or https with a host, otherwise an empty
 * QUrl.
 */
#include "branding/web_link.h"

QUrl WebLinkTarget(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}
