/*
 * Runs DeepSearch on a scripted FakeBrowser and checks what it lists, what it loads and in which
 * order, and what it reports. Each test registers pages with their links and texts, runs one
 * search, then compares the rows, statuses and progress kept by the RecordingView with the
 * browser's navigations and the search's own two page lists. On a forum the links of the start
 * page become the pages to scan and the links found there the pages to read; on a plain site the
 * start page itself is the one page scanned. Browser, run control and view are renewed for each
 * test.
 */
#include "search/deep_search.h"
#include "search/run_control.h"
#include "search/search_view.h"
#include "tests/support/fake_browser.h"
#include "tests/support/recording_prefetcher.h"
#include "tests/support/recording_view.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

using namespace quorlin;

namespace {

// The combinator comes as text so that data rows can name it; a value other than "AND" means OR.
SearchQuery Query(const QString &text, const QString &combinator = QStringLiteral("OR"))
{
    SearchQuery query = SplitKeywords(text);
    query.combinator = combinator == QLatin1String("AND") ? Combinator::And : Combinator::Or;
    return query;
}

// Keeps order and duplicates, so comparing the result also checks the order of the rows and how
// often a page occurs.
QStringList Addresses(const QList<ResultEntry> &rows)
{
    QStringList addresses;
    for (const ResultEntry &row : rows)
        addresses << row.address;
    return addresses;
}

} // namespace

class TestDeepSearch : public QObject
{
    Q_OBJECT

private:
    // Both are created in init() and deleted in cleanup(). A DeepSearch holds on to them, so it
    // has to be a local of the test, gone before cleanup() runs.
    FakeBrowser *m_browser = nullptr;
    RunControl *m_run = nullptr;
    RecordingView m_view;

    // Waits for the coroutine in a nested event loop, so timers still fire during the search;
    // stopInEachPhase() depends on that.
    DeepSearch::Outcome Run(DeepSearch &search, const SearchQuery &query, const QString &site, bool forum)
    {
        search.Clear();
        return QCoro::waitFor(search.Run(query, site, forum));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for data-driven ones, before each row, so
    // no page, stop request or result carries over.
    void init()
    {
        m_browser = new FakeBrowser;
        m_run = new RunControl;
        m_view = {};
    }

    // Runs after a failed comparison too, which returns early from the test; deleting here rather
    // than in the tests avoids a leak.
    void cleanup()
    {
        delete m_browser;
        delete m_run;
    }

    void plainSite()
    {
        const QString site = QStringLiteral("http://Site.example/Board");
        // For the keyword "Cat", "Category list" matches by its caption and is listed without
        // being loaded, its address trimmed of blanks. The caption made of markup is dropped
        // altogether, though it holds the word. The other three links match nothing yet and go on
        // to have their texts read.
        m_browser->AddPage(site, {{QStringLiteral(" http://site.example/Cat/List "), QStringLiteral("Category list")},
                                  {QStringLiteral("http://site.example/dogs"), QStringLiteral("Dogs")},
                                  {QStringLiteral("http://site.example/b"), QStringLiteral("<b>cat</b>")},
                                  {QStringLiteral("http://site.example/Words"), QStringLiteral("Words")},
                                  {QStringLiteral("http://site.example/dogs"), QStringLiteral("Dogs again")}});
        // "category" merely contains the keyword, so this page is not listed; in the next one the
        // comma ends the word "Cat", so it is.
        m_browser->AddPage(QStringLiteral("http://site.example/dogs"), {}, QStringLiteral("All about category theory"));
        m_browser->AddPage(QStringLiteral("http://site.example/Words"), {}, QStringLiteral("A Cat, sleeping."));
        DeepSearch search(*m_browser, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("Cat")), site, false), DeepSearch::Outcome::Finished);

