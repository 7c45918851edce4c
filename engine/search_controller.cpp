#include "engine/search_controller.h"

#include "common/caption_text.h"
#include "common/text_rules.h"
#include "engine/kept_documents.h"
#include "history/history_thread.h"
#include "pages/browser.h"
#include "search/deep_search.h"
#include "search/page_checks.h"
#include "search/prefetcher.h"
#include "search/quick_search.h"
#include "search/reading_choice.h"
#include "search/search_browsers.h"
#include "sentences/run_sentences.h"

#include <QDateTime>
#include <QTimer>

#include <array>
#include <coroutine>

namespace quorlin {

SearchController::SearchController(SearchBrowsers &browsers, HistoryThread *history, QObject *parent)
    : QObject(parent)
    , m_browsers(browsers)
    , m_history(history)
    , m_quickSearch(
          std::make_unique<QuickSearch>(browsers.First(), browsers.Second(), m_run, static_cast<SearchView &>(*this)))
    , m_deepSearch(std::make_unique<DeepSearch>(browsers.First(), m_run, static_cast<SearchView &>(*this)))
{
    m_quickSearch->SetPrefetcher(browsers.Pool());
    m_deepSearch->SetPrefetcher(browsers.Pool());
    if (m_history) {
        connect(m_history, &HistoryThread::begun, this, &SearchController::HistoryBegun);
        connect(m_history, &HistoryThread::ended, this, &SearchController::HistoryEnded);
    }
}

SearchController::~SearchController()
{
    if (m_running)
        Shutdown();
}

QString SearchController::Explain(Start start)
{
    switch (start) {
    case Start::Started:
        return {};
    case Start::RunGoing:
        return RunSentences::RunGoing();
    case Start::NoKeyword:
        return RunSentences::NoKeyword();
    case Start::NoSite:
        return RunSentences::NoSite();
    case Start::Closing:
        return RunSentences::Closing();
    }
    return {};
}

std::optional<SearchController::Start> SearchController::Refusal(const SearchQuery &query) const
{
    if (m_run.ShutdownRequested())
        return Start::Closing;
    // A run that ended by an error stays searching until Stop, as the window shows it.
    if (m_running || m_state != State::Idle)
        return Start::RunGoing;
    if (!HasKeyword(query))
        return Start::NoKeyword;
    return std::nullopt;
}

// A run whose search is over waits only for the history's marks: a new start does not wait for
// them (a locked history would hold it for seconds). The old run ends unmarked; what it listed is
// written before the new run's history is read.
void SearchController::ConcludeWithoutMarks()
{
    if (!m_concluding || m_state != State::Idle || m_run.ShutdownRequested())
        return;
    m_awaitingHistory = false;
    Conclude();
}

SearchController::Start SearchController::StartQuickSearch(const SearchQuery &query, const RunOrigin &origin)
{
    ConcludeWithoutMarks();
    if (const auto refused = Refusal(query))
        return *refused;
    Begin(State::QuickSearching, query, origin);
    RunRecorded(QuickSearchRuns(query)); // runs on by itself and reports its end
    return Start::Started;
}

SearchController::Start SearchController::StartDeepSearch(const SearchQuery &query, const QString &site, bool forum,
                                                          const RunOrigin &origin)
{
    ConcludeWithoutMarks();
    if (const auto refused = Refusal(query))
        return *refused;
    const QString address = Trimmed(site);
    if (address.isEmpty())
        return Start::NoSite;
    Begin(State::DeepSearching, query, origin);
    RunRecorded(DeepSearchRuns(query, address, forum));
    return Start::Started;
}

void SearchController::Begin(State state, const SearchQuery &query, const RunOrigin &origin)
{
    m_running = true;
    SetState(state);
    m_run.SetStopRequested(false);
    m_run.SetNextRequested(false);
    m_combinator = query.combinator;
    m_listed.clear();
    m_outcome = {};
    m_outcome.origin = origin;
    m_outcome.historyKey = ResultHistory::QueryKey(query);
    m_concluding = false;
    BeginHistory(query);
    Q_EMIT resultsCleared();
}

QCoro::Task<bool> SearchController::QuickSearchRuns(SearchQuery query)
{
    m_quickSearch->Clear();
    co_await BeginReading();
    m_quickSearch->SetChecks(m_readingRun ? m_browsers.Checks() : nullptr, m_browsers.Choice());
    co_return co_await m_quickSearch->Run(query, m_sites) == QuickSearch::Outcome::Finished;
}

QCoro::Task<bool> SearchController::DeepSearchRuns(SearchQuery query, QString site, bool forum)
{
    m_deepSearch->Clear();
    SetStatusText(RunSentences::Searching(site));
    co_await BeginReading();
    m_deepSearch->SetChecks(m_readingRun ? m_browsers.Checks() : nullptr, m_browsers.Choice());
    co_return co_await m_deepSearch->Run(query, site, forum) == DeepSearch::Outcome::Finished;
}

namespace {

// Sleeps until the history has said where the sites stand, the run is stopped or closing, or the
// wait is over; woken at once from whichever signal, as closing has no event loop left to wait on.
class ReadingWakeup final
{
public:
    ReadingWakeup(SearchController &controller, const RunControl &run, std::chrono::milliseconds most)
        : m_controller(controller)
        , m_run(run)
        , m_most(most)
    {
    }
    ~ReadingWakeup() { Disconnect(); }
    // Moved only before it sleeps: the connections it makes then point at it.
    ReadingWakeup(ReadingWakeup &&) = default;
    ReadingWakeup &operator=(ReadingWakeup &&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> sleeper)
    {
        m_sleeper = sleeper;
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_connections = {
            QObject::connect(&m_controller, &SearchController::readingKnown, [this] { Resume(); }),
            QObject::connect(&m_run, &RunControl::changed, [this] { Resume(); }),
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Resume(); }),
        };
        m_timer->start(m_most);
    }
    void await_resume() const noexcept {}

private:
    void Resume()
    {
        Disconnect();
        if (m_sleeper)
            std::exchange(m_sleeper, nullptr).resume();
    }
    void Disconnect()
    {
        if (m_timer)
            m_timer->stop();
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }

