/*
 * Runs QuickSearch over a table of sites with fake browsers and a recording view, and checks what
 * it lists, records, follows and reports. The first browser loads the address of a row, the second
 * loads the links of a forum row one level deeper. A typical test fills m_sites, gives the
 * browsers their pages, runs the search to its end and compares what the fakes have noted. Tests
 * of interruption start a timer from a navigation hook, so that the request arrives while the
 * search is waiting on a page that hangs.
 */
#include "config/stored_sites.h"
#include "search/held_view.h"
#include "search/quick_search.h"
#include "search/run_control.h"
#include "search/search_view.h"
#include "tests/support/fake_browser.h"
#include "tests/support/recording_prefetcher.h"
#include "tests/support/recording_view.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTest>
#include <QTimer>

using namespace quorlin;

namespace {

PageLink Link(const QString &href, const QString &html)
{
    return {href, html};
}

// Any combinator text other than "AND" gives Or. The tests in this class leave the default, so
// they search with Or.
SearchQuery Query(const QString &text, const QString &combinator = QStringLiteral("OR"))
{
    SearchQuery query = SplitKeywords(text);
    query.combinator = combinator == QLatin1String("AND") ? Combinator::And : Combinator::Or;
    return query;
}

} // namespace

class TestQuickSearch : public QObject
{
    Q_OBJECT

private:
    // The fixture owns both browsers and m_run; a QuickSearch only gets references to them. init
    // makes them anew, so navigations, hooks and requests do not carry over from one test to the
    // next.
    FakeBrowser *m_first = nullptr;
    FakeBrowser *m_second = nullptr;
    RunControl *m_run = nullptr;
    RecordingView m_view;
    SiteTable m_sites;

    // Sets three fields and leaves the rest of the row as it is, so followAllLinks has to be set
    // separately. It is also called from a navigation hook to change the table while a search is
    // running.
    void SetRow(int row, const QString &address, bool search = true, bool forum = false)
    {
        m_sites.Row(row).address = address;
        m_sites.Row(row).search = search;
        m_sites.Row(row).forum = forum;
    }

    // Clears what an earlier run recorded, then blocks until the search ends. waitFor turns the
    // event loop meanwhile, which is what lets the single-shot timers of the interruption tests
    // fire.
    QuickSearch::Outcome Run(QuickSearch &search, const SearchQuery &query)
    {
        search.Clear();
        return QCoro::waitFor(search.Run(query, m_sites));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for a data-driven one, before each row.
    // The view and the table are plain members, so they are reset by assignment.
    void init()
    {
        m_first = new FakeBrowser;
        m_second = new FakeBrowser;
        m_run = new RunControl;
        m_view = {};
        m_sites = {};
    }

    // Runs after a failed comparison too, which returns early from the test; deletes at the end of
    // each test would be skipped then. The QuickSearch is a local of the test and is already gone.
    void cleanup()
    {
        delete m_first;
        delete m_second;
        delete m_run;
    }

    // The rows have a caption that matches "apple", so only the address or the form of the caption
    // decides whether the link is taken.
    void firstLevelFilters_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("recorded");

        QTest::newRow("plain") << "http://a.example/t?id=1"
                               << "apple news" << true;
        QTest::newRow("ends in slash") << "http://a.example/apple/"
                                       << "apple" << false;
        QTest::newRow("html") << "http://a.example/apple.html"
                              << "apple" << false;
        QTest::newRow("HTM in capitals") << "http://a.example/APPLE.HTM"
                                         << "apple" << false;
        QTest::newRow("xhtml") << "http://a.example/apple.xhtml"
                               << "apple" << false;
        // The test is on the end of the whole address: this one ends in "x=1", not in ".html", and
        // is therefore kept.
        QTest::newRow("html with a query") << "http://a.example/apple.html?x=1"
                                           << "apple" << true;
        QTest::newRow("other suffix") << "http://a.example/apple.php"
                                      << "apple" << true;
        // "mailto:" shuts a link out wherever it stands in the address and in any case, not just
        // as the scheme.
        QTest::newRow("mailto anywhere") << "http://a.example/go?to=MAILTO:x"
                                         << "apple" << false;
        // Leading spaces are passed over before the look for markup. In the next row the caption
        // starts with text, so the tag inside it does no harm.
        QTest::newRow("text begins with markup") << "http://a.example/img"
                                                 << "  <img src=x> apple" << false;
        QTest::newRow("markup further on") << "http://a.example/b"
                                           << "apple <b>pie</b>" << true;
    }

