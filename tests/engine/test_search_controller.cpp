/*
 * Drives whole runs of SearchController over fake browsers that answer from prepared pages, and
 * compares the signals it sends with what a user should see. A test fills the pages and the site
 * table, starts a search, which returns at once, and then lets the event loop run until the run
 * has ended. Actions in the middle of a run are hung on the visit to a chosen page and arrive
 * through a timer. The history works on a thread of its own, so the marks for new results may come
 * after the results themselves. Later tests lock the history file from outside to stretch that
 * gap, and read the file back to see what was written.
 */
#include "engine/search_controller.h"
#include "history/history_thread.h"
#include "tests/support/fake_browser.h"
#include "tests/support/history_file.h"
#include "tests/support/test_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace quorlin;

namespace {

const QString SiteA = QStringLiteral("http://a.example/");
const QString Forum = QStringLiteral("http://f.example/");
const QString SiteB = QStringLiteral("http://b.example/");
const QString SiteC = QStringLiteral("http://c.example/");
// Linked from the forum's page and opened as a second level, in the second browser. The status
// line names it as "Forum->Thread".
const QString Thread = QStringLiteral("http://f.example/thread");
// Its link says "pear" but its page says "an apple a day". A quick search for "apple" therefore
// passes it over, and only a deep search, which reads the page, lists it.
const QString Unmatched = QStringLiteral("http://a.example/t2");

// What the user, or a timer, does during a run.
enum class Action { None, Next, Stop, Reload, Close, Start, EndPage };
// When: while a page loads, or while it is read.
enum class Moment { Loading, Reading };

SearchQuery Query(const QString &text, Combinator choice = Combinator::Or)
{
    return ParseQuery(text, choice);
}

// What a window shows of a controller's runs: each result as listed, marked new then or once the
// history has answered.
class Shown final : public QObject
{
public:
    // Passing this as the context ties the connections to the life of this object. The tests
    // declare it after the controller, so it goes first and hears nothing of the controller's end.
    explicit Shown(SearchController &controller)
    {
        // Only the rows are cleared by a new run. The other lists go on growing, so a test with
        // several runs has to clear them itself or count on.
        connect(&controller, &SearchController::resultsCleared, this, [this] { rows.clear(); });
        connect(&controller, &SearchController::resultAdded, this, [this](const ListedResult &result) {
            rows << result;
            if (result.isNew)
                newWhenListed << result.address;
        });
        connect(&controller, &SearchController::newResultsMarked, this, [this](const QStringList &addresses) {
            marks << addresses;
            // A late answer can only add marks: a row that was new when listed stays new even if
            // the answer doesn't name it.
            for (ListedResult &row : rows)
                row.isNew = row.isNew || addresses.contains(row.address);
        });
        connect(&controller, &SearchController::finished, this,
                [this](const RunOutcome &outcome) { outcomes << outcome; });
    }

    QStringList NewCaptions() const
    {
        QStringList captions;
        for (const ListedResult &row : rows) {
            if (row.isNew)
                captions << row.caption;
        }
        return captions;
    }

    QList<ListedResult> rows;
    QStringList newWhenListed; // addresses new as they were listed
    QList<QStringList> marks;  // what each newResultsMarked said
    QList<RunOutcome> outcomes;
};

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Moment)

// The controller over fake browsers: what the user sees of a run, in order, whatever ends it.
class TestSearchController : public QObject
{
    Q_OBJECT

private:
    // A controller with all it needs, and a record of what it signals. The history takes its path
    // from the folder, and the controller refers to the browsers and the history, so these four
    // members have to be declared in this order. They are destroyed in reverse, the folder last.
    struct Rig
    {
        QTemporaryDir folder;
        HistoryThread history{folder.filePath(QStringLiteral("history.sqlite"))};
        FakeBrowsers browsers;
        FakeBrowser &first = browsers.first;
        FakeBrowser &second = browsers.second;
        SearchController controller{browsers, &history};
        QStringList statuses;
        QStringList results;
        int clears = 0;
        QList<RunOutcome> outcomes;
        QList<SearchController::Start> laterStarts; // of starts made during the run

        Rig()
        {
            // Of the two links, only the first has the keyword in its caption.
            first.AddPage(SiteA, {{QStringLiteral("http://a.example/t1"), QStringLiteral("apple one")},
                                  {Unmatched, QStringLiteral("pear")}});
            first.AddPage(Unmatched, {}, QStringLiteral("an apple a day"));
            first.AddPage(Forum, {{Thread, QStringLiteral("Thread")}});
            second.AddPage(Thread, {{QStringLiteral("http://f.example/p1"), QStringLiteral("apple post")}});
            first.AddPage(SiteB, {{QStringLiteral("http://b.example/t3"), QStringLiteral("apple three")}});
            // Has a page but no row in the table below, so it is visited only after Action::Reload
            // has put it into row 3.
            first.AddPage(SiteC, {{QStringLiteral("http://c.example/t4"), QStringLiteral("apple four")}});
            SiteTable sites;
            // The last flag is set only for the forum row, and only there does the run go on from
            // the links to the pages behind them.
            sites.Row(1) = {SiteA, true, false};
            sites.Row(2) = {Forum, true, true};
            sites.Row(3) = {SiteB, true, false};
            controller.SetSites(sites);
            QObject::connect(&controller, &SearchController::statusTextChanged,
                             [this](const QString &text) { statuses << text; });
            QObject::connect(&controller, &SearchController::resultAdded,
                             [this](const ListedResult &result) { results << result.caption; });
            QObject::connect(&controller, &SearchController::resultsCleared, [this] { ++clears; });
            QObject::connect(&controller, &SearchController::finished,
                             [this](const RunOutcome &outcome) { outcomes << outcome; });
        }

