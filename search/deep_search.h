#pragma once

#include "common/query.h"
#include "pages/browser.h"
#include "search/read_record.h"
#include "search/result_entry.h"
#include "search/text_buffer.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <optional>

namespace quorlin {

class PageChecks;
class Prefetcher;
class ReadingChoice;
class RunControl;
class SearchView;

// The deep search of one site: gather the pages to scan, sort the links of those pages by their
// text (matches to the results, the rest to the pages to read), then search the text of every page
// to read for the keywords as whole words.
class DeepSearch final
{
public:
    enum class Outcome { Finished, Stopped };

    DeepSearch(Browser &browser, RunControl &run, SearchView &view);

    // Pages the run will read are then loaded ahead by the prefetcher; none by default.
    void SetPrefetcher(Prefetcher *prefetcher) { m_prefetch = prefetcher; }

    // With checks, a run that read pages from their documents holds back what it lists until the
    // checks of those pages have ended, and is read again, the sites that differed in the browser,
    // when they found a difference. None by default: results are shown as they are found.
    void SetChecks(PageChecks *checks, ReadingChoice *choice)
    {
        m_checks = checks;
        m_choice = choice;
    }

    // Off: every page of every phase loads, however often the run met its document.
    void SetReadRecordEnabled(bool on) { m_record.SetEnabled(on); }

    // Empties the pages to scan and to read, and what the run has read.
    void Clear();

    // Addresses are kept as the pages give them; letter case is ignored only where addresses are
    // compared and in the ".asp" test.
    QCoro::Task<Outcome> Run(SearchQuery query, QString site, bool forum);

    // Gathering the pages to scan, scanning them for links, reading the pages they link.
    static constexpr int Phases = 3;

    const QList<ResultEntry> &PagesToScan() const { return m_pages; }
    const QList<ResultEntry> &PagesToRead() const { return m_unmatched; }

private:
    // One reading of the site, start to end; false when it was stopped.
    QCoro::Task<bool> ReadSite(SearchQuery query, QString site, bool forum);
    // Empties what a reading found, the record aside.
    void ClearFound();
    QCoro::Task<bool> GatherForumPages(QString site);
    QCoro::Task<bool> SortLinks(const SearchQuery &query);
    QCoro::Task<bool> SearchPageTexts(const SearchQuery &query);
    QCoro::Task<std::optional<PageContent>> Load(QString address, Browser::Read what);
    void AddResult(ResultEntry entry);
    // Names to the prefetcher the pages of `pages` from `from` on, as many as it takes at a time.
    void Want(int group, const QList<ResultEntry> &pages, qsizetype from, Browser::Read read, int urgency = 0);

    Browser &m_browser;
    RunControl &m_run;
    SearchView &m_view;
    SearchView *m_out = nullptr; // where results go: the view, or what is held back
    PageChecks *m_checks = nullptr;
    ReadingChoice *m_choice = nullptr;
    bool m_siteRead = false; // the site's own page was read, or found not to load
    Prefetcher *m_prefetch = nullptr;
    QList<ResultEntry> m_pages;      // to scan for links
    QList<ResultEntry> m_unmatched;  // links whose text did not match, but no account commands: pages to read
    QSet<QString> m_pageAddresses;   // the pages to scan, lower-cased
    QSet<QString> m_resultAddresses; // this run's result addresses, lower-cased
    TextBuffer m_pageText;
    ReadRecord m_record; // each document read once per run
    QString m_site;      // the site of the run
};

} // namespace quorlin
