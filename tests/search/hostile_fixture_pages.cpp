/*
 * Registers the routes that the hostile-page tests search. The first function gives the main
 * server its redirects to a local file, its fragment links, its parts that hang and its endless
 * script; the second gives another server the three paths that hang. They belong together: the
 * base address of the second server is passed to the first function as `slow`, and its pages
 * append to it the very paths that the second function sets. Captions and texts carry made-up
 * keywords, so a result shows which page was read.
 */
#include "tests/support/fixture_server.h"

#include <QUrl>

using namespace quorlin;

// Pages that try what a hostile or careless site might. `web` is the address of the server
// itself, `slow` that of a second server whose routes never answer or answer slowly, `secret` a
// local file that no page may reach.
void AddHostileFixturePages(FixtureServer &server, const QString &slow, const QString &secretFile)
{
    // The encoded form has its spaces and double quotes percent-encoded, so the same bytes fit a
    // redirect target, an HTML attribute and a quoted script string.
    const QByteArray secret = QUrl::fromLocalFile(secretFile).toEncoded();
    server.Redirect(QStringLiteral("/to-file"), QString::fromUtf8(secret));
    server.Page(QStringLiteral("/meta-file"), "<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + secret
                                                  + "\"></head>"
                                                    "<body>Moving on</body></html>");
    server.Page(QStringLiteral("/script-file"),
                "<body>Moving on<script>location.href = \"" + secret + "\";</script></body>");
    server.Page(QStringLiteral("/word-page"), "<a href=\"/leak\">zebraquartz</a> zebraquartz");
    // The extra word in this caption tells a hit on this ordinary page from the bare keyword on
    // the pages that must stay unread.
    server.Page(QStringLiteral("/after"), "<a href=\"/after-thread\">zebraquartz after</a> zebraquartz after");

    // The first link of a page is a fragment of the page itself; its text holds the keyword.
    server.Page(QStringLiteral("/fragment-first"), "<a href=\"#part2\">Part two</a> <a href=\"/fragment-other\">"
                                                   "Other page</a><p id=\"part2\">kiwi grows here</p>");
    server.Page(QStringLiteral("/fragment-second"), "<a href=\"/fragment-other\">Other page</a> <a href=\"#part2\">"
                                                    "Part two</a><p id=\"part2\">kiwi grows here</p>");
    server.Page(QStringLiteral("/fragment-other"), "<p>nothing to see</p>");

    const QByteArray slowBase = slow.toUtf8();
    server.Page(QStringLiteral("/frame-never"), "<a href=\"/t1\">kiwi one</a><iframe src=\"" + slowBase
                                                    + "/never\"></iframe><a href=\"/t2\">kiwi two</a>");
    server.Page(QStringLiteral("/style-never"), "<html><head><link rel=\"stylesheet\" href=\"" + slowBase
                                                    + "/never.css\"></head><body><a href=\"/t1\">kiwi one</a>"
                                                      "<a href=\"/t2\">kiwi two</a></body></html>");
    // A plain script element blocks the parser, so while /never.js hangs the second link does not
    // exist yet; just the first can be counted on.
    server.Page(QStringLiteral("/script-never"), "<a href=\"/t1\">kiwi one</a><script src=\"" + slowBase
                                                     + "/never.js\"></script><a href=\"/t2\">kiwi two</a>");
    FixtureServer::Response trickle;
    // The blanks hold the two links apart, so a reader can have the first while the second is
    // still on its way.
    trickle.body = "<a href=\"/t1\">kiwi one</a>" + QByteArray(400, ' ') + "<a href=\"/t2\">kiwi two</a>";
    trickle.trickleMs = 20;
    server.Set(QStringLiteral("/trickle"), trickle);
    server.Page(QStringLiteral("/loop-forum"), "<a href=\"/parse-loop\">first thread</a>"
                                               "<a href=\"/loop-after\">second thread</a>");
    // The link stands before the loop, so it is already parsed when the script takes over the page
    // for good.
    server.Page(QStringLiteral("/parse-loop"), "<a href=\"/inside\">kiwi inside</a><script>for (;;) {}</script>");
    server.Page(QStringLiteral("/loop-after"), "<a href=\"/t1\">kiwi after</a>");
    server.Page(QStringLiteral("/t1"), "<p>one</p>");
    server.Page(QStringLiteral("/t2"), "<p>two</p>");
}

void AddNeverAnsweringPages(FixtureServer &server)
{
    FixtureServer::Response never;
    // One hour in milliseconds, far beyond the page limits of a few seconds that the tests set.
    never.delayMs = 3'600'000;
    for (const char *path : {"/never", "/never.css", "/never.js"})
        server.Set(QString::fromLatin1(path), never);
}
