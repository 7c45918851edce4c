/*
 * Runs a filter list against made-up requests and checks whether each one is blocked. A request is
 * an address, the page it comes from and a resource kind; Match turns the three into a decision
 * that carries a verdict and the deciding rule. Most checks use a small list read from the test
 * data folder, one uses a list written to a temporary folder, and the last group uses the lists
 * installed on the machine, skipping if they are absent. Tables of rows feed the matching tests,
 * which parse their list once and share it between rows. No test depends on another having run.
 */
#include "filters/filter_list.h"
#include "filters/filter_loading.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace quorlin;

// Lets the enum travel inside a QVariant, which is how a test table stores a column of this type.
// It has to stand outside every namespace and come before the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(quorlin::ResourceKind)

namespace {

// Reads and parses the file anew on each call, so callers that want to share a list must keep the
// pointer. An unreadable file ends the whole program through qFatal: QVERIFY returns without a
// value and so cannot be used in a function that returns one.
std::shared_ptr<const FilterList> SmallList()
{
    QFile file(QStringLiteral(FILTER_TEST_DATA "/small_list.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return FilterList::Parse({file.readAll()});
}

} // namespace

class TestFilterList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: one ending in _data is not run as a test but fills the table
    // for the slot without the suffix, which then runs once per row. Rename both together.
    void matchesSmallList_data();
    void matchesSmallList();
    void countsWhatItReads();
    void siteOfHost_data();
    void siteOfHost();
    void matchesFromManyThreads();
    void reportsMissingLists();
    void blocksWithInstalledLists_data();
    void blocksWithInstalledLists();
};

void TestFilterList::matchesSmallList_data()
{
    // The column names and types must agree with the QFETCH lines in the test itself; a mismatch
    // shows up only at run time.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("page");
    QTest::addColumn<ResourceKind>("kind");
    QTest::addColumn<bool>("blocked");

    const QString forum = QStringLiteral("https://forum.example/t/1");
    // Streams the values in the order the columns were added, which the table requires. The page
    // is a QString so that rows can share the forum address or pass an empty one.
    const auto row = [](const char *name, const char *request, const QString &page, ResourceKind kind, bool blocked) {
        QTest::newRow(name) << QString::fromLatin1(request) << page << kind << blocked;
    };
    using K = ResourceKind;
    // The host rows pin down label boundaries: ads.example also covers sub.ads.example and any
    // port, but not notads.example, which merely ends in the same letters, nor ads.example.org,
    // nor the same text inside a path.
    row("host anchor", "https://ads.example/banner.js", forum, K::Script, true);
    row("host anchor, subdomain", "https://sub.ads.example/x.png", forum, K::Image, true);
    row("host anchor, port", "https://ads.example:8443/x.png", forum, K::Image, true);
    row("host anchor, longer label", "https://notads.example/x.png", forum, K::Image, false);
    row("host anchor, host goes on", "https://ads.example.org/x.png", forum, K::Image, false);
    row("host anchor, host in the path", "https://example.com/ads.example/x.png", forum, K::Image, false);
    row("exception wins", "https://ads.example/allowed/ok.js", forum, K::Script, false);
    // The end of the address counts as a separator: both "/img?id=1" and a bare "/img" match,
    // while "/imgs" does not because a letter follows.
    row("wildcard", "https://cdn2.example/banner/300x250/img?id=1", forum, K::Image, true);
    row("wildcard, separator at the end", "https://cdn2.example/banner/300x250/img", forum, K::Image, true);
    row("wildcard, no separator", "https://cdn2.example/banner/300x250/imgs", forum, K::Image, false);
    row("case-insensitive", "https://cdn2.example/BANNER/1/IMG", forum, K::Image, true);
    row("start anchor", "https://start.example/a.js", forum, K::Script, true);
    row("start anchor, elsewhere", "https://mirror.example/?u=https://start.example/", forum, K::Script, false);
    row("end anchor", "https://media.example/movie.swf", forum, K::Object, true);
    row("end anchor, more after", "https://media.example/movie.swf?v=1", forum, K::Object, false);
    row("plain pattern", "https://media.example/p?a=1&adtype=banner", forum, K::Script, true);
    row("plain pattern, longer token", "https://media.example/p?a=1&adtypes=banner", forum, K::Script, false);
    row("trailing wildcard", "https://cdn.example/ads/1.js", forum, K::Script, true);
    row("exception by type", "https://cdn.example/ads/1.png", forum, K::Image, false);
    row("third party", "https://tracker.example/t.js", forum, K::Script, true);
    row("third party, same site", "https://tracker.example/t.js", QStringLiteral("https://www.tracker.example/"),
        K::Script, false);
    row("first party only, same host", "https://own.example/x.js", QStringLiteral("https://own.example/"), K::Script,
        true);
    row("first party only, from elsewhere", "https://own.example/x.js", forum, K::Script, false);
    row("3p", "https://threep.example/x.js", forum, K::Script, true);
    row("3p, same site", "https://cdn.threep.example/x.js", QStringLiteral("https://threep.example/"), K::Script,
        false);
    row("1p", "https://onep.example/x.js", QStringLiteral("https://www.onep.example/"), K::Script, true);
    row("1p, from elsewhere", "https://onep.example/x.js", forum, K::Script, false);
    // Both hosts end in co.uk. Taking the last two labels as the site would make them one party
    // and leave this request unblocked; the sites compared have to be shop.co.uk and other.co.uk.
    row("country second level, other site", "https://cdn.shop.co.uk/partyjs/a.js",
        QStringLiteral("https://www.other.co.uk/"), K::Script, true);
    row("country second level, same site", "https://cdn.shop.co.uk/partyjs/a.js",
        QStringLiteral("https://www.shop.co.uk/"), K::Script, false);
    row("type", "https://scripts.example/a.js", forum, K::Script, true);
    row("type, other kind", "https://scripts.example/a.png", forum, K::Image, false);
    row("negated type", "https://noimages.example/a.js", forum, K::Script, true);
    row("negated type, that kind", "https://noimages.example/a.png", forum, K::Image, false);
    row("xhr", "https://api-ads.example/q", forum, K::XmlHttpRequest, true);
    row("xhr, other kind", "https://api-ads.example/q", forum, K::Script, false);
    row("frame", "https://media.example/ad-frame.html", forum, K::Subdocument, true);
    row("frame, other kind", "https://media.example/ad-frame.html", forum, K::Script, false);
    // These rows vary the page, not the request. Subdomains of news.example count as the domain,
    // an excluded subdomain wins over its included parent, and fakenews.example shows that
    // comparing endings without a dot boundary is not enough.
    row("domain", "https://widget.example/w.js", QStringLiteral("https://news.example/"), K::Script, true);
    row("domain, subdomain", "https://widget.example/w.js", QStringLiteral("https://www.news.example/"), K::Script,
        true);
    row("domain, excluded subdomain", "https://widget.example/w.js",
        QStringLiteral("https://live.sports.news.example/"), K::Script, false);
    row("domain, other page", "https://widget.example/w.js", forum, K::Script, false);
    row("domain, lookalike page", "https://widget.example/w.js", QStringLiteral("https://fakenews.example/"), K::Script,
        false);
    row("excluded domain only", "https://nowhere.example/w.js", forum, K::Script, false);
    row("excluded domain only, other page", "https://nowhere.example/w.js", QStringLiteral("https://blog.example/"),
        K::Script, true);
    row("match-case", "https://media.example/CaseAd/1.js", forum, K::Script, true);
    row("match-case, other case", "https://media.example/casead/1.js", forum, K::Script, false);
    // Loading a page itself has no surrounding page, hence the empty string. The host is blocked
    // for scripts and images above, yet not as a document; the next row shows a host that is.
    row("no type: not the page itself", "https://ads.example/", QString(), K::Document, false);
    row("document", "https://docblock.example/", QString(), K::Document, true);
    // The same request is blocked from the forum in the first row. Here the page it comes from
    // lifts the block, so the decision has to look at rules for the page as well as for the
    // request.
    row("document exception on the page", "https://ads.example/banner.js", QStringLiteral("https://safe.example/a"),
        K::Script, false);
    row("important, blocked", "https://important.example/x.js", forum, K::Script, true);
    row("important, exception still wins", "https://important.example/fine/x.js", forum, K::Script, false);
    // From here to the empty domain list every expected result is false. Such a row shows only
    // that nothing blocks the request, not why; countsWhatItReads checks the reasons through its
    // tallies.
    row("cosmetic exception", "https://hidden.example/x.js", forum, K::Script, false);
    row("regex", "https://regex.example/x.js", forum, K::Script, false);
    row("regex with options", "https://regex2.example/", forum, K::Script, false);
    row("redirect", "https://redirected.example/x.js", forum, K::Script, false);
    row("csp", "https://csp.example/", forum, K::Subdocument, false);
    row("removeparam", "https://param.example/?utm_source=x", forum, K::Script, false);
    row("entity domain", "https://entity.example/x.js", QStringLiteral("https://www.google.com/"), K::Script, false);
    row("popup", "https://popup.example/", forum, K::Subdocument, false);
    row("badfilter", "https://cancelled.example/x.js", forum, K::Script, false);
    row("empty domain list", "https://emptydomain.example/x.js", forum, K::Script, false);
    row("first-party page", "https://forum.example/t/1?page=2", forum, K::Document, false);
}

void TestFilterList::matchesSmallList()
{
    QFETCH(QString, request);
    QFETCH(QString, page);
    QFETCH(ResourceKind, kind);
    QFETCH(bool, blocked);
    // Static, so the file is parsed for the first row only and the later rows reuse the result.
    static const std::shared_ptr<const FilterList> list = SmallList();
    const FilterDecision decision = list->Match(QUrl(request), QUrl(page), kind);
    // Carries the deciding rule into the failure message, which a bare comparison of two bools
    // would not show.
    QVERIFY2(decision.blocked == blocked, qPrintable(QStringLiteral("decided by: %1").arg(decision.rule)));
}

void TestFilterList::countsWhatItReads()
{
    // The tallies close: the skipped lines add up to 3 + 7 + 2 + 4 + 1 + 2 + 1 = 20, and with 24
    // used that makes the 44 read. The 4 exceptions are therefore part of the used rules, not a
    // further group. A line added to the small list changes the total and one of its parts, so
    // update both here.
    const FilterStats stats = SmallList()->Stats();
    QCOMPARE(stats.read, 44);
    QCOMPARE(stats.used, 24);
    QCOMPARE(stats.exceptions, 4);
    QCOMPARE(stats.Skipped(FilterSkip::Comment), 3);
    QCOMPARE(stats.Skipped(FilterSkip::Cosmetic), 7);
    QCOMPARE(stats.Skipped(FilterSkip::Regex), 2);
    QCOMPARE(stats.Skipped(FilterSkip::UnsupportedOption), 4);
    QCOMPARE(stats.Skipped(FilterSkip::PopupOnly), 1);
    QCOMPARE(stats.Skipped(FilterSkip::Cancelled), 2);
    QCOMPARE(stats.Skipped(FilterSkip::Malformed), 1);
}

void TestFilterList::siteOfHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("site");
    // Plain literals fit the QString columns because Qt Test converts a streamed const char * to
    // QString.
    QTest::newRow("subdomain") << "a.b.example.com"
                               << "example.com";
    QTest::newRow("two labels") << "example.com"
                                << "example.com";
    QTest::newRow("country second level") << "www.shop.co.uk"
                                          << "shop.co.uk";
    QTest::newRow("country second level, com") << "cdn.shop.com.au"
                                               << "shop.com.au";
    QTest::newRow("ordinary label before a country") << "www.shop.de"
                                                     << "shop.de";
    QTest::newRow("ordinary second level, country") << "a.forum.example.de"
                                                    << "example.de";
    // An address in numbers has no parent domain; cutting it to its last two parts would give 1.20
    // and make unrelated machines one site.
    QTest::newRow("IPv4") << "192.168.1.20"
                          << "192.168.1.20";
    QTest::newRow("single label") << "localhost"
                                  << "localhost";
}