    void firstLevelFilters()
    {
        QFETCH(QString, href);
        QFETCH(QString, html);
        QFETCH(bool, recorded);
        SetRow(1, QStringLiteral("http://a.example"));
        m_first->AddPage(QStringLiteral("http://a.example"), {Link(href, html)});
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);
        QCOMPARE(search.RecordedLinks().size(), recorded ? 1 : 0);
        QCOMPARE(m_view.results.size(), recorded ? 1 : 0);
        if (recorded) {
            // The recorded link and the listed result share one type. The recorded one is marked
            // as a post and names no site, while the listed one carries the address of the row it
            // was found on.
            QCOMPARE(search.RecordedLinks()[0], (ResultEntry{html.trimmed(), href, ResultEntry::Kind::Post}));
            QCOMPARE(m_view.results[0], (ResultEntry{html.trimmed(), href, {}, "http://a.example"}));
        }
    }

    // A row that follows all links takes those ending in "/" or ".html" as any other, a forum row
    // reads them one level deeper; "mailto:" stays out. A row that does not tells, once, how many
    // of the links its filter left out matched.
    void followAllLinks_data()
    {
        QTest::addColumn<QList<PageLink>>("links");
        QTest::addColumn<bool>("followAll");
        QTest::addColumn<bool>("forum");
        QTest::addColumn<QStringList>("listed");
        // Counts the links that matched the query but were left out for their ending. Links left
        // out for another reason are not part of it.
        QTest::addColumn<int>("dropped");
        QTest::addColumn<QStringList>("threads"); // read one level deeper

        const PageLink slash = Link(QStringLiteral("http://a.example/apple/"), QStringLiteral("apple dir"));
        const PageLink html = Link(QStringLiteral("http://a.example/apple.html"), QStringLiteral("apple page"));
        const PageLink htm = Link(QStringLiteral("http://a.example/APPLE.HTM"), QStringLiteral("apple old"));
        const PageLink xhtml = Link(QStringLiteral("http://a.example/a.xhtml"), QStringLiteral("apple x"));
        const PageLink plain = Link(QStringLiteral("http://a.example/t?1"), QStringLiteral("apple plain"));
        const PageLink mail = Link(QStringLiteral("mailto:apple@a.example"), QStringLiteral("apple mail"));
        const PageLink pear = Link(QStringLiteral("http://a.example/pear/"), QStringLiteral("pear"));
        // Ends in a slash and contains "apple", yet its caption starts with markup. It is neither
        // listed when all links are followed nor counted when they are not.
        const PageLink image = Link(QStringLiteral("http://a.example/img/"), QStringLiteral("<img> apple"));
        const QList<PageLink> all{slash, html, htm, xhtml, plain, mail, pear, image};

        // The four counted are slash, html, htm and xhtml. Pear ends in a slash too but does not
        // match, and mail and image are left out for other reasons.
        QTest::newRow("off: endings dropped and counted")
            << all << false << false << QStringList{"apple plain"} << 4 << QStringList{};
        QTest::newRow("on: endings listed, mailto still out")
            << all << true << false << QStringList{"apple dir", "apple page", "apple old", "apple x", "apple plain"}
            << 0 << QStringList{};
        // The slash link is on the page twice, but the count goes by address and stays at 1.
        QTest::newRow("off: the same address counts once") << QList<PageLink>{slash, slash, plain} << false << false
                                                           << QStringList{"apple plain"} << 1 << QStringList{};
        QTest::newRow("off: nothing matching dropped") << QList<PageLink>{pear, image, mail, plain} << false << false
                                                       << QStringList{"apple plain"} << 0 << QStringList{};
        QTest::newRow("off forum: no thread ending in a slash")
            << QList<PageLink>{slash, pear, plain} << false << true << QStringList{"apple plain"} << 1
            << QStringList{"http://a.example/t?1"};
        // Pear is read as a thread although its caption does not match: the query decides what is
        // listed, not what is followed.
        QTest::newRow("on forum: threads ending in a slash read")
            << QList<PageLink>{slash, pear, plain} << true << true << QStringList{"apple dir", "apple plain"} << 0
            << QStringList{"http://a.example/apple/", "http://a.example/pear/", "http://a.example/t?1"};
    }

    void followAllLinks()
    {
        QFETCH(QList<PageLink>, links);
        QFETCH(bool, followAll);
        QFETCH(bool, forum);
        QFETCH(QStringList, listed);
        QFETCH(int, dropped);
        QFETCH(QStringList, threads);
        const QString site = QStringLiteral("http://a.example/index.php");
        SetRow(2, site, true, forum);
        m_sites.Row(2).followAllLinks = followAll;
        // A later row that follows all links changes nothing for this one.
        SetRow(3, QStringLiteral("http://b.example"));
        // Row 3 gets the opposite value in both directions, so a flag taken from the wrong row
        // would change the result whichever way row 2 is set.
        m_sites.Row(3).followAllLinks = !followAll;
        m_first->AddPage(site, links);
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);

        QCOMPARE(m_view.Captions(), listed);
        // One report per row, with its address and the count. When nothing was dropped there is no
        // report at all, rather than one with 0.
        const QList<QPair<QString, int>> told =
            dropped > 0 ? QList<QPair<QString, int>>{{site, dropped}} : QList<QPair<QString, int>>{};
        QCOMPARE(m_view.dropped, told);
        // The second browser has been given no pages, so the threads it visits add nothing to the
        // captions compared above.
        QCOMPARE(m_second->navigations, threads);
    }

    // A row held back for its checks tells of its dropped links when it is shown, not before: a row
    // read again must not tell twice.
    void heldRowTellsOfDroppedLinksWhenShown()
    {
        // HeldView is tried by itself, without a search: the report goes in through it and must
        // reach m_view only at Commit, with address and count unchanged.
        HeldView held(m_view);
        held.LinksDropped(QStringLiteral("http://a.example"), 3);
        QVERIFY(m_view.dropped.isEmpty());
        held.Commit();
        QCOMPARE(m_view.dropped, (QList<QPair<QString, int>>{{QStringLiteral("http://a.example"), 3}}));
    }

    void duplicatesAcrossRowsAndSkippedLinks()
    {
        SetRow(1, QStringLiteral("http://a.example"));
        // A forum row, so that the second browser's navigations show which of its links counted as
        // new.
        SetRow(2, QStringLiteral("http://b.example"), true, true);
        const QString shared = QStringLiteral("http://x.example/t?1");
        m_first->AddPage(QStringLiteral("http://a.example"),
                         {Link(shared, QStringLiteral("<img>")), Link(shared, QStringLiteral("apple one")),
                          Link(QStringLiteral("http://x.example/T?1"), QStringLiteral("apple case")),
                          Link(shared, QStringLiteral("apple again"))});
        m_first->AddPage(QStringLiteral("http://b.example"),
                         {Link(shared, QStringLiteral("apple on b")),
                          Link(QStringLiteral("http://b.example/new"), QStringLiteral("new"))});
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);

        // The image link is not recorded, so the same address with text is; case makes two links.
        QCOMPARE(m_view.Captions(), (QStringList{"apple one", "apple case"}));
        QCOMPARE(search.RecordedLinks().size(), 3);
        // Only the link that was new on the forum row is followed.
        QCOMPARE(m_second->navigations, QStringList{"http://b.example/new"});
    }

    // Threads are judged by other rules than the first level. Links with "mailto:" or a closing
    // slash are listed from a thread, while a caption with a tag further on, which the first level
    // accepts, is not.
    void forumSecondLevel()
    {
        SetRow(3, QStringLiteral("http://forum.example/index.php"), true, true);
        m_first->AddPage(QStringLiteral("http://forum.example/index.php"),
                         {Link(QStringLiteral("http://forum.example/t1"), QStringLiteral("General talk")),
                          Link(QStringLiteral("http://forum.example/t2"), QStringLiteral("Apple board"))});
        m_second->AddPage(QStringLiteral("http://forum.example/t1"),
                          {Link(QStringLiteral("mailto:apple@x.example"), QStringLiteral("mail apple")),
                           Link(QStringLiteral("http://forum.example/"), QStringLiteral("apple home")),
                           Link(QStringLiteral("http://forum.example/p"), QStringLiteral("apple <b>bold</b>")),
                           Link(QStringLiteral("http://forum.example/p"), QStringLiteral("pear"))});
        // The thread links to its own address, which the first level has already recorded. It is
        // listed all the same, with its outer spaces removed.
        m_second->AddPage(QStringLiteral("http://forum.example/t2"),
                          {Link(QStringLiteral("http://forum.example/t2"), QStringLiteral(" apple again "))});
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);

        QCOMPARE(m_second->navigations, (QStringList{"http://forum.example/t1", "http://forum.example/t2"}));
        // The order shows how the row is worked through: a link is listed, then its thread is
        // read, and only then comes the next link. So the finds in t1 stand before "Apple board".
        // "General talk" is not listed, but its thread is still read.
        QCOMPARE(m_view.Captions(), (QStringList{"mail apple", "apple home", "Apple board", "apple again"}));
        QCOMPARE(m_view.statuses, (QStringList{"Searching http://forum.example/index.php",
                                               "Searching http://forum.example/index.php->http://forum.example/t1",
                                               "Searching http://forum.example/index.php->http://forum.example/t2"}));
        // Just the two links of the forum page; what the threads list is not recorded.
        QCOMPARE(search.RecordedLinks().size(), 2);
    }

    // The member may be logged in: a forum's own commands are listed when they match, but no
    // browser loads them and the prefetcher is never told of them.
    void accountLinksAreListedButNeverLoaded()
    {
        const QString forum = QStringLiteral("http://forum.example/index.php");
        const QString logout = QStringLiteral("http://forum.example/account.php?mode=logout&sid=5");
        const QString markRead = QStringLiteral("http://forum.example/index.php?hash=1&mark=forums");
        const QString t1 = QStringLiteral("http://forum.example/topic.php?t=1");
        const QString t2 = QStringLiteral("http://forum.example/topic.php?t=2");
        SetRow(1, forum, true, true);
        // Pairs both kinds of link with both outcomes: logout and t1 match the query, markRead and
        // t2 do not. An account link must stay unloaded in either case.
        m_first->AddPage(forum,
                         {Link(logout, QStringLiteral("Log out [ apple ]")), Link(t1, QStringLiteral("Apple pie")),
                          Link(markRead, QStringLiteral("Mark all read")), Link(t2, QStringLiteral("Pears"))});
        m_second->AddPage(t1, {Link(logout, QStringLiteral("Log out [ apple ]"))});
        RecordingPrefetcher prefetch;
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        search.SetPrefetcher(&prefetch);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);

        // The thread lists it again, as it lists any matching link.
        QCOMPARE(m_view.Captions(), (QStringList{"Log out [ apple ]", "Apple pie", "Log out [ apple ]"}));
        QCOMPARE(m_first->navigations, QStringList{forum});
        QCOMPARE(m_second->navigations, (QStringList{t1, t2}));
        QVERIFY(!prefetch.wanted.contains(logout));
        QVERIFY(!prefetch.wanted.contains(markRead));
        // Shows that the prefetcher was really told of threads; without this the two checks above
        // would also pass if it were never called.
        QVERIFY(prefetch.wanted.contains(t2));
        // All four links of the forum page are recorded, the two account links included. Being
        // recorded does not mean being loaded.
        QCOMPARE(search.RecordedLinks().size(), 4);
    }

    // Rows done of the rows to search; a forum row advances as its threads are read.
    void progressCountsRowsAndThreads()
    {
        SetRow(1, QStringLiteral("http://forum.example"), true, true);
        // Not to be searched, so it is missing from the total, which is two rows' worth of steps
        // and not three.
        SetRow(2, QStringLiteral("http://skipped.example"), false);
        SetRow(4, QStringLiteral("http://b.example"));
        m_first->AddPage(QStringLiteral("http://forum.example"),
                         {Link(QStringLiteral("http://forum.example/t1"), QStringLiteral("one")),
                          Link(QStringLiteral("http://forum.example/t2"), QStringLiteral("two"))});
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);
        const qsizetype row = QuickSearch::RowSteps;
        // With 100 steps to a row the reports would read 0, 50, 100, 100 and 200 of 200. Each of
        // the two threads moves the forum row on by half. The whole list is compared, so the
        // repeated value in the middle is part of what is expected.
        QCOMPARE(m_view.progress, (QList<SearchProgress>{{0, 0, 0, 2 * row},
                                                         {0, 0, row / 2, 2 * row},
                                                         {0, 0, row, 2 * row},
                                                         {0, 0, row, 2 * row},
                                                         {0, 0, 2 * row, 2 * row}}));
    }

    void rowsWithoutAddressOrFlagAreSkipped()
    {
        // An address of nothing but white space counts as empty, like the one in the next row.
        SetRow(1, QStringLiteral("  \t"));
        SetRow(2, QString());
        SetRow(3, QStringLiteral("http://c.example"), false);
        SetRow(4, QStringLiteral(" http://d.example "));
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);
        // The spaces around the address matter only for telling whether it is empty. It is passed
        // to the browser untrimmed, and the status text has two spaces for the same reason.
        QCOMPARE(m_first->navigations, QStringList{" http://d.example "});
        QCOMPARE(m_view.statuses, QStringList{"Searching  http://d.example "});
    }

    void nextDuringFirstLevelWaitSkipsTheRow()
    {
        SetRow(1, QStringLiteral("http://hang.example"));
        SetRow(2, QStringLiteral("http://b.example"));
        m_first->Hang(QStringLiteral("http://hang.example"));
        m_first->AddPage(QStringLiteral("http://b.example"),
                         {Link(QStringLiteral("http://b.example/x"), QStringLiteral("apple"))});
        // The request comes 10 ms after the navigation, when the search is already waiting for the
        // page. With m_run as its context the timer is dropped if m_run is deleted first.
        m_first->onNavigate = [this](const QString &address) {
            if (address == QLatin1String("http://hang.example"))
                QTimer::singleShot(10, m_run, [this] { m_run->SetNextRequested(true); });
        };
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);
        QCOMPARE(m_view.Captions(), QStringList{"apple"});
        // The search takes the request back once it has acted on it. Left set, it could skip the
        // following row as well.
        QVERIFY(!m_run->NextRequested());
    }

    void nextDuringSecondLevelWaitSkipsTheRestOfTheRow()
    {
        SetRow(1, QStringLiteral("http://forum.example"), true, true);
        SetRow(2, QStringLiteral("http://b.example"));
        m_first->AddPage(QStringLiteral("http://forum.example"),
                         {Link(QStringLiteral("http://forum.example/t1"), QStringLiteral("apple one")),
                          Link(QStringLiteral("http://forum.example/t2"), QStringLiteral("apple two"))});
        m_first->AddPage(QStringLiteral("http://b.example"),
                         {Link(QStringLiteral("http://b.example/x"), QStringLiteral("apple b"))});
        m_second->Hang(QStringLiteral("http://forum.example/t1"));
        // No check of the address is needed, since t1 is the one page the second browser is
        // expected to load.
        m_second->onNavigate = [this](const QString &) {
            QTimer::singleShot(10, m_run, [this] { m_run->SetNextRequested(true); });
        };
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Finished);
        QCOMPARE(m_second->navigations, QStringList{"http://forum.example/t1"});
        // "apple one" was listed before its thread was opened and stays. "apple two" comes after
        // the interrupted thread, so it is neither listed nor followed, and the search goes on
        // with row 2.
        QCOMPARE(m_view.Captions(), (QStringList{"apple one", "apple b"}));
    }

    void stopEndsTheRunAndKeepsTheRows()
    {
        SetRow(1, QStringLiteral("http://a.example"));
        SetRow(2, QStringLiteral("http://hang.example"));
        SetRow(3, QStringLiteral("http://c.example"));
        m_first->AddPage(QStringLiteral("http://a.example"),
                         {Link(QStringLiteral("http://a.example/x"), QStringLiteral("apple"))});
        m_first->Hang(QStringLiteral("http://hang.example"));
        m_first->onNavigate = [this](const QString &address) {
            if (address == QLatin1String("http://hang.example"))
                QTimer::singleShot(10, m_run, [this] { m_run->SetStopRequested(true); });
        };
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        // Unlike a request for the next row, a stop ends the whole run and shows in the outcome.
        // What row 1 had listed stays in the view.
        QCOMPARE(Run(search, Query(QStringLiteral("apple"))), QuickSearch::Outcome::Stopped);
        QCOMPARE(m_view.Captions(), QStringList{"apple"});
        // The two are a.example and the hanging page; c.example is never reached.
        QCOMPARE(m_first->navigations.size(), 2);
    }

    void reloadDuringTheRunTakesEffectForRowsNotYetReached()
    {
        SetRow(1, QStringLiteral("http://a.example"));
        SetRow(2, QStringLiteral("http://old.example"));
        // Changes the table while row 1 is being loaded. Row 1 is not read again under its new
        // address, but row 2 is read with its new address and forum flag, so the search must look
        // each row up when it gets there and not copy the table at the start.
        m_first->onNavigate = [this](const QString &address) {
            if (address == QLatin1String("http://a.example")) {
                SetRow(1, QStringLiteral("http://changed.example"));
                SetRow(2, QStringLiteral("http://new.example"), true, true);
            }
        };
        m_first->AddPage(QStringLiteral("http://new.example"),
                         {Link(QStringLiteral("http://new.example/t"), QStringLiteral("t"))});
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        Run(search, Query(QStringLiteral("apple")));
        QCOMPARE(m_first->navigations, (QStringList{"http://a.example", "http://new.example"}));
        QCOMPARE(m_second->navigations, QStringList{"http://new.example/t"});
    }

    void manyLinksAreRecordedOnce()
    {
        // 20,000 distinct links plus each one again: the duplicate test must not walk every row.
        QList<PageLink> links;
        for (int i = 0; i < 20000; ++i)
            links << Link(QStringLiteral("http://a.example/t?%1").arg(i), QStringLiteral("topic %1").arg(i));
        // The second copy follows the whole first one, so each repeat is looked up among 20,000
        // recorded links. Walking the list each time would take about 400 million comparisons over
        // both halves.
        links += links;
        SetRow(1, QStringLiteral("http://a.example"));
        m_first->AddPage(QStringLiteral("http://a.example"), links);
        QuickSearch search(*m_first, *m_second, *m_run, m_view);
        // The two words are matched as one phrase. Split at the space and joined by Or, "topic"
        // alone would match all 20,000 captions.
        QCOMPARE(Run(search, Query(QStringLiteral("topic 1999"))), QuickSearch::Outcome::Finished);
        QCOMPARE(search.RecordedLinks().size(), 20000);
        // Eleven captions contain the phrase: 1999 itself and 19990 to 19999. They come in page
        // order, and once each although the page holds every link twice.
        QCOMPARE(m_view.Captions(),
                 (QStringList{"topic 1999", "topic 19990", "topic 19991", "topic 19992", "topic 19993", "topic 19994",
                              "topic 19995", "topic 19996", "topic 19997", "topic 19998", "topic 19999"}));
    }
};

QTEST_GUILESS_MAIN(TestQuickSearch)
#include "test_quick_search.moc"
