/*
 * Fills a test server with fixed pages, most of them links whose text says apple. Small helpers
 * build the bodies, including very long ones, and a single function registers everything under its
 * path. Plain pages go in as a body alone; those that need their own content type or a delay go in
 * as a Response. Many pages link to others registered here, so changing a path, a link text or a
 * delay can alter what a search finds from several starting pages.
 */
#include "tests/app/search_fixture_sites.h"

#include "tests/support/fixture_server.h"

namespace quorlin {

namespace {

QByteArray Page(const QByteArray &body)
{
    // The body is inserted as it is, without escaping, so callers pass finished markup.
    return "<!DOCTYPE html><html><head><title>t</title></head><body>" + body + "</body></html>";
}

// One match behind many misses: for 20000 the links run from "topic 0" to "topic 19999", and only
// the link after them says Apple.
QByteArray ManyLinks(int count)
{
    QByteArray body;
    // A link has 30 fixed bytes and its number twice, so a five-digit one takes 40. This only
    // saves regrowth; the array still grows when more is added.
    body.reserve(count * 40);
    for (int i = 0; i < count; ++i)
        body += "<a href=\"/many/t?" + QByteArray::number(i) + "\">topic " + QByteArray::number(i) + "</a>\n";
    body += "<a href=\"/many/last\">Apple at the end of many</a>";
    return Page(body);
}

// Here every link matches, and the number in the address keeps each one distinct.
QByteArray ManyMatchingLinks(int count)
{
    QByteArray body;
    body.reserve(count * 40);
    for (int i = 0; i < count; ++i)
        body += "<a href=\"/mm/t?" + QByteArray::number(i) + "\">Apple topic " + QByteArray::number(i) + "</a>\n";
    return Page(body);
}

QByteArray HugePage()
{
    QByteArray filler;
    const QByteArray paragraph = "<p>" + QByteArray(1000, 'x') + "</p>\n";
    // Ten MiB is 10485760 bytes and a paragraph is 1008, so the loop stops after 10403 paragraphs,
    // at 10486224 bytes.
    while (filler.size() < 10 * 1024 * 1024)
        filler += paragraph;
    // The only link stands after the filler, so a reader that stops early does not see it.
    return Page(filler + "<a href=\"/huge/end\">Apple after ten megabytes</a>");
}

} // namespace

void AddSearchFixtureSites(FixtureServer &server)
{
    // Five of the six links say Apple, and their forms differ: a query, an .html ending, a
    // trailing slash, a mailto address and an image before the text. Pears is the one that does
    // not match.
    server.Page(QStringLiteral("/plain"), Page(R"(
<a href="/t?id=1">Apple pie recipe</a>
<a href="/apple.html">Apple page filtered out</a>
<a href="/apple/">Apple folder filtered out</a>
<a href="mailto:apple@example.com">Apple mail</a>
<a href="/t?id=2"><img src="/apple.png"> Apple image</a>
<a href="/t?id=3">Pears</a>)"));

    // The two threads differ only in letter case, and their pages hold different posts, so a
    // reader that lowers addresses opens the wrong one. The last link repeats an address of /plain
    // under another text.
    server.Page(QStringLiteral("/forum"), Page(R"(
<a href="/thread/Case?t=AbC">General board</a>
<a href="/thread/case?t=abc">Apple board</a>
<a href="/t?id=1">Apple pie recipe again</a>)"));
    // The second link's text is split by an element and has to be joined to read "Apple styled".
    server.Page(QStringLiteral("/thread/Case"), Page(R"(<a href="/post/1">Apple in a post</a>
<a href="/post/2">Apple <i>styled</i></a>)"));
    server.Page(QStringLiteral("/thread/case"), Page(R"(<a href="/post/3">Lower-case thread apple</a>)"));

    server.Page(QStringLiteral("/many"), ManyLinks(20000));
    server.Page(QStringLiteral("/huge"), HugePage());
    // The script never returns. It stands after the link, so the link is already parsed when the
    // page gets stuck.
    server.Page(QStringLiteral("/busy"), Page(R"(<a href="/busy/x">Apple on a busy page</a>
<script>for (;;) {}</script>)"));
    // The page swaps itself for another one at its load event. The two link texts differ, which
    // shows which document was read.
    server.Page(QStringLiteral("/replaced"), Page(R"(<a href="/replaced/old">Apple before</a>
<script>window.onload = function () { location.replace("/replacement"); };</script>)"));
    server.Page(QStringLiteral("/replacement"), Page(R"(<a href="/replacement/x">Apple after replace</a>)"));

    FixtureServer::Response latin;
    latin.contentType = "text/html; charset=windows-1252";
    // The bytes 0xE9 and 0xE8 are é and è in windows-1252 and not valid UTF-8 here, so the text is
    // right only if the charset in the header is followed. Each escape ends at the next character
    // that is no hex digit, a space and an m.
    latin.body = "<html><body><a href=\"/cafe\">Caf\xe9 apple cr\xe8me</a></body></html>";
    server.Set(QStringLiteral("/latin"), latin);

    // Given without Page, because a parser ignores a frameset after an explicit body tag. The
    // document has no links of its own; they are in its two frames.
    server.Page(QStringLiteral("/frames"), R"(<html><frameset cols="50%,50%"><frame src="/plain">
<frame src="/forum"></frameset></html>)");

    server.Page(QStringLiteral("/zipforum"), Page(R"(<a href="/files/apples.zip">Apple archive</a>)"));
    FixtureServer::Response zip;
    zip.contentType = "application/zip";
    // Filler bytes and not a real archive; the content type is what marks it as one.
    zip.body = QByteArray(4096, 'z');
    server.Set(QStringLiteral("/files/apples.zip"), zip);

    // Also without Page, as the broken markup is the point: anchors left open, an unquoted address
    // and a table never closed. The parser has to recover three links.
    server.Page(QStringLiteral("/malformed"), R"(<html><body><div><a href="/m/1">Apple <b>unclosed
<a href="/m/2">apple second<table><tr><td><a href=/m/3>Apple cell</td></body>)");

    // The raw string needs a delimiter of its own, since the script address contains a closing
    // parenthesis followed by a quote, which would end a plain one.
    server.Page(QStringLiteral("/unsafe"), Page(R"html(<a href="file:///etc/passwd">Apple file</a>
<a href="javascript:alert(1)">Apple script</a>
<a href="/safe">Apple safe</a>)html"));

    FixtureServer::Response slow;
    slow.body = Page(R"(<a href="/slow/x">Apple slow</a>)");
    slow.delayMs = 2500;
    server.Set(QStringLiteral("/slowthread"), slow);
    // The slow thread is listed first but answers 2500 ms late, so the order of arrival can differ
    // from the order of the links.
    server.Page(QStringLiteral("/slowforum"), Page(R"(<a href="/slowthread">Apple slow thread</a>
<a href="/fastthread">Apple fast thread</a>)"));
    server.Page(QStringLiteral("/fastthread"), Page(R"(<a href="/fast/x">Apple fast</a>)"));

    // A page that builds its last link in small steps after it is parsed, as a forum's script
    // does, while a script it loads never comes: read once the grace is over, it has the link on a
    // quiet machine, and must have it on a busy one too.
    server.Page(QStringLiteral("/built"), Page(R"(<a href="/built/early">Apple built early</a>
<script>
var step = 0;
function work() {
    var sum = 0;
    for (var i = 0; i < 15000000; ++i)
        sum += Math.sqrt(i);
    if (++step < 30)
        return setTimeout(work, 0);
    document.body.insertAdjacentHTML("beforeend", '<a href="/built/late">Apple built late</a>');
}
setTimeout(work, 0);
</script>
<script async src="/built-never.js"></script>)"));
    FixtureServer::Response never;
    never.contentType = "text/javascript";
    // Ten minutes, or 600000 ms. An async script does not stop the parser, but it holds back the
    // load event until it arrives.
    never.delayMs = 10 * 60 * 1000;
    server.Set(QStringLiteral("/built-never.js"), never);

    // A forum for the deep search: addresses whose letter case matters, and the awkward pages.
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/gone").arg(FixtureServer::ClosedPort());
    // The first and last links share one address, so the thread is listed twice. The text is a
    // QString until arg has filled in the unreachable address, and becomes bytes after that.
    server.Page(QStringLiteral("/deepforum"), Page(QStringLiteral(R"(
<a href="/dthread/Cats?t=AbC">Cats thread</a>
<a href="/manymatch">Many</a>
<a href="/huge">Huge</a>
<a href="/latin">Latin</a>
<a href="/frames">Frames</a>
<a href="%1">Unreachable</a>
<a href="/files/apples.zip">Archive</a>
<a href="/malformed">Malformed</a>
<a href="/replaced">Replaced</a>
<a href="/old.asp">Old</a>
<a href="/built">Built</a>
<a href="/dthread/Cats?t=AbC">Cats thread again</a>)")
                                                       .arg(unreachable)
                                                       .toUtf8()));
    server.Page(QStringLiteral("/dthread/Cats"), Page(QStringLiteral(R"(
<a href="/dpage/Whole">Whole page</a>
<a href="/dpage/Sub">Sub page</a>
<a href="/dpage/Whole">Whole again</a>
<a href="/huge">Huge text</a>
<a href="/latin">Latin text</a>
<a href="/frames">Frames text</a>
<a href="/files/apples.zip">Zip text</a>
<a href="%1">Unreachable text</a>
<a href="/loopa">Loop</a>)")
                                                          .arg(unreachable)
                                                          .toUtf8()));
    server.Page(QStringLiteral("/dpage/Whole"), Page("<p>An apple a day.</p>"));
    // Differs from the page above only in letter case and also says apple, so folding the case of
    // an address gives a hit with the wrong text.
    server.Page(QStringLiteral("/dpage/whole"), Page("<p>The wrong page: apple.</p>"));
    // "Pineapples" contains apple only inside a longer word, which tells a substring match from a
    // whole-word one.
    server.Page(QStringLiteral("/dpage/Sub"), Page("<p>Pineapples only.</p>"));
    // Each of these two pages links to the other and to itself, so a reader that follows links
    // ends only if it remembers where it has been.
    server.Page(QStringLiteral("/loopa"), Page(R"(<a href="/loopb">To b</a><a href="/loopa">To a</a>)"));
    server.Page(QStringLiteral("/loopb"), Page(R"(<a href="/loopa">To a</a><a href="/loopb">To b</a>)"));
    server.Page(QStringLiteral("/manymatch"), ManyMatchingLinks(20000));
}

} // namespace quorlin