    SearchController &m_controller;
    const RunControl &m_run;
    std::chrono::milliseconds m_most;
    std::unique_ptr<QTimer> m_timer;
    std::array<QMetaObject::Connection, 3> m_connections;
    std::coroutine_handle<> m_sleeper;
};

} // namespace

// Where the sites stand comes with the history's begin: a run waits a little for it, and reads as
// the sites stood before when the history is slow to answer.
QCoro::Task<> SearchController::BeginReading()
{
    ReadingChoice *choice = m_browsers.Choice();
    m_readingRun = choice && choice->CurrentReader() == Reader::Auto;
    if (!m_readingRun)
        co_return;
    if (!m_readingKnown && m_history && !m_run.StopRequested() && !m_run.ShutdownRequested())
        co_await ReadingWakeup(*this, m_run, ReadingWait);
    choice->BeginRun();
}

// An error ends the run where it is; the run stays searching until Stop. A stopped run, and one
// that ended by an error, records what it listed too.
QCoro::Task<> SearchController::RunRecorded(QCoro::Task<bool> search)
{
    RunOutcome::End end = RunOutcome::End::Stopped;
    QString error;
    try {
        if (co_await search)
            end = RunOutcome::End::Done;
    } catch (const std::exception &failure) {
        end = RunOutcome::End::Failed;
        error = QString::fromUtf8(failure.what());
    }
    if (end == RunOutcome::End::Done) {
        SetStatusText(RunSentences::Done());
        SetState(State::Idle);
    } else if (end == RunOutcome::End::Failed) {
        Q_EMIT errorOccurred(error);
        // Nobody watches a background run to press Stop: its failure is kept on its watch instead.
        if (m_outcome.origin.IsWatch())
            SetState(State::Idle);
    }
    m_outcome.end = end;
    m_outcome.error = error;
    EndHistory();
    m_concluding = true;
    if (!m_awaitingHistory)
        Conclude();
    else if (m_run.ShutdownRequested())
        WaitForHistory(); // no event loop may run again to bring the answer
}

void SearchController::Conclude()
{
    m_concluding = false;
    m_running = false;
    if (std::exchange(m_readingRun, false)) {
        // What the run's checks found about the sites is kept for the next runs.
        const QHash<QString, SiteProof> changed = m_browsers.Choice()->EndRun(QDateTime::currentDateTimeUtc());
        if (m_history && !changed.isEmpty())
            m_history->SaveSites(StandingsOf(changed));
    }
    // Nothing of a page is kept between runs: a watcher idles for hours.
    m_browsers.FreePages();
    if (m_history) {
        m_unrecorded.insert(m_historyRun, m_outcome);
        Q_EMIT finished(m_outcome);
        return;
    }
    const RunOutcome outcome = m_outcome;
    Q_EMIT finished(outcome);
    Q_EMIT recorded(outcome);
}

void SearchController::BeginHistory(const SearchQuery &query)
{
    m_awaitingHistory = false;
    m_earlier.clear();
    m_readingKnown = false;
    if (!m_history)
        return;
    const ReadingChoice *choice = m_browsers.Choice();
    m_historyRun =
        m_history->BeginRun(ResultHistory::QueryKey(query), choice && choice->CurrentReader() == Reader::Auto);
    m_awaitingHistory = true;
}

