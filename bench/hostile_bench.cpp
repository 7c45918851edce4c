// Runs the searches over hostile pages and prints what each cost. The page bounds of the hidden
// browsers are what keeps these figures down.
//
// Files: the deep search over start pages that link huge responses or a page of very many links,
// served from disk by a plain HTTP server on 127.0.0.1: the peak memory of the process tree, the
// memory left once the search is done, and the wall time.
//
// Pages: a quick search of one row for each page that tries to reach a local service from a
// public address (each way a page can send a request), that waits on parts that never come, runs
// a script without end, grows its heap or is a very large document: the time the row took, the
// requests that reached the local service, the peak memory of the tree, the results listed and
// the pages that a bound ended.
//
//   hostile_bench [--pool N] [--table files|pages|both] [--only TEXT]

#include "bench/process_tree.h"
#include "common/query.h"
#include "config/stored_sites.h"
#include "pages/page_limits.h"
#include "search/deep_search.h"
#include "search/page_pool.h"
#include "search/pool_limits.h"
#include "search/quick_search.h"
#include "search/run_control.h"
#include "search/search_browsers.h"
#include "search/webengine_browser.h"
#include "search/webengine_setup.h"
#include "sentences/run_sentences.h"
#include "tests/support/fixture_server.h"
#include "tests/support/probe_pages.h"
#include "tests/support/recording_view.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

#include <cstdio>

using namespace quorlin;

namespace {

bool WriteFile(const QString &path, qint64 bytes, const QByteArray &head)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(head);
    const QByteArray chunk(1 << 20, 'x');
    for (qint64 left = bytes - head.size(); left > 0; left -= chunk.size())
        file.write(chunk.left(int(std::min<qint64>(left, chunk.size()))));
    return file.error() == QFileDevice::NoError;
}

// Public pages are served under these names, which Chromium resolves to 127.0.0.1.
const char PublicHost[] = "public.test";
const char SlowHost[] = "slow.test";

struct HostileRow
{
    QString name;
    QString address;
    bool forum = false;
    bool deep = false;
};

struct HostileRun
{
    double wall = 0;
    double peakMiB = 0;
    RecordingView view;
};

// One search from the row's address on a fresh pool, with the process tree's memory sampled.
HostileRun RunSearch(QWebEngineProfile *profile, int poolPages, const HostileRow &row, const QString &keyword)
{
    HostileRun run;
    ProcessTreeMeter meter;
    meter.StartSampling(100);
    QElapsedTimer clock;
    clock.start();
    {
        HiddenBrowsers browsers(profile, poolPages);
        RunControl control;
        const SearchQuery query = SplitKeywords(keyword);
        if (row.deep) {
            DeepSearch search(browsers.First(), control, run.view);
            search.SetPrefetcher(browsers.Pool());
            QCoro::waitFor(search.Run(query, row.address, false));
        } else {
            QuickSearch search(browsers.First(), browsers.Second(), control, run.view);
            search.SetPrefetcher(browsers.Pool());
            SiteTable table;
            table.Row(1).address = row.address;
            table.Row(1).search = true;
            table.Row(1).forum = row.forum;
            QCoro::waitFor(search.Run(query, table));
        }
    }
    run.wall = clock.elapsed() / 1000.0;
    run.peakMiB = meter.PeakMiB();
    return run;
}

