#include "tests/support/fixture_server.h"

using namespace quorlin;

// A small forum whose pages name the same documents again and again, as real forums do: fragment
// links to the page itself (before and after its other links), a thread listed again as
// "thread#a" and "thread#b", the same navigation links on every page, and a page whose script
// renders its route ("#/one", "#/two"). Both hosts of the server serve it under the same paths:
// each page's captions name the host it was asked on, each start page links to the other host's
// thread and post one, and only the thread captions of the second host speak of apples, its text
// and other links of pears. A read kept for one host's page and handed out for the other's shows.
void AddReadRecordPages(FixtureServer &server)
{
    const auto on = [](const QString &host) { return " on " + host.toUtf8(); };
    const auto fruit = [](const QString &host) {
        return host == FixtureServer::SecondHost() ? QByteArray("pear") : QByteArray("apple");
    };
    const auto navigation = [on, fruit](const QString &host) {
        return "<a href=\"/rr/help\">Help</a> <a href=\"/rr/rules\">Rules " + fruit(host) + on(host) + "</a> ";
    };
    server.PageByHost(QStringLiteral("/rr/start"), [&server, on, fruit, navigation](const QString &host,
                                                                                    const QString &) {
        const QString other =
            host == FixtureServer::SecondHost() ? QStringLiteral("127.0.0.1") : FixtureServer::SecondHost();
        const auto there = [&](const char *path) { return server.UrlOn(other, QString::fromLatin1(path)).toEncoded(); };
        return "<a href=\"#top\">Top</a> " + navigation(host)
               + "<a href=\"/rr/thread?t=1\">Thread one</a> <a href=\"/rr/thread?t=1#a\">Thread one, post a</a> "
                 "<a href=\"/rr/thread?t=2#b\">Thread two apple"
               + on(host) + "</a> <a href=\"" + there("/rr/thread?t=1") + "\">Thread one apple" + on(other)
               + "</a> <a href=\"/rr/post?t=1\">Post one</a> <a href=\"" + there("/rr/post?t=1") + "\">Post one"
               + on(other)
               + "</a> <a href=\"/rr/app#/one\">Route one</a> "
                 "<a href=\"/rr/app#/two\">Route two</a> <a href=\"#bottom\">Bottom</a> "
                 "<p id=\"bottom\">the start page"
               + on(host) + " speaks of " + fruit(host) + " pie</p>";
    });
    server.PageByHost(QStringLiteral("/rr/thread"),
                      [on, fruit, navigation](const QString &host, const QString &target) {
                          const QByteArray t = target.toUtf8().split('=').value(1);
                          return navigation(host) + "<a href=\"/rr/post?t=" + t + "#p1\">Post " + t + " apple"
                                 + on(host) + "</a> <a href=\"/rr/thread?t=" + t + "#p9\">Last post</a> <p>thread " + t
                                 + on(host) + " text about " + fruit(host) + "</p>";
                      });
    server.PageByHost(QStringLiteral("/rr/post"), [fruit, navigation](const QString &host, const QString &) {
        return navigation(host) + "<p>a post on " + fruit(host) + "</p>";
    });
    server.PageByHost(QStringLiteral("/rr/help"), [navigation](const QString &host, const QString &) {
        return navigation(host) + "<p>help text</p>";
    });
    server.PageByHost(QStringLiteral("/rr/rules"), [fruit, navigation](const QString &host, const QString &) {
        return navigation(host) + "<p>rules: no " + fruit(host) + " throwing</p>";
    });
    server.Page(QStringLiteral("/rr/app"),
                "<body><script>var route = location.hash.slice(2);"
                "document.body.innerHTML = '<a href=\"/rr/' + route + '-page\">Routed ' + route + ' apple on ' + "
                "location.hostname + '</a><p>route ' + route + ' apple</p>';</script></body>");
    server.Page(QStringLiteral("/rr/one-page"), "<p>one</p>");
    server.Page(QStringLiteral("/rr/two-page"), "<p>two</p>");
    server.PageByHost(QStringLiteral("/rr/other"), [on, navigation](const QString &host, const QString &) {
        return navigation(host) + "<a href=\"/rr/thread?t=2\">Thread two again apple" + on(host) + "</a>";
    });
}
