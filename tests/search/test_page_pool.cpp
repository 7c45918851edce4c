#include "common/query.h"
#include "config/site_table.h"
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

#include <functional>
#include <memory>

using namespace quorlin;

void AddPoolFixturePages(FixtureServer &server, quint16 closedPort);

namespace {

enum class Action { None, Next, Stop, Reload };

// A search with its browsers, one page at a time or over a pool. The view records what the user
// would see and acts, as the user would, when a given status text appears.
struct Rig final : RecordingView
{
    Rig(QWebEngineProfile *profile, int poolPages)
        : browsers(profile, poolPages)
        , first(&browsers.First())
        , second(&browsers.Second())
        , pool(browsers.Pool())
    {
    }

    void SetStatusText(const QString &text) override
    {
        RecordingView::SetStatusText(text);
        if (text != trigger || action == Action::None)
            return;
        const Action now = std::exchange(action, Action::None);
        if (now == Action::Next) {
            first->Stop();
            run.SetNextRequested(true);
        } else if (now == Action::Stop) {
            first->Stop();
            second->Stop();
            if (pool)
                pool->AbandonAll();
            run.SetStopRequested(true);
        } else if (now == Action::Reload && onReload) {
            onReload();
        }
    }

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

    SiteTable Table(const QList<QPair<QString, bool>> &rows) const
    {
        SiteTable table;
        for (int i = 0; i < rows.size(); ++i) {
            table.Row(i + 1).address = Site(rows[i].first);
            table.Row(i + 1).search = true;
            table.Row(i + 1).forum = rows[i].second;
        }
        return table;
    }

    struct Outcome
    {
        QStringList statuses;
        QList<ResultEntry> results;
        QList<ResultEntry> recorded;
    };

    Outcome RunQuick(int poolPages, SiteTable table, const QString &trigger, Action action)
    {
        Rig rig(m_profile, poolPages);
        rig.trigger = trigger;
        rig.action = action;
        rig.onReload = [&] {
            table.Row(4).address = Site(QStringLiteral("/plain4"));
            table.Row(3).forum = false;
        };
        QuickSearch search(*rig.first, *rig.second, rig.run, rig);
        search.SetPrefetcher(rig.pool);
        SearchQuery query = SplitKeywords(QStringLiteral("apple"));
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
        QCoro::waitFor(search.Run(query, Site(site), true));
        QList<ResultEntry> lists = search.PagesToScan() + search.PagesToRead();
        return {rig.statuses, rig.results, lists};
    }

    // The pool changes nothing the user sees: statuses, results and the hidden lists.
    static void CompareRuns(const Outcome &single, const Outcome &pooled, const QString &trigger)
    {
        QVERIFY(!single.results.isEmpty());
        if (!trigger.isEmpty())
            QVERIFY(single.statuses.contains(trigger));
        QCOMPARE(pooled.statuses, single.statuses);
        QCOMPARE(pooled.results, single.results);
        QCOMPARE(pooled.recorded, single.recorded);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        m_closedPort = FixtureServer::ClosedPort();
        AddPoolFixturePages(m_server, m_closedPort);
        m_profile = CreateHiddenBrowserProfile(this);
    }

    void cleanupTestCase() { delete m_profile; }

    void quickSearchIsTheSameWithThePool_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("action");
        QTest::newRow("whole run") << QString() << int(Action::None);
        QTest::newRow("next in a second-level wait")
            << "Searching %1/forum1->%1/forum1/thread?t=3" << int(Action::Next);
        QTest::newRow("next in a first-level wait") << "Searching %1/plain2" << int(Action::Next);
        QTest::newRow("stop") << "Searching %1/forum2->%1/forum2/thread?t=4" << int(Action::Stop);
        QTest::newRow("reload mid-run") << "Searching %1/plain1" << int(Action::Reload);
    }

    void quickSearchIsTheSameWithThePool()
    {
        QFETCH(QString, trigger);
        QFETCH(int, action);
        trigger = trigger.arg(m_server.Url(QString()).toString(QUrl::StripTrailingSlash));
        const SiteTable table = Table({{"/plain1", false},
                                       {"/forum1", true},
                                       {"/failing", true},
                                       {"/plain2", false},
                                       {"/forum2", true},
                                       {"/plain3", false}});
        CompareRuns(RunQuick(1, table, trigger, Action(action)), RunQuick(6, table, trigger, Action(action)), trigger);
    }

    void deepSearchIsTheSameWithThePool_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("action");
        QTest::newRow("whole run") << QString() << int(Action::None);
        QTest::newRow("stop in phase 2") << "Searching %1/forum1/thread?t=5" << int(Action::Stop);
        QTest::newRow("stop in phase 3") << "Deep searching %1/post?f=1&t=4&p=3" << int(Action::Stop);
    }

    void deepSearchIsTheSameWithThePool()
    {
        QFETCH(QString, trigger);
        QFETCH(int, action);
        trigger = trigger.arg(m_server.Url(QString()).toString(QUrl::StripTrailingSlash));
        CompareRuns(RunDeep(1, QStringLiteral("/forum1"), trigger, Action(action)),
                    RunDeep(6, QStringLiteral("/forum1"), trigger, Action(action)), trigger);
    }

    void nothingIsRequestedAfterStop()
    {
        const QString trigger = QStringLiteral("Searching %1/forum1->%1/forum1/thread?t=2")
                                    .arg(m_server.Url(QString()).toString(QUrl::StripTrailingSlash));
        const SiteTable table = Table({{"/forum1", true}, {"/forum2", true}, {"/plain1", false}, {"/plain2", false}});
        Rig rig(m_profile, 6);
        rig.trigger = trigger;
        rig.action = Action::Stop;
        QuickSearch search(*rig.first, *rig.second, rig.run, rig);
        search.SetPrefetcher(rig.pool);
        SearchQuery query = SplitKeywords(QStringLiteral("apple"));
        QCOMPARE(QCoro::waitFor(search.Run(query, table)), QuickSearch::Outcome::Stopped);
        QTest::qWait(300);
        const qsizetype afterGrace = m_server.Requests().size();
        QTest::qWait(1500);
        QCOMPARE(m_server.Requests().size(), afterGrace);
        QCOMPARE(rig.pool->LoadsInFlight(), 0);
    }
};

QUORLIN_TEST_MAIN(TestPagePool)
#include "test_page_pool.moc"
