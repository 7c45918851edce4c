/*
 * Runs a SearchController over two scripted FakeBrowsers and compares what its signals report
 * (status lines, listed results, clears, states) with exact expected lists. Pages, site rows and
 * listeners are set up before StartQuickSearch or StartDeepSearch is called. Those calls are
 * expected to return once the run is over, so a test that acts in the middle of a run plants the
 * action beforehand, through the browser's onNavigate callback and a zero-length timer. Rig holds
 * the shared pages and rows; the tests on duplicates and on history build controllers of their
 * own.
 */
#include "app/search_controller.h"
#include "search/result_history.h"
#include "tests/support/fake_browser.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString SiteA = QStringLiteral("http://a.example/");
const QString Forum = QStringLiteral("http://f.example/");
const QString SiteB = QStringLiteral("http://b.example/");
const QString SiteC = QStringLiteral("http://c.example/");
const QString Thread = QStringLiteral("http://f.example/thread");
// The caption of this link, "pear", lacks the keyword "apple", while its page text, "an apple a
// day", has it. A quick search therefore passes it over and a deep search lists it.
const QString Unmatched = QStringLiteral("http://a.example/t2");

// What happens in the middle of a run: None lets it go through undisturbed, and Reload swaps the
// site table under it.
enum class Action { None, Next, Stop, Reload, Close };

} // namespace

// Test data columns keep their values as QVariant, which needs the type known to the meta-type
// system. The macro specialises a global template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Action)

// The controller over fake browsers: what the user sees of a run, in order, whatever ends it.
class TestSearchController : public QObject
{
    Q_OBJECT

private:
    // One controller with its pages and recorders, built afresh for each data row so that no
    // status or result carries over. The connections capture this, so a Rig has to stay at the
    // address where it was built.
    struct Rig
    {
        FakeBrowser first;
        FakeBrowser second;
        // Declared after the browsers it is given: members are built in this order and destroyed
        // in reverse, so both browsers exist before the controller and outlive it.
        SearchController controller{first, second, nullptr};
        QStringList statuses;
        QStringList results;
        int clears = 0;

        Rig()
        {
            first.AddPage(SiteA, {{QStringLiteral("http://a.example/t1"), QStringLiteral("apple one")},
                                  {Unmatched, QStringLiteral("pear")}});
            first.AddPage(Unmatched, {}, QStringLiteral("an apple a day"));
            first.AddPage(Forum, {{Thread, QStringLiteral("Thread")}});
            // Only the second browser gets the thread page, as that is where a quick search opens
            // the links of a forum row. The first browser keeps the site pages.
            second.AddPage(Thread, {{QStringLiteral("http://f.example/p1"), QStringLiteral("apple post")}});
            first.AddPage(SiteB, {{QStringLiteral("http://b.example/t3"), QStringLiteral("apple three")}});
            // No row points here at first; Reload puts this address into row 3.
            first.AddPage(SiteC, {{QStringLiteral("http://c.example/t4"), QStringLiteral("apple four")}});
            SiteTable sites;
            sites.Row(1) = {SiteA, true, false};
            // The last flag is set for the forum alone, the one row whose links are followed:
            // Forum is read in the first browser, then Thread in the second.
            sites.Row(2) = {Forum, true, true};
            sites.Row(3) = {SiteB, true, false};
            controller.SetSites(sites);
            QObject::connect(&controller, &SearchController::statusTextChanged,
                             [this](const QString &text) { statuses << text; });
            QObject::connect(&controller, &SearchController::resultAdded,
                             [this](const ListedResult &result) { results << result.caption; });
            QObject::connect(&controller, &SearchController::resultsCleared, [this] { ++clears; });
        }

        // Acts as the user would while the page at `at` is loading.
        void ActAt(const QString &at, Action action)
        {
            if (action == Action::None)
                return;
            // The callback has to sit on the browser that will load the page, or it would never
            // see the address.
            FakeBrowser &browser = at == Thread ? second : first;
            // Next, Stop and Close must find the load still pending, so the page is made to hang.
            // A reload of the table should not disturb the current page, which is left to finish;
            // the expected "apple one" of that row depends on it.
            if (action != Action::Reload)
                browser.Hang(at);
            const auto act = [this, action] {
                if (action == Action::Next)
                    controller.Next();
                else if (action == Action::Stop)
                    controller.Stop();
                else if (action == Action::Close)
                    controller.Shutdown();
                else {
                    // Works on a copy of the table and hands it back through SetSites. Row 3 still
                    // lies ahead when the run is at SiteA, so the new address has to show up in
                    // the same run.
                    SiteTable sites = controller.Sites();
                    sites.Row(3).address = SiteC;
                    controller.SetSites(sites);
                }
            };
            // Both captures are by value because ActAt has returned long before the run calls
            // this.
            browser.onNavigate = [at, act](const QString &address) {
                // The zero timer puts the action off to the next turn of the event loop, so it
                // arrives while the page is loading and not from inside the browser's own
                // navigation call.
                if (address == at)
                    QTimer::singleShot(0, act);
            };
        }
    };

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
        const int idle = int(SearchController::State::Idle);
        const int searching = int(SearchController::State::QuickSearching);
        // Neither "pear" nor "Thread" belongs here: a quick search goes by the link itself, not by
        // the text of the page behind it.
        const QStringList all{"apple one", "apple post", "apple three"};