void SearchController::HistoryBegun(const HistoryAnswer &answer)
{
    ReportHistory(answer);
    if (answer.run == m_historyRun && !m_readingKnown) {
        if (ReadingChoice *choice = m_browsers.Choice(); choice && answer.ok) {
            choice->SetProofs(ProofsOf(answer.sites));
            if (m_kept)
                m_kept->SetValidators(answer.validators);
        }
        m_readingKnown = true;
        Q_EMIT readingKnown();
    }
    if (!m_awaitingHistory || answer.run != m_historyRun)
        return; // a run that gave up waiting for it
    m_awaitingHistory = false;
    m_outcome.marksNew = answer.ok;
    m_earlier = answer.earlier;
    if (m_outcome.marksNew && !m_outcome.results.isEmpty()) {
        QStringList marked;
        for (ListedResult &result : m_outcome.results) {
            result.isNew = !m_earlier.contains(result.address);
            if (result.isNew)
                marked << result.address;
        }
        m_outcome.newResults = int(marked.size());
        Q_EMIT newResultsMarked(marked);
    }
    if (m_concluding)
        Conclude();
}

// What the run listed, in order, after its begin: the next run's begin comes after it.
void SearchController::EndHistory()
{
    if (!m_history)
        return;
    QList<KeptResult> listed;
    listed.reserve(m_outcome.results.size());
    for (const ListedResult &result : std::as_const(m_outcome.results))
        listed.append({result.address, result.caption, result.site});
    m_history->EndRun(m_historyRun, listed);
}

void SearchController::HistoryEnded(const HistoryAnswer &answer)
{
    ReportHistory(answer);
    const auto ended = m_unrecorded.constFind(answer.run);
    if (ended == m_unrecorded.cend())
        return;
    RunOutcome outcome = *ended;
    m_unrecorded.erase(ended);
    outcome.written = answer.ok;
    outcome.historyError = answer.ok ? QString()
                           : !answer.error.isEmpty()
                               ? answer.error
                               : tr("The search history %1 did not keep this run.").arg(m_history->Path());
    Q_EMIT recorded(outcome);
}

void SearchController::WaitForHistory()
{
    const bool answered = !m_history || m_history->Finish(QDeadlineTimer(HistoryThread::ClosingWaitMs));
    if (!answered)
        ReportProblem(m_history->NoAnswerError());
    if (m_concluding) { // no answer came: the run ends with nothing marked
        m_awaitingHistory = false;
        Conclude();
    }
    if (answered)
        return;
    // Their answers may never come: whoever waits for them hears now.
    const QHash<quint64, RunOutcome> unrecorded = std::exchange(m_unrecorded, {});
    for (RunOutcome outcome : unrecorded) {
        outcome.historyError = m_history->NoAnswerError();
        Q_EMIT recorded(outcome);
    }
}

void SearchController::ReportHistory(const HistoryAnswer &answer)
{
    ReportProblem(answer.notice);
    ReportProblem(answer.error);
}

void SearchController::ReportProblem(const QString &message)
{
    if (message.isEmpty() || m_reportedProblems.contains(message))
        return;
    m_reportedProblems.insert(message);
    Q_EMIT historyProblem(message);
}

void SearchController::Stop()
{
    SetState(State::Idle);
    StopBrowsers();
    m_run.SetStopRequested(true);
    SetStatusText(QString());
}

void SearchController::Next()
{
    m_browsers.First().Stop();
    m_run.SetNextRequested(true);
}

void SearchController::Shutdown()
{
    const bool going = m_running;
    StopBrowsers();
    m_run.RequestShutdown();
    // Its search ends with the request and hands its listing over: the history writes it before
    // this returns.
    if (going)
        WaitForHistory();
}

void SearchController::StopBrowsers()
{
    m_browsers.First().Stop();
    m_browsers.Second().Stop();
    if (Prefetcher *pool = m_browsers.Pool())
        pool->AbandonAll(); // every load ahead ends with them
}

void SearchController::SetState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

void SearchController::SetStatusText(const QString &text)
{
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

void SearchController::AppendResult(const ResultEntry &entry)
{
    if (m_listed.contains(entry.address))
        return;
    m_listed.insert(entry.address);
    const bool isNew = m_outcome.marksNew && !m_earlier.contains(entry.address);
    // A caption that shows nothing (its keyword only in markup) would be a blank row: the address stands in.
    QString caption = DisplayCaption(entry.caption);
    if (caption.isEmpty())
        caption = entry.address;
    const ListedResult result{caption, entry.address, isNew, entry.site};
    m_outcome.results.append(result);
    m_outcome.newResults += isNew ? 1 : 0;
    Q_EMIT resultAdded(result);
}

void SearchController::SiteRead(const QString &address, LoadFailure failure)
{
    ++m_outcome.sitesRead;
    if (failure != LoadFailure::None)
        m_outcome.unloadedSites.append({address, failure});
}

void SearchController::LinksDropped(const QString &site, int count)
{
    m_outcome.droppedLinks.append({site, count});
}

// Said in the status line, where the page's address was shown a moment before.
void SearchController::PageEnded(const QString &address, PageBound bound)
{
    SetStatusText(RunSentences::PageEnded(address, bound));
}

void SearchController::SetProgress(const SearchProgress &progress)
{
    Q_EMIT progressChanged(progress);
}

} // namespace quorlin
