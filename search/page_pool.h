#pragma once

#include "pages/browser.h"
#include "search/pool_schedule.h"
#include "search/prefetcher.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace quorlin {

class PagePool;

// A page of the pool, its holder's own until the lease ends: then any load or read still under
// way on it is ended and the page loads ahead again. The pool must outlive its leases.
class PageLease final
{
public:
    PageLease(PageLease &&other) noexcept;
    PageLease &operator=(PageLease &&other) noexcept;
    PageLease(const PageLease &) = delete;
    PageLease &operator=(const PageLease &) = delete;
    ~PageLease();

    Browser &Page() const;

private:
    friend class PagePool;
    PageLease(PagePool &pool, int page);
    void End();

    PagePool *m_pool = nullptr;
    int m_page = -1;
};

// A small pool of hidden browser pages that load the pages a search will read next. A loaded
// page is read at once and its content kept until the search comes to it, so each pool page is
// free again for the next load. PoolSchedule decides what loads when; the pool owns the pages and
// carries that out.
class PagePool final : public QObject, public Prefetcher
{
    Q_OBJECT

public:
    using BrowserFactory = std::function<Browser *(QObject *parent)>;

    PagePool(int pages, BrowserFactory factory, QObject *parent = nullptr);
    ~PagePool() override;

    void Want(Group group, int urgency, const QStringList &addresses, Browser::Read read) override;
    void Abandon(Group group) override;
    void AbandonAll() override;

    // What a browser of the pool finds for the address it navigates to.
    struct Claim
    {
        std::optional<PageLease> page; // a page still loading or being read, now the claimant's own
        PageContent content;           // else the content read already
        Browser::Read read = Browser::Read::Links;
    };
    std::optional<Claim> ClaimPrefetch(const QString &address);

    // A page for a load the search needs now; taken from a less urgent load ahead if need be.
    PageLease Acquire(const QString &address);

    int LoadsInFlight() const { return m_schedule.LoadsInFlight(); }
    // Between runs: nothing more is wanted, and every page lets go of what it holds.
    void FreePages();

private:
    friend class PageLease;

    struct Page
    {
        Browser *browser = nullptr;
        quint64 ticket = 0; // of the read of a load ahead
    };

    void AddPage();
    Browser &PageBrowser(int page) const { return *m_pages.at(page).browser; }
    // A lease has ended: a load or read still under way on the page is ended.
    void Release(int page);
    void Carry(const PoolSchedule::Dropped &dropped);
    void Pump();
    void OnCompleted(int page);
    void OnContent(int page, quint64 ticket, const PageContent &content);

    BrowserFactory m_factory;
    PoolSchedule m_schedule;
    QList<Page> m_pages;
    QHash<quint64, PageContent> m_content; // read ahead, by schedule entry
};

} // namespace quorlin
