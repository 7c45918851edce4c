/*
 * Runs the same search twice against a local fixture server, once with a pool size of one and once
 * with six, and requires the recorded statuses, results and link lists to be equal. Each run
 * builds its own view, browsers and run control, starts the search coroutine and waits for it in
 * the event loop. The view doubles as the user: when a chosen status text arrives it interrupts or
 * changes the run from inside that call, so both runs are disturbed at the same point. A last test
 * watches the server's request count after a stop.
 */
#include "common/query.h"
#include "config/stored_sites.h"
#include "search/deep_search.h"
#include "search/page_pool.h"
#include "search/quick_search.h"
#include "search/run_control.h"
#include "search/search_browsers.h"
#include "search/search_view.h"
#include "search/webengine_browser.h"
#include "tests/support/fixture_server.h"
#include "tests/support/recording_view.h"
#include "tests/support/test_main.h"

#include <QCoroTask>
#include <QWebEngineProfile>

#include <algorithm>
#include <functional>
#include <memory>

using namespace quorlin;

void AddPoolFixturePages(FixtureServer &server, quint16 closedPort);
int ApplePost(const QString &host);

namespace {

// Travels through the data tables as an int and is cast back when the test starts its runs.
enum class Action { None, Next, Stop, Reload };

// A search with its browsers, one page at a time or over a pool. The view records what the user
// would see and acts, as the user would, when a given status text appears.
struct Rig final : RecordingView
{
    Rig(QWebEngineProfile *profile, int poolPages)
        : browsers(profile, poolPages)
        , first(&browsers.First())
        , second(&browsers.Second())
        , pool(browsers.Pages())
    {
    }

    void SetStatusText(const QString &text) override
    {
        // The text is recorded before the action runs, so the trigger itself is in the statuses,
        // where CompareRuns looks for it.
        RecordingView::SetStatusText(text);
        if (text != trigger || action == Action::None)
            return;
        // Clearing the action first makes it fire once, even if the same text appears again or
        // comes up while the action is running.
        const Action now = std::exchange(action, Action::None);
        if (now == Action::Next) {
            first->Stop();
            run.SetNextRequested(true);
        } else if (now == Action::Stop) {
            first->Stop();
            second->Stop();
            // The pointer is checked because a rig may have no pool; with one, a stop has to end
            // the loads ahead as well as those of the two browsers.
            if (pool)
                pool->AbandonAll();
            run.SetStopRequested(true);
        } else if (now == Action::Reload && onReload) {
            onReload();
        }
    }

    // Must stay declared before the three pointers below: members are initialised in declaration
    // order, and those are taken from it.
    HiddenBrowsers browsers;
    Browser *first;
    Browser *second;
    PagePool *pool;
    RunControl run;
    QString trigger;
    Action action = Action::None;
    std::function<void()> onReload;
};

} // namespace

