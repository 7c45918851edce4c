// Runs the deep search over start pages that link huge responses or a page of very many links,
// served from disk by a plain HTTP server on 127.0.0.1, and prints the peak memory of the process
// tree, the memory left once the search is done, and the wall time. The page bounds of the hidden
// browsers are what keeps these figures down.
//
//   hostile_bench [--pool N]

#include "bench/process_tree.h"
#include "common/query.h"
#include "search/deep_search.h"
#include "search/page_pool.h"
#include "search/pool_limits.h"
#include "search/run_control.h"
#include "search/search_browsers.h"
#include "search/webengine_browser.h"
#include "search/webengine_setup.h"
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

} // namespace

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption poolOption(QStringLiteral("pool"), QStringLiteral("pages of the pool"),
                                        QStringLiteral("n"), QString::number(PoolLimits::DefaultPoolPages()));
    parser.addOption(poolOption);
    parser.process(app);
    const int poolPages = parser.value(poolOption).toInt();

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
        ProcessTreeMeter meter;
        meter.StartSampling(100);
        QElapsedTimer clock;
        clock.start();
        RecordingView view;
        {
            HiddenBrowsers browsers(profile, poolPages);
            RunControl control;
            DeepSearch search(browsers.First(), control, view);
            search.SetPrefetcher(browsers.Pool());
            SearchQuery query = SplitKeywords(QStringLiteral("nowhere"));
            QCoro::waitFor(
                search.Run(query, QStringLiteral("http://127.0.0.1:%1/%2").arg(port, QLatin1String(name)), false));
        }
        const double wall = clock.elapsed() / 1000.0;
        QTest::qWait(2000); // pages of the search are gone; what stays is what the tree keeps
        std::printf("%-28s %12.0f %12.0f %10.1f %8lld\n", name, meter.PeakMiB(), ProcessTreeMeter::MemoryMiB(), wall,
                    static_cast<long long>(view.results.size()));
        std::fflush(stdout);
    }
    delete profile;
    server.kill();
    server.waitForFinished();
    return 0;
}
