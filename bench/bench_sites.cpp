#include "bench/bench_sites.h"

#include "tests/support/fixture_server.h"

namespace {

// A page of about the given size with links to the given addresses; every fifth link says "apple".
QByteArray PageWithLinks(const QStringList &targets, int bytes)
{
    QByteArray html = "<!DOCTYPE html><html><head><title>bench</title></head><body>\n";
    for (int i = 0; i < targets.size(); ++i) {
        html += "<p><a href=\"" + targets.at(i).toUtf8() + "\">" + (i % 5 == 0 ? "Apple topic " : "Topic ")
                + QByteArray::number(i) + "</a></p>\n";
    }
    const QByteArray filler = "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.</p>\n";
    while (html.size() < bytes)
        html += filler;
    return html + "</body></html>";
}

} // namespace

SiteTable AddBenchSites(FixtureServer &server, const BenchShape &shape)
{
    SiteTable table;
    for (int s = 1; s <= shape.sites && s <= SiteRowCount; ++s) {
        const bool forum = s <= shape.forums;
        const QString site = QStringLiteral("/site%1").arg(s);
        QStringList targets;
        const int links = forum ? shape.threadsPerForum : shape.linksPerPage;
        for (int t = 0; t < links; ++t)
            targets << QStringLiteral("%1/thread?t=%2").arg(site).arg(t);
        server.Page(site, PageWithLinks(targets, shape.pageBytes));
        if (forum) {
            for (int t = 0; t < shape.threadsPerForum; ++t) {
                QStringList posts;
                for (int p = 0; p < shape.linksPerPage; ++p)
                    posts << QStringLiteral("%1/post?t=%2&p=%3").arg(site).arg(t).arg(p);
                // Every thread is served by one route; the query tells them apart.
                if (t == 0)
                    server.Page(site + QStringLiteral("/thread"), PageWithLinks(posts, shape.pageBytes));
            }
        }
        table.SiteURL[s] = server.Address(site);
        table.SiteSearch[s] = true;
        table.SiteForum[s] = forum;
    }
    return table;
}

QString AddDeepBenchForum(FixtureServer &server, const BenchShape &shape)
{
    QStringList threads;
    for (int t = 0; t < shape.threadsPerForum; ++t)
        threads << QStringLiteral("/deep/thread?t=%1").arg(t);
    server.Page(QStringLiteral("/deep"), PageWithLinks(threads, shape.pageBytes));
    QStringList pages;
    for (int p = 0; p < shape.linksPerPage; ++p)
        pages << QStringLiteral("/deep/page?p=%1").arg(p);
    // One route serves every thread and every page; their queries tell them apart.
    server.Page(QStringLiteral("/deep/thread"), PageWithLinks(pages, shape.pageBytes));
    server.Page(QStringLiteral("/deep/page"), PageWithLinks({}, shape.pageBytes / 2) + "<p>An apple a day.</p>");
    return server.Address(QStringLiteral("/deep"));
}
