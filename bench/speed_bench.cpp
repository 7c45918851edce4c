// Runs the real quick and deep searches on generated fixtures served on 127.0.0.1 (plain pages,
// and heavy pages shaped like real forum pages, with other hosts that answer slowly or never), one
// page at a time, with the page pool, and as a plain HTTP client that fetches the same documents
// the pool did within the same bounds (the floor). Prints what each cost and how far the pool is
// from the floor; exits non-zero when the pool's results or status texts differ from one page at
// a time.
//
// The forum fixture is the heavy one with its third parties under names the ad and tracker lists
// block. It runs each search with blocking off and on, twice on one kept profile, beside the
// document floor and a browser floor (documents, then the stylesheets and scripts the list lets
// through, cached as their headers say), and tells whether blocking changed the results beyond
// those the ads made.
//
// With --cache-runs it runs the pool instead off the record, then twice on one profile kept in a
// new temporary folder (first with an empty disk cache, then with what the first run left), and
// prints the requests and bytes all hosts served; it exits non-zero when the kept runs' results or
// status texts differ from the off-the-record run's.
//
// The documents fixture is fifteen boards made by one server under fifteen host names (615 pages
// of 50-100 KB, with a stylesheet, jQuery and a script each, every answer with an ETag and a
// Last-Modified). On it, and on any fixture with --reader listing auto, each reader runs the search
// as the session does, on a profile and a history kept from run to run: twice, and on the boards a
// third time after a tenth of the threads changed. Each run prints its wall and CPU (the fixture
// servers' threads left out), CPU per page, peak memory, what the document reader and the browser
// read, and where the CPU went; it exits non-zero when a run of the document reader lists other
// results than the browser's run. The documents fixture needs Debian's libjs-jquery (exit 2
// without it).
//
//   speed_bench [--fixture plain|heavy|forum|documents|both|all] [--search quick|deep|both]
//               [--delay 0,100] [--pool N] [--cache-runs] [--blocking off,on] [--reader browser,auto]

#include "bench/bench_sites.h"
#include "bench/browser_floor.h"
#include "bench/document_boards.h"
#include "bench/floor_client.h"
#include "bench/forum_sites.h"
#include "bench/heavy_sites.h"
#include "bench/measured_search.h"
#include "bench/process_tree.h"
#include "bench/reading_search.h"
#include "engine/kept_documents.h"
#include "filters/filter_loading.h"
#include "history/history_thread.h"
#include "search/pool_limits.h"
#include "search/profile_folders.h"
#include "search/webengine_setup.h"
#include "tests/support/fixture_server.h"
#include "tests/support/recording_view.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace quorlin;

