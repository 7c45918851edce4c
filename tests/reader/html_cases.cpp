/*
 * Builds a list of small HTML pages, each with a content type and two flags for the expected
 * agreement on links and on text. A local helper fills in the common case, UTF-8 with agreement on
 * both, so a row spells out only what differs. Pages settled by markup and encoding come first,
 * and those changed by a script or a stylesheet come last.
 */
#include "tests/reader/html_cases.h"

QList<HtmlCase> HtmlCases()
{
    QList<HtmlCase> cases;
    // The flags come before the type, so a row that changes only the type must still pass both
    // flags.
    const auto row = [&cases](const char *name, const QByteArray &body, bool sameLinks = true, bool sameText = true,
                              const QByteArray &type = "text/html; charset=utf-8") {
        cases.append({name, body, type, sameLinks, sameText});
    };
    row("plain links", R"(<p>Threads</p><a href="/t1">Apple pie</a> <a href="t2">Pears</a>)");
    row("entities and non-ASCII captions",
        R"(<a href="/e?a=1&amp;b=2">Caf&eacute; &amp; cr&egrave;me &copy; &lt;3 日本 &nbsp;x</a>)");
    row("markup in captions", R"(<a href=/x><b>Bold</b> <i class="c">it</i> <img src=a.png alt="x"> <br>end</a>)");
    // "rel" resolves to /sub/dir/rel, while "/abs" keeps only the host.
    row("base", R"(<head><base href="/sub/dir/"></head><a href="rel">Relative</a> <a href="/abs">Absolute</a>)");
    row("base on another host",
        R"(<base href="http://other.example/dir/"><a href="x?y=1">Other</a> <a href="//third.example">Third</a>)");
    // A link cannot hold another link: the second opening tag closes the first, and the open bold
    // element is carried into the new one.
    row("malformed nesting",
        R"(<a href=/m1>one <b>two <a href=/m2>three</b> four</a><p><a href=/m3>x<div>y</div></a>)");
    row("unquoted and upper-case", R"(<A HREF=/u TITLE='a "q"' data-x=1 Disabled>Up</A><a href=/v id=v>V</a>)");
    row("image map", R"(<img usemap="#m"><map name="m"><area href="/area1" alt="A"><area nohref alt="B"></map>)");
    // With scripting on, a browser parses the content of noscript as plain text, so /ns is no
    // link.
    row("noscript", R"(<noscript><a href="/ns">No script</a><p>no</p></noscript><a href="/after">After</a>)");
    row("noscript in a link and in the body",
        R"(<body><p>x</p><a href="/l">Link<noscript><b>no</b> &amp; <a href="/in">in</a></noscript></a>)"
        R"(<NOSCRIPT><img src="/pixel.gif"></NOSCRIPT><a href="/last">Last</a></body>)");
    // The content of a template is kept outside the document tree, so only /real counts.
    row("template", R"(<template><a href="/tpl">T</a></template><a href="/real">Real</a>)");
    // The first address is trimmed, its backslash becomes a slash and its inner spaces are
    // encoded: /sp%20ace/back?q=a%20b#f%20g.
    row("odd addresses", "<a href=\" /sp ace\\back?q=a b#f g \">Odd</a> <a href=\"\">Self</a>"
                         " <a href=\"?only=query\">Query</a> <a href=\"#frag\">Frag</a>");
    // The delimiter "html" is needed because void(0) followed by a quote would end a plain raw
    // string.
    row("other schemes", R"html(<a href="javascript:void(0)">JS</a> <a href="mailto:a@b.example">Mail</a>)html");
    // Port 80 is the default for http and is dropped; scheme and host become lower case, but the
    // path /Q keeps its case.
    row("default port", R"(<a href="http://other.example:80/p">Port</a> <a href="HTTP://OTHER.Example/Q">Case</a>)");
    row("comments and foreign content",
        R"(<a href=/c>a<!-- note -->b</a><a href=/svg><svg viewBox="0 0 10 10"><circle cx="5"/></svg>Icon</a>)");
    // A link placed directly in a table is moved in front of it by the parser.
    row("foster parenting", R"(<table><a href=/f>Fostered</a><tr><td>x</td></tr></table>)");
    row("attribute escapes", R"(<a href=/n title="a&nbsp;b&amp;c&quot;d<e>">N&nbsp;&amp;</a>)");
    row("text of blocks and cells",
        R"(<h1>Title</h1><div>one</div><div>two</div><ul><li>a</li><li>b</li></ul><table><tr><td>c1</td><td>c2</td></tr></table>x<br>y)");
    row("hidden by markup",
        R"(<p>seen</p><p hidden>unseen</p><div style="display: none">gone</div><script>var s = "no";</script>)");
    row("windows-1252", "<a href=\"/w\">\x93quoted\x94 caf\xe9</a>", true, true, "text/html; charset=windows-1252");
    row("charset in the document", "<meta charset=\"utf-8\"><a href=\"/m\">\xc3\xa9t\xc3\xa9</a>", true, true,
        "text/html");
    // The byte E9 followed by "<" is not valid UTF-8, so both readers must fall back to the same
    // encoding.
    row("no charset at all", "<a href=\"/n\">caf\xe9</a>", true, true, "text/html");
    // Where a script or a stylesheet decides, the browser is needed.
    row("a script adds a link",
        R"(<a href=/s1>S</a><script>document.body.insertAdjacentHTML("beforeend", '<a href="/s2">Added</a>');</script>)",
        false, false);
    row("a script removes a link",
        R"(<p>Left</p><a href=/r1 id=r>Gone</a><script>document.getElementById("r").remove();</script>)", false, false);
    // The page has no links, so those agree; only the text differs, as the rule sits in a
    // stylesheet.
    row("a stylesheet hides text", R"(<style>.h { display: none }</style><p>kept</p><p class="h">hidden</p>)", true,
        false);
    return cases;
}
