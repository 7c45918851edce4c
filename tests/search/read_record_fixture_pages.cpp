#include "tests/support/fixture_server.h"

using namespace quorlin;

// A small forum whose pages name the same documents again and again, as real forums do: fragment
// links to the page itself (before and after its other links), a thread listed again as
// "thread#a" and "thread#b", the same navigation links on every page, and a page whose script
// renders its route ("#/one", "#/two").
void AddReadRecordPages(FixtureServer &server)
{
    const QByteArray navigation = "<a href=\"/rr/help\">Help</a> <a href=\"/rr/rules\">Rules apple</a> ";
    server.Page(QStringLiteral("/rr/start"),
                "<a href=\"#top\">Top</a> " + navigation
                    + "<a href=\"/rr/thread?t=1\">Thread one</a> <a href=\"/rr/thread?t=1#a\">Thread one, post a</a> "
                      "<a href=\"/rr/thread?t=2#b\">Thread two apple</a> <a href=\"/rr/app#/one\">Route one</a> "
                      "<a href=\"/rr/app#/two\">Route two</a> <a href=\"#bottom\">Bottom</a> "
                      "<p id=\"bottom\">the start page speaks of apple pie</p>");
    FixtureServer::Response thread;
    thread.generate = [navigation](const QString &target) {
        const QByteArray t = target.toUtf8().split('=').value(1);
        return navigation + "<a href=\"/rr/post?t=" + t + "#p1\">Post " + t + " apple</a> <a href=\"/rr/thread?t=" + t
               + "#p9\">Last post</a> <p>thread " + t + " text about apple</p>";
    };
    server.Set(QStringLiteral("/rr/thread"), thread);
    server.Page(QStringLiteral("/rr/post"), navigation + "<p>a post on apple</p>");
    server.Page(QStringLiteral("/rr/help"), navigation + "<p>help text</p>");
    server.Page(QStringLiteral("/rr/rules"), navigation + "<p>rules: no apple throwing</p>");
    server.Page(QStringLiteral("/rr/app"),
                "<body><script>var route = location.hash.slice(2);"
                "document.body.innerHTML = '<a href=\"/rr/' + route + '-page\">Routed ' + route + ' apple</a>"
                "<p>route ' + route + ' apple</p>';</script></body>");
    server.Page(QStringLiteral("/rr/one-page"), "<p>one</p>");
    server.Page(QStringLiteral("/rr/two-page"), "<p>two</p>");
    server.Page(QStringLiteral("/rr/other"), navigation + "<a href=\"/rr/thread?t=2\">Thread two again apple</a>");
}