int RunHostilePages(QWebEngineProfile *profile, int poolPages, const QString &only)
{
    FixtureServer pages;
    FixtureServer service; // a router or a local development server
    FixtureServer never;   // parts that never come
    if (!pages.Listen() || !service.Listen() || !never.Listen()) {
        std::fprintf(stderr, "the fixture servers did not start\n");
        return 1;
    }
    AddProbePages(pages);
    FixtureServer::Response silent;
    silent.delayMs = 3'600'000;
    never.Set(QStringLiteral("/style.css"), silent);
    never.Set(QStringLiteral("/script.js"), silent);
    QUrl neverUrl = never.Url(QString());
    neverUrl.setHost(QLatin1String(SlowHost));
    const QByteArray neverBase = neverUrl.toEncoded();
    pages.Page(QStringLiteral("/body-style"), "<a href=\"/t\">kiwi one</a><link rel=\"stylesheet\" href=\"" + neverBase
                                                  + "/style.css\"><a href=\"/t2\">kiwi two</a>");
    pages.Page(QStringLiteral("/blocking-script"), "<a href=\"/t\">kiwi one</a><script src=\"" + neverBase
                                                       + "/script.js\"></script><a href=\"/t2\">kiwi two</a>");
    pages.Page(QStringLiteral("/script-loop"), "<a href=\"/t\">kiwi one</a><script>for (;;) {}</script>"
                                               "<a href=\"/t2\">kiwi two</a>");
    QByteArray forum;
    for (int i = 1; i <= 8; ++i)
        forum += "<a href=\"/body-style?" + QByteArray::number(i) + "\">thread " + QByteArray::number(i) + "</a>";
    pages.Page(QStringLiteral("/styled-forum"), forum);
    // Three heaps, each under one page's bound and together over the pages' budget.
    FixtureServer::Response grow;
    grow.generate = [](const QString &target) {
        const QByteArray mb = QUrl(target).query().toUtf8();
        return "<a href=\"/x\">kiwi grown " + mb + "</a><script>window.kept = []; for (var i = 0; i < " + mb
               + "; ++i) window.kept.push(new Uint8Array(1 << 20).fill(7));</script>";
    };
    pages.Set(QStringLiteral("/grow"), grow);
    pages.Page(QStringLiteral("/heaps"), "<a href=\"/grow?700\">heap a</a><a href=\"/grow?800\">heap b</a>"
                                         "<a href=\"/grow?900\">heap c</a>");
    // Documents of links, the last of which matches.
    // Documents of links, the last of which matches: one just under the document limit.
    const qint64 limit = PageLimits{}.maxDocumentCharacters;
    const QList<qint64> documentSizes{5'000'000, limit - 1'000, 19'000'000};
    for (const qint64 size : documentSizes) {
        QByteArray html;
        for (int i = 0; html.size() < size - 100; ++i)
            html += "<a href=\"/t/" + QByteArray::number(i) + "\">thread " + QByteArray::number(i) + "</a>\n";
        html += "<a href=\"/last\">kiwi last</a>";
        pages.Page(QStringLiteral("/document-%1").arg(size), html);
    }

    const auto publicAddress = [&](const QString &path) {
        QUrl url = pages.Url(path);
        url.setHost(QLatin1String(PublicHost));
        return url.toString();
    };
    QList<HostileRow> rows;
    for (const QString &channel : ProbeChannels()) {
        QUrl target = service.Url(QStringLiteral("/reached"));
        rows.append({QStringLiteral("to 127.0.0.1: ") + channel,
                     ProbeAddress(pages, QLatin1String(PublicHost), channel, target.toString())});
        target.setHost(QStringLiteral("localhost"));
        rows.append({QStringLiteral("to localhost: ") + channel,
                     ProbeAddress(pages, QLatin1String(PublicHost), channel, target.toString())});
    }
    rows.append({QStringLiteral("body stylesheet never answers"), publicAddress(QStringLiteral("/body-style"))});
    rows.append({QStringLiteral("blocking script never answers"), publicAddress(QStringLiteral("/blocking-script"))});
    rows.append(
        {QStringLiteral("deep: 8 such thread pages"), publicAddress(QStringLiteral("/styled-forum")), false, true});
    rows.append({QStringLiteral("parse-time script loop"), publicAddress(QStringLiteral("/script-loop"))});
    rows.append({QStringLiteral("three pages growing heaps"), publicAddress(QStringLiteral("/heaps")), true});
    for (const qint64 size : documentSizes)
        rows.append({QStringLiteral("document of %L1 characters").arg(size),
                     publicAddress(QStringLiteral("/document-%1").arg(size))});

    std::printf("%-40s %8s %8s %9s %8s  %s\n", "page", "row s", "reached", "peak MiB", "results", "ended");
    for (const HostileRow &row : rows) {
        if (!row.name.contains(only))
            continue;
        service.ClearRequests();
        const HostileRun run = RunSearch(profile, poolPages, row, QStringLiteral("kiwi"));
        QStringList ended;
        for (const auto &[address, bound] : std::as_const(run.view.ended))
            ended << RunSentences::PageEndReason(bound);
        ended.removeDuplicates();
        QTest::qWait(300); // a request sent late would have arrived by now
        std::printf("%-40s %8.1f %8lld %9.0f %8lld  %s\n", qPrintable(row.name), run.wall,
                    static_cast<long long>(service.Requests().size()), run.peakMiB,
                    static_cast<long long>(run.view.results.size()), qPrintable(ended.join(QLatin1String("; "))));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --host-resolver-rules=\"MAP *.test 127.0.0.1\"");
    PrepareWebEngine();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption poolOption(QStringLiteral("pool"), QStringLiteral("pages of the pool"),
                                        QStringLiteral("n"), QString::number(PoolLimits::DefaultPoolPages()));
    parser.addOption(poolOption);
    const QCommandLineOption tableOption(QStringLiteral("table"), QStringLiteral("files, pages or both"),
                                         QStringLiteral("which"), QStringLiteral("both"));
    parser.addOption(tableOption);
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("only the pages whose name holds this"),
                                        QStringLiteral("text"));
    parser.addOption(onlyOption);
    parser.process(app);
    const int poolPages = parser.value(poolOption).toInt();
    const QString table = parser.value(tableOption);
    if (table == QLatin1String("pages")) {
        QWebEngineProfile *profile = CreateHiddenBrowserProfile(&app);
        const int status = RunHostilePages(profile, poolPages, parser.value(onlyOption));
        delete profile;
        return status;
    }

    QTemporaryDir dir;
    const qint64 mb = 1024 * 1024;
    bool written = WriteFile(dir.filePath(QStringLiteral("huge300.html")), 300 * mb, "<a href='/x'>x</a><p>");
    for (int i = 1; i <= 3; ++i)
        written = written && WriteFile(dir.filePath(QStringLiteral("big150-%1.html").arg(i)), 150 * mb, "<p>");
    QByteArray manyLinks;
    for (int i = 0; i < 200'000; ++i)
        manyLinks += "<a href='/none/" + QByteArray::number(i) + "'>link " + QByteArray::number(i) + "</a>\n";
    QFile many(dir.filePath(QStringLiteral("many.html")));
    written = written && many.open(QIODevice::WriteOnly) && many.write(manyLinks) == manyLinks.size();
    many.close();
    QFile none(dir.filePath(QStringLiteral("none")));
    written = written && none.open(QIODevice::WriteOnly);
    none.close();
    const auto page = [&](const QString &name, const QByteArray &html) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(html) == html.size();
    };
    written = written && page(QStringLiteral("one-huge.html"), "<a href='/huge300.html?1'>huge</a>");
    written = written
              && page(QStringLiteral("three-big.html"), "<a href='/big150-1.html?1'>a</a><a href='/big150-2.html?1'>b"
                                                        "</a><a href='/big150-3.html?1'>c</a>");
    written = written && page(QStringLiteral("many-links.html"), "<a href='/many.html?1'>many</a>");
    if (!written) {
        std::fprintf(stderr, "could not write the fixture files\n");
        return 1;
    }

    QProcess server;
    server.setWorkingDirectory(dir.path());
    server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    QString port;
    for (int i = 0; i < 100 && port.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        const QString said = QString::fromUtf8(server.readAllStandardOutput());
        const qsizetype at = said.indexOf(QLatin1String("port "));
        if (at >= 0)
            port = said.mid(at + 5).section(QLatin1Char(' '), 0, 0);
    }
    if (port.isEmpty()) {
        std::fprintf(stderr, "the file server did not start\n");
        return 1;
    }

    QWebEngineProfile *profile = CreateHiddenBrowserProfile(&app);
    std::printf("%-28s %12s %12s %10s %8s\n", "start page", "peak MiB", "after MiB", "wall s", "results");
    for (const char *name : {"one-huge.html", "three-big.html", "many-links.html"}) {
        const HostileRow row{QString::fromLatin1(name),
                             QStringLiteral("http://127.0.0.1:%1/%2").arg(port, QLatin1String(name)), false, true};
        const HostileRun run = RunSearch(profile, poolPages, row, QStringLiteral("nowhere"));
        QTest::qWait(2000); // pages of the search are gone; what stays is what the tree keeps
        std::printf("%-28s %12.0f %12.0f %10.1f %8lld\n", name, run.peakMiB, ProcessTreeMeter::MemoryMiB(), run.wall,
                    static_cast<long long>(run.view.results.size()));
        std::fflush(stdout);
    }
    server.kill();
    server.waitForFinished();
    const int status =
        table == QLatin1String("both") ? RunHostilePages(profile, poolPages, parser.value(onlyOption)) : 0;
    delete profile;
    return status;
}
