#include "search/quick_search.h"

#include "common/site_table.h"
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

bool PassesFirstLevelFilter(const QString &address, bool followAll)
{
    const QString a = LowerCased(address);
    if (a.contains(QLatin1String("mailto:")))
        return false;
    return followAll
           || (!a.endsWith(QLatin1Char('/')) && !a.endsWith(QLatin1String(".html"))
               && !a.endsWith(QLatin1String(".htm")) && !a.endsWith(QLatin1String(".xhtml")));
}

namespace {

bool IsSearched(const SiteTable &sites, int row)
{
    return !IsBlank(sites.Row(row).address) && sites.Row(row).search;
}

} // namespace

QuickSearch::QuickSearch(Browser &firstLevel, Browser &secondLevel, RunControl &run, SearchView &view)
    : m_firstLevel(firstLevel)
    , m_secondLevel(secondLevel)
    , m_run(run)
    , m_view(view)
    , m_out(&view)
{
}

void QuickSearch::Clear()
{
    m_rowsDone = 0;
    m_recorded.clear();
    m_recordedAddresses.clear();
    m_record.Clear();
    m_held.clear();
}

namespace {

// The last searched row of each site in the table.
QHash<QString, int> LastRows(const SiteTable &sites)
{
    QHash<QString, int> last;
    for (int row = 1; row <= SiteRowCount; ++row) {
        if (IsSearched(sites, row))
            last.insert(SiteRowUrl(sites.Row(row).address).host().toLower(), row);
    }
    return last;
}

} // namespace

QCoro::Task<QuickSearch::Outcome> QuickSearch::Run(SearchQuery query, const SiteTable &sites)
{
    m_rowsDone = 0;
    m_held.clear();
    m_out = &m_view;
    const QHash<QString, int> lastRowOfSite = LastRows(sites);
    WantRowsAfter(sites, 0);
    ShowProgress(sites, 1, 0, 1);
    int row = 1;
    while (row <= SiteRowCount) {
        if (m_checks)
            HoldRow(row);
        const RowEnd end = co_await SearchRow(query, sites, row);
        if (m_prefetch) {
            // The loads of the row it leaves are of no more use.
            m_prefetch->Abandon(Prefetcher::SecondLevel);
            m_secondLevel.Stop();
        }
        if (m_checks) {
            m_held.last().documentSites = m_choice->TakeDocumentSites();
            if (end != RowEnd::Stop) {
                const QSet<QString> differed = co_await m_checks->Settle(m_run);
                if (const int back = differed.isEmpty() ? 0 : GoBack(differed); back > 0) {
                    m_run.SetNextRequested(false);
                    row = back;
                    continue;
                }
            }
            // Stopped: what the held rows read is shown as it was read.
            ShowHeldRows(lastRowOfSite, end == RowEnd::Stop ? SiteRowCount : row);
            m_out = &m_view;
        }
        if (end == RowEnd::Stop) {
            if (m_prefetch)
                m_prefetch->AbandonAll();
            co_return Outcome::Stopped;
        }
        if (end == RowEnd::Next)
            m_run.SetNextRequested(false);
        if (IsSearched(sites, row)) {
            ++m_rowsDone;
            ShowProgress(sites, row + 1, 0, 1);
        }
        ++row;
    }
    if (m_checks)
        ShowHeldRows(lastRowOfSite, SiteRowCount);
    if (m_prefetch)
        m_prefetch->AbandonAll();
    co_return Outcome::Finished;
}

void QuickSearch::HoldRow(int row)
{
    HeldRow held;
    held.row = row;
    held.recorded = m_recorded.size();
    held.recordedAddresses = m_recordedAddresses;
    held.rowsDone = m_rowsDone;
    held.view = std::make_shared<HeldView>(m_view);
    m_held.append(held);
    m_out = held.view.get();
    m_choice->TakeDocumentSites();
}

int QuickSearch::GoBack(const QSet<QString> &differed)
{
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (!m_held.at(i).documentSites.intersects(differed))
            continue;
        const HeldRow from = m_held.at(i);
        m_recorded.resize(from.recorded);
        m_recordedAddresses = from.recordedAddresses;
        m_rowsDone = from.rowsDone;
        m_held.resize(i);
        m_record.ForgetSites(differed);
        return from.row;
    }
    return 0;
}

void QuickSearch::ShowHeldRows(const QHash<QString, int> &lastRowOfSite, int doneRow)
{
    while (!m_held.isEmpty()) {
        const HeldRow &first = m_held.constFirst();
        for (const QString &site : first.documentSites) {
            if (lastRowOfSite.value(site) > doneRow)
                return; // a later row on the same site may still send it back to the browser
        }
        first.view->Commit();
        m_held.removeFirst();
    }
}

// The first-level pages of the rows still to come, as the table holds them now; a reload
// replaces them at the next row.
void QuickSearch::WantRowsAfter(const SiteTable &sites, int row)
{
    if (!m_prefetch)
        return;
    QStringList addresses;
    for (int later = row + 1; later <= SiteRowCount; ++later) {
        if (IsSearched(sites, later))
            addresses << sites.Row(later).address;
    }
    m_prefetch->Want(Prefetcher::RowsAhead, 1, m_record.Unread(addresses, Browser::Read::Links), Browser::Read::Links);
}