        QTest::newRow("every row") << "apple" << QString() << Action::None << QStringList{a, f, t, b, "Done."} << all
                                   << idle;
        // Splitting " , " at the comma leaves two blanks and so no keyword. The run then shows no
        // status and clears nothing, so an earlier list of results would stay.
        QTest::newRow("no keyword") << " , " << QString() << Action::None << QStringList{} << QStringList{} << idle;
        QTest::newRow("next leaves a row") << "apple" << SiteA << Action::Next << QStringList{a, f, t, b, "Done."}
                                           << QStringList{"apple post", "apple three"} << idle;
        // Next gives up the thread only, which costs "apple post"; the run goes on with row 3.
        QTest::newRow("next leaves a forum thread")
            << "apple" << Thread << Action::Next << QStringList{a, f, t, b, "Done."}
            << QStringList{"apple one", "apple three"} << idle;
        // Stop ends with an empty status in place of "Done." and keeps what was listed before the
        // forum.
        QTest::newRow("stop") << "apple" << Forum << Action::Stop << QStringList{a, f, ""} << QStringList{"apple one"}
                              << idle;
        QTest::newRow("reload reaches the rows ahead")
            << "apple" << SiteA << Action::Reload << QStringList{a, f, t, c, "Done."}
            << QStringList{"apple one", "apple post", "apple four"} << idle;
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
        // Attached before the start, because the whole run happens inside the next call.
        QSignalSpy states(&rig.controller, &SearchController::stateChanged);
        rig.controller.StartQuickSearch(keywords, QStringLiteral("OR"));

