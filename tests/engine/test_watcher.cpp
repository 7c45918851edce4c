#include "engine/search_controller.h"
#include "engine/session.h"
#include "engine/watch_notices.h"
#include "engine/watcher.h"
#include "history/history_thread.h"
#include "tests/support/history_file.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"
#include "watch/watch_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace quorlin;
using namespace std::chrono_literals;

namespace {

const QString Site = QStringLiteral("http://a.example/");

class FakeClock final : public Clock
{
public:
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(8, 0), QTimeZone::utc());
    QDateTime Now() const override { return now; }
    void Advance(std::chrono::minutes by) { now = now.addSecs(by.count() * 60); }
};

Watch MakeWatch(const QString &name, const QString &keywords, std::chrono::minutes interval = 60min)
{
    Watch watch;
    watch.name = name;
    watch.keywords = keywords;
    watch.interval = interval;
    return watch;
}

// A store with one site row marked for the quick search.
QString StoreWithSite(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Quorlin.conf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[General]\nURL1=%1\nMenu1=*\n").arg(Site).toUtf8());
    return path;
}

// What the watcher did, in order: "start a", "end a", ...
class Journal
{
public:
    explicit Journal(Watcher &watcher)
    {
        QObject::connect(&watcher, &Watcher::runStarted,
                         [this](const QString &name) { lines << QStringLiteral("start ") + name; });
        QObject::connect(&watcher, &Watcher::runEnded, [this](const Watch &watch, const RunOutcome &outcome) {
            lines << QStringLiteral("end ") + watch.name;
            outcomes << outcome;
        });
    }
    QStringList lines;
    QList<RunOutcome> outcomes;
};

// Runs the event loop until `count` runs have ended in all; false when they did not in time.
bool WaitForEnds(Watcher &watcher, const Journal &journal, qsizetype count)
{
    QSignalSpy ended(&watcher, &Watcher::runEnded);
    while (journal.outcomes.size() < count)
        if (!ended.wait(5000))
            return false;
    return true;
}

// Lets every posted look happen; true when no run started meanwhile.
bool NothingStarts(Watcher &watcher)
{
    QSignalSpy started(&watcher, &Watcher::runStarted);
    watcher.CheckSchedule();
    QTest::qWait(50);
    return started.isEmpty() && watcher.Running().isEmpty();
}

} // namespace

