#include "common/query.h"
#include "common/site_table.h"
#include "search/deep_search.h"
#include "search/page_pool.h"
#include "search/quick_search.h"
#include "search/read_record.h"
#include "search/run_control.h"
#include "search/search_browsers.h"
#include "search/webengine_browser.h"
#include "tests/support/fixture_server.h"
#include "tests/support/recording_view.h"
#include "tests/support/test_main.h"

#include <QCoroTask>
#include <QUrlQuery>
#include <QWebEngineProfile>

#include <algorithm>
#include <functional>

using namespace quorlin;

void AddReadRecordPages(FixtureServer &server);

namespace {

struct Outcome
{
    QStringList statuses;
    QList<ResultEntry> results;
    QHash<QString, int> requests; // by address, host and all

    bool SameAs(const Outcome &other) const { return statuses == other.statuses && results == other.results; }
};

// A view that reloads the site table, as the Input URLs dialog does, when a status text shows.
struct ReloadingView final : RecordingView
{
    QString trigger;
    std::function<void()> reload;

    void SetStatusText(const QString &text) override
    {
        RecordingView::SetStatusText(text);
        if (text == trigger && reload)
            std::exchange(reload, nullptr)();
    }
};

} // namespace

// Runs over pages that name the same documents again and again read each document once, and give
// exactly what they gave when every row loaded its page: with the pool and with one page.
class TestReadRecord : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    QWebEngineProfile *m_profile = nullptr;

    QString Site(const QString &path) const { return m_server.Address(path); }
    QString SecondSite(const QString &path) const
    {
        return m_server.UrlOn(FixtureServer::SecondHost(), path).toString();
    }

    Outcome Run(const QString &kind, int poolPages, bool record)
    {
        m_server.ClearRequests();
        HiddenBrowsers browsers(m_profile, poolPages);
        RunControl control;
        ReloadingView view;
        SearchQuery query = SplitKeywords(QStringLiteral("apple"));
        if (kind.startsWith(QLatin1String("deep"))) {
            DeepSearch search(browsers.First(), control, view);
            search.SetPrefetcher(browsers.Pool());
            search.SetReadRecordEnabled(record);
            QCoro::waitFor(search.Run(query, Site(QStringLiteral("/rr/start")), kind == QLatin1String("deep forum")));
        } else {
            SiteTable sites;
            sites.Row(1) = {Site(QStringLiteral("/rr/start")), true, true};
            sites.Row(2) = {Site(QStringLiteral("/rr/other")), true, true};
            sites.Row(3) = {Site(QStringLiteral("/rr/start#again")), true, false};
            sites.Row(4) = {SecondSite(QStringLiteral("/rr/start")), true, true};
            if (kind == QLatin1String("quick, reloaded")) {
                // While the first row loads, the third row becomes a thread the first row reads.
                view.trigger = QStringLiteral("Searching ") + Site(QStringLiteral("/rr/start"));
                view.reload = [&sites, this] { sites.Row(3).address = Site(QStringLiteral("/rr/thread?t=2")); };
            }
            QuickSearch search(browsers.First(), browsers.Second(), control, view);
            search.SetPrefetcher(browsers.Pool());
            search.SetReadRecordEnabled(record);
            QCoro::waitFor(search.Run(query, sites));
        }
        Outcome outcome{view.statuses, view.results, {}};
        for (const QString &address : m_server.RequestedAddresses())
            ++outcome.requests[address];
        return outcome;
    }

    // The threads the run read that did not list their post from their own host, as a read kept
    // for the same path on the other host would; `threads` counts the threads read.
    static QStringList ThreadsWithoutTheirOwnPost(const Outcome &outcome, int &threads)
    {
        QStringList faults;
        threads = 0;
        for (const QUrl &page : SearchedPages(outcome.statuses)) {
            if (page.path() != QLatin1String("/rr/thread"))
                continue;
            ++threads;
            const QString caption = QStringLiteral("Post %1 apple on %2")
                                        .arg(QUrlQuery(page).queryItemValue(QStringLiteral("t")), page.host());
            const bool listed =
                std::any_of(outcome.results.cbegin(), outcome.results.cend(), [&](const ResultEntry &e) {
                    return e.caption == caption && QUrl(e.address).host() == page.host();
                });
            if (!listed)
                faults << page.toString();
        }
        return faults;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        AddReadRecordPages(m_server);
        m_profile = CreateHiddenBrowserProfile(this);
    }

    void cleanupTestCase() { delete m_profile; }

    void eachDocumentIsReadOnce_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"quick", "quick, reloaded", "deep forum", "deep site"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void eachDocumentIsReadOnce()
    {
        QFETCH(QString, kind);
        const Outcome loadingEveryRow = Run(kind, 1, false);
        QVERIFY(!loadingEveryRow.results.isEmpty());
        int threads = 0;
        const QStringList wrong = ThreadsWithoutTheirOwnPost(loadingEveryRow, threads);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
        // A deep search of a plain site reads the threads only for their text.
        QVERIFY(threads > 0 || kind == QLatin1String("deep site"));

        for (const int pool : {1, 6}) {
            const Outcome outcome = Run(kind, pool, true);
            const QStringList wrongHere = ThreadsWithoutTheirOwnPost(outcome, threads);
            QVERIFY2(wrongHere.isEmpty(),
                     qPrintable(QStringLiteral("pool of %1: %2").arg(pool).arg(wrongHere.join(QLatin1Char(' ')))));
            QVERIFY2(outcome.SameAs(loadingEveryRow), qPrintable(QStringLiteral("pool of %1").arg(pool)));
            for (auto it = outcome.requests.cbegin(); it != outcome.requests.cend(); ++it) {
                // Each route of the page is a document of its own; the server sees no fragment.
                const int expected = QUrl(it.key()).path() == QLatin1String("/rr/app") ? 2 : 1;
                QVERIFY2(
                    it.value() == expected,
                    qPrintable(
                        QStringLiteral("pool of %1: %2 requested %3 times").arg(pool).arg(it.key()).arg(it.value())));
            }
        }
    }

    // The routes read as the script renders each of them, not as the first one left the page, and
    // each site's routes as that site renders them.
    void routesAreReadOnTheirOwn()
    {
        const Outcome outcome = Run(QStringLiteral("quick"), 1, true);
        QStringList routed;
        for (const ResultEntry &entry : outcome.results) {
            if (entry.caption.startsWith(QLatin1String("Routed")))
                routed << entry.caption;
        }
        const QString second = FixtureServer::SecondHost();
        QCOMPARE(routed, (QStringList{"Routed one apple on 127.0.0.1", "Routed two apple on 127.0.0.1",
                                      "Routed one apple on " + second, "Routed two apple on " + second}));
    }
};

QUORLIN_TEST_MAIN(TestReadRecord)
#include "test_read_record.moc"
