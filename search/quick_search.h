#pragma once

#include "common/query.h"
#include "search/browser.h"
#include "search/read_record.h"
#include "search/result_entry.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

namespace quorlin {

class Prefetcher;
class RunControl;
class SearchView;
struct SiteTable;

// The quick search over the site rows: the links of each searched row's page, and for a Type 2
// forum row also the links of the pages behind them.
class QuickSearch final
{
public:
    enum class Outcome { Finished, Stopped };

    QuickSearch(Browser &firstLevel, Browser &secondLevel, RunControl &run, SearchView &view);

    // Pages the run will read are then loaded ahead by the prefetcher; none by default.
    void SetPrefetcher(Prefetcher *prefetcher) { m_prefetch = prefetcher; }

    // Off: every row and thread loads its page, however often the run met its document.
    void SetReadRecordEnabled(bool on) { m_record.SetEnabled(on); }

    // Empties the run's record of links and of what it has read.
    void Clear();

    // Runs rows 1..15. The table is read row by row as the run reaches each row, so a reload
    // during the run takes effect for the rows not yet reached: it must outlive the run.
    QCoro::Task<Outcome> Run(SearchQuery query, const SiteTable &sites);

    // The links recorded in this run, over all rows, in order.
    const QList<ResultEntry> &RecordedLinks() const { return m_recorded; }

    // How a row ended.
    enum class RowEnd { Finished, Next, Stop };

    // The steps of one row in the progress shown: a forum row advances as its threads are read.
    static constexpr qsizetype RowSteps = 100;

private:
    QCoro::Task<RowEnd> SearchRow(const SearchQuery &query, const SiteTable &sites, int row);
    void WantRowsAfter(const SiteTable &sites, int row);
    void ShowProgress(const SiteTable &sites, int row, qsizetype part, qsizetype parts);
    QList<PageLink> LinksToRecord(const QList<PageLink> &links) const;
    void WantSecondLevel(const QList<PageLink> &threads, const QList<bool> &commands, qsizetype from);
    QCoro::Task<RowEnd> SearchSecondLevel(const SearchQuery &query, QString rowAddress, QString address);

    Browser &m_firstLevel;
    Browser &m_secondLevel;
    RunControl &m_run;
    SearchView &m_view;
    Prefetcher *m_prefetch = nullptr;
    ReadRecord m_record; // each document read once per run
    QList<ResultEntry> m_recorded;
    QSet<QString> m_recordedAddresses; // the duplicate test, without walking every row
    int m_rowsDone = 0;                // searched rows this run has finished
};

// The first-level address filter: no "/", ".html", ".htm" or ".xhtml" at the end and no "mailto:"
// anywhere, in any letter case.
bool PassesFirstLevelFilter(const QString &address);

} // namespace quorlin
