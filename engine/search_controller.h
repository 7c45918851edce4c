#pragma once

#include "common/query.h"
#include "common/site_table.h"
#include "engine/listed_result.h"
#include "search/result_entry.h"
#include "search/run_control.h"
#include "search/search_view.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>

namespace quorlin {

class DeepSearch;
class HistoryThread;
class KeptDocuments;
class QuickSearch;
class SearchBrowsers;
struct HistoryAnswer;

// A search run's life, without widgets: the quick search over the site table and the deep search
// of one site, Stop, Next and closing, the idle and searching states, every status text, the
// results with what is new among them, and how the run ended. A start returns at once; the run
// goes on from the event loop and reports as it goes. One run at a time: a start while a run is
// going is refused. Windows show what it reports and pass on what the user does.
class SearchController final : public QObject, private SearchView
{
    Q_OBJECT

public:
    enum class State { Idle, QuickSearching, DeepSearching };
    Q_ENUM(State)

    // What a start did.
    enum class Start { Started, RunGoing, NoKeyword, NoSite, Closing };

    // The browsers' prefetcher, when there is one, loads ahead for both. With a history, results
    // that no earlier run of the same query listed are marked new: those listed before the history
    // answers are marked once it does, and the run ends only then.
    explicit SearchController(SearchBrowsers &browsers, HistoryThread *history = nullptr, QObject *parent = nullptr);
    // A run still going ends first, as on closing the program.
    ~SearchController() override;

    // The table a quick search reads, row by row: a change during a run reaches the rows not yet
    // searched.
    void SetSites(const SiteTable &sites) { m_sites = sites; }
    // Where the document reader keeps its reads, to be told their validators as a run begins.
    void SetKeptDocuments(KeptDocuments *kept) { m_kept = kept; }
    const SiteTable &Sites() const { return m_sites; }

    Start StartQuickSearch(const SearchQuery &query, const RunOrigin &origin = {});
    // The site as chosen; blanks around it do not count.
    Start StartDeepSearch(const SearchQuery &query, const QString &site, bool forum, const RunOrigin &origin = {});

    void Stop();
    void Next();
    // Closing the program: a run still going ends before this returns, and no other starts. It
    // waits for the history to write the run, at most HistoryThread::ClosingWaitMs.
    void Shutdown();

    State CurrentState() const { return m_state; }
    // Who started the current or last run. A window lists only the user's runs: a watch running in
    // the background never replaces the results the user is looking at.
    const RunOrigin &Origin() const { return m_outcome.origin; }
    // A run is under way; after Stop it still ends its step, at the next turn of the event loop,
    // and a run whose search has ended waits for the history's answer.
    bool IsRunning() const { return m_running; }
    // The AND/OR choice in force for the current or last run.
    quorlin::Combinator Combinator() const { return m_combinator; }
    const QString &StatusText() const { return m_statusText; }
    // Whether the results of the current or last run are marked new or not, and how many are; not
    // until the history has answered.
    bool MarksNewResults() const { return m_outcome.marksNew; }
    int NewResultCount() const { return m_outcome.newResults; }
    qsizetype ResultCount() const { return m_outcome.results.size(); }

    // A sentence for a start that was refused; empty for one that started.
    static QString Explain(Start start);

Q_SIGNALS:
    void stateChanged(SearchController::State state);
    void statusTextChanged(const QString &text);
    void resultsCleared();
    // Each address once per run, whichever level or phase found it first. Not new while the
    // history has not answered.
    void resultAdded(const ListedResult &result);
    // The history answered after results were listed: of those, the addresses that are new, in
    // the order listed (perhaps none). Once per run at most, before finished.
    void newResultsMarked(const QStringList &addresses);
    void progressChanged(const SearchProgress &progress);
    // A run ended by an error; one the user started stays searching until Stop.
    void errorOccurred(const QString &message);
    // The history could not be used, or was mended: said once per program run and cause.
    void historyProblem(const QString &message);
    // A run has ended, once per run, after everything else it reports, with its results marked;
    // what it listed has been handed to the history, to be written before the next run begins.
    void finished(const RunOutcome &outcome);
    // Once per run, after its finished: the history has answered for what the run listed (see
    // RunOutcome::written), or did not in time for closing; at once without a history.
    void recorded(const quorlin::RunOutcome &outcome);
    // The history's begin said where the sites stand with the document reader.
    void readingKnown();

private:
    void SetStatusText(const QString &text) override;
    void AppendResult(const ResultEntry &entry) override;
    void SetProgress(const SearchProgress &progress) override;
    void SiteRead(const QString &address, LoadFailure failure) override;
    void LinksDropped(const QString &site, int count) override;
    void PageEnded(const QString &address, PageBound bound) override;
    void SetState(State state);
    std::optional<Start> Refusal(const SearchQuery &query) const;
    // A run starts searching, with neither Stop nor Next pending, on a cleared list.
    void Begin(State state, const SearchQuery &query, const RunOrigin &origin);
    // The searches; true when they ran to their end.
    QCoro::Task<bool> QuickSearchRuns(SearchQuery query);
    QCoro::Task<bool> DeepSearchRuns(SearchQuery query, QString site, bool forum);
    QCoro::Task<> BeginReading();
    // Awaits the search, then hands what it listed to the history and reports how the run ended.
    QCoro::Task<> RunRecorded(QCoro::Task<bool> search);
    void StopBrowsers();
    void BeginHistory(const SearchQuery &query);
    void HistoryBegun(const HistoryAnswer &answer);
    void EndHistory();
    void HistoryEnded(const HistoryAnswer &answer);
    // Closing: waits for the history, then ends a run that waited for it, marked or not.
    void WaitForHistory();
    void ReportHistory(const HistoryAnswer &answer);
    void ReportProblem(const QString &message);
    // The run ends: finished.
    void Conclude();
    void ConcludeWithoutMarks();

    SearchBrowsers &m_browsers;
    HistoryThread *m_history;
    RunControl m_run;
    std::unique_ptr<QuickSearch> m_quickSearch;
    std::unique_ptr<DeepSearch> m_deepSearch;
    SiteTable m_sites;
    quorlin::Combinator m_combinator = quorlin::Combinator::Or;
    State m_state = State::Idle;
    bool m_running = false;
    QString m_statusText;
    QSet<QString> m_listed;         // the addresses this run has listed
    RunOutcome m_outcome;           // of the current or last run
    quint64 m_historyRun = 0;       // the history's number for the current or last run
    bool m_awaitingHistory = false; // the run's results are marked once the history answers
    QSet<QString> m_earlier;        // what earlier runs of the query listed, as the history answered
    bool m_concluding = false;      // the search has ended; the run ends with the history's answer
    QSet<QString> m_reportedProblems;
    QHash<quint64, RunOutcome> m_unrecorded; // runs that ended, by history number, until it answers
    KeptDocuments *m_kept = nullptr;
    bool m_readingKnown = false; // the current run's begin has told where the sites stand
    bool m_readingRun = false;   // the current run reads with the document reader beside the browser
    // How long a run waits for where the sites stand before it reads as they stood before.
    static constexpr std::chrono::milliseconds ReadingWait{3000};
};

} // namespace quorlin