namespace {

// The plain fixture, smaller than search_bench's default so that the whole run stays short.
BenchShape PlainShape()
{
    BenchShape shape;
    shape.sites = 15;
    shape.forums = 3;
    shape.threadsPerForum = 10;
    shape.linksPerPage = 10;
    return shape;
}

// A site with the hosts and start points that a run needs. The pointers are not owned: the servers
// and boards live in main, and a copy of a Fixture refers to the same ones.
struct Fixture
{
    const char *name = "";
    // Picks the blocking runs in main, unless readers are compared, and the names that
    // PrintOtherHosts gives the other hosts.
    bool forum = false;
    FixtureServer *site = nullptr;
    SiteTable table;
    QString deepStart;
    QList<FixtureServer *> others;    // the other hosts its pages load from
    // Null on the other fixtures. When set, main takes the reader comparison whatever --reader
    // says, and that comparison does a third run.
    DocumentBoards *boards = nullptr; // the boards the site serves under host names of their own
    // Known before the servers move to their threads.
    QUrl origin;
    // In the order of others, so that one index finds both a host's counts and its port.
    QList<quint16> otherPorts;
};

// Holds a search as well as a floor. A floor has no search behind it, so its view stays empty and
// kept stays false, and the row printers are told to show a dash for its results.
struct Figures
{
    // Requests for documents with repeats, while distinct counts each document once. The gap
    // between the two is what was loaded again.
    qsizetype pages = 0;
    qsizetype distinct = 0;
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
    qsizetype requests = 0;      // to all hosts
    qsizetype otherRequests = 0; // to the other hosts alone
    qint64 bytes = 0;            // served by all hosts
    bool kept = false;
    RecordingView view;
    QStringList documents;                // the distinct documents requested, as targets
    // In the order of Fixture::others, because Tally appends one entry per host as it walks that
    // list.
    QList<QMap<QString, int>> otherHosts; // requests by kind, per other host
};

// A request for one of the site's documents: not a script, stylesheet, image or icon.
bool IsDocument(const QString &target)
{
    // The path alone is tested, so a query does not hide a script: /static/a.js?v=3 is still seen
    // as lying under /static/.
    const QString path = QUrl(target).path();
    return !path.startsWith(QLatin1String("/static/")) && !path.startsWith(QLatin1String("/img/"))
           && path != QLatin1String("/favicon.ico");
}

// Goes through the site's log in the order of arrival. Requests for /a, /b and /a give 3 pages, 2
// distinct and the list /a, /b. The floors later fetch that list in the same order. It adds to
// what figures holds, so it expects fresh ones.
void CountDocuments(const FixtureServer &site, Figures &figures)
{
    QSet<QString> seen;
    for (const QString &target : site.Requests()) {
        if (!IsDocument(target))
            continue;
        ++figures.pages;
        // The part after # names a place within a document, so /a#p2 and /a are one document.
        const QString document = target.section(QLatin1Char('#'), 0, 0);
        if (!seen.contains(document)) {
            seen.insert(document);
            figures.documents << document;
        }
    }
    figures.distinct = figures.documents.size();
}

// Goes before each measured run, since Tally counts whatever the logs hold. A host left out here
// would carry its requests over into the next run's figures.
void ClearRequests(const Fixture &fixture)
{
    fixture.site->ClearRequests();
    for (FixtureServer *other : fixture.others)
        other->ClearRequests();
}

// A zero or tiny whole is raised to 1e-9, so the result is a very large number instead of a
// division by zero. Ratio(3, 2) is 1.5.
double Ratio(double part, double whole)
{
    return part / std::max(whole, 1e-9);
}

// Counts what every host of the fixture served since ClearRequests.
void Tally(const Fixture &fixture, Figures &figures)
{
    CountDocuments(*fixture.site, figures);
    figures.requests = fixture.site->Requests().size();
    figures.bytes = fixture.site->BytesSent();
    for (const FixtureServer *other : fixture.others) {
        // The kinds and the total are both taken from this one list, so that they agree with each
        // other.
        const QStringList targets = other->Requests();
        figures.otherHosts << RequestKinds(targets);
        figures.otherRequests += targets.size();
        figures.bytes += other->BytesSent();
    }
    // Added last, when the other hosts have been summed: 120 requests to the site and 30 to the
    // others make 150. PrintCacheRow subtracts again to show the site's share.
    figures.requests += figures.otherRequests;
}

// Clears the logs, runs the search and then tallies, in that order, so the counts belong to this
// run alone. With the default arguments it runs off the record and without blocking.
Figures RunSearch(const Fixture &fixture, bool deep, int poolPages, const ProfileFolders &folders = {},
                  std::shared_ptr<const FilterList> blocking = {})
{
    ClearRequests(fixture);
    MeasuredSearch measured =
        MeasureSearch(poolPages, deep, fixture.table, fixture.deepStart, folders, std::move(blocking));
    Figures figures;
    figures.wall = measured.wall;
    figures.cpu = measured.cpu;
    figures.peakMiB = measured.peakMiB;
    figures.kept = measured.kept;
    figures.view = std::move(measured.view);
    Tally(fixture, figures);
    return figures;
}

// The figures of one floor fetching the documents: `fetch` fetches them and returns how many
// requests failed.
Figures MeasureFloor(const Fixture &fixture, const QStringList &documents, const char *name,
                     const std::function<int(const QList<QUrl> &)> &fetch)
{
    Figures figures;
    ClearRequests(fixture);
    QList<QUrl> urls;
    // The log holds targets without a host, such as /a. Resolving them against the site's origin
    // gives the full addresses that a client needs.
    for (const QString &target : documents)
        urls << fixture.origin.resolved(QUrl(target));
    // The addresses are built and the sampling is started before the clock, so neither adds to the
    // wall time of the fetch.
    ProcessTreeMeter meter;
    meter.StartSampling(250);
    // CPU is a running total that already holds the searches done before, so the cost of the fetch
    // is the difference between this reading and the one after it.
    const double cpuBefore = meter.CpuSecondsBesidesSampling();
    QElapsedTimer clock;
    clock.start();
    const int failed = fetch(urls);
    figures.wall = clock.elapsed() / 1000.0;
    figures.cpu = meter.CpuSecondsBesidesSampling() - cpuBefore;
    figures.peakMiB = meter.PeakMiB();
    // A failure is told but does not change the exit code. It matters when reading the row,
    // because a floor that missed documents did less work than the search it is compared with.
    if (failed > 0)
        std::printf("  %s: %d requests failed\n", name, failed);
    Tally(fixture, figures);
    return figures;
}

Figures RunFloor(const Fixture &fixture, const QStringList &documents)
{
    // The client is made before MeasureFloor starts its meter, so making it is not part of the
    // cost. Each call has a client of its own.
    FloorClient client;
    return MeasureFloor(fixture, documents, "floor",
                        [&client](const QList<QUrl> &urls) { return client.FetchAll(urls).failed; });
}

Figures RunBrowserFloor(const Fixture &fixture, const QStringList &documents, const QString &cacheFolder,
                        std::shared_ptr<const FilterList> blocking)
{
    // What the disk cache holds lies in the folder the caller names and not in this object. A
    // second call with the same folder therefore starts from what the first one stored.
    BrowserFloor client(cacheFolder, std::move(blocking));
    return MeasureFloor(fixture, documents, "browser floor",
                        [&client](const QList<QUrl> &urls) { return client.FetchAll(urls).failed; });
}

void PrintBlockingHeader()
{
    // The widths are those of PrintBlockingRow. A column changed in one has to be changed in the
    // other, or the table no longer lines up.
    std::printf("%-7s %-6s %6s  %-8s %-4s %-13s %6s %9s %9s %8s %8s %12s %9s %8s\n", "fixture", "search", "delay",
                "blocking", "run", "mode", "pages", "requests", "KiB", "wall s", "cpu s", "cpu ms/page", "peak MiB",
                "results");
}

// A floor shows a dash for its results, since a zero would look like a search that found nothing.
// CPU per page divides by at least one page: 1.5 s over 60 pages prints 25.0 ms, and a run without
// pages prints its whole CPU.
void PrintBlockingRow(const Fixture &fixture, bool deep, int delay, bool blocking, const char *run, const char *mode,
                      const Figures &figures, bool floor)
{
    const QByteArray results = floor ? QByteArray("-") : QByteArray::number(figures.view.results.size());
    std::printf(
        "%-7s %-6s %6d  %-8s %-4s %-13s %6lld %9lld %9.0f %8.2f %8.2f %12.1f %9.0f %8s\n", fixture.name,
        deep ? "deep" : "quick", delay, blocking ? "on" : "off", run, mode, static_cast<long long>(figures.pages),
        static_cast<long long>(figures.requests), double(figures.bytes) / 1024.0, figures.wall, figures.cpu,
        figures.cpu * 1000.0 / double(std::max<qsizetype>(figures.pages, 1)), figures.peakMiB, results.constData());
    // A run can take long, so its row is pushed out at once instead of waiting in the buffer when
    // the output goes to a file or pipe.
    std::fflush(stdout);
}

// The runs of one blocking mode that are compared later. When no temporary folder could be made it
// comes back with all figures at zero and no row printed.
struct BlockingRun
{
    Figures first;
    Figures second;
    Figures browserFloor; // its first run
};

// The pool twice on one kept profile, the document floor, and the browser floor twice on one
// disk cache, all with blocking on or off.
BlockingRun RunWithBlocking(const Fixture &fixture, bool deep, int delay, int poolPages, bool on,
                            const std::shared_ptr<const FilterList> &list)
{
    BlockingRun result;
    // The folder is removed at the end of this call, so each mode begins with an empty profile and
    // the second mode gains nothing from the cache of the first.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fputs("cannot make a temporary folder\n", stderr);
        return result;
    }
    const ProfileFolders folders{folder.filePath(QStringLiteral("storage")), folder.filePath(QStringLiteral("cache"))};
    // A null list means no blocking. The steps below are the same either way, so the rows for off
    // and on can be read against each other.
    const std::shared_ptr<const FilterList> blocking = on ? list : nullptr;
    result.first = RunSearch(fixture, deep, poolPages, folders, blocking);
    PrintBlockingRow(fixture, deep, delay, on, "1st", "pool", result.first, false);
    result.second = RunSearch(fixture, deep, poolPages, folders, blocking);
    PrintBlockingRow(fixture, deep, delay, on, "2nd", "pool", result.second, false);
    if (!result.first.kept || !result.second.kept)
        std::printf(
            "    the profile was NOT kept (another process holds its folder): these runs were off the record\n");
    // The floors fetch what the first pool run asked for. The document floor takes no list itself,
    // so blocking affects it just through which documents that run requested.
    const Figures documentFloor = RunFloor(fixture, result.first.documents);
    PrintBlockingRow(fixture, deep, delay, on, "-", "doc floor", documentFloor, true);
    // Apart from the pool's cache folder, so that the first browser floor starts with nothing
    // stored and the second with what the first one left.
    const QString floorCache = folder.filePath(QStringLiteral("floor-cache"));
    result.browserFloor = RunBrowserFloor(fixture, result.first.documents, floorCache, blocking);
    PrintBlockingRow(fixture, deep, delay, on, "1st", "browser floor", result.browserFloor, true);
    const Figures again = RunBrowserFloor(fixture, result.first.documents, floorCache, blocking);
    PrintBlockingRow(fixture, deep, delay, on, "2nd", "browser floor", again, true);
    // Each pool run is held against the floor in the same state: the first pair began with empty
    // caches, the second with filled ones. Crossing them would mix the gain of the cache into the
    // ratio.
    std::printf("    pool/browser floor wall: 1st %.2fx, 2nd %.2fx\n",
                Ratio(result.first.wall, result.browserFloor.wall), Ratio(result.second.wall, again.wall));
    return result;
}

