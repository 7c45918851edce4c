#include "search/profile_cookie_jar.h"

#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>

namespace quorlin {

ProfileCookieJar::ProfileCookieJar(QWebEngineCookieStore &store, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_store(store)
{
    connect(&m_store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie &cookie) { insertCookie(cookie); });
    connect(&m_store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie &cookie) { deleteCookie(cookie); });
    // Those kept on disk come as cookieAdded.
    m_store.loadAllCookies();
}

bool ProfileCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    // The jar's own rules first (a cookie for another domain is refused); the profile takes what
    // passed them, and names it back with cookieAdded.
    bool any = false;
    for (const QNetworkCookie &cookie : cookies) {
        if (!QNetworkCookieJar::setCookiesFromUrl({cookie}, url))
            continue;
        any = true;
        m_store.setCookie(cookie, url);
    }
    return any;
}

} // namespace quorlin