        QCOMPARE(rig.statuses, statuses);
        QCOMPARE(rig.results, results);
        QCOMPARE(int(rig.controller.CurrentState()), state);
        // The first change must be to QuickSearching in each row, "no keyword" included, although
        // that run lists nothing.
        QCOMPARE(states.first().first().value<SearchController::State>(), SearchController::State::QuickSearching);
        // Results are cleared once per run that has keywords, however it ends. An empty status
        // list stands for the run without any.
        QCOMPARE(rig.clears, statuses.isEmpty() ? 0 : 1);
        // For an empty list the index is -1, and value() then gives an empty string, which matches
        // a status that was never set.
        QCOMPARE(rig.controller.StatusText(), statuses.value(statuses.size() - 1));
    }

    void deepSearch_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("site");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("results");

        const QString start = QStringLiteral("Searching ") + SiteA;
        const QString read = QStringLiteral("Deep searching ") + Unmatched;
        // The status names the site twice before the page texts are read, and the recorder keeps
        // repeats. "Apple" finds "apple one" by its caption whatever the case, and "pear" by its
        // page text.
        QTest::newRow("whole site") << "Apple" << SiteA << Action::None << QStringList{start, start, read, "Done."}
                                    << QStringList{"apple one", "pear"};
        QTest::newRow("site trimmed") << "apple"
                                      << "  " + SiteA << Action::None << QStringList{start, start, read, "Done."}
                                      << QStringList{"apple one", "pear"};
        QTest::newRow("no keyword") << "," << SiteA << Action::None << QStringList{} << QStringList{};
        QTest::newRow("no site") << "apple"
                                 << "  " << Action::None << QStringList{} << QStringList{};
        // Stop clears the status; the deep search then says it is done.
        QTest::newRow("stop") << "apple" << SiteA << Action::Stop << QStringList{start, start, read, "", "Done."}
                              << QStringList{"apple one"};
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
        // Acts while the page text is being read, after the captions were matched. That is why
        // "apple one" is listed in the stopped and closed rows while "pear" is missing.
        rig.ActAt(Unmatched, action);
        rig.controller.StartDeepSearch(keywords, QStringLiteral("OR"), site, false);

        QCOMPARE(rig.statuses, statuses);
        QCOMPARE(rig.results, results);
        // A stopped run and one that never had a keyword or site also come back to Idle; a closed
        // one does not, even though its last status is "Done."
        const bool ranToTheEnd = action != Action::Close;
        QCOMPARE(rig.controller.CurrentState() == SearchController::State::Idle, ranToTheEnd);
        QCOMPARE(rig.first.navigations.contains(Thread), false);
    }

    // Each address is listed once per run, with the caption of whichever level or phase found it
    // first, shown as a reader sees it.
    void eachAddressListedOnce_data()
    {
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("addresses");

        // Links are handled one at a time: t1 is listed, its thread gives "apple pie", t2 adds
        // nothing new, and then comes the icon. The icon matches through its title attribute but
        // has no visible text, so its address serves as caption.
        QTest::newRow("quick: first level, then two threads")
            << false << QStringList{"Tom & apple", "apple pie", "http://f.example/icon"}
            << QStringList{"http://f.example/t1", "http://f.example/p", "http://f.example/icon"};
        // The scan of t1 gives "apple pie" and "apple again". The page texts then add "Pear"; the
        // post's text matches too, but its address is already listed.
        QTest::newRow("deep: scanned pages, then page texts")
            << true << QStringList{"apple pie", "apple again", "Pear"}
            << QStringList{"http://f.example/p", "http://f.example/t1", "http://f.example/pear"};
    }

    void eachAddressListedOnce()
    {
        QFETCH(bool, deep);
        QFETCH(QStringList, results);
        QFETCH(QStringList, addresses);

        FakeBrowser first;
        FakeBrowser second;
        SearchController controller(first, second, nullptr);
        QList<ListedResult> listed;
        connect(&controller, &SearchController::resultAdded, [&](const ListedResult &result) { listed << result; });
        const QString t1 = QStringLiteral("http://f.example/t1");
        const QString t2 = QStringLiteral("http://f.example/t2");
        const QString post = QStringLiteral("http://f.example/p");
        const QString pear = QStringLiteral("http://f.example/pear");
        const QString icon = QStringLiteral("http://f.example/icon");
        // Entities, tags and runs of spaces are there to be cleaned up: this caption has to come
        // out as "Tom & apple", and "apple  pie" below with a single space.
        first.AddPage(Forum, {{t1, QStringLiteral("Tom &amp; <b>apple</b>")},
                              {t2, QStringLiteral("Two")},
                              {icon, QStringLiteral("&nbsp;<i title=\"apple\"></i>")}});
        // Both browsers get the thread pages, so the same data serves the quick and the deep
        // search whichever browser loads them.
        for (FakeBrowser *browser : {&first, &second}) {
            browser->AddPage(t1, {{post, QStringLiteral("apple  pie")}, {t1, QStringLiteral("apple again")}});
            browser->AddPage(t2, {{post, QStringLiteral("apple pie, later")}, {pear, QStringLiteral("Pear")}});
        }
        first.AddPage(pear, {}, QStringLiteral("an apple"));
        first.AddPage(post, {}, QStringLiteral("an apple"));
        if (deep) {
            controller.StartDeepSearch(QStringLiteral("apple"), QStringLiteral("OR"), Forum, true);
        } else {
            SiteTable sites;
            sites.Row(1) = {Forum, true, true};
            controller.SetSites(sites);
            controller.StartQuickSearch(QStringLiteral("apple"), QStringLiteral("OR"));
        }

        QStringList captions;
        QStringList listedAddresses;
        for (const ListedResult &result : std::as_const(listed)) {
            captions << result.caption;
            listedAddresses << result.address;
            // Results found inside a thread still carry the address of the forum they were reached
            // from.
            QCOMPARE(result.site, Forum);
        }
        QCOMPARE(captions, results);
        QCOMPARE(listedAddresses, addresses);
    }

    // Results that no earlier run of the same query listed are marked new; a stopped run records
    // what it listed.
    void newResultsAcrossRuns()
    {
        QTemporaryDir folder;
        ResultHistory history(folder.filePath(QStringLiteral("history.sqlite")));
        FakeBrowser first;
        FakeBrowser second;
        SearchController controller(first, second, nullptr, &history);
        QStringList marked;
        QStringList listed;
        connect(&controller, &SearchController::resultAdded, [&](const ListedResult &result) {
            listed << result.caption;
            if (result.isNew)
                marked << result.caption;
        });
        SiteTable sites;
        sites.Row(1) = {SiteA, true, false};
        sites.Row(2) = {SiteB, true, false};
        controller.SetSites(sites);
        first.AddPage(SiteA, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")}});
        first.AddPage(SiteB, {{QStringLiteral("http://b.example/2"), QStringLiteral("apple two")}});
        // Empties both recorders first, so each check below sees a single run. The history lives
        // on between runs, which makes their order part of the test.
        const auto run = [&](const QString &keywords, const QString &choice = QStringLiteral("OR")) {
            marked.clear();
            listed.clear();
            controller.StartQuickSearch(keywords, choice);
            QVERIFY(controller.MarksNewResults());
        };

        run(QStringLiteral("apple"));
        QCOMPARE(marked, (QStringList{"apple one", "apple two"}));
        // Case and surrounding spaces do not make a new query: both results are listed again, but
        // neither is new.
        run(QStringLiteral(" APPLE "));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(marked, QStringList{});

        first.AddPage(SiteB, {{QStringLiteral("http://b.example/2"), QStringLiteral("apple two")},
                              {QStringLiteral("http://b.example/3"), QStringLiteral("apple three")}});
        run(QStringLiteral("apple"));
        QCOMPARE(marked, QStringList{"apple three"});

        // Another query, and the same keywords under AND, keep their own history.
        run(QStringLiteral("apple, two"));
        // Under OR any one keyword is enough, so all three captions match; under AND only "apple
        // two" holds both words.
        QCOMPARE(marked, (QStringList{"apple one", "apple two", "apple three"}));
        run(QStringLiteral("apple, two"), QStringLiteral("AND"));
        QCOMPARE(marked, QStringList{"apple two"});

        // Stopped at the second row: the first row's result is recorded, the second's is not.
        first.AddPage(SiteA, {{QStringLiteral("http://a.example/4"), QStringLiteral("pie four")}});
        first.Hang(SiteB);
        first.onNavigate = [&](const QString &address) {
            if (address == SiteB)
                QTimer::singleShot(0, &controller, &SearchController::Stop);
        };
        run(QStringLiteral("pie"));
        QCOMPARE(marked, QStringList{"pie four"});
        // The callback and the hang have to go, or the next run would be stopped at the same row
        // and never reach "pie five".
        first.onNavigate = nullptr;
        first.StopHanging(SiteB);
        first.AddPage(SiteB, {{QStringLiteral("http://b.example/5"), QStringLiteral("pie five")}});
        run(QStringLiteral("pie"));
        QCOMPARE(marked, QStringList{"pie five"});
    }

    // A history that cannot be kept leaves the search as it was: everything listed, nothing
    // marked, and one message for the cause.
    void unusableHistoryMarksNothing()
    {
        QTemporaryDir folder;
        // A plain file stands where the history's folder should be, so the database below it
        // cannot be created.
        const QString notAFolder = folder.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ResultHistory history(notAFolder + QStringLiteral("/history.sqlite"));
        Rig rig;
        SearchController controller(rig.first, rig.second, nullptr, &history);
        controller.SetSites(rig.controller.Sites());
        QSignalSpy problems(&controller, &SearchController::historyProblem);
        QList<ListedResult> listed;
        connect(&controller, &SearchController::resultAdded, [&](const ListedResult &result) { listed << result; });

        for (int run = 0; run < 2; ++run)
            controller.StartQuickSearch(QStringLiteral("apple"), QStringLiteral("OR"));
        // Two runs with three matches each: "apple one", "apple post" and "apple three".
        QCOMPARE(listed.size(), 6);
        QVERIFY(std::none_of(listed.cbegin(), listed.cend(), [](const ListedResult &r) { return r.isNew; }));
        QVERIFY(!controller.MarksNewResults());
        // One message covers both runs, so a second search does not repeat the complaint.
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().first().toString().contains(notAFolder));
    }

    // The AND/OR choice holds for the run that makes it and is remembered for the next.
    void combinatorMemory()
    {
        Rig rig;
        rig.controller.StartQuickSearch(QStringLiteral("apple, one"), QStringLiteral("AND"));
        QCOMPARE(rig.controller.Combinator(), Combinator::And);
        QCOMPARE(rig.results, QStringList{"apple one"});

        rig.controller.StartQuickSearch(QStringLiteral("apple"), QStringLiteral("AND"));
        QCOMPARE(rig.controller.Combinator(), Combinator::Or); // AND needs two keywords

        // Puts the choice back to And, so that the blank run asking for OR would show if it
        // changed anything.
        rig.controller.StartQuickSearch(QStringLiteral("apple, one"), QStringLiteral("AND"));
        rig.controller.StartQuickSearch(QStringLiteral(" "), QStringLiteral("OR"));
        QCOMPARE(rig.controller.Combinator(), Combinator::And); // a run without keywords changes nothing
    }
};

// No widgets are needed here, so the tests run on a plain QCoreApplication, whose event
// dispatching the zero timers rely on.
QTEST_GUILESS_MAIN(TestSearchController)
#include "test_search_controller.moc"