void TestFilterList::siteOfHost()
{
    QFETCH(QString, host);
    QFETCH(QString, site);
    QCOMPARE(SiteOfHost(host), site);
}

void TestFilterList::matchesFromManyThreads()
{
    // Parsed afresh rather than shared with the table test, so the very first matches on this list
    // already come from several threads at once.
    const std::shared_ptr<const FilterList> list = SmallList();
    // Const matters here: indexing a const QList never detaches, so the threads can read it
    // together. Entries pair up by position with the expected values below.
    const QList<QUrl> requests = {
        QUrl(QStringLiteral("https://ads.example/a.js")), QUrl(QStringLiteral("https://ads.example/allowed/a.js")),
        QUrl(QStringLiteral("https://forum.example/t/2")), QUrl(QStringLiteral("https://cdn2.example/banner/1/img"))};
    const QList<bool> expected = {true, false, false, true};
    const QUrl page(QStringLiteral("https://forum.example/"));
    // The workers only count mismatches. A failed QCOMPARE inside the lambda would return from the
    // lambda alone, so the verdict is left to the test's own thread.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Captures locals by reference, which holds only because every thread is joined before the
        // function returns.
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // Cycles through the four requests, so each thread tries each of them 500 times.
                const int n = i % requests.size();
                if (list->Match(requests[n], page, ResourceKind::Script).blocked != expected[n])
                    ++wrong;
            }
        });
    }
    // Destroying a thread that is still joinable terminates the program. Joining also makes the
    // count final before it is compared.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

