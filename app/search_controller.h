#pragma once

#include "app/listed_result.h"
#include "common/site_table.h"
#include "search/query.h"
#include "search/result_entry.h"
#include "search/run_control.h"
#include "search/search_view.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class Browser;
class DeepSearch;
class PagePool;
class QuickSearch;
class ResultHistory;

// A search run's life, without widgets: the query from the keyword text and the AND/OR choice
// (remembered between runs), the quick search over the site table and the deep search of one
// site, Stop, Next and closing, the idle and searching states and every status text. A window
// shows what it reports and passes on what the user does.
class SearchController final : public QObject, private SearchView
{
    Q_OBJECT

public:
    enum class State { Idle, QuickSearching, DeepSearching };

    // The pool, when there is one, loads ahead for both browsers. With a history, results that no
    // earlier run of the same query listed are marked new.
    SearchController(Browser &first, Browser &second, PagePool *pool, ResultHistory *history = nullptr,
                     QObject *parent = nullptr);
    ~SearchController() override;

    // The table a quick search reads, row by row: a change during a run reaches the rows not yet
    // searched.
    void SetSites(const SiteTable &sites) { m_sites = sites; }
    const SiteTable &Sites() const { return m_sites; }

    // Each runs until its search ends; window events are handled meanwhile.
    void StartQuickSearch(const QString &keywords, const QString &andOrChoice);
    void StartDeepSearch(const QString &keywords, const QString &andOrChoice, const QString &site, bool forum);

    void Stop();
    void Next();
    // Closing the program: every wait ends for good.
    void Shutdown();

    State CurrentState() const { return m_state; }
    ::Combinator Combinator() const { return m_combinator; }
    const QString &StatusText() const { return m_statusText; }
    // Whether the results of the current or last run are marked new or not.
    bool MarksNewResults() const { return m_marksNew; }

Q_SIGNALS:
    void stateChanged(SearchController::State state);
    void statusTextChanged(const QString &text);
    void resultsCleared();
    // Each address once per run, whichever level or phase found it first.
    void resultAdded(const ListedResult &result);
    void progressChanged(const SearchProgress &progress);
    // A run ended by an error; it stays searching until Stop.
    void errorOccurred(const QString &message);
    // The history could not be used, or was mended: said once per program run and cause.
    void historyProblem(const QString &message);

private:
    void SetStatusText(const QString &text) override;
    void AppendResult(const ResultEntry &entry) override;
    void SetProgress(const SearchProgress &progress) override;
    void SetState(State state);
    // A run starts searching with neither Stop nor Next pending.
    void Begin(State state);
    void StopBrowsers();
    // The query for a new run, or nothing (and idle again) when it has no keyword.
    std::optional<SearchQuery> PrepareQuery(const QString &keywords, const QString &andOrChoice);
    // Runs a prepared search on a cleared list, between the history's begin and end; true when it
    // ran to its end.
    bool RunRecorded(const SearchQuery &query, const std::function<bool()> &search);
    void BeginHistory(const SearchQuery &query);
    void EndHistory();
    void ReportHistory();

    Browser &m_first;
    Browser &m_second;
    PagePool *m_pool;
    ResultHistory *m_history;
    RunControl m_run;
    std::unique_ptr<QuickSearch> m_quickSearch;
    std::unique_ptr<DeepSearch> m_deepSearch;
    SiteTable m_sites;
    ::Combinator m_combinator = ::Combinator::Or;
    State m_state = State::Idle;
    QString m_statusText;
    QSet<QString> m_listed; // the addresses this run has listed
    bool m_marksNew = false;
    QSet<QString> m_reportedProblems;
};