        // Acts as the user, or a timer, would while the page at `at` loads or is read: the page
        // waits for it (but for a reload or a start, which let the run go on), and the action
        // comes from the event loop, as a click would.
        void ActAt(const QString &at, Action action, Moment moment = Moment::Loading)
        {
            if (action == Action::None)
                return;
            // The thread's page exists only in the second browser, so a hold or a hook set on the
            // first would never take effect for it.
            FakeBrowser &browser = at == Thread ? second : first;
            // This end comes from the browser and not from the controller's user, so it is
            // arranged beforehand and needs no hook.
            if (action == Action::EndPage) {
                browser.EndByBound(at, PageBound::Busy);
                return;
            }
            // Without the hold, the page could be finished before the queued action gets its turn,
            // and the action would hit the page after it.
            const bool holds = action != Action::Reload && action != Action::Start;
            if (holds && moment == Moment::Loading)
                browser.Hang(at);
            if (holds && moment == Moment::Reading)
                browser.Mute(at);
            // Runs long after ActAt has returned, so the action is captured by value. The Rig
            // itself must still be there when the timer fires.
            const auto act = [this, action] {
                if (action == Action::Next) {
                    controller.Next();
                } else if (action == Action::Stop) {
                    controller.Stop();
                } else if (action == Action::Close) {
                    controller.Shutdown();
                } else if (action == Action::Start) {
                    // Both starts are made while the search for "apple" is going. "pear" is
                    // another query, so that anything they left in the history could be told apart
                    // from the run's own results.
                    laterStarts << controller.StartQuickSearch(Query(QStringLiteral("pear")));
                    laterStarts << controller.StartDeepSearch(Query(QStringLiteral("pear")), SiteA, false);
                } else {
                    // Changes a copy and sets the whole table again, as an edit would. Row 3 turns
                    // from SiteB into SiteC while the run is still at an earlier row.
                    SiteTable sites = controller.Sites();
                    sites.Row(3).address = SiteC;
                    controller.SetSites(sites);
                }
            };
            // Has to be a reference: the hook is assigned to the browser's own member, and a copy
            // would never be called.
            auto &hook = moment == Moment::Loading ? browser.onNavigate : browser.onRead;
            hook = [at, act](const QString &address) {
                if (address == at)
                    QTimer::singleShot(0, act);
            };
        }

        // The run has ended, or has been waiting 5 s.
        bool Ended() { return WaitForRunEnd(controller); }
    };

    // What the history file holds for the query: the addresses it would not mark new.
    static QStringList Seen(const QString &path, const SearchQuery &query, const QStringList &addresses)
    {
        // Asks through a ResultHistory of its own, not through the controller. It begins a run but
        // lists nothing and doesn't end it, so asking adds no address.
        ResultHistory history(path);
        // This text is no address, so it matches no expected list. An empty list instead would
        // pass for a history that has seen nothing.
        if (!history.BeginRun(ResultHistory::QueryKey(query)))
            return {QStringLiteral("history unavailable")};
        QStringList seen;
        for (const QString &address : addresses) {
            if (!history.IsNew(address))
                seen << address;
        }
        return seen;
    }

private Q_SLOTS:
    void quickSearch_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("at");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<int>("state");

        const QString a = QStringLiteral("Searching ") + SiteA;
        const QString f = QStringLiteral("Searching ") + Forum;
        const QString t = QStringLiteral("Searching ") + Forum + QStringLiteral("->") + Thread;
        const QString b = QStringLiteral("Searching ") + SiteB;
        const QString c = QStringLiteral("Searching ") + SiteC;
        // The states are compared as int, which spares a meta type declaration for the table.
        const int idle = int(SearchController::State::Idle);
        const int searching = int(SearchController::State::QuickSearching);
        const QStringList all{"apple one", "apple post", "apple three"};