        // A plain site has no threads: its list to scan is the site alone, without a caption.
        QCOMPARE(search.PagesToScan(), (QList<ResultEntry>{{QString(), site, {}}}));
        QCOMPARE(Addresses(search.PagesToRead()),
                 (QStringList{"http://site.example/dogs", "http://site.example/Words", "http://site.example/dogs"}));
        // Substring in link texts, whole words in page texts; addresses keep their letter case.
        QCOMPARE(m_view.results, (QList<ResultEntry>{{"Category list", "http://site.example/Cat/List", {}, site},
                                                     {"Words", "http://site.example/Words", {}, site}}));
        // A page met twice is loaded once; its row still shows as searched.
        QCOMPARE(m_browser->navigations, (QStringList{site, "http://site.example/dogs", "http://site.example/Words"}));
        QCOMPARE(m_view.statuses,
                 (QStringList{"Searching " + site, "Deep searching http://site.example/dogs",
                              "Deep searching http://site.example/Words", "Deep searching http://site.example/dogs"}));
    }

    // Pages read of the pages known in each of the three phases.
    void progressByPhase()
    {
        const QString site = QStringLiteral("http://site.example/");
        m_browser->AddPage(site, {{QStringLiteral("http://site.example/a"), QStringLiteral("A")},
                                  {QStringLiteral("http://site.example/b"), QStringLiteral("B")}});
        DeepSearch search(*m_browser, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("zebra")), site, false), DeepSearch::Outcome::Finished);
        // Each entry reads as phase, number of phases, pages read, pages known. Phases 1 and 2
        // have the start page alone, phase 3 its two links, so it goes from 0 to 2 of 2. A phase
        // also reports before its first page, with 0 read.
        QCOMPARE(
            m_view.progress,
            (QList<SearchProgress>{
                {1, 3, 0, 1}, {1, 3, 1, 1}, {2, 3, 0, 1}, {2, 3, 1, 1}, {3, 3, 0, 2}, {3, 3, 1, 2}, {3, 3, 2, 2}}));
    }

    // Of nine links three remain. Dropped are the caption that is just an image tag, the blank
    // one, the addresses ending in .asp in either letter case, and those met before when case is
    // ignored: /thread/abc after /Thread/AbC, and the second new.aspx. An address ending in .aspx,
    // or with a query after .asp, stays.
    void forumStartPageFilters()
    {
        const QString site = QStringLiteral("http://forum.example/");
        m_browser->AddPage(site,
                           {{QStringLiteral("http://forum.example/img"), QStringLiteral(" <img src=x>")},
                            {QStringLiteral("http://forum.example/empty"), QStringLiteral("  ")},
                            {QStringLiteral("http://forum.example/old.asp"), QStringLiteral("Old")},
                            {QStringLiteral("http://forum.example/OLD.ASP"), QStringLiteral("Old caps")},
                            {QStringLiteral("http://forum.example/new.aspx"), QStringLiteral("New")},
                            {QStringLiteral("http://forum.example/new.asp?id=3"), QStringLiteral("Query")},
                            {QStringLiteral("http://forum.example/Thread/AbC"), QStringLiteral(" Re: <b>x</b>")},
                            {QStringLiteral("http://forum.example/thread/abc"), QStringLiteral("Same, other case")},
                            {QStringLiteral("http://forum.example/new.aspx"), QStringLiteral("New twice")}});
        DeepSearch search(*m_browser, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("zebra")), site, true), DeepSearch::Outcome::Finished);
        QCOMPARE(Addresses(search.PagesToScan()),
                 (QStringList{"http://forum.example/new.aspx", "http://forum.example/new.asp?id=3",
                              "http://forum.example/Thread/AbC"}));
        // The caption is kept as the page gave it, with its leading blank and its markup.
        QCOMPARE(search.PagesToScan().at(2).caption, QStringLiteral(" Re: <b>x</b>"));
        // Past the start page, exactly the pages to scan are loaded, in their order; they have no
        // links here, so phase 3 adds no navigation.
        QCOMPARE(m_browser->navigations.mid(1), Addresses(search.PagesToScan()));
    }

    // The member may be logged in: commands on the forum and its threads are listed when they match,
    // but never scanned, read for their text or prefetched.
    void accountLinksAreListedButNeverLoaded()
    {
        const QString site = QStringLiteral("http://forum.example/");
        const QString logout = QStringLiteral("http://forum.example/account.php?mode=logout&sid=5");
        const QString markRead = QStringLiteral("http://forum.example/forums/-/mark-read");
        const QString thread = QStringLiteral("http://forum.example/threads/pie.1/");
        const QString post = QStringLiteral("http://forum.example/posts/7/");
        // The same two commands stand on the start page and on the thread, so the search meets
        // them in both places; one holds the keyword in its caption, the other does not.
        const QList<PageLink> header{{logout, QStringLiteral("Log out [ apple ]")},
                                     {markRead, QStringLiteral("Mark all read")}};
        m_browser->AddPage(site, header + QList<PageLink>{{thread, QStringLiteral("Pie")}});
        m_browser->AddPage(thread, header + QList<PageLink>{{post, QStringLiteral("#7")}});
        m_browser->AddPage(post, {}, QStringLiteral("apple pie"));
        RecordingPrefetcher prefetch;
        DeepSearch search(*m_browser, *m_run, m_view);
        search.SetPrefetcher(&prefetch);
        QCOMPARE(Run(search, Query(QStringLiteral("apple")), site, true), DeepSearch::Outcome::Finished);

        QCOMPARE(m_view.results, (QList<ResultEntry>{{"Log out [ apple ]", logout, {}, site}, {"#7", post, {}, site}}));
        QCOMPARE(m_browser->navigations, (QStringList{site, thread, post}));
        QCOMPARE(Addresses(search.PagesToScan()), QStringList{thread});
        QCOMPARE(Addresses(search.PagesToRead()), QStringList{post});
        // A page may be asked for ahead of time more than once; what counts here is which pages
        // are wanted and in what order they first appear.
        prefetch.wanted.removeDuplicates();
        QCOMPARE(prefetch.wanted, (QStringList{thread, post}));
    }

    // Two threads link to a post under addresses that differ only in letter case. Both rows stay
    // in the list to read, but the results hold one, with the address and caption met first. Both
    // texts match, so the second row is missing as a duplicate and not for lack of a hit.
    void pageFoundTwiceIsListedOnceWithItsPhaseTwoCaption()
    {
        const QString site = QStringLiteral("http://forum.example/");
        m_browser->AddPage(site, {{QStringLiteral("http://forum.example/t1"), QStringLiteral("One")},
                                  {QStringLiteral("http://forum.example/t2"), QStringLiteral("Two")}});
        m_browser->AddPage(QStringLiteral("http://forum.example/t1"),
                           {{QStringLiteral("http://forum.example/Post"), QStringLiteral("First caption")}});
        m_browser->AddPage(QStringLiteral("http://forum.example/t2"),
                           {{QStringLiteral("http://forum.example/post"), QStringLiteral("Second caption")}});
        m_browser->AddPage(QStringLiteral("http://forum.example/Post"), {}, QStringLiteral("apple and pie"));
        m_browser->AddPage(QStringLiteral("http://forum.example/post"), {}, QStringLiteral("apple and pie"));
        DeepSearch search(*m_browser, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple, pie")), site, true), DeepSearch::Outcome::Finished);
        QCOMPARE(search.PagesToRead().size(), 2);
        QCOMPARE(m_view.results, (QList<ResultEntry>{{"First caption", "http://forum.example/Post", {}, site}}));
    }

    void pageTextCombinator_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("combinator");
        QTest::addColumn<bool>("listed");
        QTest::newRow("AND both whole") << "apple, pie"
                                        << "AND" << true;
        // "pi" occurs only inside "pie", which is no whole word, so AND fails although "apple" is
        // there.
        QTest::newRow("AND one inside a word") << "apple, pi"
                                               << "AND" << false;
        QTest::newRow("OR one") << "pear, pie"
                                << "OR" << true;
        // An empty keyword must not count as found, or OR would list every page.
        QTest::newRow("one keyword, empty second") << "pear"
                                                   << "OR" << false;
        QTest::newRow("leading comma") << ",pie"
                                       << "OR" << true;
    }

    void pageTextCombinator()
    {
        QFETCH(QString, query);
        QFETCH(QString, combinator);
        QFETCH(bool, listed);
        const QString site = QStringLiteral("http://s.example/");
        // The caption holds none of the keywords in the rows, so a result can come only from the
        // page's text.
        m_browser->AddPage(site, {{QStringLiteral("http://s.example/p"), QStringLiteral("A page")}});
        m_browser->AddPage(QStringLiteral("http://s.example/p"), {}, QStringLiteral("Apple pie, warm."));
        DeepSearch search(*m_browser, *m_run, m_view);
        Run(search, Query(query, combinator), site, false);
        QCOMPARE(m_view.results.size(), listed ? 1 : 0);
    }

    void stopInEachPhase_data()
    {
        QTest::addColumn<bool>("forum");
        QTest::addColumn<QString>("hanging");
        QTest::addColumn<int>("results");
        // Nothing has been read when the start page hangs. In the two later rows t1 has already
        // been scanned and its link "apple" listed by its caption, so that one result must outlive
        // the stop.
        QTest::newRow("phase 1") << true << "http://f.example/" << 0;
        QTest::newRow("phase 2") << true << "http://f.example/t2" << 1;
        QTest::newRow("phase 3") << true << "http://f.example/p2" << 1;
    }

    void stopInEachPhase()
    {
        QFETCH(bool, forum);
        QFETCH(QString, hanging);
        QFETCH(int, results);
        m_browser->AddPage(QStringLiteral("http://f.example/"),
                           {{QStringLiteral("http://f.example/t1"), QStringLiteral("T1")},
                            {QStringLiteral("http://f.example/t2"), QStringLiteral("T2")}});
        m_browser->AddPage(QStringLiteral("http://f.example/t1"),
                           {{QStringLiteral("http://f.example/p1"), QStringLiteral("apple")},
                            {QStringLiteral("http://f.example/p2"), QStringLiteral("P2")}});
        m_browser->Hang(hanging);
        // The stop is asked for 10 ms after the hanging page is requested, when the search is
        // already waiting for it; a stop set before the run would not test the wait. With m_run as
        // its context, the timer dies with the run control.
        m_browser->onNavigate = [this, hanging](const QString &address) {
            if (address == hanging)
                QTimer::singleShot(10, m_run, [this] { m_run->SetStopRequested(true); });
        };
        DeepSearch search(*m_browser, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("apple")), QStringLiteral("http://f.example/"), forum),
                 DeepSearch::Outcome::Stopped);
        // A stopped run also closes with this status, keeps the rows found so far and loads
        // nothing after the page that hung.
        QCOMPARE(m_view.statuses.last(), QStringLiteral("Done."));
        QCOMPARE(m_view.results.size(), results);
        QCOMPARE(m_browser->navigations.last(), hanging);
    }

    // Each page links to itself and to the other. Phase 1 finds b and a to scan, and each of those
    // adds two links, which makes 2 x 2 = 4 rows to read. The search ends because it goes no
    // deeper than that, whatever the pages link to.
    void pagesLinkingToEachOtherEnd()
    {
        const QString a = QStringLiteral("http://loop.example/a");
        const QString b = QStringLiteral("http://loop.example/b");
        m_browser->AddPage(a, {{b, QStringLiteral("to b")}, {a, QStringLiteral("to a")}}, QStringLiteral("page a"));
        m_browser->AddPage(b, {{a, QStringLiteral("to a")}, {b, QStringLiteral("to b")}}, QStringLiteral("page b"));
        DeepSearch search(*m_browser, *m_run, m_view);
        QCOMPARE(Run(search, Query(QStringLiteral("zebra")), a, true), DeepSearch::Outcome::Finished);
        QCOMPARE(search.PagesToScan().size(), 2);
        QCOMPARE(search.PagesToRead().size(), 4);
        // Each page is loaded once: what phases 1 and 2 read of it serves the later phases.
        QCOMPARE(m_browser->navigations, (QStringList{a, b}));
    }
};

// A core application is enough: the tests need its event loop for the coroutines and timers, but
// no display.
QTEST_GUILESS_MAIN(TestDeepSearch)
#include "test_deep_search.moc"
