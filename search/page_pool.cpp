/*
 * Carries out on real browsers what the schedule decides about loading ahead. Wishes go to the
 * schedule, Pump navigates the pages it hands out, a completed load is followed by a request for
 * its content, and that content is kept under its entry number until a claim collects it. A page
 * can instead pass to a lease, whose end gives it back. Page numbers index both the schedule's
 * list and m_pages, so the two must grow together.
 */
#include "search/page_pool.h"

#include <algorithm>
#include <utility>

namespace quorlin {

PageLease::PageLease(PagePool &pool, int page)
    : m_pool(&pool)
    , m_page(page)
{
}

PageLease::PageLease(PageLease &&other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr))
    , m_page(std::exchange(other.m_page, -1))
{
}

PageLease &PageLease::operator=(PageLease &&other) noexcept
{
    if (this != &other) {
        // The lease held so far ends first, or its page would stay held for good.
        End();
        m_pool = std::exchange(other.m_pool, nullptr);
        m_page = std::exchange(other.m_page, -1);
    }
    return *this;
}

PageLease::~PageLease()
{
    End();
}

Browser &PageLease::Page() const
{
    return m_pool->PageBrowser(m_page);
}

void PageLease::End()
{
    // The pointer is cleared before the release, so a second End, or one on a moved-from lease,
    // does nothing.
    if (PagePool *pool = std::exchange(m_pool, nullptr))
        pool->Release(std::exchange(m_page, -1));
}

PagePool::PagePool(int pages, BrowserFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
    , m_schedule([this](int page) { return !PageBrowser(page).IsComplete(); })
{
    for (int i = 0; i < std::max(pages, 2); ++i) {
        m_schedule.AddPage();
        AddPage();
    }
}

PagePool::~PagePool()
{
    for (Page &page : m_pages)
        delete page.browser;
}

// The browser for the page the schedule numbered last.
void PagePool::AddPage()
{
    const int index = int(m_pages.size());
    Page page;
    page.browser = m_factory(nullptr);
    m_pages.append(page);
    // The handlers capture the index and not the Page, as the list may move its elements when it
    // grows.
    connect(page.browser, &Browser::completed, this, [this, index] { OnCompleted(index); });
    connect(page.browser, &Browser::contentReady, this,
            [this, index](quint64 ticket, const PageContent &content) { OnContent(index, ticket, content); });
}

void PagePool::Want(Group group, int urgency, const QStringList &addresses, Browser::Read read)
{
    // Dropped pages are stopped before pumping: Pump may navigate the same page again, and a later
    // Stop would end that new load.
    Carry(m_schedule.Want(group, urgency, addresses, read));
    Pump();
}

void PagePool::Abandon(Group group)
{
    Carry(m_schedule.Abandon(group));
    Pump();
}

void PagePool::AbandonAll()
{
    Carry(m_schedule.AbandonAll());
}

void PagePool::FreePages()
{
    AbandonAll();
    for (const Page &page : std::as_const(m_pages))
        page.browser->FreePage();
}

void PagePool::Carry(const PoolSchedule::Dropped &dropped)
{
    for (const int page : dropped.pages)
        PageBrowser(page).Stop();
    for (const quint64 entry : dropped.entries)
        m_content.remove(entry);
}

std::optional<PagePool::Claim> PagePool::ClaimPrefetch(const QString &address)
{
    const auto taken = m_schedule.Take(address);
    if (!taken)
        return std::nullopt;
    // An entry still queued has left the schedule as well but gives no claim, so the caller has to
    // load the address itself.
    std::optional<Claim> claim;
    if (taken->ready)
        claim = Claim{std::nullopt, m_content.take(taken->entry), taken->read};
    else if (taken->page >= 0)
        claim = Claim{PageLease(*this, taken->page), {}, taken->read};
    Pump();
    return claim;
}

PageLease PagePool::Acquire(const QString &address)
{
    const PoolSchedule::Acquired acquired = m_schedule.Acquire(address);
    if (acquired.added)
        AddPage();
    else if (acquired.yielded)
        PageBrowser(acquired.page).Stop();
    return PageLease(*this, acquired.page);
}

void PagePool::Release(int page)
{
    // False for a page that is not held, which is then left alone.
    if (!m_schedule.Release(page))
        return;
    PageBrowser(page).Stop();
    Pump();
}

void PagePool::Pump()
{
    while (const auto start = m_schedule.NextStart()) {
        Browser &browser = PageBrowser(start->page);
        browser.Navigate(start->address);
        // A load may be complete on return from Navigate. If its signal was already handled,
        // LoadEnded refuses this second call.
        if (browser.IsComplete()) {
            OnCompleted(start->page);
            return; // that pumped again with the schedule as it is now
        }
    }
}

void PagePool::OnCompleted(int page)
{
    const auto read = m_schedule.LoadEnded(page);
    if (!read)
        return;
    m_pages[page].ticket = PageBrowser(page).RequestContent(*read);
    Pump(); // the load has ended: another may start
}

void PagePool::OnContent(int page, quint64 ticket, const PageContent &content)
{
    if (ticket != m_pages.at(page).ticket)
        return;
    // A page claimed during its read still has the matching ticket, but it is held by then, so
    // ReadEnded gives nothing and no content is stored.
    const auto entry = m_schedule.ReadEnded(page);
    if (!entry)
        return;
    m_content.insert(*entry, content);
    Pump();
}

} // namespace quorlin
