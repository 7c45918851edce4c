// Runs the real quick or deep search on generated sites served on 127.0.0.1 and prints what it
// cost.
//
//   search_bench [--search quick|deep] [--delay MS] [--sites N] [--forums N] [--threads N] [--links N]

#include "app/webengine_setup.h"
#include "bench/bench_sites.h"
#include "bench/process_tree.h"
#include "search/deep_search.h"
#include "search/query.h"
#include "search/quick_search.h"
#include "search/run_control.h"
#include "search/search_view.h"
#include "search/webengine_browser.h"
#include "tests/support/fixture_server.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>

namespace {

struct CountingView final : SearchView
{
    int results = 0;
    void SetStatusText(const QString &) override {}
    void AppendResult(const ResultEntry &) override { ++results; }
};

QCommandLineOption Option(const char *name, const char *help, const char *fallback)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("value"),
                              QString::fromLatin1(fallback));
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const auto kind = Option("search", "quick or deep.", "quick");
    const auto delay = Option("delay", "Delay per response in ms.", "0");
    const auto sites = Option("sites", "Quick search: sites (at most 15).", "15");
    const auto forums = Option("forums", "Quick search: Type 2 forums among them.", "5");
    const auto threads = Option("threads", "Thread pages per forum.", "30");
    const auto links = Option("links", "Links per page.", "25");
    parser.addOptions({kind, delay, sites, forums, threads, links});
    parser.process(app);

    BenchShape shape;
    shape.sites = parser.value(sites).toInt();
    shape.forums = parser.value(forums).toInt();
    shape.threadsPerForum = parser.value(threads).toInt();
    shape.linksPerPage = parser.value(links).toInt();
    const bool deep = parser.value(kind) == QLatin1String("deep");

    FixtureServer server;
    if (!server.Listen()) {
        std::fputs("cannot listen on 127.0.0.1\n", stderr);
        return 1;
    }
    server.SetDelay(parser.value(delay).toInt());
    const SiteTable table = deep ? SiteTable{} : AddBenchSites(server, shape);
    const QString deepSite = deep ? AddDeepBenchForum(server, shape) : QString();

    ProcessTreeMeter meter;
    int results = 0;
    double wall = 0;
    double cpu = 0;
    {
        auto *profile = CreateHiddenBrowserProfile(&app);
        WebEngineBrowser first(profile);
        WebEngineBrowser second(profile);
        RunControl run;
        CountingView view;
        SearchQuery query = SplitKeywords(QStringLiteral("apple"));
        query.Combinator = QStringLiteral("OR");

        meter.StartSampling(250);
        const double cpuBefore = ProcessTreeMeter::CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        if (deep) {
            DeepSearch search(first, run, view);
            search.Run(query, deepSite, true);
        } else {
            QuickSearch search(first, second, run, view);
            search.Run(query, table);
        }
        wall = clock.elapsed() / 1000.0;
        cpu = ProcessTreeMeter::CpuSeconds() - cpuBefore;
        results = view.results;
    }

    if (deep)
        std::printf("deep search: a forum of %d threads with %d links each, %d ms per response\n",
                    shape.threadsPerForum, shape.linksPerPage, parser.value(delay).toInt());
    else
        std::printf("quick search: %d sites (%d Type 2 forums of %d threads), %d ms per response\n", shape.sites,
                    shape.forums, shape.threadsPerForum, parser.value(delay).toInt());
    // Chromium also asks each host for its icon once; that is no page.
    const auto pages = std::count_if(server.Requests().cbegin(), server.Requests().cend(),
                                     [](const QString &target) { return target != QLatin1String("/favicon.ico"); });
    std::printf("pages loaded   %lld\n", static_cast<long long>(pages));
    std::printf("results        %d\n", results);
    std::printf("wall seconds   %.2f\n", wall);
    std::printf("cpu seconds    %.2f (whole process tree)\n", cpu);
    std::printf("peak memory    %.0f MiB (proportional set size of the whole tree)\n", meter.PeakMiB());
    return 0;
}
