#pragma once

#include <QNetworkCookieJar>

class QWebEngineCookieStore;

namespace quorlin {

// The cookies of the hidden pages' browser profile, for the document reader: what the profile
// holds (the logins a user made in the login window, what pages set) is sent with its requests,
// and what its responses set goes back to the profile, so that either reader reads a site as the
// same member, and the profile keeps it.
class ProfileCookieJar final : public QNetworkCookieJar
{
    Q_OBJECT

public:
    // The store outlives the jar.
    explicit ProfileCookieJar(QWebEngineCookieStore &store, QObject *parent = nullptr);

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

private:
    QWebEngineCookieStore &m_store;
};

} // namespace quorlin
