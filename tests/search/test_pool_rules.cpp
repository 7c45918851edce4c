/*
 * Drives the page pool without any network, on fake pages whose loads and reads end only when the
 * test says so. The rig hands the pool a factory for these pages, and each navigation is reported
 * to a shared traffic record that keeps the order and the peaks. A test states what is wanted, or
 * takes a page by lease for a load needed now, then drains the loads in a fixed order and compares
 * the record with the expected one. Since nothing depends on timing, the exact order of loads can
 * be checked.
 */
#include "search/page_pool.h"
#include "search/pool_limits.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace quorlin;

namespace {

QString Address(const QString &host, int page)
{
    return QStringLiteral("http://%1.test/%2").arg(host).arg(page);
}

// count pages of one host, numbered from first.
QStringList Pages(const QString &host, int count, int first = 1)
{
    QStringList addresses;
    for (int i = first; i < first + count; ++i)
        addresses << Address(host, i);
    return addresses;
}

// One page each of the hosts <prefix>1, <prefix>2, ...
QStringList Sites(const QString &prefix, int count)
{
    QStringList addresses;
    for (int i = 1; i <= count; ++i)
        addresses << Address(prefix + QString::number(i), 1);
    return addresses;
}

QString HostOf(const QString &address)
{
    return QUrl(address).host();
}

// One call of the pool's Want. A lower urgency number is more urgent, and the order of the calls
// in a list matters as well.
struct WantCall
{
    Prefetcher::Group group;
    int urgency;
    QStringList addresses;
};
using Wants = QList<WantCall>;

class ControlledPage;

// What the sites see of the pool's pages: every navigation in order, and the most loads there
// ever were at once, in all and from one host, and the most pages loaded ahead and not claimed.
struct Traffic
{
    void Navigated(const ControlledPage &page);

    QList<ControlledPage *> pages;
    QStringList navigations;
    // Differs from navigations when a load gives up its page and starts again: that address is
    // then twice there and once here.
    QStringList loadedAhead; // each address once, in the order its first load ahead started
    // Grows with each load ahead and shrinks only where a test removes an address it is about to
    // claim.
    QSet<QString> ahead;
    int peakLoads = 0;
    int peakHostLoads = 0;
    qsizetype peakAhead = 0;
    // Shared by all pages, so that start numbers can be compared between pages.
    quint64 starts = 0;
};

// A pool page whose loads and reads end only when the test ends them.
class ControlledPage final : public Browser
{
public:
    explicit ControlledPage(Traffic &traffic)
        : m_traffic(traffic)
    {
    }

    void Navigate(const QString &address) override
    {
        m_address = address;
        // The page counts as loading before it reports, because Navigated includes it in the peaks
        // by looking at this flag.
        m_loading = true;
        // A new navigation drops a read still waiting, so the old page's content is not delivered
        // for the new address.
        m_pendingRead = 0;
        m_started = ++m_traffic.starts;
        m_traffic.Navigated(*this);
    }
    void Stop() override
    {
        // Stopping emits no signal; the count is how tests see that a page was interrupted.
        ++stops;
        m_loading = false;
        m_pendingRead = 0;
    }
    bool IsComplete() const override { return !m_loading; }
    // Tickets start at 1, so zero can mean that no read is waiting. A second request replaces the
    // first, whose ticket is then not answered.
    quint64 RequestContent(Read) override { return m_pendingRead = ++m_tickets; }

    void EndLoad()
    {
        // Cleared before the signal, since a slot may ask for the content or navigate again while
        // it is being emitted.
        m_loading = false;
        Q_EMIT completed();
    }
    // Answers the read asked for, with the address as the page's text.
    void EndRead()
    {
        // The ticket is taken out before the signal for the same reason: a slot that navigates or
        // asks again must not have its new state wiped. With no read waiting, nothing is emitted.
        if (const quint64 ticket = std::exchange(m_pendingRead, 0))
            Q_EMIT contentReady(ticket, PageContent{{}, m_address});
    }

    const QString &Address() const { return m_address; }
    bool Loading() const { return m_loading; }
    bool Busy() const { return m_loading || m_pendingRead != 0; }
    quint64 Started() const { return m_started; }