// The results apart from those the ads made.
QList<ResultEntry> WithoutAdMade(const QList<ResultEntry> &results, qsizetype &adMade)
{
    // The order of the remaining entries is kept, so two such lists can be compared directly. Of
    // 40 results with 3 made by ads, 37 are returned and adMade becomes 3, whatever it held
    // before.
    QList<ResultEntry> kept;
    adMade = 0;
    for (const ResultEntry &entry : results) {
        if (IsAdMade(entry.address))
            ++adMade;
        else
            kept << entry;
    }
    return kept;
}

void PrintHeader()
{
    std::printf("%-7s %-6s %6s  %-9s %6s %9s %9s %8s %12s %9s %8s\n", "fixture", "search", "delay", "mode", "pages",
                "distinct", "wall s", "cpu s", "cpu ms/page", "peak MiB", "results");
}

// Serves the single run, the pool and the floor of the plain and heavy fixtures. Pages and
// distinct stand side by side to show repeated loads, and CPU per page is taken over the pages
// with repeats.
void PrintRow(const char *fixture, bool deep, int delay, const char *mode, const Figures &figures, bool floor)
{
    const QByteArray results = floor ? QByteArray("-") : QByteArray::number(figures.view.results.size());
    std::printf("%-7s %-6s %6d  %-9s %6lld %9lld %9.2f %8.2f %12.1f %9.0f %8s\n", fixture, deep ? "deep" : "quick",
                delay, mode, static_cast<long long>(figures.pages), static_cast<long long>(figures.distinct),
                figures.wall, figures.cpu, figures.cpu * 1000.0 / double(std::max<qsizetype>(figures.pages, 1)),
                figures.peakMiB, results.constData());
    std::fflush(stdout);
}

void PrintCacheHeader()
{
    std::printf("%-7s %-6s %6s  %-10s %6s %9s %7s %7s %10s %8s %8s %8s\n", "fixture", "search", "delay", "profile",
                "pages", "requests", "site", "others", "KiB served", "wall s", "cpu s", "results");
}

// The requests column covers all hosts and is then split in two: with 500 in all and 380 to other
// hosts, the site column shows 120.
void PrintCacheRow(const char *fixture, bool deep, int delay, const char *profile, const Figures &figures)
{
    std::printf(
        "%-7s %-6s %6d  %-10s %6lld %9lld %7lld %7lld %10.0f %8.2f %8.2f %8lld\n", fixture, deep ? "deep" : "quick",
        delay, profile, static_cast<long long>(figures.pages), static_cast<long long>(figures.requests),
        static_cast<long long>(figures.requests - figures.otherRequests), static_cast<long long>(figures.otherRequests),
        double(figures.bytes) / 1024.0, figures.wall, figures.cpu, static_cast<long long>(figures.view.results.size()));
    std::fflush(stdout);
}

// Prints one line with the requests each other host got in a run, or nothing for a fixture without
// other hosts. Hosts that ads or frames load from differ in load between modes, which the totals
// of the row do not show.
void PrintOtherHosts(const Fixture &fixture, const char *mode, const Figures &figures)
{
    if (fixture.others.isEmpty())
        return;
    static const char *const hostNames[] = {"content host", "ads host"};
    QByteArray line = QByteArray("    other hosts, ") + mode + ":";
    if (fixture.forum) {
        // Requests alone: these hosts' paths are not the heavy fixture's.
        static const char *const forumNames[] = {"CDN", "ad host", "tag manager", "ad library", "analytics", "social"};
        // The names go by position, so they hold as long as main passes the forum's other hosts to
        // MakeFixture in this order. The bound of 6 is the length of the name list.
        for (qsizetype h = 0; h < figures.otherHosts.size() && h < 6; ++h) {
            int count = 0;
            for (const int n : figures.otherHosts.at(h))
                count += n;
            line += QByteArray(h == 0 ? " " : ", ") + forumNames[h] + " " + QByteArray::number(count);
        }
        std::printf("%s\n", line.constData());
        return;
    }
    // The first two hosts have names and later ones are called just host. The port is added to
    // tell them apart.
    for (qsizetype h = 0; h < figures.otherHosts.size(); ++h) {
        line += QByteArray(h == 0 ? " " : "; ") + (h < 2 ? hostNames[h] : "host") + " :"
                + QByteArray::number(fixture.otherPorts.value(h));
        const QMap<QString, int> &kinds = figures.otherHosts.at(h);
        for (const char *kind : {"frame", "font", "beacon", "script", "stylesheet", "other"}) {
            const int count = kinds.value(QString::fromLatin1(kind));
            // A listed kind with no requests is still shown as 0, because none is a finding too,
            // for example no font fetched on a second run. Only the catch-all other is dropped
            // when it is empty.
            if (count > 0 || qstrcmp(kind, "other") != 0)
                line += QByteArray(" ") + kind + " " + QByteArray::number(count);
        }
    }
    std::printf("%s\n", line.constData());
}

// The pool off the record, then twice on one profile kept in a new temporary folder. Returns
// whether the kept runs showed what the off-the-record run showed.
bool RunCacheComparison(const Fixture &fixture, bool deep, int delay, int poolPages)
{
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fputs("cannot make a temporary folder\n", stderr);
        return false;
    }
    const ProfileFolders folders{folder.filePath(QStringLiteral("storage")), folder.filePath(QStringLiteral("cache"))};
    // Runs without folders, so it neither uses nor fills the profile of the two runs after it. It
    // is the reference for both of them.
    const Figures offRecord = RunSearch(fixture, deep, poolPages);
    PrintCacheRow(fixture.name, deep, delay, "off record", offRecord);
    // This run and the next share the folders, and their order carries the meaning: the first
    // finds them empty, the second finds what the first stored.
    const Figures first = RunSearch(fixture, deep, poolPages, folders);
    PrintCacheRow(fixture.name, deep, delay, "kept 1st", first);
    const Figures second = RunSearch(fixture, deep, poolPages, folders);
    PrintCacheRow(fixture.name, deep, delay, "kept 2nd", second);

    // Compares the results and the status texts with the reference. The same results in another
    // order count as different.
    const auto sameAs = [&offRecord](const Figures &run) {
        return run.view.results == offRecord.view.results && run.view.statuses == offRecord.view.statuses;
    };
    const bool same = sameAs(first) && sameAs(second);
    if (!first.kept || !second.kept)
        std::printf(
            "    the profile was NOT kept (another process holds its folder): these runs were off the record\n");
    // The second kept run over the first, so a figure below 1 is what the stored profile saved:
    // 300 requests and then 60 print 0.20x.
    std::printf("    kept 2nd/1st: requests %.2fx, bytes %.2fx, wall %.2fx, cpu %.2fx   kept results and status "
                "texts equal off the record's: %s\n",
                Ratio(double(second.requests), double(first.requests)),
                Ratio(double(second.bytes), double(first.bytes)), Ratio(second.wall, first.wall),
                Ratio(second.cpu, first.cpu), same ? "yes" : "NO");
    PrintOtherHosts(fixture, "off record", offRecord);
    PrintOtherHosts(fixture, "kept 1st", first);
    PrintOtherHosts(fixture, "kept 2nd", second);
    std::fflush(stdout);
    // A profile that was not kept also counts as failure, even with equal results, since such a
    // run says nothing about the cache.
    return same && first.kept && second.kept;
}

