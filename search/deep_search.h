#pragma once

#include "search/browser.h"
#include "search/query.h"
#include "search/result_entry.h"
#include "search/text_buffer.h"

#include <QList>
#include <QSet>

#include <optional>

class Prefetcher;
class RunControl;
class SearchView;

// The deep search of one site: gather its pages (ListView0), sort the links of those pages by
// their text (matches to the results, the rest to ListView2), then search the text of every
// ListView2 page for the keywords as whole words.
class DeepSearch final
{
public:
    enum class Outcome { Finished, Stopped };

    DeepSearch(Browser &browser, RunControl &run, SearchView &view);

    // Pages the run will read are then loaded ahead by the prefetcher; none by default.
    void SetPrefetcher(Prefetcher *prefetcher) { m_prefetch = prefetcher; }

    // Empties ListView2 and ListView0.
    void Clear();

    // The query's keywords are lower-case already. Addresses are kept as the pages give them;
    // letter case is ignored only where addresses are compared and in the ".asp" test.
    Outcome Run(const SearchQuery &query, const QString &site, bool forum);

    const QList<ResultEntry> &ListView0() const { return m_pages; }
    const QList<ResultEntry> &ListView2() const { return m_unmatched; }

private:
    bool GatherForumPages(const QString &site);
    bool SortLinks(const SearchQuery &query);
    bool SearchPageTexts(const SearchQuery &query);
    std::optional<PageContent> Load(const QString &address, Browser::Read what);
    void AddResult(const ResultEntry &entry);
    // Names to the prefetcher the pages of `pages` from `from` on, as many as it takes at a time.
    void Want(int group, const QList<ResultEntry> &pages, qsizetype from, Browser::Read read, int urgency = 0);

    Browser &WebBrowser1;
    RunControl &m_run;
    SearchView &m_view;
    Prefetcher *m_prefetch = nullptr;
    QList<ResultEntry> m_pages;      // ListView0
    QList<ResultEntry> m_unmatched;  // ListView2
    QSet<QString> m_pageAddresses;   // ListView0's addresses, lower-cased
    QSet<QString> m_resultAddresses; // this run's result addresses, lower-cased
    TextBuffer RichEdit1;
};