    bool held = false; // by the test, for a load needed now
    int stops = 0;

private:
    Traffic &m_traffic;
    QString m_address;
    bool m_loading = false;
    quint64 m_pendingRead = 0;
    quint64 m_tickets = 0;
    quint64 m_started = 0;
};

void Traffic::Navigated(const ControlledPage &page)
{
    navigations << page.Address();
    // Loads on held pages are left out of the ahead records but still count in the load peaks
    // below.
    if (!page.held) {
        if (!loadedAhead.contains(page.Address()))
            loadedAhead << page.Address();
        ahead.insert(page.Address());
        peakAhead = std::max(peakAhead, ahead.size());
    }
    // Loads are recounted at every start, which is enough for a peak, as their number can only
    // rise then. Four loads on host a and two on host b give a total of 6 and a host peak of 4.
    int loads = 0;
    QHash<QString, int> hostLoads;
    for (const ControlledPage *other : std::as_const(pages)) {
        if (other->Loading()) {
            ++loads;
            peakHostLoads = std::max(peakHostLoads, ++hostLoads[HostOf(other->Address())]);
        }
    }
    peakLoads = std::max(peakLoads, loads);
}

struct Rig
{
    explicit Rig(int pages)
        : pool(pages, [this](QObject *) {
            // Created without a parent and noted in creation order; the parent the pool offers is
            // ignored, as the pool deletes its pages itself.
            auto *page = new ControlledPage(traffic);
            traffic.pages << page;
            return page;
        })
    {
    }

    void Want(const Wants &wants)
    {
        // The pool may start loads during each call, so an earlier want can occupy pages before a
        // later, more urgent one is known.
        for (const WantCall &want : wants)
            pool.Want(want.group, want.urgency, want.addresses, Browser::Read::Links);
    }

    // A page for a load needed now, marked as the test's own.
    PageLease Acquire(const QString &address)
    {
        PageLease lease = pool.Acquire(address);
        // Marked before the caller navigates, or that load would be recorded as one ahead.
        PageOf(lease)->held = true;
        return lease;
    }

    // The cast holds because the rig's factory makes no other kind of page.
    static ControlledPage *PageOf(const PageLease &lease) { return static_cast<ControlledPage *>(&lease.Page()); }

    // Gives null for a page whose load has ended, even if its read is still waiting.
    ControlledPage *LoadingPage(const QString &address) const
    {
        for (ControlledPage *page : std::as_const(traffic.pages)) {
            if (page->Loading() && page->Address() == address)
                return page;
        }
        return nullptr;
    }

    // Ends the loads ahead one at a time, the one started first first but those of the slow host
    // last, each read answered as soon as it is asked for, until no load ahead is under way.
    void Drain(const QString &slowHost = {})
    {
        // True when a is to end after b: the slow host goes last, otherwise the higher start
        // number does. With no slow host given, start order alone decides.
        const auto later = [&](const ControlledPage *a, const ControlledPage *b) {
            const bool aSlow = HostOf(a->Address()) == slowHost;
            const bool bSlow = HostOf(b->Address()) == slowHost;
            return aSlow != bSlow ? aSlow : a->Started() > b->Started();
        };
        // Searches afresh each round because ending a load or read can make the pool start
        // another, and that one must be drained too. Held pages are passed over and keep loading.
        for (;;) {
            ControlledPage *next = nullptr;
            for (ControlledPage *page : std::as_const(traffic.pages)) {
                if (page->Loading() && !page->held && (!next || later(next, page)))
                    next = page;
            }
            if (!next)
                return;
            next->EndLoad();
            next->EndRead();
        }
    }

    Traffic traffic; // before the pool: its pages report to it until the pool deletes them
    PagePool pool;
};

} // namespace

// Lets the data tables carry a list of wants as a column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Wants)