// The server lives in a thread of its own, so the change is made there, and the call returns when
// it is done. The next run thus starts with the new delay. It needs the server's thread running
// and must not be called from that thread, where it would wait for itself.
void SetDelay(FixtureServer &server, int delayMs)
{
    QMetaObject::invokeMethod(
        &server, [&server, delayMs] { server.SetDelay(delayMs); }, Qt::BlockingQueuedConnection);
}

// Reads a list such as "0, 100", with spaces around the numbers allowed and empty parts skipped. A
// part that is no number or is negative makes ok false but still adds an entry, so the caller has
// to look at ok before using the list.
QList<int> ParseDelays(const QString &text, bool &ok)
{
    QList<int> delays;
    ok = true;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int delay = part.trimmed().toInt(&number);
        ok = ok && number && delay >= 0;
        delays << delay;
    }
    // Text such as "," has no parts that could fail, so an empty list has to be refused
    // separately. Otherwise the program would run nothing and report success.
    ok = ok && !delays.isEmpty();
    return delays;
}

// The server has to be listening already, since the origin and the ports are read from it here.
// The caller sets forum and boards afterwards where they apply.
Fixture MakeFixture(const char *name, FixtureServer &site, const SiteTable &table, const QString &deepStart,
                    const QList<FixtureServer *> &others)
{
    Fixture fixture;
    fixture.name = name;
    fixture.site = &site;
    fixture.table = table;
    fixture.deepStart = deepStart;
    fixture.others = others;
    fixture.origin = site.Url(QString());
    for (const FixtureServer *other : others)
        fixture.otherPorts << other->Port();
    return fixture;
}

bool Listen(FixtureServer &server)
{
    if (server.Listen())
        return true;
    std::fputs("cannot listen on 127.0.0.1\n", stderr);
    return false;
}

// Takes just the words off and on, in lower case. Another word is entered as off and makes ok
// false, so the list is to be used only when ok is true.
QList<bool> ParseBlocking(const QString &text, bool &ok)
{
    QList<bool> modes;
    ok = true;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString mode = part.trimmed();
        ok = ok && (mode == QLatin1String("off") || mode == QLatin1String("on"));
        modes << (mode == QLatin1String("on"));
    }
    ok = ok && !modes.isEmpty();
    return modes;
}

// Each reader is kept once, because the runs are filed by reader and a second round would be added
// to the first. "auto,browser,auto" gives browser, then auto.
QList<Reader> ParseReaders(const QString &text, bool &ok)
{
    QList<Reader> readers;
    ok = true;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.trimmed();
        ok = ok && (name == QLatin1String("browser") || name == QLatin1String("auto"));
        const Reader reader = name == QLatin1String("auto") ? Reader::Auto : Reader::Browser;
        if (!readers.contains(reader))
            readers << reader;
    }
    ok = ok && !readers.isEmpty();
    // The browser's runs first: the document reader's are compared with them.
    std::stable_sort(readers.begin(), readers.end(),
                     [](Reader a, Reader b) { return a == Reader::Browser && b != Reader::Browser; });
    return readers;
}

const char *ReaderName(Reader reader)
{
    return reader == Reader::Auto ? "auto" : "browser";
}

// One run with what the boards' server sent during it. On the other fixtures served keeps its
// initial value and the row shows a dash.
struct ReadingRun
{
    MeasuredReading measured;
    BoardsServed served;
};

// The pages the search itself needed, from either source: 500 from documents and 20 in the browser
// are 520. Pages loaded for checks are not counted, so checks raise the CPU per page instead of
// being spread over more pages.
qsizetype SearchPages(const ReadingCounts &counts)
{
    return counts.fromDocuments + counts.inBrowser;
}

// In seconds, so the row multiplies by 1000: 13 s over 520 pages is 0.025 s and prints as 25.0 ms.
// A run that read no page is divided by one.
double CpuPerPage(const MeasuredReading &run)
{
    return run.cpu / double(std::max<qsizetype>(SearchPages(run.counts), 1));
}

void PrintReadingHeader()
{
    std::printf("%-9s %-6s %5s %-8s %-7s %3s %7s %7s %8s %8s %7s %6s %5s %7s %6s %8s %5s %5s %6s %7s %7s %5s\n",
                "fixture", "search", "delay", "blocking", "reader", "run", "wall s", "cpu s", "ms/page", "peak MiB",
                "own MiB", "pages", "docs", "browser", "checks", "compared", "304s", "diffs", "proved", "served",
                "results", "same");
}

