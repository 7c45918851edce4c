#pragma once

#include "tests/support/fixture_server.h"

#include <QStringList>

#include <algorithm>

namespace quorlin {

// A Type 2 forum whose three threads name apples; the third answers only once Answer() is called,
// so a quick search that asked for it (or loads it ahead) has listed at least the first and waits
// there: the moment to end a program in the middle of a run. The forum's page sets a session cookie (member=bob) and notes
// the Cookie header of every request for it.
class WaitingForum final
{
public:
    explicit WaitingForum(FixtureServer &server)
        : m_server(server)
        , m_waitsBefore(server.RequestCount(QStringLiteral("/wait")))
    {
        FixtureServer::Response forum;
        forum.handle = [this](const FixtureServer::Request &request) {
            m_cookies << QString::fromLatin1(request.headers.value("cookie"));
            FixtureServer::Response page;
            page.body = R"(<a href="/w1">Apple one</a> <a href="/w2">Apple two</a> <a href="/wait">Apple three</a>)";
            page.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("member=bob; Path=/")));
            return page;
        };
        m_server.Set(QStringLiteral("/waiting-forum"), forum);
        FixtureServer::Response waits;
        waits.body = "<p>at last</p>";
        waits.delayMs = 10 * 60 * 1000;
        m_server.Set(QStringLiteral("/wait"), waits);
    }
    // The routes no longer lead here.
    ~WaitingForum()
    {
        m_server.Page(Path(), QByteArray());
        Answer();
    }
    WaitingForum(const WaitingForum &) = delete;
    WaitingForum &operator=(const WaitingForum &) = delete;

    // The store's text: the forum alone, searched, as a Type 2 forum.
    QByteArray Store() const
    {
        return QStringLiteral("[General]\nURL1=%1\nMenu1=*\nForum1=*\n").arg(m_server.Address(Path())).toUtf8();
    }
    static QString Path() { return QStringLiteral("/waiting-forum"); }
    // Every address it lists for "apple", in order.
    QStringList Threads() const
    {
        return {m_server.Address(QStringLiteral("/w1")), m_server.Address(QStringLiteral("/w2")),
                m_server.Address(QStringLiteral("/wait"))};
    }

    // A run has listed the first thread and will wait for the third.
    bool Waiting() const { return m_server.RequestCount(QStringLiteral("/wait")) > m_waitsBefore; }
    void Answer() { m_server.Page(QStringLiteral("/wait"), "<p>at last</p>"); }

    // The Cookie headers of the forum's requests, in order.
    const QStringList &Cookies() const { return m_cookies; }
    // Whether the requests from the n-th on all sent the forum's cookie, and there was one at least:
    // the next run reads the forum as its member, whichever reader asks.
    bool CookieSentFrom(qsizetype n) const
    {
        const QStringList later = m_cookies.mid(n);
        return !later.isEmpty() && std::all_of(later.cbegin(), later.cend(), [](const QString &cookie) {
            return cookie == QLatin1String("member=bob");
        });
    }

private:
    FixtureServer &m_server;
    const int m_waitsBefore; // requests for the third thread made before this forum
    QStringList m_cookies;
};

} // namespace quorlin
