// Runs the real quick or deep search on generated sites served on 127.0.0.1, one page at a time
// and with the page pool, checks that both give the same results, and prints what each cost.
//
//   search_bench [--search quick|deep] [--delay MS] [--pool N] [--sites N] [--forums N]
//                [--threads N] [--links N]

#include "bench/bench_sites.h"
#include "bench/measured_search.h"
#include "search/pool_limits.h"
#include "search/webengine_setup.h"
#include "tests/support/fixture_server.h"
#include "tests/support/recording_view.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace quorlin;

namespace {

// What one run asked of the server and what it cost. Filled by position in RunOnce, so a field
// added or moved here has to be added or moved there too.
struct Figures
{
    qsizetype pages = 0;
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
    RecordingView view;
};

QCommandLineOption Option(const char *name, const char *help, const char *fallback)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("value"),
                              QString::fromLatin1(fallback));
}

// Counts from the server's own log what was asked for, repeats included: a page loaded twice
// counts as two. Requests under /img/ are left out as well.
qsizetype PagesRequested(const FixtureServer &server)
{
    // Chromium also asks each host for its icon once; that is no page.
    return std::count_if(server.Requests().cbegin(), server.Requests().cend(), [](const QString &target) {
        return target != QLatin1String("/favicon.ico") && !target.startsWith(QLatin1String("/img/"));
    });
}

Figures RunOnce(FixtureServer &server, int poolPages, bool deep, const SiteTable &table, const QString &deepSite)
{
    // The log still holds the run before. Without this the pooled run would count the pages of the
    // single run as its own.
    server.ClearRequests();
    MeasuredSearch measured = MeasureSearch(poolPages, deep, table, deepSite);
    Figures figures{PagesRequested(server), measured.wall, measured.cpu, measured.peakMiB, std::move(measured.view)};
    return figures;
}

void Print(const char *label, const Figures &figures)
{
    std::printf("%-16s pages %5lld   results %5lld   wall %7.2f s   cpu %7.2f s   peak memory %5.0f MiB\n", label,
                static_cast<long long>(figures.pages), static_cast<long long>(figures.view.results.size()),
                figures.wall, figures.cpu, figures.peakMiB);
}

} // namespace

int main(int argc, char *argv[])
{
    // This and the platform variable come before the application object, because QGuiApplication
    // chooses its platform while it is constructed. A platform already set in the environment is
    // kept.
    PrepareWebEngine();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const auto kind = Option("search", "quick or deep.", "quick");
    const auto delay = Option("delay", "Delay per response in ms.", "0");
    const auto poolOption = Option("pool", "Pages of the pool to compare with one page at a time.", "6");
    const auto sites = Option("sites", "Quick search: sites (at most 15).", "15");
    const auto forums = Option("forums", "Quick search: Type 2 forums among them.", "5");
    const auto threads = Option("threads", "Thread pages per forum.", "30");
    const auto links = Option("links", "Links per page.", "25");
    parser.addOptions({kind, delay, poolOption, sites, forums, threads, links});
    parser.process(app);

    BenchShape shape;
    shape.sites = parser.value(sites).toInt();
    shape.forums = parser.value(forums).toInt();
    shape.threadsPerForum = parser.value(threads).toInt();
    shape.linksPerPage = parser.value(links).toInt();
    const bool deep = parser.value(kind) == QLatin1String("deep");
    // At least two pages, since a pool of one would compare one page at a time with itself. Text
    // that is no number reads as 0 and so also gives 2.
    const int poolPages = std::max(2, parser.value(poolOption).toInt());

    FixtureServer server;
    if (!server.Listen()) {
        std::fputs("cannot listen on 127.0.0.1\n", stderr);
        return 1;
    }
    // The delay and the sites are set by plain calls while the server still belongs to this
    // thread. After the move below they would have to be passed to its thread.
    server.SetDelay(parser.value(delay).toInt());
    const SiteTable table = deep ? SiteTable{} : AddBenchSites(server, shape);
    const QString deepSite = deep ? AddDeepBenchForum(server, shape) : QString();
    // The sites answer from a thread of their own, not from the event loop the browsers share.
    QThread serverThread;
    server.moveToThread(&serverThread);
    serverThread.start();

    if (deep)
        std::printf("deep search: a forum of %d threads with %d links each, %d ms per response\n",
                    shape.threadsPerForum, shape.linksPerPage, parser.value(delay).toInt());
    else
        std::printf("quick search: %d sites (%d Type 2 forums of %d threads), %d ms per response\n", shape.sites,
                    shape.forums, shape.threadsPerForum, parser.value(delay).toInt());
    std::fflush(stdout);

    // The single run comes first and is the baseline. Both runs use the same server, table and
    // delay.
    const Figures single = RunOnce(server, 1, deep, table, deepSite);
    Print("one page", single);
    std::fflush(stdout);
    const Figures pooled = RunOnce(server, poolPages, deep, table, deepSite);
    Print(qPrintable(QStringLiteral("pool of %1").arg(poolPages)), pooled);

    const bool same = single.view.results == pooled.view.results && single.view.statuses == pooled.view.statuses;
    std::printf("same results and status texts: %s\n", same ? "yes" : "NO");
    // The speed-up is single over pooled, the other two are pooled over single. With 12 s and 3 s
    // of wall it prints 4.00x, and a cpu figure above 1 means the pool used more. The small
    // minimum keeps a zero from being a divisor.
    std::printf("speed-up %.2fx   cpu %.2fx   memory %.2fx\n", single.wall / std::max(pooled.wall, 0.001),
                pooled.cpu / std::max(single.cpu, 0.001), pooled.peakMiB / std::max(single.peakMiB, 0.001));
    // The time the delays alone take when the host's load slots stay full. With 40 pages, 100 ms
    // and 4 loads per host that is 40 x 0.1 / 4 = 1.00 s, to be held against the pool's wall.
    if (deep)
        std::printf("pages x delay / 4 = %.2f s\n",
                    double(pooled.pages) * parser.value(delay).toInt() / 1000.0 / PoolLimits::LoadsPerHost);
    // An object can be moved only from the thread it lives in, so the server's thread hands it
    // back itself. This needs that thread's event loop, so it comes before quit; after it the
    // blocking call would wait forever.
    QMetaObject::invokeMethod(
        &server, [&server] { server.moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    // A script can tell by the exit code whether the two runs agreed. Cost has no influence on it.
    return same ? 0 : 1;
}