// The caller passes the verdict as text: a dash where there is no browser run to compare with,
// else yes or NO.
void PrintReadingRow(const Fixture &fixture, bool deep, int delay, const char *blocking, Reader reader, int run,
                     const ReadingRun &figures, const char *same)
{
    const MeasuredReading &m = figures.measured;
    const ReadingCounts &c = m.counts;
    // Documents sent whole before the slash, those answered as not modified after it. A run that
    // could reuse its kept reads moves the count from the first to the second.
    const QByteArray served = fixture.boards ? QByteArray::number(figures.served.documents) + "/"
                                                   + QByteArray::number(figures.served.documentsNotModified)
                                             : QByteArray("-");
    std::printf(
        "%-9s %-6s %5d %-8s %-7s %3d %7.2f %7.2f %8.1f %8.0f %7.0f %6lld %5d %7d %6d %8d %5d %5d %6d %7s %7lld %5s\n",
        fixture.name, deep ? "deep" : "quick", delay, blocking, ReaderName(reader), run, m.wall, m.cpu,
        CpuPerPage(m) * 1000.0, m.peakMiB, m.peakPrivateMiB, static_cast<long long>(SearchPages(c)), c.fromDocuments,
        c.inBrowser, c.browserChecks, c.documentComparisons, c.notModified, c.differences, m.provedSites,
        served.constData(), static_cast<long long>(m.view.results.size()), same);
    // The browser's seconds go to its pages for the search and to its checks by how many of each it
    // read: they load the same pages in the same pool.
    const CpuShares &s = m.shares;
    // An estimate, hence the ~ in the output. With 8 s of browser CPU, 30 search pages and 10
    // checks, the checks get 8 x 10 / 40 = 2 s and the search pages 6 s. If the browser read no
    // page, there is no division and its CPU is put under search pages.
    const double browserPages = double(c.inBrowser + c.browserChecks);
    const double checks = browserPages > 0 ? s.Browser() * c.browserChecks / browserPages : 0;
    const double searchPages = std::max(0.0, s.Browser() - checks);
    // settledWall goes on until the kept data is written, so its difference from wall is the
    // writing that followed the last page.
    std::printf(
        "      cpu s: document reader %.2f (fetch %.2f, parse %.2f, kept reads %.2f) | browser %.2f (search pages "
        "~%.2f, checks ~%.2f; helpers %.2f, its threads here %.2f) | main thread %.2f | ended threads %.2f"
        " | left out: servers %.2f, meters %.2f\n      wall s: at row ends %.2f, writing the history after the search %.2f\n",
        s.Reader(), s.fetch, s.parse, s.keptReads, s.Browser(), searchPages, checks, s.helpers, s.browserThreads,
        s.mainThread, s.unattributed, s.servers, s.meters, m.rowEnds, m.settledWall - m.wall);
    if (fixture.boards)
        std::printf("      stylesheets and scripts sent whole/not modified: %d/%d\n", figures.served.files,
                    figures.served.filesNotModified);
    // The first three are enough to start looking. The diffs column has the count from the run
    // itself.
    if (!m.differences.isEmpty())
        std::printf("      differed: %s\n", qPrintable(m.differences.mid(0, 3).join(QStringLiteral("; "))));
    if (!m.kept)
        std::printf("      the profile was NOT kept (another process holds its folder): this run was off the record\n");
    std::fflush(stdout);
}

// Results that one list has more often than the other, a few.
void ShowDiffering(const QList<ResultEntry> &side, const char *name, const QList<ResultEntry> &other)
{
    // Goes by how often an entry occurs, so lists that differ just in order print nothing. An
    // entry found 3 times here and once in the other list is printed once for each copy met, up to
    // four lines in all, and appears in the call for the other side too.
    int shown = 0;
    for (const ResultEntry &entry : side) {
        if (other.count(entry) != side.count(entry) && shown++ < 4)
            std::printf("      %s only (%lld times): %s  %s\n", name, static_cast<long long>(side.count(entry)),
                        qPrintable(entry.caption), qPrintable(entry.address));
    }
}

// Each reader runs the search on a profile and a history of its own, kept from run to run as the
// session keeps them: twice, and on the boards a third time after a tenth of their threads changed.
// Returns whether every run of the document reader listed what the browser's run listed.
bool RunReadingComparison(const Fixture &fixture, bool deep, int delay, int poolPages, const QList<Reader> &readers,
                          const std::shared_ptr<const FilterList> &blocking, const char *blockingName)
{
    // The third run reads changed threads, which the boards alone can offer. The first run starts
    // with nothing kept and the second with what the first one left.
    const int runs = fixture.boards ? 3 : 2;
    // Filed by reader and in order of run, so that a later reader's run can be held against the
    // browser's run of the same number.
    std::map<Reader, QList<ReadingRun>> done;
    bool allSame = true;
    for (const Reader reader : readers) {
        // A folder per reader, so that neither starts with what the other kept. It is declared
        // before the history, so that the history closes its file before the folder is removed.
        const QTemporaryDir folder;
        if (!folder.isValid()) {
            std::fputs("cannot make a temporary folder\n", stderr);
            return false;
        }
        HistoryThread history(folder.filePath(QStringLiteral("history.sqlite")));
        // Refers to the history and is declared after it, so it is destroyed first.
        KeptDocuments kept(history);
        ReadingSetup setup;
        setup.reader = reader;
        setup.history = &history;
        setup.kept = &kept;
        // The boards stand under host names of their own, so the document reader has to be led to
        // the server that answers for them. The other fixtures give no such server.
        setup.proxy = fixture.boards ? fixture.site : nullptr;
        setup.folders = {folder.filePath(QStringLiteral("storage")), folder.filePath(QStringLiteral("cache"))};
        setup.blocking = blocking;
        // A reference into a std::map stays valid when other keys are added, so it can be held
        // through all the runs.
        QList<ReadingRun> &results = done[reader];
        for (int run = 1; run <= runs; ++run) {
            if (fixture.boards) {
                // Set before each run, so the first two see the same threads and the third sees
                // changed ones.
                fixture.boards->SetChanged(run == 3);
                // Takes what was counted up to now and drops it, so that the call after the run
                // returns what was served during the run.
                fixture.boards->TakeServed();
            }
            ClearRequests(fixture);
            ReadingRun figures;
            figures.measured = MeasureReadingSearch(poolPages, deep, fixture.table, fixture.deepStart, setup);
            if (fixture.boards)
                figures.served = fixture.boards->TakeServed();
            const char *same = "-";
            // Points into the browser's list, while the runs of this loop are added to the list of
            // another reader, so it stays valid. It is null for the browser's own runs and when
            // the browser was not asked for.
            const QList<ResultEntry> *browser = nullptr;
            if (reader != Reader::Browser && done.count(Reader::Browser) > 0) {
                // Run 3 is compared with run 3, since both saw the changed threads. Held against
                // run 2 it would differ for that reason alone.
                browser = &done.at(Reader::Browser).at(run - 1).measured.view.results;
                // Looks at the results and their order. Status texts are not compared here, unlike
                // in the pool and cache comparisons.
                const bool equal = figures.measured.view.results == *browser;
                allSame = allSame && equal;
                same = equal ? "yes" : "NO";
            }
            PrintReadingRow(fixture, deep, delay, blockingName, reader, run, figures, same);
            // Called once for each side, since an entry that just one reader found shows up in
            // that reader's list alone.
            if (browser && figures.measured.view.results != *browser) {
                ShowDiffering(figures.measured.view.results, ReaderName(reader), *browser);
                ShowDiffering(*browser, "browser", figures.measured.view.results);
            }
            results << figures;
        }
        // The boards are shared by later calls, for the next reader, delay or kind of search,
        // which expect to begin with unchanged threads.
        if (fixture.boards)
            fixture.boards->SetChanged(false);
    }
    // The summary sets the two readers side by side, so it is left out when just one was asked
    // for.
    if (done.count(Reader::Browser) > 0 && done.count(Reader::Auto) > 0) {
        const QList<ReadingRun> &browser = done.at(Reader::Browser);
        const QList<ReadingRun> &automatic = done.at(Reader::Auto);
        for (int run = 0; run < runs; ++run) {
            const MeasuredReading &b = browser.at(run).measured;
            const MeasuredReading &a = automatic.at(run).measured;
            // Lower or higher, in per cent, from a ratio.
            const auto change = [](double ratio) {
                // A ratio of 0.80 gives "20% lower", 1.25 gives "25% higher", and exactly 1 gives
                // "0% lower".
                return QStringLiteral("%1% %2")
                    .arg(100.0 * std::abs(1.0 - ratio), 0, 'f', 0)
                    .arg(ratio <= 1.0 ? QStringLiteral("lower") : QStringLiteral("higher"));
            };
            const double memory = Ratio(a.peakMiB, b.peakMiB);
            const double own = Ratio(a.peakPrivateMiB, b.peakPrivateMiB);
            // CPU per page is given in both directions: 1 s against 4 s prints 0.25x and then 4.0x
            // lower. If auto costs more than the browser, the second figure falls below 1.
            std::printf("    run %d, auto against browser: cpu per page %.2fx (%.1fx lower), wall %.2fx, peak memory "
                        "%.2fx (%s; own pages %.2fx, %s), results equal: %s\n",
                        run + 1, Ratio(CpuPerPage(a), CpuPerPage(b)), Ratio(CpuPerPage(b), CpuPerPage(a)),
                        Ratio(a.wall, b.wall), memory, qPrintable(change(memory)), own, qPrintable(change(own)),
                        a.view.results == b.view.results ? "yes" : "NO");
        }
    }
    std::fflush(stdout);
    return allSame;
}

} // namespace

