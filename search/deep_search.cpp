#include "search/deep_search.h"

#include "common/text_rules.h"
#include "common/web_address.h"
#include "pages/account_links.h"
#include "pages/address_space.h"
#include "pages/browser.h"
#include "search/held_view.h"
#include "search/page_checks.h"
#include "search/page_wait.h"
#include "search/pool_limits.h"
#include "search/prefetcher.h"
#include "search/reading_choice.h"
#include "search/run_control.h"
#include "search/search_view.h"
#include "sentences/run_sentences.h"

#include <QUrl>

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
    , m_out(&view)
{
}

void DeepSearch::Clear()
{
    ClearFound();
    m_record.Clear();
}

void DeepSearch::ClearFound()
{
    m_site.clear();
    m_unmatched.clear();
    m_pages.clear();
    m_pageAddresses.clear();
    m_resultAddresses.clear();
    m_siteRead = false;
}

QCoro::Task<DeepSearch::Outcome> DeepSearch::Run(SearchQuery query, QString site, bool forum)
{
    m_out = &m_view;
    if (!m_checks) {
        const bool finished = co_await ReadSite(query, site, forum);
        co_return finished ? Outcome::Finished : Outcome::Stopped;
    }
    // Each difference sends a site back to the browser for good: a few readings at most.
    for (;;) {
        HeldView held(m_view);
        m_out = &held;
        m_choice->TakeDocumentSites();
        const bool finished = co_await ReadSite(query, site, forum);
        const QSet<QString> documentSites = m_choice->TakeDocumentSites();
        // Not a co_await inside a conditional expression: GCC 12 frees its result too early.
        QSet<QString> differed;
        if (finished)
            differed = co_await m_checks->Settle(m_run);
        m_out = &m_view;
        if (!finished || !differed.intersects(documentSites)) {
            // Stopped: what was found is shown as it was read.
            held.Commit();
            co_return finished ? Outcome::Finished : Outcome::Stopped;
        }
        ClearFound();
        m_record.ForgetSites(differed);
    }
}

QCoro::Task<bool> DeepSearch::ReadSite(SearchQuery query, QString site, bool forum)
{
    m_site = site;
    m_view.SetProgress({1, Phases, 0, 1});
    if (forum) {
        if (!co_await GatherForumPages(site))
            co_return false;
    } else {
        m_pages.append({QString(), site, {}});
        m_pageAddresses.insert(LowerCased(site));
    }
    m_view.SetProgress({1, Phases, 1, 1});
    const bool finished = co_await SortLinks(query) && co_await SearchPageTexts(query);
    if (m_prefetch)
        m_prefetch->AbandonAll();
    co_return finished;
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
        ReportPageEnd(*m_out, address, page.content);
        co_return std::move(page.content);
    }
    m_view.SetStatusText(RunSentences::Done());
    co_return std::nullopt;
}

QCoro::Task<bool> DeepSearch::GatherForumPages(QString site)
{
    const auto page = co_await Load(site, ScanRead);
    if (!page)
        co_return false;
    m_out->SiteRead(site, FailureOf(*page));
    m_siteRead = true;
    const QUrl sitePage = SiteRowUrl(site);
    for (const PageLink &link : page->links) {
        const QString address = Trimmed(link.href);
        const QString text = Trimmed(link.innerHtml);
        const QString lower = LowerCased(address);
        if (text.startsWith(QLatin1Char('<')) || text.isEmpty() || lower.endsWith(QLatin1String(".asp")))
            continue;
        // The member may be logged in: a page that logs out or acts on the account is never scanned;
        // nor one on a more private network than the site's.
        if (m_pageAddresses.contains(lower) || ActsOnAccount(address, link.innerHtml)
            || !MayReach(sitePage, QUrl(address)))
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
        m_view.SetStatusText(RunSentences::Searching(page));
        const auto read = co_await Load(page, ScanRead);
        if (!read)
            co_return false;
        if (!m_siteRead && page == m_site) {
            m_out->SiteRead(page, FailureOf(*read));
            m_siteRead = true;
        }
        const QUrl scanned = QUrl::fromUserInput(Trimmed(page));
        for (const PageLink &link : read->links) {
            if (link.innerHtml.contains(QLatin1Char('<')))
                continue;
            const ResultEntry entry{link.innerHtml, Trimmed(link.href), {}};
            if (MatchesQuery(link.innerHtml, query))
                AddResult(entry);
            else if (!ActsOnAccount(entry.address, link.innerHtml) && MayReach(scanned, QUrl(entry.address)))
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
        // Blanks as single spaces, as both readers' texts are compared: a phrase matches across a
        // line break, whichever reader read the page.
        m_pageText.SetText(read->bodyText.simplified() + QLatin1Char('\n'));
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
    m_out->AppendResult(entry);
}

} // namespace quorlin
