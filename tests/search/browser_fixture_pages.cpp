/*
 * Fills a fixture server with pages that put a browser to the test: plain links, redirects, slow
 * or unfinished answers, scripts that block or alter the page, and heavy content. Simple pages are
 * registered by path and markup alone, while those that need a status, a delay, headers or a
 * generated body go through a response object. Some pages refer to others by path, so those paths
 * must stay in step.
 */
#include "tests/support/fixture_server.h"

#include <QUrlQuery>

using namespace quorlin;

// Mixes links with things that resemble them: a mail address, an image map area and an anchor
// without an address. The first link has capitals in its query and an entity in its caption, and
// the second has spaces around its markup, so changes to either show up.
static const QByteArray LinksPage = R"(<html><body>
<p>Hello forum</p>
<a href="/thread?t=AbC">First &amp; thread</a>
<a href="http://127.0.0.1:1/other/">  <b>Bold</b> text </a>
<a href="mailto:someone@example.com">Mail</a>
<map name="m"><area href="/area" alt="x"></map>
<a name="anchor-without-href">no link</a>
<script>document.title = "scripted";</script>
</body></html>)";

void AddBrowserFixturePages(FixtureServer &server)
{
    server.Page(QStringLiteral("/links"), LinksPage);
    server.Page(QStringLiteral("/other"), R"(<a href="/x">Other page</a>)");
    FixtureServer::Response slow;
    slow.body = R"(<a href="/slow-link">Slow</a>)";
    slow.delayMs = 4000;
    server.Set(QStringLiteral("/slow"), slow);
    FixtureServer::Response never;
    never.body = "<html><body><a href=\"/partial\">Partial</a>";
    // The body and html elements are left open too, so the partial link arrives but the document
    // does not end.
    never.neverFinish = true;
    server.Set(QStringLiteral("/never"), never);
    FixtureServer::Response download;
    download.contentType = "application/zip";
    download.body = QByteArray(2048, 'z');
    // An attachment is downloaded instead of shown, so navigating here yields no new document. The
    // body is filler, not a real archive.
    download.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"a.zip\"")));
    server.Set(QStringLiteral("/download.zip"), download);
    // The target's full address is asked for at once, so the server's address must be settled
    // before this function is called.
    server.Redirect(QStringLiteral("/moved"), server.Address(QStringLiteral("/other")));
    server.Page(QStringLiteral("/script-redirect"),
                R"(<a href="/before">Before</a><script>location.replace("/other");</script>)");
    // The loop starts from a timer set in the load handler, so the page can finish loading before
    // its script thread hangs for good.
    server.Page(QStringLiteral("/busy"), R"(<a href="/busy-link">Busy</a>
<script>window.onload = function () { setTimeout(function () { for (;;) {} }, 0); };</script>)");
    // Each of the three dialogs halts the script until it is answered, and the link after the
    // script is not parsed before then.
    server.Page(QStringLiteral("/dialogs"), R"(<script>alert("a"); confirm("b"); prompt("c");
window.open("/other");</script><a href="/after-dialogs">After dialogs</a>)");
    // The outer document has no links of its own; they belong to the documents in the two frames.
    server.Page(QStringLiteral("/frames"), R"(<html><frameset cols="50%,50%"><frame src="/other">
<frame src="/links"></frameset></html>)");
    FixtureServer::Response svg;
    svg.contentType = "image/svg+xml";
    // The link carries its address in xlink:href, and the document is SVG, so it has no HTML body.
    svg.body = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">