void TestFilterList::reportsMissingLists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only one of the two expected files is created, so the loader has one to report as loaded and
    // one as missing.
    QFile only(dir.filePath(QStringLiteral("easyprivacy.txt")));
    QVERIFY(only.open(QIODevice::WriteOnly));
    only.write("||tracker.example^\n");
    // Closing flushes the buffered line to disk; the loader opens the file by its path and could
    // otherwise find it empty.
    only.close();

    // Waits for the background load to finish, so the checks below see a complete result.
    const LoadedFilters some = LoadFilterListsInBackground(dir.path()).result();
    QCOMPARE(some.loaded, QStringList{only.fileName()});
    QCOMPARE(some.missing.size(), 1);
    QVERIFY2(some.missing.first().contains(QStringLiteral("easylist.txt")), qPrintable(some.missing.first()));
    QCOMPARE(some.list->Stats().used, 1);
    QVERIFY(
        some.list->Match(QUrl(QStringLiteral("https://tracker.example/t.js")), QUrl(), ResourceKind::Script).blocked);

    // A folder that was never made: both files are missing, yet the list must still be there and
    // usable. The request blocked above now passes, which shows that the block came from the rule
    // in the file.
    const LoadedFilters none = LoadFilterLists(dir.filePath(QStringLiteral("no-such-folder")));
    QVERIFY(none.loaded.isEmpty());
    QCOMPARE(none.missing.size(), 2);
    QVERIFY(none.list);
    QCOMPARE(none.list->Stats().used, 0);
    QVERIFY(none.Status().startsWith(QStringLiteral("No filter list loaded")));
    QVERIFY(
        !none.list->Match(QUrl(QStringLiteral("https://tracker.example/t.js")), QUrl(), ResourceKind::Script).blocked);
}

