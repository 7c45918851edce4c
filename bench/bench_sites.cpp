/*
 * Fills a fixture server with made-up sites for benchmarks. Start pages are built at once from the
 * shape's numbers, while the pages below them are generated when asked for, from the numbers in
 * their address. The same address therefore gives the same page on each request, without thousands
 * of pages kept in memory. Prose and member names are picked from fixed tables by index, so they
 * repeat from run to run as well.
 */
#include "bench/bench_sites.h"

#include <algorithm>
#include <iterator>

#include "tests/support/fixture_server.h"

#include <QUrlQuery>

namespace quorlin {

namespace {

// A page of about the given size with links to the given addresses and two images; every fifth
// link says "apple".
QByteArray PageWithLinks(const QStringList &targets, int bytes, const QByteArray &text = {})
{
    QByteArray html =
        "<!DOCTYPE html><html><head><title>bench</title></head><body>\n"
        "<img src=\"/img/a.png\" width=\"64\" height=\"64\"><img src=\"/img/b.png\" width=\"64\" height=\"64\">\n";
    // Links 0, 5, 10 and so on say "Apple topic": 25 links give five of them.
    for (int i = 0; i < targets.size(); ++i) {
        html += "<p><a href=\"" + targets.at(i).toUtf8() + "\">" + (i % 5 == 0 ? "Apple topic " : "Topic ")
                + QByteArray::number(i) + "</a></p>\n";
    }
    html += text;
    const QByteArray filler = "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.</p>\n";
    // Filler goes in by whole paragraphs, so the page ends somewhat over the size asked for. When
    // links and text already reach it, none is added and the page is as long as they make it.
    while (html.size() < bytes)
        html += filler;
    return html + "</body></html>";
}

// Reads a number from the query of a target such as "/site3/thread?t=7", where "t" gives 7. A
// missing or unreadable value gives 0.
int QueryValue(const QString &target, const char *name)
{
    return QUrlQuery(QUrl(target).query()).queryItemValue(QString::fromLatin1(name)).toInt();
}

// Both addresses are the ones PageWithLinks names in each page. The body is 8 KiB of one repeated
// byte: it costs a transfer but does not decode as a picture.
void ServeImages(FixtureServer &server)
{
    FixtureServer::Response image;
    image.contentType = "image/png";
    image.body = QByteArray(8 * 1024, '\x7f');
    server.Set(QStringLiteral("/img/a.png"), image);
    server.Set(QStringLiteral("/img/b.png"), image);
}

} // namespace

SiteTable AddBenchSites(FixtureServer &server, const BenchShape &shape)
{
    ServeImages(server);
    SiteTable table;
    // Sites count from 1, as the table's rows do, and stop at the rows there are. The forums come
    // first: with 15 sites and 5 forums, sites 1 to 5 are forums and 6 to 15 plain.
    for (int s = 1; s <= shape.sites && s <= SiteRowCount; ++s) {
        const bool forum = s <= shape.forums;
        const QString site = QStringLiteral("/site%1").arg(s);
        QStringList targets;
        const int links = forum ? shape.threadsPerForum : shape.linksPerPage;
        for (int t = 0; t < links; ++t)
            targets << QStringLiteral("%1/thread?t=%2").arg(site).arg(t);
        server.Page(site, PageWithLinks(targets, shape.pageBytes));
        FixtureServer::Response thread;
        // The generator runs on later requests, after this function has returned, so it holds
        // copies of the site's path and the shape. Asked for t=7, it links the posts t=7&p=0,
        // t=7&p=1 and onwards.
        thread.generate = [site, shape](const QString &target) {
            const int t = QueryValue(target, "t");
            QStringList posts;
            for (int p = 0; p < shape.linksPerPage; ++p)
                posts << QStringLiteral("%1/post?t=%2&p=%3").arg(site).arg(t).arg(p);
            return PageWithLinks(posts, shape.pageBytes);
        };
        server.Set(site + QStringLiteral("/thread"), thread);
        table.Row(s).address = server.Address(site);
        table.Row(s).search = true;
        table.Row(s).forum = forum;
    }
    return table;
}

// Builds three levels: the start page, its threads and their pages. The default shape gives 30
// threads of 25 pages, 750 in all at the lowest level.
QString AddDeepBenchForum(FixtureServer &server, const BenchShape &shape)
{
    ServeImages(server);
    QStringList threads;
    for (int t = 0; t < shape.threadsPerForum; ++t)
        threads << QStringLiteral("/deep/thread?t=%1").arg(t);
    server.Page(QStringLiteral("/deep"), PageWithLinks(threads, shape.pageBytes));

    FixtureServer::Response thread;
    thread.generate = [shape](const QString &target) {
        const int t = QueryValue(target, "t");
        QStringList pages;
        for (int p = 0; p < shape.linksPerPage; ++p)
            pages << QStringLiteral("/deep/page?t=%1&p=%2").arg(t).arg(p);
        return PageWithLinks(pages, shape.pageBytes);
    };
    server.Set(QStringLiteral("/deep/thread"), thread);

    FixtureServer::Response page;
    page.generate = [shape](const QString &target) {
        // Every third page speaks of apples as a word of its own.
        const bool apple = (QueryValue(target, "t") + QueryValue(target, "p")) % 3 == 0;
        // Thread 1, page 2 adds up to 3 and gets the apple; thread 1, page 3 adds up to 4 and does
        // not. The other text holds "apples" only inside "Pineapples", so a search for part of a
        // word would find it and one for whole words would not. These pages have no links, hence
        // no "Apple topic" either.
        return PageWithLinks({}, shape.pageBytes, apple ? "<p>An apple a day.</p>" : "<p>Pineapples only.</p>");
    };
    server.Set(QStringLiteral("/deep/page"), page);
    return server.Address(QStringLiteral("/deep"));
}

QByteArray ForumProse(int seed, int bytes, int kinds)
{
    static const char *const sentences[] = {
        "I tried the method from last season and the results were mixed at best. ",
        "The soil here is heavy clay, so drainage matters more than anything else. ",
        "Has anybody compared the two rootstocks side by side over several years? ",
        "We had a late frost that took most of the blossom on the south side. ",
        "Mulching with wood chips kept the weeds down and the moisture in. ",
        "The nursery said to wait until the buds swell before doing anything. ",
        "Thanks for the detailed answer, that clears up most of my questions. ",
        "Photos attached below show the bark damage after the storm last week. ",
        "In my experience a light summer prune controls vigour better than winter cuts. ",
        "The local growers club meets on the first Saturday of every month. ",
        "A sheltered wall facing south gave the earliest crop I have ever had. ",
    };
    // Keeps the divisor below at 1 or more and within the table: 0 becomes 1, and 50 becomes 11.
    kinds = std::clamp(kinds, 1, int(std::size(sentences)));
    QByteArray text;
    // Seed 4 with 3 kinds starts at index 1, then takes 2, 0, 1. The seed must not be negative, as
    // the remainder would be too. Sentences go in whole, so the text may run past the size.
    for (int i = seed; text.size() < bytes; ++i)
        text += sentences[i % kinds];
    return text;
}

const char *ForumUserName(int n, int kinds)
{
    static const char *const names[] = {"grafter",  "mulchmaster", "orchardist", "budwood",
                                        "scionfan", "cordon",      "espalier"};
    // Number 9 of 7 kinds gives index 2, "orchardist". The number must not be negative; the name
    // is static and not the caller's to free.
    return names[n % std::clamp(kinds, 1, int(std::size(names)))];
}

} // namespace quorlin