// The rows done, and `part` of `parts` of the row `row`, of the rows to search as the table holds
// them now; a reload may change how many are left.
void QuickSearch::ShowProgress(const SiteTable &sites, int row, qsizetype part, qsizetype parts)
{
    int left = 0;
    for (int later = row; later <= SiteRowCount; ++later)
        left += IsSearched(sites, later) ? 1 : 0;
    m_view.SetProgress({0, 0, m_rowsDone * RowSteps + part * RowSteps / parts, (m_rowsDone + left) * RowSteps});
}

namespace {

QuickSearch::RowEnd RowEndOf(WaitEnd end)
{
    return end == WaitEnd::Stop ? QuickSearch::RowEnd::Stop : QuickSearch::RowEnd::Next;
}

} // namespace

// The links of a row's page that the row records, in order: those that pass the filter, whose text
// is not markup, and that no row of this run has recorded yet. For a forum they are also the
// pages read one level deeper. `dropped` counts the addresses kept out for their ending alone
// whose text matched: what following all links would have listed.
QList<PageLink> QuickSearch::LinksToRecord(const QList<PageLink> &links, const SearchQuery &query, bool followAll,
                                           int &dropped) const
{
    QList<PageLink> chosen;
    QSet<QString> seen;
    dropped = 0;
    for (const PageLink &link : links) {
        const QString text = Trimmed(link.innerHtml);
        if (text.startsWith(QLatin1Char('<')) || m_recordedAddresses.contains(link.href) || seen.contains(link.href))
            continue;
        seen.insert(link.href);
        if (!PassesFirstLevelFilter(link.href, followAll)) {
            // Only what following all links would take: a "mailto:" never is.
            if (PassesFirstLevelFilter(link.href, true) && MatchesQuery(text, query))
                ++dropped;
            continue;
        }
        chosen.append(link);
    }
    return chosen;
}

// Names the forum's next threads to the prefetcher, from the one read next; links it does not
// follow are not among them.
void QuickSearch::WantSecondLevel(const QList<PageLink> &threads, const QList<bool> &unfollowed, qsizetype from)
{
    QStringList addresses;
    for (qsizetype i = from; i < threads.size() && addresses.size() < PoolLimits::WantWindow; ++i) {
        if (!unfollowed.at(i))
            addresses << threads.at(i).href;
    }
    m_prefetch->Want(Prefetcher::SecondLevel, 0, m_record.Unread(addresses, Browser::Read::Links),
                     Browser::Read::Links);
}

QCoro::Task<QuickSearch::RowEnd> QuickSearch::SearchRow(const SearchQuery &query, const SiteTable &sites, int row)
{
    const QString address = sites.Row(row).address;
    if (!IsSearched(sites, row))
        co_return RowEnd::Finished;

    m_view.SetStatusText(RunSentences::Searching(address));
    const PageRead page = co_await ReadDocument(m_firstLevel, m_record, address, Browser::Read::Links, m_run,
                                                Interrupts::StopOrNext, [&] { WantRowsAfter(sites, row); });
    if (page.end != WaitEnd::Complete)
        co_return RowEndOf(page.end);
    ReportPageEnd(*m_out, address, page.content);
    m_out->SiteRead(address, FailureOf(page.content));
    const bool forum = sites.Row(row).forum;

    int dropped = 0;
    const QList<PageLink> links = LinksToRecord(page.content.links, query, sites.Row(row).followAllLinks, dropped);
    if (dropped > 0)
        m_out->LinksDropped(address, dropped);
    // The member may be logged in: a forum's "Log out" or "Mark all read" is listed, never followed;
    // nor is a link to a more private network than the forum's (a router, a local port).
    QList<bool> unfollowed;
    if (forum) {
        const QUrl forumPage = SiteRowUrl(address);
        for (const PageLink &link : links)
            unfollowed << (ActsOnAccount(link.href, link.innerHtml) || !MayReach(forumPage, QUrl(link.href)));
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QString &linkAddress = links.at(i).href;
        const QString text = Trimmed(links.at(i).innerHtml);
        m_recordedAddresses.insert(linkAddress);
        m_recorded.append({text, linkAddress, ResultEntry::Kind::Post});
        if (MatchesQuery(text, query))
            m_out->AppendResult({text, linkAddress, {}, address});
        if (forum) {
            if (!unfollowed.at(i)) {
                if (m_prefetch)
                    WantSecondLevel(links, unfollowed, i);
                if (const RowEnd end = co_await SearchSecondLevel(query, address, linkAddress); end != RowEnd::Finished)
                    co_return end;
            }
            ShowProgress(sites, row, i + 1, links.size());
        }
    }
    co_return RowEnd::Finished;
}

QCoro::Task<QuickSearch::RowEnd> QuickSearch::SearchSecondLevel(const SearchQuery &query, QString rowAddress,
                                                                QString address)
{
    m_view.SetStatusText(RunSentences::SearchingLink(rowAddress, address));
    const PageRead page =
        co_await ReadDocument(m_secondLevel, m_record, address, Browser::Read::Links, m_run, Interrupts::StopOrNext);
    if (page.end != WaitEnd::Complete)
        co_return RowEndOf(page.end);
    ReportPageEnd(*m_out, address, page.content);

    for (const PageLink &link : page.content.links) {
        const QString text = Trimmed(link.innerHtml);
        if (MatchesQuery(text, query) && !text.contains(QLatin1Char('<')))
            m_out->AppendResult({text, link.href, {}, rowAddress});
    }
    co_return RowEnd::Finished;
}

} // namespace quorlin
