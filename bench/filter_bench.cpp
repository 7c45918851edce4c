// Parses the installed filter lists and matches generated requests against them: prints the parse
// time, the rule counts, the time per request and the memory the lists take.
#include "common/process_stats.h"
#include "filters/filter_loading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <ctime>

#include <unistd.h>

using namespace quorlin;

namespace {

double ResidentMiB()
{
    return double(ResidentMemory(getpid())) / (1024 * 1024);
}

struct Request
{
    QUrl url;
    QUrl page;
    ResourceKind kind;
};

// A mix as a forum page makes: ad and tracker hosts, CDN assets, and the forum's own pages.
QList<Request> Requests(int count)
{
    const QStringList adHosts = {
        QStringLiteral("ib.adnxs.com/ut/v3/prebid?auction=%1"),
        QStringLiteral("ads.pubmatic.com/AdServer/js/pwt/%1.js"),
        QStringLiteral("www.google-analytics.com/analytics.js?v=%1"),
        QStringLiteral("sb.scorecardresearch.com/b?c1=%1"),
        QStringLiteral("cdn.taboola.com/libtrc/forum-%1/loader.js"),
        QStringLiteral("static.hotjar.com/c/hotjar-%1.js"),
    };
    const QStringList cdnAssets = {
        QStringLiteral("cdnjs.cloudflare.com/ajax/libs/jquery/3.%1.0/jquery.min.js"),
        QStringLiteral("fonts.gstatic.com/s/roboto/v%1/font.woff2"),
        QStringLiteral("cdn.jsdelivr.net/npm/bootstrap@5.%1/dist/css/bootstrap.min.css"),
        QStringLiteral("i.imgur.com/a%1b.png"),
    };
    const QStringList forumPaths = {
        QStringLiteral("forum-%2.example.org/viewtopic.php?t=%1&start=20"),
        QStringLiteral("forum-%2.example.org/threads/some-thread-title.%1/page-3"),
        QStringLiteral("forum-%2.example.org/styles/prosilver/theme/images/icon_%1.gif"),
        QStringLiteral("forum-%2.example.org/assets/javascript/core.js?assets_version=%1"),
    };
    const ResourceKind kinds[] = {ResourceKind::Script, ResourceKind::Image, ResourceKind::XmlHttpRequest,
                                  ResourceKind::Stylesheet, ResourceKind::Subdocument};
    // The fixed seed gives the same requests in every run, so timings and blocked counts can be
    // compared. An added or moved draw changes the requests that come after it.
    QRandomGenerator random(42);
    QList<Request> requests;
    requests.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int forum = int(random.bounded(50));
        // The forum's own addresses below take the same forum number, so those requests go to the
        // host of the page that makes them.
        const QUrl page(QStringLiteral("https://forum-%1.example.org/viewforum.php?f=2").arg(forum));
        const int pick = int(random.bounded(10));
        const QString n = QString::number(random.bounded(1000));
        QString address;
        // Of the values 0 to 9, three give an ad host, three a CDN asset and four a forum page:
        // the 30, 30 and 40% that main prints.
        if (pick < 3)
            address = adHosts[random.bounded(adHosts.size())].arg(n);
        else if (pick < 6)
            address = cdnAssets[random.bounded(cdnAssets.size())].arg(n);
        else
            address = forumPaths[random.bounded(forumPaths.size())].arg(n).arg(forum);
        // The kind is drawn apart from the address, so an image's address may be asked for as a
        // script. The bound 5 is the length of kinds and must change with it.
        requests.append({QUrl(QStringLiteral("https://") + address), page, kinds[random.bounded(5)]});
    }
    return requests;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : DefaultFilterFolder();
    const int count = 100000;
    // Built before the first memory reading, so that the requests do not count as memory of the
    // lists.
    const QList<Request> requests = Requests(count);

    const double before = ResidentMiB();
    // CPU time beside wall time: on a busy machine the wall clock counts other processes' turns too.
    const std::clock_t parseCpu = std::clock();
    QElapsedTimer parse;
    parse.start();
    // Stays alive to the end of main, so the second memory reading includes the lists and the
    // matching below can use them.
    const LoadedFilters loaded = LoadFilterLists(folder);
    const double parseMs = parse.nsecsElapsed() / 1e6;
    const double parseCpuMs = double(std::clock() - parseCpu) * 1000 / CLOCKS_PER_SEC;
    // Read after both parse times are taken, so that the reading itself is not part of them.
    const double after = ResidentMiB();
    out << loaded.Status() << "\n";
    out << "parse (read and index both lists): " << QString::number(parseMs, 'f', 1) << " ms wall, "
        << QString::number(parseCpuMs, 'f', 1) << " ms CPU\n";
    out << "rules checked for every request (no host, no token): " << loaded.list->UnindexedRules() << "\n";
    out << "resident memory: " << QString::number(before, 'f', 1) << " MiB before, " << QString::number(after, 'f', 1)
        << " MiB after (" << QString::number(after - before, 'f', 1) << " MiB for the lists)\n";
    // Puts the parse figures out before the matching starts.
    out.flush();

    int blocked = 0;
    const std::clock_t matchCpu = std::clock();
    QElapsedTimer match;
    match.start();
    // Adding up the results gives the blocked count and also puts every result to use, so the
    // matching cannot be dropped as dead work. The loop's own small cost is part of the figure.
    for (const Request &r : requests)
        blocked += loaded.list->Match(r.url, r.page, r.kind).blocked;
    const double ns = double(match.nsecsElapsed()) / count;
    // Turns clock ticks into nanoseconds. With the POSIX value of 1000000 ticks a second, one tick
    // is 1000 ns, or 0.01 ns for each of the 100000 requests.
    const double cpuNs = double(std::clock() - matchCpu) * 1e9 / CLOCKS_PER_SEC / count;
    out << "matched " << count << " requests (30% ad and tracker hosts, 30% CDN, 40% forum pages): " << blocked
        << " blocked, " << QString::number(ns, 'f', 0) << " ns wall, " << QString::number(cpuNs, 'f', 0)
        << " ns CPU per request\n";
    // The figures are printed either way; the exit status of 1 tells a calling script that no list
    // was loaded.
    return loaded.loaded.isEmpty() ? 1 : 0;
}
