#include "search/quick_search.h"

#include "common/site_table.h"
#include "common/text_rules.h"
#include "search/account_links.h"
#include "search/browser.h"
#include "search/page_wait.h"
#include "search/pool_limits.h"
#include "search/prefetcher.h"
#include "search/run_control.h"
#include "search/search_view.h"

namespace quorlin {

bool PassesFirstLevelFilter(const QString &address)
{
    const QString a = LowerCased(address);
    return !a.endsWith(QLatin1Char('/')) && !a.contains(QLatin1String("mailto:")) && !a.endsWith(QLatin1String(".html"))
           && !a.endsWith(QLatin1String(".htm")) && !a.endsWith(QLatin1String(".xhtml"));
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
{
}

void QuickSearch::Clear()
{
    m_rowsDone = 0;
    m_recorded.clear();
    m_recordedAddresses.clear();
    m_record.Clear();
}

QCoro::Task<QuickSearch::Outcome> QuickSearch::Run(SearchQuery query, const SiteTable &sites)
{
    m_rowsDone = 0;
    WantRowsAfter(sites, 0);
    ShowProgress(sites, 1, 0, 1);
    for (int row = 1; row <= SiteRowCount; ++row) {
        const RowEnd end = co_await SearchRow(query, sites, row);
        if (m_prefetch) {
            // The loads of the row it leaves are of no more use.
            m_prefetch->Abandon(Prefetcher::SecondLevel);
            m_secondLevel.Stop();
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
    }
    if (m_prefetch)
        m_prefetch->AbandonAll();
    co_return Outcome::Finished;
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
// pages read one level deeper.
QList<PageLink> QuickSearch::LinksToRecord(const QList<PageLink> &links) const
{
    QList<PageLink> chosen;
    QSet<QString> seen;
    for (const PageLink &link : links) {
        if (!PassesFirstLevelFilter(link.href) || Trimmed(link.innerHtml).startsWith(QLatin1Char('<'))
            || m_recordedAddresses.contains(link.href) || seen.contains(link.href))
            continue;
        seen.insert(link.href);
        chosen.append(link);
    }
    return chosen;
}

// Names the forum's next threads to the prefetcher, from the one read next; links that act on the
// member's account are not among them.
void QuickSearch::WantSecondLevel(const QList<PageLink> &threads, const QList<bool> &commands, qsizetype from)
{
    QStringList addresses;
    for (qsizetype i = from; i < threads.size() && addresses.size() < PoolLimits::WantWindow; ++i) {
        if (!commands.at(i))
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

    m_view.SetStatusText(QStringLiteral("Searching ") + address);
    const PageRead page = co_await ReadDocument(m_firstLevel, m_record, address, Browser::Read::Links, m_run,
                                                Interrupts::StopOrNext, [&] { WantRowsAfter(sites, row); });
    if (page.end != WaitEnd::Complete)
        co_return RowEndOf(page.end);
    ReportPageEnd(m_view, address, page.content);
    m_view.SiteRead(address, !page.content.unloaded);
    const bool forum = sites.Row(row).forum;

    const QList<PageLink> links = LinksToRecord(page.content.links);
    // The member may be logged in: a forum's "Log out" or "Mark all read" is listed, never followed.
    QList<bool> commands;
    if (forum) {
        for (const PageLink &link : links)
            commands << ActsOnAccount(link.href, link.innerHtml);
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QString &linkAddress = links.at(i).href;
        const QString text = Trimmed(links.at(i).innerHtml);
        m_recordedAddresses.insert(linkAddress);
        m_recorded.append({text, linkAddress, ResultEntry::Kind::Post});
        if (MatchesQuery(text, query))
            m_view.AppendResult({text, linkAddress, {}, address});
        if (forum) {
            if (!commands.at(i)) {
                if (m_prefetch)
                    WantSecondLevel(links, commands, i);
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
    m_view.SetStatusText(QStringLiteral("Searching ") + rowAddress + QStringLiteral("->") + address);
    const PageRead page =
        co_await ReadDocument(m_secondLevel, m_record, address, Browser::Read::Links, m_run, Interrupts::StopOrNext);
    if (page.end != WaitEnd::Complete)
        co_return RowEndOf(page.end);
    ReportPageEnd(m_view, address, page.content);

    for (const PageLink &link : page.content.links) {
        const QString text = Trimmed(link.innerHtml);
        if (MatchesQuery(text, query) && !text.contains(QLatin1Char('<')))
            m_view.AppendResult({text, link.href, {}, rowAddress});
    }
    co_return RowEnd::Finished;
}

} // namespace quorlin