// The watches of a session, run by a watcher on a clock the test moves, through the session's
// controller and fake browsers.
class TestWatcher : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeClock m_clock;

    std::unique_ptr<TestSession> NewSession(const QList<Watch> &watches)
    {
        auto session = std::make_unique<TestSession>(StoreWithSite(*m_dir));
        (*session)->ReloadSites();
        session->First().AddPage(Site, {{QStringLiteral("http://a.example/t1"), QStringLiteral("apple one")},
                                        {QStringLiteral("http://a.example/t2"), QStringLiteral("pear two")}});
        WatchStore((*session)->Store()).Save(watches);
        return session;
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Due together at start, they run once each, one after another; then not again until due.
    void dueWatchesRunOneAfterAnother()
    {
        auto session = NewSession({MakeWatch("a", "apple"), MakeWatch("b", "pear", 30min), MakeWatch("c", "plum")});
        Watcher watcher((*session)->ForWatcher(), m_clock);
        Journal journal(watcher);
        watcher.StartSchedule();
        QVERIFY(WaitForEnds(watcher, journal, 3));
        QCOMPARE(journal.lines, (QStringList{"start a", "end a", "start b", "end b", "start c", "end c"}));
        QVERIFY(NothingStarts(watcher));

        // Kept on each watch, in the store too.
        const QList<Watch> stored = WatchStore((*session)->Store()).Load();
        QCOMPARE(stored[0].lastEnd, Watch::End::Done);
        QCOMPARE(stored[0].lastEnded, m_clock.now);
        QCOMPARE(stored[0].lastFound, 1);
        QCOMPARE(stored[1].lastFound, 1);
        QCOMPARE(stored[2].lastFound, 0);

        m_clock.Advance(29min);
        QVERIFY(NothingStarts(watcher));
        m_clock.Advance(1min);
        watcher.CheckSchedule();
        QVERIFY(WaitForEnds(watcher, journal, 4));
        QCOMPARE(journal.lines.mid(6), (QStringList{"start b", "end b"}));
        QVERIFY(NothingStarts(watcher));
    }

    // After a sleep through many intervals, or the clock set back, a watch runs once.
    void aJumpOfTheClockRunsAWatchOnce_data()
    {
        QTest::addColumn<int>("jumpMinutes");
        QTest::newRow("slept through ten runs") << 600;
        QTest::newRow("clock set back a day") << -24 * 60;
    }

    void aJumpOfTheClockRunsAWatchOnce()
    {
        QFETCH(int, jumpMinutes);
        auto session = NewSession({MakeWatch("a", "apple")});
        Watcher watcher((*session)->ForWatcher(), m_clock);
        Journal journal(watcher);
        watcher.StartSchedule();
        QVERIFY(WaitForEnds(watcher, journal, 1));
        m_clock.Advance(std::chrono::minutes(jumpMinutes));
        watcher.CheckSchedule();
        QVERIFY(WaitForEnds(watcher, journal, 2));
        QVERIFY(NothingStarts(watcher));
        m_clock.Advance(59min);
        QVERIFY(NothingStarts(watcher));
    }

    // A watch never runs beside another run: it waits for the user's search to end.
    void waitsForTheUsersRun()
    {
        auto session = NewSession({MakeWatch("a", "apple")});
        session->First().Hang(Site);
        SearchController &controller = (*session)->Controller();
        QCOMPARE(controller.StartQuickSearch(ParseQuery("pear", Combinator::Or)), SearchController::Start::Started);
        Watcher watcher((*session)->ForWatcher(), m_clock);
        Journal journal(watcher);
        watcher.StartSchedule();
        QVERIFY(NothingStarts(watcher));
        QVERIFY(journal.lines.isEmpty());
        session->First().StopHanging(Site);
        controller.Stop();
        QVERIFY(WaitForRunEnd(controller));
        QVERIFY(WaitForEnds(watcher, journal, 1));
        QCOMPARE(journal.lines, (QStringList{"start a", "end a"}));
        QCOMPARE(journal.outcomes[0].origin.watch, QStringLiteral("a"));
    }

    // Pausing holds the schedule; asking for a watch by name still runs it, and only it.
    void pauseHoldsTheScheduleNotRunNow()
    {
        auto session = NewSession({MakeWatch("a", "apple"), MakeWatch("b", "pear")});
        Watcher watcher((*session)->ForWatcher(), m_clock);
        QCOMPARE(watcher.SetPaused(true), QString());
        Journal journal(watcher);
        watcher.StartSchedule();
        QVERIFY(NothingStarts(watcher));
        QVERIFY(!watcher.NextRun(watcher.Watches()[0]).isValid());
        watcher.RunNow(QStringLiteral("b"));
        QVERIFY(WaitForEnds(watcher, journal, 1));
        QVERIFY(NothingStarts(watcher));
        QCOMPARE(journal.lines, (QStringList{"start b", "end b"}));
        // Another watcher on the same store sees the pause.
        Watcher other((*session)->ForWatcher(), m_clock);
        QVERIFY(other.Paused());
        QCOMPARE(watcher.SetPaused(false), QString());
        QVERIFY(WaitForEnds(watcher, journal, 2));
        QCOMPARE(journal.lines.mid(2), (QStringList{"start a", "end a"}));
    }

    // A run that fails is shown on its watch and tried again at its next time, not at once.
    void aFailedRunWaitsForItsNextTime()
    {
        // Hand-edited: a watch without a keyword cannot start.
        auto session = NewSession({MakeWatch("broken", "  "), MakeWatch("a", "apple")});
        Watcher watcher((*session)->ForWatcher(), m_clock);
        Journal journal(watcher);
        watcher.StartSchedule();
        QVERIFY(WaitForEnds(watcher, journal, 2));
        QCOMPARE(journal.lines, (QStringList{"end broken", "start a", "end a"}));
        QCOMPARE(journal.outcomes[0].end, RunOutcome::End::Failed);
        const Watch *broken = watcher.Find(QStringLiteral("broken"));
        QVERIFY(broken);
        QCOMPARE(broken->lastEnd, Watch::End::Failed);
        QCOMPARE(broken->lastError, SearchController::Explain(SearchController::Start::NoKeyword));
        m_clock.Advance(30min);
        QVERIFY(NothingStarts(watcher));
        QCOMPARE(journal.outcomes.size(), 2);
        m_clock.Advance(30min);
        watcher.CheckSchedule();
        QVERIFY(WaitForEnds(watcher, journal, 4));
        QCOMPARE(journal.lines.mid(3), (QStringList{"end broken", "start a", "end a"}));
    }

    // The network down: the search runs to its end past pages that do not load, and the watch
    // shows the run failed; one site of two down is said, not a failure.
    void sitesThatDoNotLoad_data()
    {
        QTest::addColumn<bool>("bothDown");
        QTest::addColumn<Watch::End>("end");
        QTest::addColumn<QString>("error");
        QTest::newRow("all down") << true << Watch::End::Failed << "None of the 2 sites could be loaded.";
        QTest::newRow("one of two down") << false << Watch::End::Done << "1 of 2 sites could not be read.";
    }

    void sitesThatDoNotLoad()
    {
        QFETCH(bool, bothDown);
        QFETCH(Watch::End, end);
        QFETCH(QString, error);
        auto session = NewSession({MakeWatch("a", "apple")});
        const QString other = QStringLiteral("http://b.example/");
        (*session)->Store().WriteStrings({{"URL2", other}, {"Menu2", "*"}});
        session->First().Unreachable(other);
        if (bothDown)
            session->First().Unreachable(Site);
        Watcher watcher((*session)->ForWatcher(), m_clock);
        Journal journal(watcher);
        watcher.RunAllNow();
        QVERIFY(WaitForEnds(watcher, journal, 1));
        QCOMPARE(journal.outcomes[0].end, RunOutcome::End::Done);
        const Watch *ran = watcher.Find(QStringLiteral("a"));
        QCOMPARE(ran->lastEnd, end);
        QCOMPARE(ran->lastError, error);
        QCOMPARE(WatchStore((*session)->Store()).Load()[0].lastEnd, end);
    }

    // A site down for three runs in a row is told once, in a notice of its own or beside new
    // results; it is kept across program runs, and a run that reads it again forgets it.
    void siteFailingRunsInARow()
    {
        auto session = NewSession({MakeWatch("a", "apple")});
        const QString other = QStringLiteral("http://b.example/");
        (*session)->Store().WriteStrings({{"URL2", other}, {"Menu2", "*"}});
        session->First().Unreachable(other);
        QStringList told;
        int run = 0;
        const auto runOnce = [&] {
            Watcher watcher((*session)->ForWatcher(), m_clock); // a program started again
            Journal journal(watcher);
            watcher.RunAllNow();
            if (!WaitForEnds(watcher, journal, 1))
                return -1;
            ++run;
            const auto news = NewsOf(*watcher.Find("a"), journal.outcomes[0]);
            if (news && news->body.contains(other))
                told << QStringLiteral("%1: %2 / %3").arg(run).arg(news->summary, news->body.section('\n', 0, 0));
            return watcher.Find("a")->failingSites.value(other);
        };
        QCOMPARE(runOnce(), 1); // its first run finds the site's result new, and the other down
        QCOMPARE(runOnce(), 2);
        QCOMPARE(runOnce(), 3);
        QCOMPARE(runOnce(), 4);
        QCOMPARE(told, QStringList{QStringLiteral("3: A site of a keeps failing / http://b.example/ could not be read "
                                                  "in the last 3 runs (it could not be loaded).")});
        session->First().Reachable(other);
        QCOMPARE(runOnce(), 0);
        QVERIFY(WatchStore((*session)->Store()).Load()[0].failingSites.isEmpty());
    }

    // The same query has one history, whoever runs it: what the user's search listed is not new
    // to the watch; a thread that appears later is, and is what the notification names.
    void sharesTheHistoryWithTheUsersSearch()
    {
        auto session = NewSession({MakeWatch("apple", "apple")});
        SearchController &controller = (*session)->Controller();
        QCOMPARE(controller.StartQuickSearch(ParseQuery("apple", Combinator::Or)), SearchController::Start::Started);
        QVERIFY(WaitForRunEnd(controller));
        QCOMPARE(controller.NewResultCount(), 1);

        Watcher watcher((*session)->ForWatcher(), m_clock);
        Journal journal(watcher);
        watcher.RunAllNow();
        QVERIFY(WaitForEnds(watcher, journal, 1));
        QCOMPARE(journal.outcomes[0].results.size(), 1);
        QCOMPARE(journal.outcomes[0].newResults, 0);
        QVERIFY(!NewsOf(*watcher.Find("apple"), journal.outcomes[0]));

        session->First().AddPage(Site, {{QStringLiteral("http://a.example/t1"), QStringLiteral("apple one")},
                                        {QStringLiteral("http://a.example/t3"), QStringLiteral("apple three")},
                                        {QStringLiteral("http://a.example/t4"), QStringLiteral("Apple\tfour")}});
        watcher.RunNow(QStringLiteral("apple"));
        QVERIFY(WaitForEnds(watcher, journal, 2));
        QCOMPARE(journal.outcomes[1].newResults, 2);
        const auto news = NewsOf(*watcher.Find("apple"), journal.outcomes[1]);
        QVERIFY(news);
        QCOMPARE(news->summary, QStringLiteral("2 new for apple"));
        QCOMPARE(news->body, QStringLiteral("apple three\nApple four"));
    }

    // Another program holds the history file through a watch's run: the run ends once the history
    // answers, with the results it listed before counted and named as new as they are.
    void lateHistoryStillCountsTheNew()
    {
        auto session = NewSession({MakeWatch("apple", "apple")});
        SearchController &controller = (*session)->Controller();
        QCOMPARE(controller.StartQuickSearch(ParseQuery("apple", Combinator::Or)), SearchController::Start::Started);
        QVERIFY(WaitForRunEnd(controller));
        session->First().AddPage(Site, {{QStringLiteral("http://a.example/t1"), QStringLiteral("apple one")},
                                        {QStringLiteral("http://a.example/t3"), QStringLiteral("apple three")}});

        HistoryFile other((*session)->History().Path());
        QTRY_VERIFY(other.Lock()); // once the first run's write is done
        Watcher watcher((*session)->ForWatcher(), m_clock);
        Journal journal(watcher);
        watcher.RunAllNow();
        QTRY_COMPARE(controller.ResultCount(), 2);
        QTest::qWait(200);
        QCOMPARE(journal.outcomes.size(), 0);
        QVERIFY(other.Unlock());
        QVERIFY(WaitForEnds(watcher, journal, 1));
        QCOMPARE(journal.outcomes[0].newResults, 1);
        QCOMPARE(watcher.Find("apple")->lastNew, 1);
        const auto news = NewsOf(*watcher.Find("apple"), journal.outcomes[0]);
        QVERIFY(news);
        QCOMPARE(news->body, QStringLiteral("apple three"));
    }

    void changesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("problem");

        QTest::newRow("fine") << "b"
                              << "kiwi" << 15 << QString();
        QTest::newRow("name taken") << " a "
                                    << "kiwi" << 60 << "There is already a watch named \"a\".";
        QTest::newRow("no name") << "  "
                                 << "kiwi" << 60 << "A watch needs a name.";
        QTest::newRow("no keyword") << "b"
                                    << " , " << 60 << "A watch needs a keyword.";
        QTest::newRow("too often") << "b"
                                   << "kiwi" << 14 << "A watch runs every 15 minutes to 24 hours.";
    }

    void changesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(QString, keywords);
        QFETCH(int, minutes);
        QFETCH(QString, problem);
        auto session = NewSession({MakeWatch("a", "apple")});
        Watcher watcher((*session)->ForWatcher(), m_clock);
        QCOMPARE(watcher.Add(MakeWatch(name, keywords, std::chrono::minutes(minutes))), problem);
        QCOMPARE(WatchStore((*session)->Store()).Load().size(), problem.isEmpty() ? 2 : 1);
    }
};

QUORLIN_TEST_MAIN(TestWatcher)
#include "test_watcher.moc"