int main(int argc, char *argv[])
{
    // The forum fixture's third-party host names all lead to 127.0.0.1 (at the ports in its pages).
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --host-resolver-rules=\""
                                              + ForumResolverRules().toLatin1() + "\"");
    // Follows the Chromium flags and precedes the application: flags set after the engine has
    // started would have no effect, and the forum's host names would then not resolve to the local
    // servers.
    PrepareWebEngine();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption fixtureOption(
        QStringLiteral("fixture"),
        QStringLiteral("plain, heavy, forum, documents, both (plain and heavy) or all (plain, heavy and forum)."),
        QStringLiteral("which"), QStringLiteral("both"));
    const QCommandLineOption searchOption(QStringLiteral("search"), QStringLiteral("quick, deep or both."),
                                          QStringLiteral("which"), QStringLiteral("both"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Delays per response in ms, by commas."),
                                         QStringLiteral("list"), QStringLiteral("0,100"));
    const QCommandLineOption poolOption(QStringLiteral("pool"), QStringLiteral("Pages of the pool."),
                                        QStringLiteral("n"), QString::number(PoolLimits::DefaultPoolPages()));
    const QCommandLineOption cacheOption(
        QStringLiteral("cache-runs"),
        QStringLiteral("Runs the pool off the record and twice on one kept profile, and prints requests and bytes "
                       "served, instead of one page, the pool and the floor."));
    const QCommandLineOption blockingOption(QStringLiteral("blocking"),
                                            QStringLiteral("Blocking off, on or both, by commas (the forum fixture)."),
                                            QStringLiteral("list"), QStringLiteral("off,on"));
    const QCommandLineOption readerOption(
        QStringLiteral("reader"),
        QStringLiteral("Readers, by commas: browser, auto (the document reader where it reads as the browser does). "
                       "With auto, each reader runs the search two times (three on the documents fixture) on a "
                       "profile and history kept from run to run."),
        QStringLiteral("list"), QStringLiteral("browser"));
    parser.addOptions(
        {fixtureOption, searchOption, delayOption, poolOption, cacheOption, blockingOption, readerOption});
    // Ends the program by itself for --help and for unknown options. The values of the known
    // options are checked below.
    parser.process(app);

    const QString fixtureChoice = parser.value(fixtureOption);
    const QString searchChoice = parser.value(searchOption);
    bool delaysOk = false;
    const QList<int> delays = ParseDelays(parser.value(delayOption), delaysOk);
    bool blockingOk = false;
    const QList<bool> blockingModes = ParseBlocking(parser.value(blockingOption), blockingOk);
    bool readersOk = false;
    const QList<Reader> readers = ParseReaders(parser.value(readerOption), readersOk);
    const QStringList choices{QStringLiteral("both"),  QStringLiteral("plain"),     QStringLiteral("heavy"),
                              QStringLiteral("forum"), QStringLiteral("documents"), QStringLiteral("all")};
    const QStringList searches{QStringLiteral("both"), QStringLiteral("quick"), QStringLiteral("deep")};
    // Checked before a server or browser is started. Bad usage exits with 2, so that a script can
    // tell it from runs that differed, which exit with 1.
    if (!choices.contains(fixtureChoice) || !searches.contains(searchChoice) || !delaysOk || !blockingOk
        || !readersOk) {
        std::fputs("usage: speed_bench [--fixture plain|heavy|forum|documents|both|all] [--search quick|deep|both]"
                   " [--delay 0,100] [--pool N] [--cache-runs] [--blocking off,on] [--reader browser,auto]\n",
                   stderr);
        return 2;
    }
    // Beside the browser's runs, the document reader's: each fixture runs as the session runs.
    const bool compareReaders = readers != QList<Reader>{Reader::Browser};
    // A pool of one page would be the same as the single run it is compared with. A value that is
    // no number reads as 0 and becomes 2.
    const int poolPages = std::max(2, parser.value(poolOption).toInt());
    const bool cacheRuns = parser.isSet(cacheOption);

    // All the servers are made and listen whichever fixture is chosen, and the unused ones stay
    // idle. That way one list covers starting and stopping them.
    FixtureServer plainSite;
    FixtureServer heavySite;
    FixtureServer contentHost;
    FixtureServer adsHost;
    FixtureServer forumSite;
    FixtureServer cdnHost;
    FixtureServer forumAdsHost;
    FixtureServer tagManagerHost;
    FixtureServer adLibraryHost;
    FixtureServer analyticsHost;
    FixtureServer socialHost;
    FixtureServer boardsSite;
    QList<FixtureServer *> servers{&plainSite,     &heavySite,     &contentHost,  &adsHost,
                                   &forumSite,     &cdnHost,       &forumAdsHost, &tagManagerHost,
                                   &adLibraryHost, &analyticsHost, &socialHost,   &boardsSite};
    for (FixtureServer *server : std::as_const(servers)) {
        if (!Listen(*server))
            return 1;
    }
    // The choice "both" leaves out the forum, and "all" leaves out the documents fixture, which
    // needs jQuery on the machine and has to be asked for by name.
    const bool wantPlain = fixtureChoice == QLatin1String("plain") || fixtureChoice == QLatin1String("both")
                           || fixtureChoice == QLatin1String("all");
    const bool wantHeavy = fixtureChoice == QLatin1String("heavy") || fixtureChoice == QLatin1String("both")
                           || fixtureChoice == QLatin1String("all");
    const bool wantForum = fixtureChoice == QLatin1String("forum") || fixtureChoice == QLatin1String("all");
    const bool wantBoards = fixtureChoice == QLatin1String("documents");

    const BenchShape plainShape = PlainShape();
    const HeavyShape heavyShape;
    const HeavyHosts hosts{&heavySite, &contentHost, &adsHost, {}, {}, {}};
    QList<Fixture> fixtures;
    if (wantPlain) {
        const SiteTable table = AddBenchSites(plainSite, plainShape);
        // One server carries the quick search's sites and the deep search's forum. The empty list
        // says that these pages have no other hosts, so PrintOtherHosts stays silent for them.
        fixtures << MakeFixture("plain", plainSite, table, AddDeepBenchForum(plainSite, plainShape), {});
        std::printf("plain: quick %d sites (%d Type 2 forums of %d threads), deep a forum of %d threads with %d links "
                    "each; %d KB pages\n",
                    plainShape.sites, plainShape.forums, plainShape.threadsPerForum, plainShape.threadsPerForum,
                    plainShape.linksPerPage, plainShape.pageBytes / 1024);
    }
    if (wantHeavy) {
        AddHeavySites(hosts, heavyShape);
        // The content host comes before the ads host, which is the order PrintOtherHosts names
        // them in.
        fixtures << MakeFixture("heavy", heavySite, HeavyQuickTable(hosts, heavyShape), HeavyDeepStart(hosts),
                                {&contentHost, &adsHost});
        std::printf("heavy: quick %d Type 2 forums of %d threads, deep a forum of %d threads; %d posts a thread, "
                    "%d KB pages, 10 stylesheets and 20 scripts each, 3 frames of other hosts (one never answers)\n",
                    heavyShape.forums, heavyShape.threadsPerForum, heavyShape.deepThreads, heavyShape.postsPerThread,
                    heavyShape.pageBytes / 1024);
    }
    // Stays null unless the forum is wanted, and a null list means no blocking in the runs.
    std::shared_ptr<const FilterList> blockList;
    if (wantForum) {
        // All fifteen rows of the quick search, as a real user's table may hold.
        HeavyShape forumShape;
        forumShape.forums = SiteRowCount;
        const HeavyHosts forumHosts{&forumSite, &cdnHost, &forumAdsHost, {}, {}, {}};
        const ForumHosts thirdParties{&tagManagerHost, &adLibraryHost, &analyticsHost, &socialHost};
        const QString description = AddForumSites(forumHosts, thirdParties, forumShape);
        Fixture forum =
            MakeFixture("forum", forumSite, HeavyQuickTable(forumHosts, forumShape), HeavyDeepStart(forumHosts),
                        {&cdnHost, &forumAdsHost, &tagManagerHost, &adLibraryHost, &analyticsHost, &socialHost});
        // Without this mark main would treat the forum like the heavy fixture and leave out its
        // runs with blocking.
        forum.forum = true;
        fixtures << forum;
        std::printf("%s\nforum: quick %d Type 2 forums of %d threads, deep a forum of %d threads\n",
                    qPrintable(description), forumShape.forums, forumShape.threadsPerForum, forumShape.deepThreads);
        const LoadedFilters loaded = LoadFilterLists();
        blockList = loaded.list;
        std::printf("lists: %s\n", qPrintable(loaded.Status()));
        // Holds the loaded lists against what the fixture expects of them for each probe. A
        // mismatch is printed as a hint for reading the figures, for example when a list no longer
        // blocks a host, and has no influence on the exit code.
        for (const auto &[url, shouldBlock] : ForumProbes(forumHosts, thirdParties)) {
            const FilterDecision decision = blockList->Match(url, forumSite.Url(QString()), ResourceKind::Script);
            std::printf("  %-8s %s%s\n", decision.blocked ? "blocked" : "allowed", qPrintable(url.host()),
                        decision.blocked == shouldBlock ? "" : "   (NOT as the fixture means)");
        }
    }
    // Declared outside the branch because the fixture keeps a pointer to it, which is used until
    // the last run.
    DocumentBoards boards;
    if (wantBoards) {
        QString error;
        // Done while no server thread runs yet, so returning from here leaves nothing to be
        // stopped.
        if (!boards.LoadScripts(error)) {
            std::fprintf(stderr, "the documents fixture needs jQuery: %s\n", qPrintable(error));
            return 2;
        }
        boards.Serve(boardsSite);
        Fixture fixture =
            MakeFixture("documents", boardsSite, boards.QuickTable(boardsSite), boards.DeepStart(boardsSite), {});
        fixture.boards = &boards;
        fixtures << fixture;
        std::printf("%s\n", qPrintable(boards.Description()));
    }
    std::printf("pool of %d pages; at most %d loads at once, %d to one host\n\n", poolPages, PoolLimits::LoadsAtOnce,
                PoolLimits::LoadsPerHost);
    if (wantBoards || compareReaders)
        std::printf("reader runs: a profile and a history (proofs, kept reads) kept from run to run per reader; cpu is "
                    "the process tree's less the fixture servers' threads and the meters; ms/page is cpu per page the "
                    "search read (docs + browser); peak MiB is the tree's proportional set size, own MiB its private "
                    "pages; 304s are the document reader's; served is documents the server sent whole/not modified; "
                    "same: results equal the browser's run\n\n");

    // The sites answer from threads of their own, not from the event loop the browsers share.
    std::vector<std::unique_ptr<QThread>> threads;
    // Comes after the pages are added and the origins and ports are read, which is done by plain
    // calls from this thread. Thread i belongs to server i, and the shutdown at the end counts on
    // that.
    for (FixtureServer *server : servers) {
        threads.push_back(std::make_unique<QThread>());
        // Named, so that the runs' CPU can leave the servers out.
        threads.back()->setObjectName(QStringLiteral("fixture-server"));
        server->moveToThread(threads.back().get());
        threads.back()->start();
    }

    bool allSame = true;
    bool header = false;
    // A fixture takes one of three ways: the reader comparison, the blocking runs of the forum, or
    // the runs with one page, the pool and the floor, which --cache-runs replaces by the kept
    // profile runs. The first two do not look at --cache-runs.
    for (const Fixture &fixture : std::as_const(fixtures)) {
        if (fixture.boards || compareReaders) {
            std::printf("\n");
            PrintReadingHeader();
            // The boards load nothing from other hosts: blocking changes nothing there.
            const QList<bool> modes = fixture.forum ? blockingModes : QList<bool>{false};
            for (const bool deep : {false, true}) {
                // Skips the kind not asked for. With "quick" the inner comparison is false, which
                // differs from deep when deep is true, so the deep pass is skipped; "both" skips
                // neither.
                if (searchChoice != QLatin1String("both") && (searchChoice == QLatin1String("deep")) != deep)
                    continue;
                for (const int delay : delays) {
                    // Changes the site alone. The other hosts keep the timing they were set up
                    // with, so the delay column speaks of the site's own responses.
                    SetDelay(*fixture.site, delay);
                    for (const bool on : modes) {
                        const char *blockingName = !fixture.forum ? "-" : on ? "on" : "off";
                        // The call stands before the && on purpose of order: the other way round,
                        // the first difference would keep the later comparisons from running at
                        // all.
                        allSame = RunReadingComparison(fixture, deep, delay, poolPages, readers,
                                                       on ? blockList : nullptr, blockingName)
                                  && allSame;
                    }
                }
            }
            continue;
        }
        if (fixture.forum) {
            std::printf("\n");
            PrintBlockingHeader();
            for (const bool deep : {false, true}) {
                if (searchChoice != QLatin1String("both") && (searchChoice == QLatin1String("deep")) != deep)
                    continue;
                for (const int delay : delays) {
                    SetDelay(*fixture.site, delay);
                    // Keyed by the mode, so off comes before on in the output below, in whichever
                    // order the option named them.
                    std::map<bool, BlockingRun> runs;
                    for (const bool on : blockingModes)
                        runs.emplace(on, RunWithBlocking(fixture, deep, delay, poolPages, on, blockList));
                    // Comparing needs both modes. With just one in --blocking, its rows are
                    // printed and there is no verdict.
                    if (runs.size() == 2) {
                        qsizetype adMadeOff = 0;
                        qsizetype adMadeOn = 0;
                        // Results are taken from the first runs. The second runs enter the CPU
                        // ratios below but not the verdict.
                        const QList<ResultEntry> off = WithoutAdMade(runs.at(false).first.view.results, adMadeOff);
                        const QList<ResultEntry> on = WithoutAdMade(runs.at(true).first.view.results, adMadeOn);
                        // Two conditions: the results not made by ads are the same and in the same
                        // order, and with blocking on no ad-made result is left. An ad that
                        // slipped through fails the run even if the rest agrees.
                        const bool same = off == on && adMadeOn == 0;
                        if (!same) {
                            // Show what differs, a few of each side.
                            const auto showDiffering = [](const QList<ResultEntry> &side, const char *name,
                                                          const QList<ResultEntry> &other, const char *otherName) {
                                int shown = 0;
                                for (const ResultEntry &entry : side) {
                                    if (other.count(entry) != side.count(entry) && shown++ < 4)
                                        std::printf("    with blocking %s %lld times, %s %lld: %s  %s\n", name,
                                                    static_cast<long long>(side.count(entry)), otherName,
                                                    static_cast<long long>(other.count(entry)),
                                                    qPrintable(entry.caption), qPrintable(entry.address));
                                }
                            };
                            showDiffering(off, "off", on, "on");
                            showDiffering(on, "on", off, "off");
                        }
                        allSame = allSame && same;
                        // Per page, because the two modes may load different numbers of pages when
                        // ads add some. Off over on, so 50 ms against 25 ms prints 2.00x and a
                        // figure above 1 is what blocking saved.
                        const auto perPage = [](const Figures &f) {
                            return f.cpu / double(std::max<qsizetype>(f.pages, 1));
                        };
                        std::printf(
                            "    off/on cpu per page: 1st %.2fx, 2nd %.2fx   results the ads made: off %lld, on "
                            "%lld   results with blocking on equal those off apart from those: %s\n",
                            Ratio(perPage(runs.at(false).first), perPage(runs.at(true).first)),
                            Ratio(perPage(runs.at(false).second), perPage(runs.at(true).second)),
                            static_cast<long long>(adMadeOff), static_cast<long long>(adMadeOn), same ? "yes" : "NO");
                    }
                    for (const auto &[on, run] : runs)
                        PrintOtherHosts(fixture, on ? "blocking on, 1st" : "blocking off, 1st", run.first);
                    std::fflush(stdout);
                }
            }
            continue;
        }
        // The plain and heavy fixtures share one table, so its header is printed once, before the
        // first of them.
        if (!header) {
            std::printf("\n");
            if (cacheRuns)
                PrintCacheHeader();
            else
                PrintHeader();
            header = true;
        }
        for (const bool deep : {false, true}) {
            if (searchChoice != QLatin1String("both") && (searchChoice == QLatin1String("deep")) != deep)
                continue;
            for (const int delay : delays) {
                SetDelay(*fixture.site, delay);
                if (cacheRuns) {
                    // The comparison runs before the earlier verdict is looked at, so one
                    // difference does not cut the rest of the table short.
                    allSame = RunCacheComparison(fixture, deep, delay, poolPages) && allSame;
                    continue;
                }
                const Figures single = RunSearch(fixture, deep, 1);
                PrintRow(fixture.name, deep, delay, "one page", single, false);
                const Figures pooled = RunSearch(fixture, deep, poolPages);
                PrintRow(fixture.name, deep, delay, "pool", pooled, false);
                // Fetches the distinct documents that the pool asked for, so the pool has to run
                // first and the ratio below is about the same documents.
                const Figures floor = RunFloor(fixture, pooled.documents);
                PrintRow(fixture.name, deep, delay, "floor", floor, true);

                const bool same =
                    single.view.results == pooled.view.results && single.view.statuses == pooled.view.statuses;
                allSame = allSame && same;
                // 6 s for the pool and 2 s for the floor print 3.0x, the share of time spent
                // beyond plain fetching. One page over pool is the speed-up, where higher is
                // better.
                std::printf("    pool/floor wall %.1fx   one page/pool wall %.2fx   pool results and status texts "
                            "equal one page's: %s\n",
                            pooled.wall / std::max(floor.wall, 0.001), single.wall / std::max(pooled.wall, 0.001),
                            same ? "yes" : "NO");
                PrintOtherHosts(fixture, "one page", single);
                PrintOtherHosts(fixture, "pool", pooled);
                std::fflush(stdout);
            }
        }
    }
    // One flag gathers the verdicts of all fixtures, and the first matching case chooses the
    // sentence. With several fixtures a NO can therefore come from a kind of comparison that the
    // sentence does not name.
    if (wantBoards || compareReaders)
        std::printf("\nevery run of the document reader listed what the browser's listed: %s\n",
                    allSame ? "yes" : "NO");
    else if (wantForum && !wantPlain && !wantHeavy)
        std::printf("\nresults with blocking on equal those off apart from those the ads made: %s\n",
                    allSame ? "yes" : "NO");
    else if (cacheRuns)
        std::printf("\nall kept runs equal off the record: %s\n", allSame ? "yes" : "NO");
    else
        std::printf("\nall pool runs equal one page at a time: %s\n", allSame ? "yes" : "NO");

    // Each server is handed back by its own thread, as an object can be moved only from the thread
    // it lives in. This needs the event loop still running, so it precedes quit. The wait follows
    // because destroying a QThread that is still running aborts the program.
    for (qsizetype i = 0; i < servers.size(); ++i) {
        FixtureServer *server = servers.at(i);
        QMetaObject::invokeMethod(
            server, [server] { server->moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
        threads.at(i)->quit();
        threads.at(i)->wait();
    }
    // 1 when a comparison differed or a temporary folder failed in the cache or reader runs. Slow
    // figures do not fail the program.
    return allSame ? 0 : 1;
}