void TestFilterList::blocksWithInstalledLists_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("page");
    QTest::addColumn<ResourceKind>("kind");
    QTest::addColumn<bool>("blocked");
    const QString forum = QStringLiteral("https://forum.example.org/viewtopic.php?t=123");
    // EasyList: ||adnxs.com^ and ||pubmatic.com^; EasyPrivacy: ||google-analytics.com^$script,third-party,...
    // and ||scorecardresearch.com^$third-party.
    QTest::newRow("ad host") << "https://ib.adnxs.com/ut/v3/prebid" << forum << ResourceKind::XmlHttpRequest << true;
    QTest::newRow("ad host script") << "https://ads.pubmatic.com/AdServer/js/pwt/1/pwt.js" << forum
                                    << ResourceKind::Script << true;
    QTest::newRow("analytics") << "https://www.google-analytics.com/analytics.js" << forum << ResourceKind::Script
                               << true;
    QTest::newRow("measurement beacon") << "https://sb.scorecardresearch.com/b?c1=2" << forum << ResourceKind::Image
                                        << true;
    // The last three rows expect no block: ordinary parts of a forum have to get through the full
    // lists.
    QTest::newRow("forum page") << forum << QString() << ResourceKind::Document << false;
    QTest::newRow("forum stylesheet") << "https://forum.example.org/styles/prosilver/theme/stylesheet.css" << forum
                                      << ResourceKind::Stylesheet << false;
    QTest::newRow("forum script") << "https://forum.example.org/assets/javascript/core.js" << forum
                                  << ResourceKind::Script << false;
}

void TestFilterList::blocksWithInstalledLists()
{
    QFETCH(QString, request);
    QFETCH(QString, page);
    QFETCH(ResourceKind, kind);
    QFETCH(bool, blocked);
    // Loaded once and kept for all rows, as these lists are large.
    static const LoadedFilters installed = LoadFilterLists();
    // Skipping applies to the current row, and as the loaded result is kept, every row skips in
    // turn on a machine without both lists.
    if (installed.loaded.size() < 2)
        QSKIP(qPrintable(QStringLiteral("the installed lists are not all there (package "
                                        "webext-ublock-origin-chromium): %1")
                             .arg(installed.missing.join(QStringLiteral("; ")))));
    // Counting files does not show that they hold anything; this catches a list that was found but
    // is cut short or mostly not understood.
    QVERIFY2(installed.list->Stats().used > 50000, qPrintable(installed.list->Stats().Summary()));
    const FilterDecision decision = installed.list->Match(QUrl(request), QUrl(page), kind);
    QVERIFY2(decision.blocked == blocked, qPrintable(QStringLiteral("decided by: %1").arg(decision.rule)));
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc file has to be
// included after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestFilterList)
#include "test_filter_list.moc"