// The pool's own rules, on pages whose loads end only when the test says: the bounds on loads
// and on pages ahead, which load starts next, and which load gives its page up to one needed now.
class TestPoolRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundsHold_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("now"); // loading, before the wants, on pages held for them
        QTest::addColumn<Wants>("wants");
        QTest::addColumn<QString>("slowHost");
        QTest::addColumn<int>("claims"); // of the pages loaded ahead, in load order, then more loads
        QTest::addColumn<int>("loads");
        QTest::addColumn<int>("hostLoads");
        QTest::addColumn<QStringList>("loaded");

        const QString none;
        QTest::newRow("one host: four at once")
            << 8 << QStringList() << Wants{{Prefetcher::RowsAhead, 0, Pages("a", 8)}} << none << 0 << 4 << 4
            << Pages("a", 8);
        QTest::newRow("many hosts: six at once")
            << 8 << QStringList() << Wants{{Prefetcher::RowsAhead, 0, Sites("s", 8)}} << none << 0 << 6 << 1
            << Sites("s", 8);
        QTest::newRow("two hosts: four each, six in all")
            << 8 << QStringList() << Wants{{Prefetcher::RowsAhead, 0, Pages("a", 8) + Pages("b", 8)}} << none << 0 << 6
            << 4 << Pages("a", 8) + Pages("b", 8);
        QTest::newRow("sixteen ahead: the first asked")
            << 8 << QStringList() << Wants{{Prefetcher::RowsAhead, 0, Sites("s", 24)}} << none << 0 << 6 << 1
            << Sites("s", 16);
        // r1 to r6 take all six loads before the second want arrives. Each one that ends then
        // makes way for f1 to f10, and 6 + 10 fills the sixteen, so r7 to r10 do not start.
        QTest::newRow("sixteen ahead over two groups: the more urgent first")
            << 8 << QStringList()
            << Wants{{Prefetcher::RowsAhead, 1, Sites("r", 10)}, {Prefetcher::SecondLevel, 0, Sites("f", 10)}} << none
            << 0 << 6 << 1 << Sites("r", 6) + Sites("f", 10);
        // Sixteen load first; four claims free four places, and s17 to s20 follow.
        QTest::newRow("claiming pages ahead makes room for as many")
            << 8 << QStringList() << Wants{{Prefetcher::RowsAhead, 0, Sites("s", 24)}} << none << 4 << 6 << 1
            << Sites("s", 20);
        // Host a can load only four at once, leaving two loads for the b sites, which end first.
        // Twelve of the sixteen places are kept for host a, so just 16 - 12 = 4 b sites may load.
        QTest::newRow("a less urgent group leaves room ahead for a slow, more urgent one")
            << 8 << QStringList()
            << Wants{{Prefetcher::SecondLevel, 0, Pages("a", 12)}, {Prefetcher::RowsAhead, 1, Sites("b", 20)}}
            << QStringLiteral("a.test") << 0 << 6 << 4 << Pages("a", 12) + Sites("b", 4);
        // The two held loads do not end, so host a has 4 - 2 = 2 loads left for its four pages.
        // They are numbered from 101 to stay apart from the wanted ones.
        QTest::newRow("loads needed now count against one host")
            << 8 << Pages("a", 2, 101) << Wants{{Prefetcher::RowsAhead, 0, Pages("a", 4)}} << none << 0 << 4 << 4
            << Pages("a", 4);
        // Five held loads leave one of six free, so the four sites load one after another.
        QTest::newRow("loads needed now count against all")
            << 8 << Sites("n", 5) << Wants{{Prefetcher::RowsAhead, 0, Sites("s", 4)}} << none << 0 << 6 << 1
            << Sites("s", 4);
    }

    void boundsHold()
    {
        QFETCH(int, pages);
        QFETCH(QStringList, now);
        QFETCH(Wants, wants);
        QFETCH(QString, slowHost);
        QFETCH(int, claims);
        QFETCH(int, loads);
        QFETCH(int, hostLoads);
        QFETCH(QStringList, loaded);

        Rig rig(pages);
        // Declared after the rig so that the leases are destroyed first, while the pool they
        // return their pages to still exists.
        std::vector<PageLease> held;
        for (const QString &address : std::as_const(now)) {
            held.push_back(rig.Acquire(address));
            held.back().Page().Navigate(address);
        }
        rig.Want(wants);
        rig.Drain(slowHost);
        // mid() makes a copy, which matters because claims can start loads that append to the
        // original list during the loop.
        for (const QString &address : rig.traffic.loadedAhead.mid(0, claims)) {
            rig.traffic.ahead.remove(address); // the pool may start the next load as it hands it over
            const auto claim = rig.pool.ClaimPrefetch(address);
            // The drain has finished every load and read ahead, so a claim must bring content and
            // no page. The text equals the address, which shows that it belongs to the page asked
            // for.
            QVERIFY(claim && !claim->page);
            QCOMPARE(claim->content.bodyText, address);
        }
        // Finishes the loads that the claims made room for.
        rig.Drain(slowHost);

        QCOMPARE(rig.traffic.peakLoads, loads);
        QCOMPARE(rig.traffic.peakHostLoads, hostLoads);
        // An upper bound only, as several cases want fewer pages than the limit allows.
        QVERIFY(rig.traffic.peakAhead <= PoolLimits::PagesAhead);
        // Sorted copies are compared because this test is about which pages load; their order is
        // the matter of startOrder.
        QStringList started = rig.traffic.loadedAhead;
        std::sort(started.begin(), started.end());
        std::sort(loaded.begin(), loaded.end());
        QCOMPARE(started, loaded);
    }

    void startOrder_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<Wants>("wants");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("one group: in the order asked")
            << 2 << Wants{{Prefetcher::RowsAhead, 1, Sites("s", 4)}} << Sites("s", 4);
        // r1 and r2 hold both pages when the forum group is asked for. The pages they free go to
        // f1 and f2, and r3 comes last.
        QTest::newRow("the more urgent first, though asked later")
            << 2 << Wants{{Prefetcher::RowsAhead, 1, Sites("r", 3)}, {Prefetcher::SecondLevel, 0, Sites("f", 2)}}
            << QStringList{Address("r1", 1), Address("r2", 1), Address("f1", 1), Address("f2", 1), Address("r3", 1)};
        QTest::newRow("one urgency: the group asked first, whatever group it is")
            << 2 << Wants{{Prefetcher::LinkedPages, 1, Sites("t", 3)}, {Prefetcher::GatheredPages, 1, Sites("g", 2)}}
            << Sites("t", 3) + Sites("g", 2);
        // The third call asks for r3 and r4 only, while r1 and r2 are already loading. It renews
        // the group's place in line, so f1 and f2 go ahead of them.
        QTest::newRow("asking again puts a group behind those asked since")
            << 2
            << Wants{{Prefetcher::RowsAhead, 1, Sites("r", 4)},
                     {Prefetcher::SecondLevel, 1, Sites("f", 2)},
                     {Prefetcher::RowsAhead, 1, Sites("r", 4).mid(2)}}
            << Sites("r", 2) + Sites("f", 2) + Sites("r", 4).mid(2);
        // a1 to a4 fill their host, so the two remaining pages go to b1 and b2; a5 and a6 wait
        // until loads of host a end.
        QTest::newRow("a host with its fill of loads lets a less urgent host start")
            << 6 << Wants{{Prefetcher::SecondLevel, 0, Pages("a", 6)}, {Prefetcher::RowsAhead, 1, Pages("b", 2)}}
            << Pages("a", 4) + Pages("b", 2) + Pages("a", 2, 5);
        QTest::newRow("a fragment of the page before loads nothing of its own")
            << 2
            << Wants{{Prefetcher::RowsAhead,
                      1,
                      {Address("a", 1), Address("a", 1) + QStringLiteral("#top"), Address("a", 2)}}}
            << Pages("a", 2);
    }

    void startOrder()
    {
        QFETCH(int, pages);
        QFETCH(Wants, wants);
        QFETCH(QStringList, order);

        Rig rig(pages);
        rig.Want(wants);
        rig.Drain();
        // Compares every navigation, repeats included, so a page loaded twice would fail as well
        // as one out of order.
        QCOMPARE(rig.traffic.navigations, order);
    }

    void yieldsItsPage_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("held"); // pages held for loads needed now, before the wants
        QTest::addColumn<Wants>("wants");
        QTest::addColumn<QStringList>("loadsEnded"); // their reads still under way
        QTest::addColumn<QString>("needed");
        QTest::addColumn<QString>("yields"); // none when an idle or a new page serves
        QTest::addColumn<bool>("newPage");

        QTest::newRow("an idle page before any load ahead")
            << 4 << 0 << Wants{{Prefetcher::RowsAhead, 1, Sites("s", 2)}} << QStringList() << Address("n", 1)
            << QString() << false;
        // f1, r1 and r2 occupy the three pages. Both r loads are less urgent than f1, and r2 was
        // asked for after r1, so r2 yields.
        QTest::newRow("none idle: the least urgent load ahead")
            << 3 << 0 << Wants{{Prefetcher::SecondLevel, 0, Sites("f", 1)}, {Prefetcher::RowsAhead, 1, Sites("r", 2)}}
            << QStringList() << Address("n", 1) << Address("r2", 1) << false;
        QTest::newRow("none idle, one urgency: the one asked last")
            << 3 << 0 << Wants{{Prefetcher::RowsAhead, 1, Sites("r", 3)}} << QStringList() << Address("n", 1)
            << Address("r3", 1) << false;
        QTest::newRow("none idle: a page being read yields as well")
            << 2 << 0 << Wants{{Prefetcher::SecondLevel, 0, Sites("f", 1)}, {Prefetcher::RowsAhead, 1, Sites("r", 1)}}
            << Sites("r", 1) << Address("n", 1) << Address("r1", 1) << false;
        // a1 to a4 are the host's four loads, so an idle page alone would make a fifth. Giving
        // a4's page to a9 keeps the host at four.
        QTest::newRow("a host with its fill of loads: its least urgent, though pages are idle")
            << 8 << 0
            << Wants{{Prefetcher::SecondLevel, 0, Pages("a", 2)},
                     {Prefetcher::RowsAhead, 1, Pages("a", 2, 3) + Sites("s", 1)}}
            << QStringList() << Address("a", 9) << Address("a", 4) << false;
        // a5 loads first, along with a1 to a3. Once its load ends, a4 starts and the four loads
        // are a1 to a4. Taking a5's page would free no load on the host, so a4 yields although it
        // is more urgent.
        QTest::newRow("a host with its fill of loads: a page of it being read does not yield")
            << 8 << 0
            << Wants{{Prefetcher::RowsAhead, 1, {Address("a", 5)}}, {Prefetcher::SecondLevel, 0, Pages("a", 4)}}
            << QStringList{Address("a", 5)} << Address("a", 9) << Address("a", 4) << false;
        // With both pages held, neither wanted site has started, so there is no load that could
        // yield.
        QTest::newRow("every page held: a new one") << 2 << 2 << Wants{{Prefetcher::RowsAhead, 1, Sites("s", 2)}}
                                                    << QStringList() << Address("n", 1) << QString() << true;
    }

    void yieldsItsPage()
    {
        QFETCH(int, pages);
        QFETCH(int, held);
        QFETCH(Wants, wants);
        QFETCH(QStringList, loadsEnded);
        QFETCH(QString, needed);
        QFETCH(QString, yields);
        QFETCH(bool, newPage);

        Rig rig(pages);
        std::vector<PageLease> leases;
        for (int i = 0; i < held; ++i)
            leases.push_back(rig.Acquire(Address("held", i)));
        rig.Want(wants);
        for (const QString &address : std::as_const(loadsEnded)) {
            ControlledPage *page = rig.LoadingPage(address);
            QVERIFY(page);
            page->EndLoad();
        }
        QHash<const ControlledPage *, QString> before; // what each page does for the pool
        QHash<const ControlledPage *, int> stops;
        for (const ControlledPage *page : std::as_const(rig.traffic.pages)) {
            // A page counts as busy while loading or being read, and an idle one is noted with an
            // empty string, which matches an empty yields.
            before.insert(page, page->Busy() ? page->Address() : QString());
            stops.insert(page, page->stops);
        }

        const PageLease lease = rig.Acquire(needed);
        ControlledPage *page = Rig::PageOf(lease);
        QCOMPARE(!before.contains(page), newPage);
        // A page created for this lease is not in the map and gives an empty string, the same as
        // an idle one; the check before it tells the two apart.
        QCOMPARE(before.value(page), yields);
        // The page must have been stopped if it yielded a load, and must not have been if it was
        // idle or new.
        QCOMPARE(page->stops > stops.value(page), !yields.isEmpty());

        // The held page loads nothing ahead, and a load that yielded its page starts again.
        const quint64 started = page->Started();
        rig.Drain();
        QVERIFY(!page->Busy());
        QCOMPARE(page->Started(), started);
        // Exactly two starts: the one that was cut off and a single restart on another page.
        if (!yields.isEmpty())
            QCOMPARE(rig.traffic.navigations.count(yields), 2);
    }

    void aLeaseGivesItsPageBackOnce()
    {
        Rig rig(2);
        // Held in optionals so that each lease can be ended at a chosen point with reset().
        std::optional<PageLease> first = rig.Acquire(Address("n", 1));
        std::optional<PageLease> second = rig.Acquire(Address("n", 2));
        ControlledPage *firstPage = Rig::PageOf(*first);
        ControlledPage *secondPage = Rig::PageOf(*second);
        rig.Want(Wants{{Prefetcher::RowsAhead, 1, Sites("s", 2)}});
        QCOMPARE(rig.traffic.navigations, QStringList()); // every page is held

        // Assigned over, a lease gives back the page it held; moved from, it gives back nothing.
        *second = std::move(*first);
        // The assignment freed the second page, and the pool used it for s1 at once, without any
        // further call from the test.
        QCOMPARE(rig.traffic.navigations, Sites("s", 1));
        QCOMPARE(secondPage->Address(), Address("s1", 1));
        QCOMPARE(Rig::PageOf(*second), firstPage);
        first.reset();
        std::optional<PageLease> moved(std::move(*second));
        second.reset();
        // Ending both moved-from leases started nothing: s2 still waits, as the first page now
        // belongs to the last lease alone.
        QCOMPARE(rig.traffic.navigations, Sites("s", 1));
        QCOMPARE(firstPage->stops, 0);

        // The only lease still holding a page ends here, so the page is stopped once and goes
        // straight on to s2.
        moved.reset();
        QCOMPARE(firstPage->stops, 1);
        QCOMPARE(rig.traffic.navigations, Sites("s", 2));
        QCOMPARE(firstPage->Address(), Address("s2", 1));
    }
};

// No GUI application is needed, since the pages are plain objects and no web engine is started.
QTEST_GUILESS_MAIN(TestPoolRules)
#include "test_pool_rules.moc"
