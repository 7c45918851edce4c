#pragma once

#include "common/query.h"
#include "pages/browser.h"
#include "search/read_record.h"
#include "search/result_entry.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

namespace quorlin {

class HeldView;
class PageChecks;
class Prefetcher;
class ReadingChoice;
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

    // With checks, the rows that read pages from their documents hold back what they list until
    // the checks of those pages have ended: a row whose checks found a difference is read again,
    // from the first held row that read that site, with the site now in the browser. A row is shown
    // once no later row of the table is on a site it read from documents. None by default: every
    // row is shown as it is read.
    void SetChecks(PageChecks *checks, ReadingChoice *choice)
    {
        m_checks = checks;
        m_choice = choice;
    }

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
    // A row read and held back, with what the run had before it, to go back to.
    struct HeldRow
    {
        int row = 0;
        qsizetype recorded = 0;
        QSet<QString> recordedAddresses;
        int rowsDone = 0;
        std::shared_ptr<HeldView> view;
        QSet<QString> documentSites; // read from their documents in the row
    };
    void HoldRow(int row);
    // The first row to read again after checks found the sites different; 0 when no held row read them.
    int GoBack(const QSet<QString> &differed);
    // Shows the held rows, from the first, as long as no later row of the table is on their sites.
    void ShowHeldRows(const QHash<QString, int> &lastRowOfSite, int doneRow);

    QCoro::Task<RowEnd> SearchRow(const SearchQuery &query, const SiteTable &sites, int row);
    void WantRowsAfter(const SiteTable &sites, int row);
    void ShowProgress(const SiteTable &sites, int row, qsizetype part, qsizetype parts);
    QList<PageLink> LinksToRecord(const QList<PageLink> &links, const SearchQuery &query, bool followAll,
                                  int &dropped) const;
    void WantSecondLevel(const QList<PageLink> &threads, const QList<bool> &unfollowed, qsizetype from);
    QCoro::Task<RowEnd> SearchSecondLevel(const SearchQuery &query, QString rowAddress, QString address);

    Browser &m_firstLevel;
    Browser &m_secondLevel;
    RunControl &m_run;
    SearchView &m_view;
    SearchView *m_out = nullptr; // where results go: the view, or the held row's
    Prefetcher *m_prefetch = nullptr;
    PageChecks *m_checks = nullptr;
    ReadingChoice *m_choice = nullptr;
    QList<HeldRow> m_held;
    ReadRecord m_record; // each document read once per run
    QList<ResultEntry> m_recorded;
    QSet<QString> m_recordedAddresses; // the duplicate test, without walking every row
    int m_rowsDone = 0;                // searched rows this run has finished
};

// The first-level address filter: no "/", ".html", ".htm" or ".xhtml" at the end and no "mailto:"
// anywhere, in any letter case. A row that follows all links lets the endings pass; "mailto:" never
// does.
bool PassesFirstLevelFilter(const QString &address, bool followAll = false);

} // namespace quorlin