class TestPagePool : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    QWebEngineProfile *m_profile = nullptr;
    quint16 m_closedPort = 0;

    QString Site(const QString &path) const { return m_server.Address(path); }
    QString SecondSite(const QString &path) const
    {
        return m_server.UrlOn(FixtureServer::SecondHost(), path).toString();
    }
    // The text with "%1" standing for the first host's address and "%2" for the second host's.
    QString OnHosts(const QString &text) const
    {
        // Replaced by name, not with arg(), which fills the lowest-numbered marker first:
        // "Searching %2/plain2" would then get the first host's address.
        return QString(text)
            .replace(QLatin1String("%1"), m_server.Url(QString()).toString(QUrl::StripTrailingSlash))
            .replace(QLatin1String("%2"),
                     m_server.UrlOn(FixtureServer::SecondHost(), QString()).toString(QUrl::StripTrailingSlash));
    }

    // Rows of addresses and their "Type 2 forum" flags.
    static SiteTable Table(const QList<QPair<QString, bool>> &rows)
    {
        SiteTable table;
        for (int i = 0; i < rows.size(); ++i) {
            // Rows count from 1, so the first list entry is row 1 and the fourth is row 4, the
            // numbering the reload in RunQuick relies on.
            table.Row(i + 1).address = rows[i].first;
            table.Row(i + 1).search = true;
            table.Row(i + 1).forum = rows[i].second;
        }
        return table;
    }

    struct Outcome
    {
        QStringList statuses;
        QList<ResultEntry> results;
        // For a quick search, its recorded links; for a deep one, the pages to scan followed by
        // the pages to read, so a page in the wrong list or order also shows up as a difference.
        QList<ResultEntry> recorded;
    };

    // The table is taken by value so that a reload edits this run's copy, and the other run starts
    // from the same rows.
    Outcome RunQuick(int poolPages, SiteTable table, const QString &trigger, Action action)
    {
        Rig rig(m_profile, poolPages);
        rig.trigger = trigger;
        rig.action = action;
        // Turns row 4 into a page of the first host and row 3 into a plain site. The trigger fires
        // while row 1 is being searched, so both edits hit rows still to come, which a pool may
        // already have asked for.
        rig.onReload = [&] {
            table.Row(4).address = Site(QStringLiteral("/plain4"));
            table.Row(3).forum = false;
        };
        QuickSearch search(*rig.first, *rig.second, rig.run, rig);
        search.SetPrefetcher(rig.pool);
        SearchQuery query = SplitKeywords(QStringLiteral("apple"));
        // Spins the event loop until the coroutine ends, so page loads and the view's actions
        // happen inside this call while the rig is alive.
        QCoro::waitFor(search.Run(query, table));
        return {rig.statuses, rig.results, search.RecordedLinks()};
    }

    Outcome RunDeep(int poolPages, const QString &site, const QString &trigger, Action action)
    {
        Rig rig(m_profile, poolPages);
        rig.trigger = trigger;
        rig.action = action;
        DeepSearch search(*rig.first, rig.run, rig);
        search.SetPrefetcher(rig.pool);
        SearchQuery query = SplitKeywords(QStringLiteral("apple"));
        QCoro::waitFor(search.Run(query, site, true));
        QList<ResultEntry> lists = search.PagesToScan() + search.PagesToRead();
        return {rig.statuses, rig.results, lists};
    }

    // The threads the run read that did not list their apple post from their own host, as a
    // thread read for the same path on the other host would; `threads` counts the threads read.
    static QStringList ThreadsWithoutTheirOwnPost(const Outcome &outcome, int &threads)
    {
        QStringList faults;
        threads = 0;
        for (const QUrl &page : SearchedPages(outcome.statuses)) {
            if (!page.path().endsWith(QLatin1String("/thread")))
                continue;
            ++threads;
            const int post = ApplePost(page.host());
            // Starting from the thread's own address keeps its scheme, host and port, which ties
            // the expected post to the host the thread was read from.
            QUrl expected = page.adjusted(QUrl::RemoveFragment);
            expected.setPath(QStringLiteral("/post"));
            // The N of /forumN/thread.
            const QString forum = page.path().section(QLatin1Char('/'), 1, 1).mid(5);
            // For /forum1/thread?t=3 the forum is "1" and the query "t=3", so with post 7 the
            // expected query is f=1&t=3&p=7.
            expected.setQuery(QStringLiteral("f=%1&%2&p=%3").arg(forum, page.query()).arg(post));
            const QString caption = QStringLiteral("apple post %1 on %2").arg(post).arg(page.host());
            const bool listed =
                std::any_of(outcome.results.cbegin(), outcome.results.cend(),
                            [&](const ResultEntry &e) { return e.caption == caption && QUrl(e.address) == expected; });
            if (!listed)
                faults << page.toString();
        }
        return faults;
    }

    // The pool changes nothing the user sees: statuses, results and the hidden lists. A whole run
    // read each thread on its own host.
    static void CompareRuns(const Outcome &single, const Outcome &pooled, const QString &trigger)
    {
        // Two runs that both found nothing would compare equal, so the single run has to have
        // results. A failing check leaves only this helper, which is why the tests call it as
        // their last step.
        QVERIFY(!single.results.isEmpty());
        // Without this, a trigger text that never appears would leave the action unused and
        // quietly test a whole run instead.
        if (!trigger.isEmpty())
            QVERIFY(single.statuses.contains(trigger));
        QCOMPARE(pooled.statuses, single.statuses);
        QCOMPARE(pooled.results, single.results);
        QCOMPARE(pooled.recorded, single.recorded);
        // An interrupted run can have announced a thread it did not finish reading, so the check
        // of each thread's own post is for whole runs.
        if (!trigger.isEmpty())
            return;
        for (const Outcome *run : {&single, &pooled}) {
            int threads = 0;
            const QStringList wrong = ThreadsWithoutTheirOwnPost(*run, threads);
            QVERIFY2(wrong.isEmpty(),
                     qPrintable(QStringLiteral("without their own post: ") + wrong.join(QLatin1Char(' '))));
            // Keeps the check above from passing merely because no thread was found among the
            // statuses.
            QVERIFY(threads > 0);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        m_closedPort = FixtureServer::ClosedPort();
        AddPoolFixturePages(m_server, m_closedPort);
        m_profile = CreateHiddenBrowserProfile(this);
    }

    // The rigs that use the profile live inside single test calls, so none is left here. The
    // pointer is still null if set-up ended early, which delete accepts.
    void cleanupTestCase() { delete m_profile; }

    void quickSearchIsTheSameWithThePool_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("action");
        QTest::newRow("whole run") << QString() << int(Action::None);
        // The forum here is row 2 of the table below, the plain page of the next case is row 4,
        // and the stop falls in row 6, its last forum.
        QTest::newRow("next in a second-level wait")
            << "Searching %1/forum1->%1/forum1/thread?t=3" << int(Action::Next);
        QTest::newRow("next in a first-level wait") << "Searching %2/plain2" << int(Action::Next);
        QTest::newRow("stop") << "Searching %1/forum2->%1/forum2/thread?t=4" << int(Action::Stop);
        QTest::newRow("reload mid-run") << "Searching %1/plain1" << int(Action::Reload);
    }

    // The rows are on two hosts, and a forum on one lists threads on the other under the same paths.
    void quickSearchIsTheSameWithThePool()
    {
        QFETCH(QString, trigger);
        QFETCH(int, action);
        trigger = OnHosts(trigger);
        // /plain1 and /forum1 stand on both hosts, so pages matched by path alone would be mixed
        // up. Rows 3 and 4 are the ones a reload changes.
        const SiteTable table = Table({{Site("/plain1"), false},
                                       {Site("/forum1"), true},
                                       {Site("/failing"), true},
                                       {SecondSite("/plain2"), false},
                                       {SecondSite("/forum1"), true},
                                       {Site("/forum2"), true},
                                       {SecondSite("/plain1"), false}});
        // C++ leaves open which argument is evaluated first; that is harmless here because neither
        // run uses the other's rig or table.
        CompareRuns(RunQuick(1, table, trigger, Action(action)), RunQuick(6, table, trigger, Action(action)), trigger);
    }

    void deepSearchIsTheSameWithThePool_data()
    {
        QTest::addColumn<bool>("second"); // the site on the second host
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("action");
        QTest::newRow("whole run") << false << QString() << int(Action::None);
        QTest::newRow("whole run on the second host") << true << QString() << int(Action::None);
        QTest::newRow("stop in phase 2") << false << "Searching %1/forum1/thread?t=5" << int(Action::Stop);
        QTest::newRow("stop in phase 3") << false << "Deep searching %1/post?f=1&t=4&p=3" << int(Action::Stop);
    }

    // The forum lists threads on the other host under the same paths as its own.
    void deepSearchIsTheSameWithThePool()
    {
        QFETCH(bool, second);
        QFETCH(QString, trigger);
        QFETCH(int, action);
        trigger = OnHosts(trigger);
        const QString site = second ? SecondSite(QStringLiteral("/forum1")) : Site(QStringLiteral("/forum1"));
        CompareRuns(RunDeep(1, site, trigger, Action(action)), RunDeep(6, site, trigger, Action(action)), trigger);
    }

    void nothingIsRequestedAfterStop()
    {
        // Stops during the first row, while three more rows remain for the pool to load ahead.
        const QString trigger = QStringLiteral("Searching %1/forum1->%1/forum1/thread?t=2")
                                    .arg(m_server.Url(QString()).toString(QUrl::StripTrailingSlash));
        const SiteTable table = Table(
            {{Site("/forum1"), true}, {Site("/forum2"), true}, {Site("/plain1"), false}, {Site("/plain2"), false}});
        Rig rig(m_profile, 6);
        rig.trigger = trigger;
        rig.action = Action::Stop;
        QuickSearch search(*rig.first, *rig.second, rig.run, rig);
        search.SetPrefetcher(rig.pool);
        SearchQuery query = SplitKeywords(QStringLiteral("apple"));
        QCOMPARE(QCoro::waitFor(search.Run(query, table)), QuickSearch::Outcome::Stopped);
        // Requests already on their way when the stop came may still reach the server, so the
        // count is taken after a short grace and must then stay unchanged for 1.5 seconds.
        QTest::qWait(300);
        const qsizetype afterGrace = m_server.Requests().size();
        QTest::qWait(1500);
        QCOMPARE(m_server.Requests().size(), afterGrace);
        // The pool's own count has to agree with the silence seen at the server.
        QCOMPARE(rig.pool->LoadsInFlight(), 0);
    }
};

QUORLIN_TEST_MAIN(TestPagePool)
#include "test_page_pool.moc"
