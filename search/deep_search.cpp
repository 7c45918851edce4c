#include "search/deep_search.h"

#include "common/text_rules.h"
#include "search/account_links.h"
#include "search/browser.h"
#include "search/page_wait.h"
#include "search/pool_limits.h"
#include "search/prefetcher.h"
#include "search/run_control.h"
#include "search/search_view.h"

namespace quorlin {

namespace {

// Pages scanned for links take their text too: a page that is also linked from another is then
// read once, not again for its text.
constexpr Browser::Read ScanRead = Browser::Read::LinksAndText;

} // namespace

DeepSearch::DeepSearch(Browser &browser, RunControl &run, SearchView &view)
    : m_browser(browser)
    , m_run(run)
    , m_view(view)
{
}

void DeepSearch::Clear()
{
    m_site.clear();
    m_unmatched.clear();
    m_pages.clear();
    m_pageAddresses.clear();
    m_resultAddresses.clear();
    m_siteRead = false;
    m_record.Clear();
}

QCoro::Task<DeepSearch::Outcome> DeepSearch::Run(SearchQuery query, QString site, bool forum)
{
    m_site = site;
    m_view.SetProgress({1, Phases, 0, 1});
    if (forum) {
        if (!co_await GatherForumPages(site))
            co_return Outcome::Stopped;
    } else {
        m_pages.append({QString(), site, {}});
        m_pageAddresses.insert(LowerCased(site));
    }
    m_view.SetProgress({1, Phases, 1, 1});
    const bool finished = co_await SortLinks(query) && co_await SearchPageTexts(query);
    if (m_prefetch)
        m_prefetch->AbandonAll();
    co_return finished ? Outcome::Finished : Outcome::Stopped;
}

void DeepSearch::Want(int group, const QList<ResultEntry> &pages, qsizetype from, Browser::Read read, int urgency)
{
    if (!m_prefetch)
        return;
    QStringList addresses;
    const qsizetype end = std::min(pages.size(), from + PoolLimits::WantWindow);
    for (qsizetype i = from; i < end; ++i)
        addresses << pages.at(i).address;
    m_prefetch->Want(Prefetcher::Group(group), urgency, m_record.Unread(addresses, read), read);
}

// Navigates, waits and reads the page; nothing when Stop (or closing the program) ended a wait.
QCoro::Task<std::optional<PageContent>> DeepSearch::Load(QString address, Browser::Read what)
{
    PageRead page = co_await ReadDocument(m_browser, m_record, address, what, m_run, Interrupts::Stop);
    if (page.end == WaitEnd::Complete) {
        ReportPageEnd(m_view, address, page.content);
        co_return std::move(page.content);
    }
    m_view.SetStatusText(QStringLiteral("Done."));
    co_return std::nullopt;
}

QCoro::Task<bool> DeepSearch::GatherForumPages(QString site)
{
    const auto page = co_await Load(site, ScanRead);
    if (!page)
        co_return false;
    m_view.SiteRead(site, !page->unloaded);
    m_siteRead = true;
    for (const PageLink &link : page->links) {
        const QString address = Trimmed(link.href);
        const QString text = Trimmed(link.innerHtml);
        const QString lower = LowerCased(address);
        if (text.startsWith(QLatin1Char('<')) || text.isEmpty() || lower.endsWith(QLatin1String(".asp")))
            continue;
        // The member may be logged in: a page that logs out or acts on the account is never scanned.
        if (m_pageAddresses.contains(lower) || ActsOnAccount(address, link.innerHtml))
            continue;
        m_pageAddresses.insert(lower);
        m_pages.append({link.innerHtml, address, {}});
    }
    co_return true;
}

QCoro::Task<bool> DeepSearch::SortLinks(const SearchQuery &query)
{
    const qsizetype count = m_pages.size();
    for (qsizetype r = 0; r < count; ++r) {
        m_view.SetProgress({2, Phases, r, count});
        Want(Prefetcher::GatheredPages, m_pages, r, ScanRead);
        const QString page = m_pages.at(r).address;
        m_view.SetStatusText(QStringLiteral("Searching ") + page);
        const auto read = co_await Load(page, ScanRead);
        if (!read)
            co_return false;
        if (!m_siteRead && page == m_site) {
            m_view.SiteRead(page, !read->unloaded);
            m_siteRead = true;
        }
        for (const PageLink &link : read->links) {
            if (link.innerHtml.contains(QLatin1Char('<')))
                continue;
            const ResultEntry entry{link.innerHtml, Trimmed(link.href), {}};
            if (MatchesQuery(link.innerHtml, query))
                AddResult(entry);
            else if (!ActsOnAccount(entry.address, link.innerHtml))
                m_unmatched.append(entry); // an account command is listed when it matches, never read
        }
        // Phase 3's pages known so far load behind the rest of phase 2.
        Want(Prefetcher::LinkedPages, m_unmatched, 0, Browser::Read::Text, 1);
    }
    m_view.SetProgress({2, Phases, count, count});
    co_return true;
}

QCoro::Task<bool> DeepSearch::SearchPageTexts(const SearchQuery &query)
{
    const qsizetype count = m_unmatched.size();
    for (qsizetype r = 0; r < count; ++r) {
        m_view.SetProgress({3, Phases, r, count});
        Want(Prefetcher::LinkedPages, m_unmatched, r, Browser::Read::Text);
        const ResultEntry row = m_unmatched.at(r);
        m_view.SetStatusText(QStringLiteral("Deep searching ") + row.address);
        const auto read = co_await Load(row.address, Browser::Read::Text);
        if (!read)
            co_return false;
        m_pageText.SetText(read->bodyText + QLatin1Char('\n'));
        const qsizetype length = m_pageText.Text().size();
        const bool first = m_pageText.FindText(query.keyword1, 0, length) != -1;
        const bool second = m_pageText.FindText(query.keyword2, 0, length) != -1;
        if (Combine(query.combinator, first, second) && !m_resultAddresses.contains(LowerCased(row.address)))
            AddResult({row.caption, row.address, {}});
    }
    m_view.SetProgress({3, Phases, count, count});
    co_return true;
}

void DeepSearch::AddResult(ResultEntry entry)
{
    m_resultAddresses.insert(LowerCased(entry.address));
    entry.site = m_site;
    m_view.AppendResult(entry);
}

} // namespace quorlin
