/*
 * Drives a real WebEngineBrowser over pages from a local server and checks how a load ends, what a
 * read then returns and which bound, if any, cut the page short. A test navigates, waits until the
 * page completes or a flag in m_run ends the wait, and then reads the page. Server and profile
 * serve the whole class, while the browser is made anew for each test row, and UseLimits replaces
 * it with one that has shorter bounds. Several tests hold a timer that requests a stop, so that a
 * wait that hangs fails the test instead of blocking it.
 */
#include "search/memory_budget.h"
#include "search/page_wait.h"
#include "search/run_control.h"
#include "search/webengine_browser.h"
#include "tests/support/fixture_server.h"
#include "tests/support/test_main.h"

using namespace quorlin;

// The fixture pages live apart: moc misreads some raw string literals.
void AddBrowserFixturePages(FixtureServer &server);

#include <QCoroTask>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <functional>
#include <memory>
#include <numeric>

#include <signal.h>

// Lets a PageBound be a column of a test table, as pagesOverTheirBoundsReadAsEmpty_data needs. The
// macro belongs outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(quorlin::PageBound)

class TestWebEngineBrowser : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    // Each browser here is built on this profile, so it has to outlive them; cleanupTestCase keeps
    // that order.
    QWebEngineProfile *m_profile = nullptr;
    std::unique_ptr<WebEngineBrowser> m_browser;
    // Shared by the waits and reads of all tests. A flag stays raised until it is cleared, so init
    // lowers both before each row.
    RunControl m_run;

    // Blocks until the wait ends, but events are still handled meanwhile, which is how a timer set
    // beforehand can raise a flag. Complete means only that the wait ended without a flag: a
    // refused or missing page gives it too, so tests read the page to learn what arrived.
    WaitEnd Load(const QString &address)
    {
        m_browser->Navigate(address);
        return QCoro::waitFor(WaitForPage(*m_browser, m_run, Interrupts::StopOrNext));
    }

    // Reads whatever the browser holds now without navigating, so a Load or a wait normally comes
    // first. Either flag can end the read, and then the end field says which one.
    PageRead Read()
    {
        return QCoro::waitFor(ReadPage(*m_browser, m_run, Interrupts::StopOrNext, Browser::Read::LinksAndText));
    }

    // Stop when a wait that should have ended by itself has not; gone with the test.
    std::unique_ptr<QTimer> StopAfter(int ms)
    {
        // The caller has to keep the result in a variable: a discarded one would be deleted at
        // once and the guard with it. When the timer fires, the wait ends as Stop and the
        // comparison with Complete fails.
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        connect(timer.get(), &QTimer::timeout, this, [this] { m_run.SetStopRequested(true); });
        timer->start(ms);
        return timer;
    }

    // A browser whose bounds a test can reach in a second or two.
    void UseLimits(const std::function<void(PageLimits &)> &change)
    {
        PageLimits limits;
        // These short bounds are set before the change is applied, so a test can override any of
        // them. They are ordered on purpose: the grace of 500 ms ends well before the cap of 3000
        // ms, so a test can tell which of the two ended a load.
        limits.documentGraceMs = 500;
        limits.navigationLimitMs = 3000;
        limits.readLimitMs = 1500;
        change(limits);
        // This drops the browser made by init and the page in it, so a test has to call UseLimits
        // before its first navigation.
        m_browser = std::make_unique<WebEngineBrowser>(m_profile, nullptr, limits);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        AddBrowserFixturePages(m_server);

        m_profile = CreateHiddenBrowserProfile(this);
    }

    // Runs before every row of every test, so no row sees the page, the flags or the limits of the
    // one before.
    void init()
    {
        m_run.SetStopRequested(false);
        m_run.SetNextRequested(false);
        m_browser = std::make_unique<WebEngineBrowser>(m_profile);
    }

    void cleanup() { m_browser.reset(); }

    void cleanupTestCase()
    {
        // Pages have to be gone before the profile they use is deleted, so the browser is reset
        // first even though cleanup has normally done it.
        m_browser.reset();
        delete m_profile;
    }

    void readsLinksInDocumentOrder()
    {
        QCOMPARE(Load(m_server.Address(QStringLiteral("/links"))), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.end, WaitEnd::Complete);
        const auto &links = read.content.links;
        QCOMPARE(links.size(), 4);
        // The address comes back absolute, although the case of the query value is kept.
        QCOMPARE(links[0].href, m_server.Address(QStringLiteral("/thread?t=AbC")));
        // The inner HTML is markup, not text: the ampersand stays an entity here, and the next
        // link keeps its tags and outer spaces.
        QCOMPARE(links[0].innerHtml, QStringLiteral("First &amp; thread"));
        QCOMPARE(links[1].href, QStringLiteral("http://127.0.0.1:1/other/"));
        QCOMPARE(links[1].innerHtml, QStringLiteral("  <b>Bold</b> text "));
        QCOMPARE(links[2].href, QStringLiteral("mailto:someone@example.com"));
        QCOMPARE(links[3].href, m_server.Address(QStringLiteral("/area")));
        QVERIFY(read.content.bodyText.contains(QStringLiteral("Hello forum")));
        QVERIFY(!read.content.bodyText.contains(QStringLiteral("document.title")));
    }

    void readsWhatThePageHas_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("hrefs");
        QTest::addColumn<QString>("textPart");

        // Every string contains the empty one, so the rows that use this check the links and claim
        // nothing about the text.
        const QString none;
        QTest::newRow("redirect") << "/moved" << QStringList{"/x"} << "Other page";
        QTest::newRow("script replaces the page") << "/script-redirect" << QStringList{"/x"} << "Other page";
        QTest::newRow("dialogs and popups do not block")
            << "/dialogs" << QStringList{"/after-dialogs"} << "After dialogs";
        QTest::newRow("frameset") << "/frames" << QStringList{} << none;
        // An SVG document's links are not in document.links: its text is read, no link.
        QTest::newRow("svg document") << "/drawing.svg" << QStringList{} << "Svg text";
        QTest::newRow("body removed") << "/nobody" << QStringList{} << none;
        QTest::newRow("page scripts cannot tamper") << "/tamper" << QStringList{"/real"} << "Real";
    }

    void readsWhatThePageHas()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, hrefs);
        QFETCH(QString, textPart);

        QCOMPARE(Load(m_server.Address(path)), WaitEnd::Complete);
        // A script redirect replaces the document right after it completes.
        if (path == QLatin1String("/script-redirect"))
            QTRY_COMPARE(m_browser->Page()->url().path(), QStringLiteral("/other"));
        const PageRead read = Read();
        QCOMPARE(read.end, WaitEnd::Complete);
        QStringList got;
        for (const PageLink &link : read.content.links)
            got << link.href;
        // The table holds paths because the server's address is known only at run time; a read
        // gives absolute addresses, so the paths are completed before comparing.
        QStringList expected;
        for (const QString &href : hrefs)
            expected << m_server.Address(href);
        QCOMPARE(got, expected);
        QVERIFY2(read.content.bodyText.contains(textPart), qPrintable(read.content.bodyText));
    }

    void failedLoadsReadAsEmpty_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("refused connection") << QStringLiteral("http://127.0.0.1:%1/").arg(FixtureServer::ClosedPort());
        QTest::newRow("download") << QStringLiteral("/download.zip");
        QTest::newRow("error status") << QStringLiteral("/missing");
        QTest::newRow("unresolvable host") << QStringLiteral("http://no-such-host.invalid/");
    }

    // A failed load still ends its wait as Complete, with an empty page. Otherwise a run over many
    // addresses would hang at the first dead one.
    void failedLoadsReadAsEmpty()
    {
        QFETCH(QString, address);
        // A leading slash marks a path on the fixture server; the other rows are whole addresses
        // and are used as they stand.
        if (address.startsWith(QLatin1Char('/')))
            address = m_server.Address(address);

        // A good page first: a failed load must not read as the page that was there before.
        QCOMPARE(Load(m_server.Address(QStringLiteral("/links"))), WaitEnd::Complete);
        QCOMPARE(Load(address), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.end, WaitEnd::Complete);
        QVERIFY(read.content.links.isEmpty());
        QVERIFY(read.content.bodyText.isEmpty());
    }

    void flagsEndAWait_data()
    {
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expected");
        QTest::newRow("stop") << false << int(WaitEnd::Stop);
        QTest::newRow("next") << true << int(WaitEnd::Next);
    }

    void flagsEndAWait()
    {
        QFETCH(bool, next);
        QFETCH(int, expected);
        // The timer is set before Load because Load returns only when the wait is over. The flag
        // thus goes up 300 ms into the wait, not before it.
        QTimer::singleShot(300, this, [&] { next ? m_run.SetNextRequested(true) : m_run.SetStopRequested(true); });
        // A page that never answers: only the flag ends the wait.
        QCOMPARE(int(Load(m_server.Address(QStringLiteral("/never")))), expected);
    }

    // Calls WaitForPage itself because Load listens to both flags. Next goes up at 100 ms and Stop
    // at 400 ms: a wait that heeded Next would end first and return the wrong value.
    void stopOnlyWaitIgnoresNext()
    {
        m_browser->Navigate(m_server.Address(QStringLiteral("/never")));
        QTimer::singleShot(100, this, [&] { m_run.SetNextRequested(true); });
        QTimer::singleShot(400, this, [&] { m_run.SetStopRequested(true); });
        QCOMPARE(QCoro::waitFor(WaitForPage(*m_browser, m_run, Interrupts::Stop)), WaitEnd::Stop);
    }

    // The stopped load may still report its end after the new navigation has begun. If that report
    // were taken for the new page, the wait would end too early and the read would not find the
    // link of /other.
    void stoppedLoadDoesNotEndTheNextWait()
    {
        m_browser->Navigate(m_server.Address(QStringLiteral("/slow")));
        QTest::qWait(200);
        m_browser->Stop();
        QCOMPARE(Load(m_server.Address(QStringLiteral("/other"))), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.content.links.size(), 1);
        QCOMPARE(read.content.links[0].innerHtml, QStringLiteral("Other page"));
    }

    void navigatingOverALoadStillUnderWayCompletesTheNewOne_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("page") << QStringLiteral("/other");
        QTest::newRow("refused connection") << QStringLiteral("http://127.0.0.1:%1/").arg(FixtureServer::ClosedPort());
    }

    // Unlike the test above, nothing stops the first load: the second Navigate has to replace it
    // by itself. The 200 ms let the slow load get under way, and the guard catches a wait that
    // never learns of the new load's end.
    void navigatingOverALoadStillUnderWayCompletesTheNewOne()
    {
        QFETCH(QString, next);
        if (next.startsWith(QLatin1Char('/')))
            next = m_server.Address(next);
        m_browser->Navigate(m_server.Address(QStringLiteral("/slow")));
        QTest::qWait(200);
        const auto guard = StopAfter(10000);
        QCOMPARE(Load(next), WaitEnd::Complete);
    }

    void fragmentOnlyNavigationCompletesAtOnce()
    {
        QCOMPARE(Load(m_server.Address(QStringLiteral("/links"))), WaitEnd::Complete);
        m_server.ClearRequests();
        m_browser->Navigate(m_server.Address(QStringLiteral("/links#post123")));
        // Only the fragment differs, so the document stays and no new load takes place whose end
        // could be waited for. The browser therefore has to be complete as soon as Navigate
        // returns.
        QVERIFY(m_browser->IsComplete());
        QCOMPARE(QCoro::waitFor(WaitForPage(*m_browser, m_run, Interrupts::StopOrNext)), WaitEnd::Complete);
        QCOMPARE(Read().content.links.size(), 4);
        // The requests were cleared after the first load, so zero shows that the four links were
        // read from the document already there.
        QCOMPARE(m_server.RequestCount(QStringLiteral("/links")), 0);
    }

    void busyPageReadEndsOnNextAndTheBrowserGoesOn()
    {
        QCOMPARE(Load(m_server.Address(QStringLiteral("/busy"))), WaitEnd::Complete);
        QTest::qWait(200); // the page's script is now spinning
        QTimer::singleShot(300, this, [&] { m_run.SetNextRequested(true); });
        // The spinning script keeps the page from answering the read, so it is the flag raised
        // after 300 ms that ends it.
        QCOMPARE(Read().end, WaitEnd::Next);
        // Left raised, the flag would end the next load as Next, before /other is there.
        m_run.SetNextRequested(false);

        const auto guard = StopAfter(10000);
        QCOMPARE(Load(m_server.Address(QStringLiteral("/other"))), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.end, WaitEnd::Complete);
        QCOMPARE(read.content.links.size(), 1);
    }

    // Addresses the page must never be given: each reads at once as an empty document.
    void addressesOtherThanTheWebReadAsEmpty_data()
    {
        QTest::addColumn<QString>("address");
        // Had the script run, the server would have seen a request for /ran, which the check at
        // the end of the test looks for.
        QTest::newRow("javascript") << QStringLiteral("javascript:location.href='/ran'");
        QTest::newRow("javascript void") << QStringLiteral("javascript:void(0)");
        QTest::newRow("local file") << QStringLiteral("file:///etc/hostname?1");
        // Goes to Navigate as it stands, not completed with the server's address as the paths in
        // failedLoadsReadAsEmpty are.
        QTest::newRow("local path") << QStringLiteral("/etc/hostname");
        QTest::newRow("data") << QStringLiteral("data:text/html,<a href='/x'>Data</a>");
        QTest::newRow("view-source") << QStringLiteral("view-source:") + m_server.Address(QStringLiteral("/other"));
        QTest::newRow("internal page") << QStringLiteral("chrome://gpu");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/");
        QTest::newRow("no host") << QStringLiteral("http://");
        QTest::newRow("blank") << QStringLiteral("  ");
    }

    void addressesOtherThanTheWebReadAsEmpty()
    {
        QFETCH(QString, address);
        QCOMPARE(Load(m_server.Address(QStringLiteral("/links"))), WaitEnd::Complete);
        m_server.ClearRequests();
        m_browser->Navigate(address);
        // Unlike a move to a fragment, a refused address is not complete when Navigate returns;
        // the wait that follows brings the completion.
        QVERIFY(!m_browser->IsComplete());
        QCOMPARE(QCoro::waitFor(WaitForPage(*m_browser, m_run, Interrupts::StopOrNext)), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.end, WaitEnd::Complete);
        QVERIFY(read.content.links.isEmpty());
        QVERIFY(read.content.bodyText.isEmpty());
        // None of the other schemes in the table has become the page's address.
        QCOMPARE(m_browser->Page()->url().scheme(), QStringLiteral("http"));
        QTest::qWait(300); // a script that got to run would have asked by now
        QCOMPARE(m_server.Requests(), QStringList{});
    }

    // A document that is still loading after the navigation limit reads as it stands; one that
    // never arrived reads as empty, never as the page shown before.
    void navigationLimitEndsTheLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("links");
        QTest::newRow("document still arriving") << "/never" << 1;
        QTest::newRow("no answer at all") << "/no-answer" << 0;
    }

    // /links is loaded first because it has four links: a read that fell back to the old page
    // would give 4 instead of the expected 1 or 0. The limit is 3000 ms here and the guard 20000
    // ms, so a Stop means that the limit did not work.
    void navigationLimitEndsTheLoad()
    {
        QFETCH(QString, path);
        QFETCH(int, links);
        UseLimits([](PageLimits &) {});
        QCOMPARE(Load(m_server.Address(QStringLiteral("/links"))), WaitEnd::Complete);
        const auto guard = StopAfter(20000);
        QCOMPARE(Load(m_server.Address(path)), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.end, WaitEnd::Complete);
        QCOMPARE(read.content.links.size(), links);
        QCOMPARE(read.content.bound, PageBound::Cap);
    }

    // Once the document is all there, nothing it waits for (a stylesheet in the head or the body,
    // a script that blocks the parser) holds the page past the grace: it is read as it stands.
    void graceCountsFromTheDocumentsArrival_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("stylesheet in the head") << "/head-style-never";
        QTest::newRow("stylesheet in the body") << "/body-style-never";
        QTest::newRow("blocking script") << "/script-never";
    }

    // The bound tells the two limits apart: Grace means that the page was released by the 500 ms
    // after its arrival, whereas Cap would mean that it was held for the full 3000 ms.
    void graceCountsFromTheDocumentsArrival()
    {
        QFETCH(QString, path);
        UseLimits([](PageLimits &) {});
        const auto guard = StopAfter(20000);
        QCOMPARE(Load(m_server.Address(path)), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.content.bound, PageBound::Grace);
        QVERIFY(!read.content.links.isEmpty());
        QCOMPARE(read.content.links.first().innerHtml, QStringLiteral("kiwi one"));
    }

    // A script that never yields while the document is parsed holds the page to the cap; then the
    // page ends with its renderer and reads as empty, and the browser goes on.
    void scriptStuckAtTheCapEndsThePageAndItsRenderer()
    {
        UseLimits([](PageLimits &) {});
        const auto guard = StopAfter(20000);
        m_browser->Navigate(m_server.Address(QStringLiteral("/parse-loop")));
        // The process may not exist yet when Navigate returns. Its number has to be noted before
        // the wait, since the renderer is ended in the course of it.
        QTRY_VERIFY(m_browser->RendererPid() > 0);
        const qint64 renderer = m_browser->RendererPid();
        QCOMPARE(QCoro::waitFor(WaitForPage(*m_browser, m_run, Interrupts::StopOrNext)), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.content.bound, PageBound::Busy);
        QVERIFY(read.content.links.isEmpty());
        QVERIFY(read.content.unloaded);
        // Signal 0 sends nothing and only asks whether the process exists, so a result other than
        // 0 means that it is gone. The check is repeated because a process takes a moment to exit.
        QTRY_VERIFY(::kill(pid_t(renderer), 0) != 0);

        QCOMPARE(Load(m_server.Address(QStringLiteral("/other"))), WaitEnd::Complete);
        QCOMPARE(Read().content.links.size(), 1);
    }

    // Pages that each stay under their own bound, together over the budget they share: the largest
    // is ended and reads as empty, the others are read. Without the budget all three are read.
    void pagesTogetherOverTheirBudgetLoseTheLargest()
    {
        // The largest by far: whenever the pages pass the budget, it is the largest.
        const QList<int> sizes{40, 60, 300};
        // Starts every page before waiting for any, so that the heaps exist at the same time, and
        // returns the reads in the order of sizes. The memory list is optional: the first run
        // fills it to work out a budget, the second passes null.
        const auto loadAll = [&](const std::shared_ptr<MemoryBudget> &budget, QList<qint64> *memory) {
            QList<std::shared_ptr<WebEngineBrowser>> browsers;
            for (const int mb : sizes) {
                browsers << std::make_shared<WebEngineBrowser>(m_profile, nullptr, PageLimits{}, budget);
                browsers.last()->Navigate(m_server.Address(QStringLiteral("/grow?mb=%1").arg(mb)));
            }
            for (const auto &browser : browsers)
                QCoro::waitFor(WaitForPage(*browser, m_run, Interrupts::Stop));
            QTest::qWait(1500); // the heaps are taken, and the budget has been looked at since
            QList<PageContent> reads;
            for (const auto &browser : browsers) {
                // Measured while all the browsers are still alive, and before this page is read.
                if (memory)
                    *memory << ProcessMemory(browser->RendererPid());
                reads << QCoro::waitFor(ReadPage(*browser, m_run, Interrupts::Stop, Browser::Read::Links)).content;
            }
            return reads;
        };
        const auto guard = StopAfter(60000);

        QList<qint64> memory;
        for (const PageContent &read : loadAll({}, &memory))
            QCOMPARE(read.links.size(), 1);
        // The start value is a qint64 because accumulate sums in its type; a plain 0 would add up
        // byte counts in an int and could overflow.
        const qint64 total = std::accumulate(memory.cbegin(), memory.cend(), qint64(0));
        QVERIFY2(memory.last() > memory.first(), "the largest heap makes the largest renderer");

        // The two smaller fit, with half the largest.
        const auto budget = std::make_shared<MemoryBudget>(total - memory.last() / 2, 250);
        // If the renderers took 90, 110 and 350 MB, the budget would be 550 - 175 = 375 MB. All
        // three together exceed it, while the two smaller ones need only 200 MB, so ending the
        // largest is enough.
        const QList<PageContent> reads = loadAll(budget, nullptr);
        QCOMPARE(reads.last().bound, PageBound::SharedMemory);
        QVERIFY(reads.last().links.isEmpty());
        // Stops one short of the end, since the last entry is the page that was ended.
        for (qsizetype i = 0; i + 1 < reads.size(); ++i) {
            QCOMPARE(reads.at(i).bound, PageBound::None);
            QCOMPARE(reads.at(i).links.size(), 1);
        }
    }

    void unansweredReadEndsEmptyAndTheBrowserGoesOn()
    {
        UseLimits([](PageLimits &) {});
        QCOMPARE(Load(m_server.Address(QStringLiteral("/busy"))), WaitEnd::Complete);
        QTest::qWait(200); // the page's script is now spinning
        const auto guard = StopAfter(20000);
        const PageRead busy = Read();
        // The read limit of 1500 ms ends this read, not a flag, so it counts as Complete, and the
        // bound is what tells this empty page from one that has no links.
        QCOMPARE(busy.end, WaitEnd::Complete);
        QVERIFY(busy.content.links.isEmpty());
        QCOMPARE(busy.content.bound, PageBound::ReadTime);

        QCOMPARE(Load(m_server.Address(QStringLiteral("/other"))), WaitEnd::Complete);
        QCOMPARE(Read().content.links.size(), 1);
    }

    // Pages past the size or memory bounds read as empty; the next page loads as usual.
    void pagesOverTheirBoundsReadAsEmpty_data()
    {
        QTest::addColumn<qint64>("maxCharacters");
        QTest::addColumn<qint64>("maxMemory");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<PageBound>("bound");
        // 2 to the power of 40, far above what these pages reach, so each row can meet only the
        // bound it is about.
        const qint64 noBound = qint64(1) << 40;
        QTest::newRow("document under the size bound")
            << qint64(4'000'000) << noBound << "/large" << false << PageBound::None;
        QTest::newRow("document over the size bound")
            << qint64(1'000'000) << noBound << "/large" << true << PageBound::DocumentSize;
        // This document does not end by itself, so the size has to be checked while it arrives,
        // not once it is complete.
        QTest::newRow("document streaming past the size bound")
            << qint64(1'000'000) << noBound << "/endless" << true << PageBound::DocumentSize;
        QTest::newRow("renderer over its memory budget")
            << noBound << qint64(1024) << "/large" << true << PageBound::PageMemory;
    }

    void pagesOverTheirBoundsReadAsEmpty()
    {
        QFETCH(qint64, maxCharacters);
        QFETCH(qint64, maxMemory);
        QFETCH(QString, path);
        QFETCH(bool, empty);
        QFETCH(PageBound, bound);
        UseLimits([&](PageLimits &limits) {
            limits.maxDocumentCharacters = maxCharacters;
            limits.rendererMemoryBytes = maxMemory;
            // Raised from 3000 ms so that the cap does not end a slow load before the size or
            // memory bound does. The guard of 30000 ms stays above it.
            limits.navigationLimitMs = 20000;
        });
        const auto guard = StopAfter(30000);
        QCOMPARE(Load(m_server.Address(path)), WaitEnd::Complete);
        const PageRead read = Read();
        QCOMPARE(read.end, WaitEnd::Complete);
        QCOMPARE(read.content.links.isEmpty(), empty);
        QCOMPARE(read.content.bound, bound);

        if (maxMemory < 1024 * 1024)
            return; // every page is over a budget this small
        QCOMPARE(Load(m_server.Address(QStringLiteral("/other"))), WaitEnd::Complete);
        QCOMPARE(Read().content.links.size(), 1);
    }

    // The document, its stylesheet and its scripts load; nothing else a read never sees is asked for.
    void fetchesOnlyWhatTheReadSees()
    {
        // The server keeps the requests of earlier tests, so they are cleared to leave only those
        // of this load.
        m_server.ClearRequests();
        QCOMPARE(Load(m_server.Address(QStringLiteral("/rich"))), WaitEnd::Complete);
        const PageRead read = Read();
        QStringList got;
        for (const PageLink &link : read.content.links)
            got << link.innerHtml;
        // The second link shows that the page's script was not just fetched but also run before
        // the read.
        QCOMPARE(got, (QStringList{"Rich", "Scripted"}));
        QTest::qWait(500); // a beacon or a late frame would have been asked for by now
        QStringList requests = m_server.Requests();
        // The order in which the script and the stylesheet are asked for is not fixed, so the list
        // is sorted. It is compared whole, so an extra request fails the test as much as a missing
        // one.
        requests.sort();
        QCOMPARE(requests.join(' '), QStringLiteral("/rich /rich/script.js /rich/style.css"));
    }
};

QUORLIN_TEST_MAIN(TestWebEngineBrowser)
#include "test_webengine_browser.moc"