<a xlink:href="/svg-link"><text>Svg text</text></a></svg>)";
    server.Set(QStringLiteral("/drawing.svg"), svg);
    // Once the script has run, document.body is null, so code that reads its text must cope with
    // that.
    server.Page(QStringLiteral("/nobody"), R"(<a href="/gone">Gone</a>
<script>document.documentElement.removeChild(document.body);</script>)");
    // A reader that shares the page's own script objects would get an exception from push and an
    // empty list from document.links, although /real is there.
    server.Page(QStringLiteral("/tamper"), R"(<a href="/real">Real</a><script>
Array.prototype.push = function () { throw new Error("tampered"); };
Object.defineProperty(document, "links", { get: function () { return []; } });</script>)");
    FixtureServer::Response noAnswer;
    // One hour in milliseconds. The same response is used again below for a stylesheet and a
    // script.
    noAnswer.delayMs = 3'600'000;
    server.Set(QStringLiteral("/no-answer"), noAnswer);
    // 2 MB of markup with a link at each end.
    QByteArray large = "<a href=\"/first\">First</a><p>";
    large += QByteArray(2'000'000, 'x') + "</p><a href=\"/last\">Last</a>";
    server.Page(QStringLiteral("/large"), large);
    // Markup that keeps coming: the head promises far more than is sent.
    FixtureServer::Response endless;
    endless.body = "<a href=\"/first\">First</a><p>" + QByteArray(3'000'000, 'y');
    endless.neverFinish = true;
    server.Set(QStringLiteral("/endless"), endless);
    // A page that asks for everything a read never sees, besides its own stylesheet and scripts,
    // one of which writes a link of its own.
    server.Page(QStringLiteral("/rich"), R"(<html><head>
<link rel="stylesheet" href="/rich/style.css"><script src="/rich/script.js"></script>
<link rel="prefetch" href="/rich/prefetch"><link rel="icon" href="/rich/icon.png">
<style>@font-face { font-family: F; src: url(/rich/font.woff2); } body { font-family: F; }</style>
</head><body><a href="/x" ping="/rich/ping">Rich</a>
<iframe src="/rich/frame"></iframe><img src="/rich/image.png"><video src="/rich/video.mp4" autoplay></video>
<object data="/rich/object.swf"></object>
<script>navigator.sendBeacon("/rich/beacon", "x");
if (navigator.serviceWorker) navigator.serviceWorker.register("/rich/worker.js");</script>
</body></html>)");
    server.Page(QStringLiteral("/rich/style.css"), "a { color: red; }");
    FixtureServer::Response script;
    script.contentType = "text/javascript";
    // The script runs from the head, before the body exists, so it waits for DOMContentLoaded
    // before it appends its link.
    script.body = "document.addEventListener('DOMContentLoaded', function () { var a = document.createElement('a');"
                  " a.href = '/scripted'; a.textContent = 'Scripted'; document.body.appendChild(a); });";
    server.Set(QStringLiteral("/rich/script.js"), script);
    // Parts that never come, each holding the parser or the load after the document arrived.
    for (const char *path : {"/no-answer.css", "/no-answer.js"})
        server.Set(QString::fromLatin1(path), noAnswer);
    server.Page(QStringLiteral("/head-style-never"), R"(<html><head><link rel="stylesheet" href="/no-answer.css">
</head><body><a href="/t1">kiwi one</a><a href="/t2">kiwi two</a></body></html>)");
    server.Page(QStringLiteral("/body-style-never"), R"(<a href="/t1">kiwi one</a>
<link rel="stylesheet" href="/no-answer.css"><a href="/t2">kiwi two</a>)");
    // A script without async or defer stops the parser until it arrives, so the second link stays
    // out of the document.
    server.Page(QStringLiteral("/script-never"), R"(<a href="/t1">kiwi one</a>
<script src="/no-answer.js"></script><a href="/t2">kiwi two</a>)");
    // Unlike /busy, the loop runs while the page is still being parsed: the first link exists, the
    // second never does, and loading cannot finish.
    server.Page(QStringLiteral("/parse-loop"), R"(<a href="/t1">kiwi one</a>
<script>for (;;) {}</script><a href="/t2">kiwi two</a>)");
    // A heap of `mb` MiB, written so that it is really taken.
    FixtureServer::Response grow;
    // Builds the page per request from its query: /grow?mb=64 keeps 64 arrays of 1 << 20 bytes,
    // which is 64 MiB. Filling them writes to the memory, and window.kept stops the garbage
    // collector from freeing them. Without mb the loop condition is empty, the script is a syntax
    // error, and only the link remains.
    grow.generate = [](const QString &target) {
        const QByteArray mb = QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("mb")).toUtf8();
        return "<a href=\"/x\">Grown " + mb + "</a><script>window.kept = []; for (var i = 0; i < " + mb
               + "; ++i) window.kept.push(new Uint8Array(1 << 20).fill(7));</script>";
    };
    server.Set(QStringLiteral("/grow"), grow);
    FixtureServer::Response missing;
    // An error status can still carry a document, so this page has a link to read despite the 404.
    missing.status = 404;
    missing.body = "<a href=\"/from-404\">From the error document</a>";
    server.Set(QStringLiteral("/missing"), missing);
}
