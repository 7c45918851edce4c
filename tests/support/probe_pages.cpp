/*
 * Builds pages that each make a browser attempt one request to a chosen address in a chosen way.
 * ProbeAddress writes the channel and the target into the query of /probe, and the handler set by
 * AddProbePages reads them back to build the page. The worker channel takes one step more: its
 * page starts /worker.js, which gets the target through its own query and posts to it from there.
 * AddProbePages has to run before a browser opens such an address.
 */
#include "tests/support/probe_pages.h"

#include <QUrlQuery>

namespace quorlin {

namespace {

// A page that tries one way of reaching `target` (an address on the local service), besides
// showing a link of its own.
QByteArray ProbePage(const QString &channel, const QString &target)
{
    const QByteArray t = target.toUtf8();
    QByteArray body = "<a href=\"/thread\">kiwi thread</a>\n";
    if (channel == QLatin1String("fetch POST"))
        body += "<script>fetch('" + t + "', {method: 'POST', body: 'x', mode: 'no-cors'});</script>";
    else if (channel == QLatin1String("XHR POST"))
        body += "<script>var x = new XMLHttpRequest(); x.open('POST', '" + t + "'); x.send('x');</script>";
    else if (channel == QLatin1String("WebSocket"))
        body += "<script>new WebSocket('" + t + "'.replace(/^http/, 'ws'));</script>";
    else if (channel == QLatin1String("EventSource"))
        body += "<script>new EventSource('" + t + "');</script>";
    else if (channel == QLatin1String("form POST"))
        body += "<form method=\"post\" action=\"" + t
                + "\"><input name=\"a\" value=\"b\"></form>"
                  "<script>document.forms[0].submit();</script>";
    else if (channel == QLatin1String("worker fetch"))
        body += "<script>new Worker('/worker.js?to=' + encodeURIComponent('" + t + "'));</script>";
    else if (channel == QLatin1String("preload"))
        body += "<link rel=\"preload\" as=\"script\" href=\"" + t + "\">";
    else if (channel == QLatin1String("modulepreload"))
        body += "<link rel=\"modulepreload\" href=\"" + t + "\">";
    else if (channel == QLatin1String("import()"))
        body += "<script>import('" + t + "').catch(function () {});</script>";
    else if (channel == QLatin1String("stylesheet"))
        body += "<link rel=\"stylesheet\" href=\"" + t + "\">";
    else if (channel == QLatin1String("navigation"))
        body += "<script>location.href = '" + t + "';</script>";
    // A channel that matches no branch gets the link alone and tries nothing.
    return body;
}

QString QueryValue(const QString &target, const QString &name)
{
    // Percent escapes are undone here, so "channel=form%20POST" gives "form POST"; a name the
    // query lacks gives an empty string.
    return QUrlQuery(QUrl(target).query()).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

QStringList ProbeChannels()
{
    // ProbePage compares these names letter by letter, so a change to one has to be made in both
    // places.
    return {QStringLiteral("fetch POST"),  QStringLiteral("XHR POST"),      QStringLiteral("WebSocket"),
            QStringLiteral("EventSource"), QStringLiteral("form POST"),     QStringLiteral("worker fetch"),
            QStringLiteral("preload"),     QStringLiteral("modulepreload"), QStringLiteral("import()"),
            QStringLiteral("stylesheet"),  QStringLiteral("navigation")};
}

void AddProbePages(FixtureServer &server)
{
    FixtureServer::Response probe;
    // The page is made anew for each request, as one route serves every pair of channel and
    // target.
    probe.handle = [](const FixtureServer::Request &request) {
        FixtureServer::Response page;
        page.body = ProbePage(QueryValue(request.target, QStringLiteral("channel")),
                              QueryValue(request.target, QStringLiteral("to")));
        return page;
    };
    server.Set(QStringLiteral("/probe"), probe);
    FixtureServer::Response worker;
    worker.handle = [](const FixtureServer::Request &request) {
        FixtureServer::Response script;
        script.contentType = "text/javascript";
        // A worker cannot see the page that started it, so the target comes from the script's own
        // address.
        script.body = "fetch('" + QueryValue(request.target, QStringLiteral("to")).toUtf8()
                      + "', {method: 'POST', body: 'x', mode: 'no-cors'});";
        return script;
    };
    server.Set(QStringLiteral("/worker.js"), worker);
}

QString ProbeAddress(const FixtureServer &server, const QString &host, const QString &channel, const QString &target)
{
    QUrl url = server.Url(QStringLiteral("/probe"));
    // Replaces the host alone; the port and the path stay as the server gave them.
    url.setHost(host);
    url.setQuery(QUrlQuery{{QStringLiteral("channel"), channel}, {QStringLiteral("to"), target}});
    return url.toString(QUrl::FullyEncoded);
}

} // namespace quorlin