        // No action, so the page named is empty too. "pear" is missing from the results and SiteC
        // from the statuses, as neither a match nor a row leads there.
        QTest::newRow("every row") << "apple" << QString() << Action::None << QStringList{a, f, t, b, "Done."} << all
                                   << idle;
        // The status of SiteA is sent before its page has loaded, so it is still there. Only the
        // result of the page left behind, "apple one", is gone.
        QTest::newRow("next leaves a row") << "apple" << SiteA << Action::Next << QStringList{a, f, t, b, "Done."}
                                           << QStringList{"apple post", "apple three"} << idle;
        QTest::newRow("next leaves a forum thread")
            << "apple" << Thread << Action::Next << QStringList{a, f, t, b, "Done."}
            << QStringList{"apple one", "apple three"} << idle;
        // A stopped run ends on an empty status instead of "Done.", and keeps what it had listed
        // before the forum.
        QTest::newRow("stop") << "apple" << Forum << Action::Stop << QStringList{a, f, ""} << QStringList{"apple one"}
                              << idle;
        // The change comes while SiteA loads. The run looks up each row as it reaches it, so the
        // third visit is to SiteC and the last result is "apple four".
        QTest::newRow("reload reaches the rows ahead")
            << "apple" << SiteA << Action::Reload << QStringList{a, f, t, c, "Done."}
            << QStringList{"apple one", "apple post", "apple four"} << idle;
        // The page's own results are lost, but the run goes on: the reason is shown and "Done."
        // still follows.
        QTest::newRow("a bound ends a page")
            << "apple" << SiteB << Action::EndPage
            << QStringList{a, f, t, b, "Ended " + SiteB + ": it was still busy when its time ran out", "Done."}
            << QStringList{"apple one", "apple post"} << idle;
        // Closing ends the run where it is; the window goes with it.
        QTest::newRow("close") << "apple" << Forum << Action::Close << QStringList{a, f} << QStringList{"apple one"}
                               << searching;
    }

    void quickSearch()
    {
        QFETCH(QString, keywords);
        QFETCH(QString, at);
        QFETCH(Action, action);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, results);
        QFETCH(int, state);

        Rig rig;
        rig.ActAt(at, action);
        // Made before the start, so the first signal it records is the change to QuickSearching.
        QSignalSpy states(&rig.controller, &SearchController::stateChanged);
        QCOMPARE(rig.controller.StartQuickSearch(Query(keywords)), SearchController::Start::Started);
        // The start returns at once; the run goes on from the event loop.
        QCOMPARE(rig.controller.CurrentState(), SearchController::State::QuickSearching);
        QVERIFY(rig.Ended());

        QCOMPARE(rig.statuses, statuses);
        QCOMPARE(rig.results, results);
        QCOMPARE(int(rig.controller.CurrentState()), state);
        QCOMPARE(states.first().first().value<SearchController::State>(), SearchController::State::QuickSearching);
        // The list is cleared once, at the start, and not again by a stop, a close or the end.
        QCOMPARE(rig.clears, 1);
        QCOMPARE(rig.controller.StatusText(), statuses.last());
    }

    void deepSearch_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("site");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("results");

        // This text is expected twice before the linked page is opened, so the two equal entries
        // in the tables are no slip.
        const QString start = QStringLiteral("Searching ") + SiteA;
        // The deep search opens the page behind the link that did not match, and lists it under
        // the caption of the link: "pear", not the words found on the page.
        const QString read = QStringLiteral("Deep searching ") + Unmatched;
        // The keywords as typed: whole words are matched in any letter case.
        QTest::newRow("whole site") << "Apple" << SiteA << Action::None << QStringList{start, start, read, "Done."}
                                    << QStringList{"apple one", "pear"};
        QTest::newRow("site trimmed") << "apple"
                                      << "  " + SiteA << Action::None << QStringList{start, start, read, "Done."}
                                      << QStringList{"apple one", "pear"};
        // Stop clears the status; the deep search then says it is done.
        QTest::newRow("stop") << "apple" << SiteA << Action::Stop << QStringList{start, start, read, "", "Done."}
                              << QStringList{"apple one"};
        // Closing leaves out the empty status that a stop sends, but here "Done." still comes,
        // unlike after closing a quick search.
        QTest::newRow("close") << "apple" << SiteA << Action::Close << QStringList{start, start, read, "Done."}
                               << QStringList{"apple one"};
    }

    void deepSearch()
    {
        QFETCH(QString, keywords);
        QFETCH(QString, site);
        QFETCH(Action, action);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, results);

        Rig rig;
        // The action comes while the unmatched page loads. By then "apple one" is listed and
        // "pear" is not, which is why stopping and closing both leave one result.
        rig.ActAt(Unmatched, action);
        QCOMPARE(rig.controller.StartDeepSearch(Query(keywords), site, false), SearchController::Start::Started);
        QVERIFY(rig.Ended());

        QCOMPARE(rig.statuses, statuses);
        QCOMPARE(rig.results, results);
        // A stop counts as an end and goes back to Idle. After closing, the state stays what it
        // was.
        const bool ranToTheEnd = action != Action::Close;
        QCOMPARE(rig.controller.CurrentState() == SearchController::State::Idle, ranToTheEnd);
        // The site table is set up here too but plays no part: a deep search of SiteA doesn't open
        // the thread of the table's forum row.
        QCOMPARE(rig.first.navigations.contains(Thread), false);
    }

    // A start that cannot run changes nothing: no state, no status, no cleared list, no request.
    void refusedStarts_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("answer");

        QTest::newRow("no keyword") << " , " << false << QString() << int(SearchController::Start::NoKeyword);
        // The two fields before it are empty, and a word in the third is not taken as a keyword.
        // The site is valid here, so the answer can only come from the keywords.
        QTest::newRow("keyword in the third field")
            << ",,apple" << true << SiteA << int(SearchController::Start::NoKeyword);
        // The site is trimmed first, so blanks count as none.
        QTest::newRow("no site") << "apple" << true << "  " << int(SearchController::Start::NoSite);
    }

    void refusedStarts()
    {
        QFETCH(QString, keywords);
        QFETCH(bool, deep);
        QFETCH(QString, site);
        QFETCH(int, answer);

        Rig rig;
        QSignalSpy states(&rig.controller, &SearchController::stateChanged);
        const auto start = deep ? rig.controller.StartDeepSearch(Query(keywords), site, false)
                                : rig.controller.StartQuickSearch(Query(keywords));
        QCOMPARE(int(start), answer);
        // Each refusal needs a text that can be shown to the user.
        QVERIFY(!SearchController::Explain(start).isEmpty());
        QVERIFY(!rig.controller.IsRunning());
        // The spy and the lists of the Rig were connected before the start, so a signal sent and
        // taken back within it would be counted as well.
        QCOMPARE(states.size(), 0);
        QCOMPARE(rig.statuses, QStringList{});
        QCOMPARE(rig.clears, 0);
        QCOMPARE(rig.outcomes.size(), 0);
        QCOMPARE(rig.first.navigations, QStringList{});
    }

    // Whatever ends a run, and whoever asks for another meanwhile, it ends once, says how, and
    // the history keeps what it listed.
    void runEndsOnceWithItsOutcome_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("results");

        const int done = int(RunOutcome::End::Done);
        const int stopped = int(RunOutcome::End::Stopped);
        const QStringList all{"apple one", "apple post", "apple three"};
        const QStringList secondAndThird{"apple post", "apple three"};
        const QStringList firstAndThird{"apple one", "apple three"};
        const QStringList first{"apple one"};

        // Each of the six rows below is made for both moments, which gives twelve tests.
        for (const Moment moment : {Moment::Loading, Moment::Reading}) {
            const char *when = moment == Moment::Loading ? "while a page loads" : "while a page is read";
            // Returns a reference to the new row, so that the << after the call fills that row and
            // not a copy. The moment becomes part of the name and keeps the names apart.
            const auto row = [when](const char *what) -> QTestData & { return QTest::addRow("%s %s", what, when); };
            row("start from a timer") << Forum << moment << Action::Start << done << all;
            row("next") << SiteA << moment << Action::Next << done << secondAndThird;
            row("next in a thread") << Thread << moment << Action::Next << done << firstAndThird;
            row("stop") << Forum << moment << Action::Stop << stopped << first;
            row("close") << Forum << moment << Action::Close << stopped << first;
            // A page that never answers holds the run until the user ends it.
            row("stop at a first page that never answers")
                << SiteA << moment << Action::Stop << stopped << QStringList{};
        }
    }

    void runEndsOnceWithItsOutcome()
    {
        QFETCH(QString, at);
        QFETCH(Moment, moment);
        QFETCH(Action, action);
        QFETCH(int, end);
        QFETCH(QStringList, results);

        Rig rig;
        rig.ActAt(at, action, moment);
        const SearchQuery query = Query(QStringLiteral("apple"));
        QCOMPARE(rig.controller.StartQuickSearch(query), SearchController::Start::Started);
        QVERIFY(rig.Ended());
        QTest::qWait(50); // anything late would come now

        // Stops, closings and refused starts must not add a second end or swallow the only one.
        QCOMPARE(rig.outcomes.size(), 1);
        const RunOutcome &outcome = rig.outcomes.first();
        QCOMPARE(int(outcome.end), end);
        QStringList captions;
        QStringList addresses;
        for (const ListedResult &result : outcome.results) {
            captions << result.caption;
            addresses << result.address;
        }
        QCOMPARE(captions, results);
        // The outcome holds the same results in the same order as the signals that listed them one
        // by one.
        QCOMPARE(rig.results, results);
        // The history is free and answers, so even a stopped or closed run knows its marks. The
        // file is new, so each listed result counts as new.
        QVERIFY(outcome.marksNew);
        QCOMPARE(outcome.newResults, int(results.size()));
        // Whether the page was loading or being read, both starts are turned down while the run is
        // going.
        if (action == Action::Start) {
            QCOMPARE(rig.laterStarts, (QList<SearchController::Start>{SearchController::Start::RunGoing,
                                                                      SearchController::Start::RunGoing}));
        }
        // What the run listed is in the history, once it has done what it was handed, and nothing
        // of the refused starts.
        QVERIFY(rig.history.Finish(QDeadlineTimer(HistoryThread::ClosingWaitMs)));
        // Unmatched is asked for as well although no run listed it. Without it, a history that
        // called each address seen would pass.
        QCOMPARE(Seen(rig.history.Path(), query, addresses + QStringList{Unmatched}), addresses);
        // Unmatched is what the refused searches for "pear" would have found, so it must still be
        // unknown under that query.
        QCOMPARE(Seen(rig.history.Path(), Query(QStringLiteral("pear")), {Unmatched}), QStringList{});
    }

    // Each address is listed once per run, with the caption of whichever level or phase found it
    // first, shown as a reader sees it.
    void eachAddressListedOnce_data()
    {
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("addresses");

        // "Tom &amp; <b>apple</b>" is shown as "Tom & apple", and the double blank in "apple  pie"
        // becomes one. The icon's caption has no text a reader would see, so its address stands in
        // for it.
        QTest::newRow("quick: first level, then two threads")
            << false << QStringList{"Tom & apple", "apple pie", "http://f.example/icon"}
            << QStringList{"http://f.example/t1", "http://f.example/p", "http://f.example/icon"};
        // /p keeps "apple pie" although thread t2 offers another caption and the text of /p
        // matches as well. "Pear" is listed last, since only the text of its page has the keyword.
        QTest::newRow("deep: scanned pages, then page texts")
            << true << QStringList{"apple pie", "apple again", "Pear"}
            << QStringList{"http://f.example/p", "http://f.example/t1", "http://f.example/pear"};
    }

    void eachAddressListedOnce()
    {
        QFETCH(bool, deep);
        QFETCH(QStringList, results);
        QFETCH(QStringList, addresses);

        FakeBrowsers browsers;
        FakeBrowser &first = browsers.first;
        // Made without a history, so this test is about listing alone and no marks are involved.
        SearchController controller(browsers);
        QList<ListedResult> listed;
        connect(&controller, &SearchController::resultAdded, [&](const ListedResult &result) { listed << result; });
        const QString t1 = QStringLiteral("http://f.example/t1");
        const QString t2 = QStringLiteral("http://f.example/t2");
        const QString post = QStringLiteral("http://f.example/p");
        const QString pear = QStringLiteral("http://f.example/pear");
        const QString icon = QStringLiteral("http://f.example/icon");
        first.AddPage(Forum, {{t1, QStringLiteral("Tom &amp; <b>apple</b>")},
                              {t2, QStringLiteral("Two")},
                              {icon, QStringLiteral("&nbsp;<i title=\"apple\"></i>")}});
        // Both browsers know the threads, so the pages answer whichever of the two the kind of
        // search under test uses.
        for (FakeBrowser *browser : {&browsers.first, &browsers.second}) {
            browser->AddPage(t1, {{post, QStringLiteral("apple  pie")}, {t1, QStringLiteral("apple again")}});
            browser->AddPage(t2, {{post, QStringLiteral("apple pie, later")}, {pear, QStringLiteral("Pear")}});
        }
        // Both texts match, but only one of them may add a result: /p is already listed by its
        // link when the texts are read.
        first.AddPage(pear, {}, QStringLiteral("an apple"));
        first.AddPage(post, {}, QStringLiteral("an apple"));
        if (deep) {
            controller.StartDeepSearch(Query(QStringLiteral("apple")), Forum, true);
        } else {
            SiteTable sites;
            sites.Row(1) = {Forum, true, true};
            controller.SetSites(sites);
            controller.StartQuickSearch(Query(QStringLiteral("apple")));
        }
        QVERIFY(WaitForRunEnd(controller));

        QStringList captions;
        QStringList listedAddresses;
        for (const ListedResult &result : std::as_const(listed)) {
            captions << result.caption;
            listedAddresses << result.address;
            // The site is the row or the address the search was started with, also for results
            // found on a thread's page.
            QCOMPARE(result.site, Forum);
        }
        QCOMPARE(captions, results);
        QCOMPARE(listedAddresses, addresses);
    }

    // Results that no earlier run of the same query listed are marked new, and counted; a
    // stopped run records what it listed.
    void newResultsAcrossRuns()
    {
        QTemporaryDir folder;
        HistoryThread history(folder.filePath(QStringLiteral("history.sqlite")));
        FakeBrowsers browsers;
        FakeBrowser &first = browsers.first;
        SearchController controller(browsers, &history);
        Shown shown(controller);
        QStringList marked;
        QStringList listed;
        SiteTable sites;
        sites.Row(1) = {SiteA, true, false};
        sites.Row(2) = {SiteB, true, false};
        controller.SetSites(sites);
        first.AddPage(SiteA, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")}});
        first.AddPage(SiteB, {{QStringLiteral("http://b.example/2"), QStringLiteral("apple two")}});
        // Does one run to its end and checks what must hold after any run. A failing check inside
        // returns from this lambda only: the test is marked as failed but goes on with the next
        // step.
        const auto run = [&](const QString &keywords, Combinator choice = Combinator::Or) {
            // Shown gathers outcomes over all its runs, so the list is emptied to make the count
            // of one below mean this run.
            shown.outcomes.clear();
            QCOMPARE(controller.StartQuickSearch(Query(keywords, choice)), SearchController::Start::Started);
            QVERIFY(WaitForRunEnd(controller));
            QCOMPARE(shown.outcomes.size(), 1);
            // Marked as listed, or once the history answered, the rows shown end as the outcome says.
            QCOMPARE(shown.rows, shown.outcomes.first().results);
            marked = shown.NewCaptions();
            listed.clear();
            for (const ListedResult &row : std::as_const(shown.rows))
                listed << row.caption;
            QVERIFY(controller.MarksNewResults());
            // The controller's own counts, the outcome and the rows shown are three views of one
            // run and have to agree.
            QCOMPARE(controller.NewResultCount(), marked.size());
            QCOMPARE(shown.outcomes.first().newResults, marked.size());
            QCOMPARE(controller.ResultCount(), listed.size());
        };

        run(QStringLiteral("apple"));
        QCOMPARE(marked, (QStringList{"apple one", "apple two"}));
        // Blanks and letter case don't make another query: the two results of the first run are
        // listed again but are no longer new.
        run(QStringLiteral(" APPLE "));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(marked, QStringList{});

        // SiteB's page now has one known link and one unknown, so a mark has to be decided for
        // each address and not for the page.
        first.AddPage(SiteB, {{QStringLiteral("http://b.example/2"), QStringLiteral("apple two")},
                              {QStringLiteral("http://b.example/3"), QStringLiteral("apple three")}});
        run(QStringLiteral("apple"));
        QCOMPARE(marked, QStringList{"apple three"});

        // Another query, and the same keywords under AND, keep their own history.
        run(QStringLiteral("apple, two"));
        // Under OR all three captions match through "apple". They are all new because this query
        // has not run before, although the query "apple" has listed them.
        QCOMPARE(marked, (QStringList{"apple one", "apple two", "apple three"}));
        run(QStringLiteral("apple, two"), Combinator::And);
        // Only "apple two" holds both words. It is new again, since the runs under OR don't count
        // for AND.
        QCOMPARE(marked, QStringList{"apple two"});

        // Stopped at the second row: the first row's result is recorded, the second's is not.
        first.AddPage(SiteA, {{QStringLiteral("http://a.example/4"), QStringLiteral("pie four")}});
        first.Hang(SiteB);
        // Queues the stop when SiteB is visited. Its page hangs, so the run is still there when
        // the stop arrives.
        first.onNavigate = [&](const QString &address) {
            if (address == SiteB)
                QTimer::singleShot(0, &controller, &SearchController::Stop);
        };
        run(QStringLiteral("pie"));
        QCOMPARE(marked, QStringList{"pie four"});
        // Left in place, the hook would stop the next run at SiteB too, before "pie five" is
        // listed.
        first.onNavigate = nullptr;
        first.StopHanging(SiteB);
        first.AddPage(SiteB, {{QStringLiteral("http://b.example/5"), QStringLiteral("pie five")}});
        run(QStringLiteral("pie"));
        // "pie four" is missing here because the stopped run had recorded it. "pie five" was never
        // reached before, so it is new.
        QCOMPARE(marked, QStringList{"pie five"});
    }

    // A history that cannot be kept leaves the search as it was: everything listed, nothing
    // marked, and one message for the cause.
    void unusableHistoryMarksNothing()
    {
        // The history's path leads through a plain file as if it were a folder, so it can't be
        // opened whoever runs the test. Taking away permissions would not stop an administrator.
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        HistoryThread history(notAFolder + QStringLiteral("/history.sqlite"));
        // Lends its pages and its site table. Its own controller never starts a run, so the two
        // don't compete for the browsers.
        Rig rig;
        SearchController controller(rig.browsers, &history);
        controller.SetSites(rig.controller.Sites());
        QSignalSpy problems(&controller, &SearchController::historyProblem);
        QList<RunOutcome> outcomes;
        connect(&controller, &SearchController::finished, [&](const RunOutcome &outcome) { outcomes << outcome; });

        // The second run meets the same trouble. It must come out like the first, but without a
        // second message.
        for (int run = 0; run < 2; ++run) {
            controller.StartQuickSearch(Query(QStringLiteral("apple")));
            QVERIFY(WaitForRunEnd(controller));
        }
        QCOMPARE(outcomes.size(), 2);
        for (const RunOutcome &outcome : std::as_const(outcomes)) {
            QCOMPARE(outcome.end, RunOutcome::End::Done);
            QCOMPARE(outcome.results.size(), 3);
            QVERIFY(!outcome.marksNew);
            QCOMPARE(outcome.newResults, 0);
        }
        QVERIFY(!controller.MarksNewResults());
        QCOMPARE(problems.size(), 1);
        // The message has to name the path, so that the user can tell which file is meant.
        QVERIFY(problems.first().first().toString().contains(notAFolder));
    }

    // The AND/OR choice holds for the run that makes it; a start without keywords changes nothing.
    void combinatorOfTheLastRun()
    {
        Rig rig;
        rig.controller.StartQuickSearch(Query(QStringLiteral("apple, one"), Combinator::And));
        // Read while the run is still going: the choice holds from the start on, not from the end.
        QCOMPARE(rig.controller.Combinator(), Combinator::And);
        QVERIFY(rig.Ended());
        // Of the captions with "apple", only "apple one" holds the second keyword too.
        QCOMPARE(rig.results, QStringList{"apple one"});

        rig.controller.StartQuickSearch(Query(QStringLiteral("apple"), Combinator::And));
        QCOMPARE(rig.controller.Combinator(), Combinator::Or); // AND needs two keywords
        QVERIFY(rig.Ended());

        // Puts the controller back to AND, as the run before ended on OR. The query that follows
        // asks for OR, so a refused start that still took over its choice would show.
        rig.controller.StartQuickSearch(Query(QStringLiteral("apple, one"), Combinator::And));
        QVERIFY(rig.Ended());
        rig.controller.StartQuickSearch(Query(QStringLiteral(" ")));
        QCOMPARE(rig.controller.Combinator(), Combinator::And);
    }

    // Another program holds the history file while a search runs: the thread of the window never
    // waits (a timer on it keeps firing, its largest gap far below the busy timeout), the results
    // are listed as they are found, unmarked, and once the file is free they are marked (the one
    // listed before, not), the run ends, and what it listed is written.
    void lockedHistoryHoldsNothing_data()
    {
        QTest::addColumn<bool>("freedMidRun");
        QTest::addColumn<QStringList>("listedBeforeTheAnswer"); // captions
        QTest::addColumn<QStringList>("markedLate");            // addresses
        QTest::addColumn<QStringList>("newWhenListed");         // addresses

        const QString fresh = QStringLiteral("http://a.example/fresh");
        const QString four = QStringLiteral("http://c.example/t4");
        // All three results are listed while the file is locked, so the two unknown ones can only
        // be marked late and none is new when listed.
        QTest::newRow("freed after the search") << false << QStringList{"apple one", "apple fresh", "apple four"}
                                                << QStringList{fresh, four} << QStringList{};
        // The lock goes while the run waits at SiteB. "apple fresh" was listed before and is
        // marked late, while "apple four" comes after the answer and is listed as new straight
        // away.
        QTest::newRow("freed while the search goes on")
            << true << QStringList{"apple one", "apple fresh"} << QStringList{fresh} << QStringList{four};
    }

    void lockedHistoryHoldsNothing()
    {
        QFETCH(bool, freedMidRun);
        QFETCH(QStringList, listedBeforeTheAnswer);
        QFETCH(QStringList, markedLate);
        QFETCH(QStringList, newWhenListed);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("history.sqlite"));
        const SearchQuery query = Query(QStringLiteral("apple"));
        const QString one = QStringLiteral("http://a.example/t1");
        {
            // An earlier run of the same query makes one address known. The block closes this
            // history before the lock is taken and the thread opens the file.
            ResultHistory earlier(path);
            QVERIFY(earlier.BeginRun(ResultHistory::QueryKey(query)));
            earlier.Listed(one);
            QVERIFY(earlier.EndRun());
        }
        HistoryThread history(path);
        FakeBrowsers browsers;
        SearchController controller(browsers, &history);
        Shown shown(controller);
        browsers.first.AddPage(SiteA, {{one, QStringLiteral("apple one")},
                                       {QStringLiteral("http://a.example/fresh"), QStringLiteral("apple fresh")}});
        browsers.first.AddPage(SiteC, {{QStringLiteral("http://c.example/t4"), QStringLiteral("apple four")}});
        // Holds the run between SiteA and SiteC, so that the file can be freed with one page done
        // and one still to come.
        if (freedMidRun)
            browsers.first.Hang(SiteB);
        SiteTable sites;
        sites.Row(1) = {SiteA, true, false};
        sites.Row(2) = {SiteB, true, false};
        sites.Row(3) = {SiteC, true, false};
        controller.SetSites(sites);

        HistoryFile other(path);
        // Locked before the start, so the history can't answer the question the run begins with.
        QVERIFY(other.Lock());
        QElapsedTimer sinceTick;
        qint64 largestGap = 0;
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] {
            // restart() gives the time since the last tick and begins anew. A thread that is
            // blocked delivers no ticks, so the time it was held up shows as one long gap.
            largestGap = std::max(largestGap, sinceTick.restart());
            ++ticks;
        });
        // The timer has to be running before the first tick, as restart() is only valid on one
        // that was started.
        sinceTick.start();
        tick.start(10);

        QCOMPARE(controller.StartQuickSearch(query), SearchController::Start::Started);
        QTRY_COMPARE(shown.rows.size(), listedBeforeTheAnswer.size());
        // The status says the search is over, yet the run is not: it still waits for its marks, as
        // the checks below show.
        if (!freedMidRun)
            QTRY_COMPARE(controller.StatusText(), QStringLiteral("Done."));
        // The file stays locked a while longer: nothing is marked, and the run waits for its marks.
        QTest::qWait(ResultHistory::BusyTimeoutMs / 5);
        QStringList captions;
        for (const ListedResult &row : std::as_const(shown.rows)) {
            captions << row.caption;
            QVERIFY(!row.isNew);
        }
        QCOMPARE(captions, listedBeforeTheAnswer);
        QVERIFY(controller.IsRunning());
        QVERIFY(!controller.MarksNewResults());
        QCOMPARE(shown.outcomes.size(), 0);
        // Asked only while the search itself goes on. Once only the marks are missing a start is
        // accepted, which startWhileMarksArePending covers.
        if (freedMidRun)
            QCOMPARE(controller.StartQuickSearch(query), SearchController::Start::RunGoing);

        QVERIFY(other.Unlock());
        QTRY_COMPARE_WITH_TIMEOUT(shown.marks.size(), 1, ResultHistory::BusyTimeoutMs);
        // Names the unknown addresses listed so far and leaves out the one from the earlier run.
        QCOMPARE(shown.marks.first(), markedLate);
        if (freedMidRun) {
            QCOMPARE(shown.outcomes.size(), 0);
            controller.Next(); // past the page that never answers
        }
        QVERIFY(WaitForRunEnd(controller));
        tick.stop();
        qInfo("largest gap between ticks: %lld ms, %d ticks", largestGap, ticks);
        // The wait above, with the file locked, lasts at least this long. Had the window's thread
        // been held by the lock, its gap would have reached the limit.
        QVERIFY2(largestGap < ResultHistory::BusyTimeoutMs / 5, qPrintable(QString::number(largestGap)));

        QCOMPARE(shown.newWhenListed, newWhenListed);
        QCOMPARE(shown.outcomes.size(), 1);
        const RunOutcome &outcome = shown.outcomes.first();
        // Rows marked late and rows new when listed end up the same in the outcome.
        QCOMPARE(shown.rows, outcome.results);
        QCOMPARE(shown.NewCaptions(), (QStringList{"apple fresh", "apple four"}));
        QVERIFY(outcome.marksNew);
        // "apple fresh" and "apple four"; "apple one" was known from the earlier run.
        QCOMPARE(outcome.newResults, 2);
        QCOMPARE(controller.NewResultCount(), 2);

        // The writing happens on the history's thread, so it has to be done before the file is
        // read from here.
        QVERIFY(history.Finish(QDeadlineTimer(HistoryThread::ClosingWaitMs)));
        const QStringList all{one, QStringLiteral("http://a.example/fresh"), QStringLiteral("http://c.example/t4")};
        QCOMPARE(Seen(path, query, all), all);
    }

    // A search over while the history still holds back its marks does not hold back the next
    // start: the old run ends unmarked, and its listing is written before the new run reads the
    // history, so the new run finds none of it new.
    void startWhileMarksArePending()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("history.sqlite"));
        const SearchQuery query = Query(QStringLiteral("apple"));
        HistoryThread history(path);
        FakeBrowsers browsers;
        SearchController controller(browsers, &history);
        Shown shown(controller);
        browsers.first.AddPage(SiteA, {{QStringLiteral("http://a.example/t1"), QStringLiteral("apple one")}});
        SiteTable sites;
        sites.Row(1) = {SiteA, true, false};
        controller.SetSites(sites);

        HistoryFile other(path);
        // Keeps the first run from getting its answer, so that it is still waiting for its marks
        // when the second start comes.
        QVERIFY(other.Lock());
        QCOMPARE(controller.StartQuickSearch(query), SearchController::Start::Started);
        QTRY_COMPARE(controller.StatusText(), QStringLiteral("Done."));
        // The answer is Started and not RunGoing: only a search under way turns a start down, not
        // one that lacks its marks.
        QCOMPARE(controller.StartQuickSearch(query), SearchController::Start::Started);
        // Checked without going back to the event loop, so the old run must have ended within the
        // call that started the new one.
        QCOMPARE(shown.outcomes.size(), 1);
        QVERIFY(!shown.outcomes.first().marksNew);

        QVERIFY(other.Unlock());
        QVERIFY(WaitForRunEnd(controller));
        QTRY_COMPARE(shown.outcomes.size(), 2);
        QVERIFY(shown.outcomes.last().marksNew);
        // Together with marksNew this says that the history did answer and found nothing new.
        // Without an answer the count would be 0 as well, but marksNew would be false.
        QCOMPARE(shown.outcomes.last().newResults, 0);
    }

    // Closing mid-run ends the run before Shutdown returns and waits for the history to write it:
    // a file another program holds all along costs the busy timeout, not a hang, and the run
    // ends with the error said.
    void closingMidRun_data()
    {
        QTest::addColumn<int>("lockedFrom"); // 0: never, 1: the start, 2: once the history answered
        QTest::addColumn<bool>("marks");
        QTest::addColumn<bool>("written");

        QTest::newRow("history free") << 0 << true << true;
        // The history never answers, so the results can't be marked, and it can't write them
        // either.
        QTest::newRow("locked from the start") << 1 << false << false;
        // The answer came in time, so the result is marked as new, but the write at the end meets
        // the lock and fails.
        QTest::newRow("locked once the history answered") << 2 << true << false;
    }

    void closingMidRun()
    {
        QFETCH(int, lockedFrom);
        QFETCH(bool, marks);
        QFETCH(bool, written);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("history.sqlite"));
        const SearchQuery query = Query(QStringLiteral("apple"));
        const QString one = QStringLiteral("http://a.example/1");
        HistoryFile other(path);
        HistoryThread history(path);
        FakeBrowsers browsers;
        SearchController controller(browsers, &history);
        Shown shown(controller);
        QSignalSpy problems(&controller, &SearchController::historyProblem);
        browsers.first.AddPage(SiteA, {{one, QStringLiteral("apple one")}});
        // Keeps the run going at its second row until Shutdown ends it.
        browsers.first.Hang(SiteB);
        SiteTable sites;
        sites.Row(1) = {SiteA, true, false};
        sites.Row(2) = {SiteB, true, false};
        controller.SetSites(sites);

        if (lockedFrom == 1)
            QVERIFY(other.Lock());
        QSignalSpy begun(&history, &HistoryThread::begun);
        controller.StartQuickSearch(query);
        // The second visit means that SiteA is finished, so its result is listed and there is
        // something to write.
        QTRY_COMPARE(browsers.first.navigations.size(), 2);
        if (lockedFrom == 2) {
            QVERIFY(begun.wait());
            QVERIFY(other.Lock());
        }
        controller.Shutdown();
        // No event loop runs between Shutdown and this check, so the end has to have been
        // signalled before the call returned.
        QCOMPARE(shown.outcomes.size(), 1);
        QVERIFY(!controller.IsRunning());
        const RunOutcome &outcome = shown.outcomes.first();
        QCOMPARE(outcome.end, RunOutcome::End::Stopped);
        QCOMPARE(outcome.marksNew, marks);
        // Only SiteA was finished, so at most one result can be new.
        QCOMPARE(outcome.newResults, marks ? 1 : 0);
        if (lockedFrom == 0) {
            QCOMPARE(problems.size(), 0);
        } else {
            // One message for the failed history, even where both the answer and the write were
            // held up.
            QCOMPARE(problems.size(), 1);
            const QString problem = problems.first().first().toString();
            QVERIFY2(problem.contains(path) && problem.contains(QStringLiteral("another program is using it")),
                     qPrintable(problem));
        }
        // Comes before Seen, which opens the file itself and would find the history unavailable
        // under the lock. It is also called in the row where nothing was locked, and has to
        // succeed there too.
        QVERIFY(other.Unlock());
        // In the rows where the write failed, the empty list means that the file can be read and
        // the address is not in it.
        QCOMPARE(Seen(path, query, {one}), written ? QStringList{one} : QStringList{});
    }

    // Going away mid-run ends the run first, with its history written.
    void destroyedMidRun()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("history.sqlite"));
        const SearchQuery query = Query(QStringLiteral("apple"));
        // Declared outside the block, because the controller's destructor still sends the end of
        // the run and the lambda writes it here.
        QList<RunOutcome> outcomes;
        {
            HistoryThread history(path);
            FakeBrowsers browsers;
            // Declared after the history and the browsers, so it is destroyed before them and can
            // still use both to end its run.
            SearchController controller(browsers, &history);
            connect(&controller, &SearchController::finished, [&](const RunOutcome &outcome) { outcomes << outcome; });
            browsers.first.AddPage(SiteA, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")}});
            browsers.first.Hang(SiteB);
            SiteTable sites;
            sites.Row(1) = {SiteA, true, false};
            sites.Row(2) = {SiteB, true, false};
            controller.SetSites(sites);
            controller.StartQuickSearch(query);
            // Two visits mean that SiteA's result is listed and the run hangs at SiteB when the
            // block ends.
            QTRY_COMPARE(browsers.first.navigations.size(), 2);
        }
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().end, RunOutcome::End::Stopped);
        // The history thread is gone by now, so what is read here is what was written on the way
        // out.
        QCOMPARE(Seen(path, query, {QStringLiteral("http://a.example/1")}), QStringList{"http://a.example/1"});
    }
};

// The timers, the waits and the signals from the history's thread need an application object with
// an event loop, but no window.
QTEST_GUILESS_MAIN(TestSearchController)
#include "test_search_controller.moc"
