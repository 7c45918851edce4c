/*
 * Runs quick and deep searches and passes on what they report as signals. A start goes through
 * Begin, PrepareQuery and RunRecorded, which wraps the search in a run of the history; results
 * come in through AppendResult. Both searches share m_run, the requests by which Stop, Next and
 * Shutdown reach a run, and m_listed, the addresses listed so far. A start with no keyword, or a
 * deep one with no site, returns to Idle before resultsCleared, so the results already shown are
 * not cleared.
 */
#include "app/search_controller.h"

#include "common/caption_text.h"
#include "common/text_rules.h"
#include "search/browser.h"
#include "search/deep_search.h"
#include "search/page_pool.h"
#include "search/quick_search.h"
#include "search/result_history.h"

#include <QScopeGuard>

SearchController::SearchController(Browser &first, Browser &second, PagePool *pool, ResultHistory *history,
                                   QObject *parent)
    : QObject(parent)
    , m_first(first)
    , m_second(second)
    , m_pool(pool)
    , m_history(history)
    , m_quickSearch(std::make_unique<QuickSearch>(first, second, m_run, static_cast<SearchView &>(*this)))
    , m_deepSearch(std::make_unique<DeepSearch>(first, m_run, static_cast<SearchView &>(*this)))
{
    m_quickSearch->SetPrefetcher(pool);
    m_deepSearch->SetPrefetcher(pool);
}

// Defined here, where QuickSearch and DeepSearch are complete types and can be deleted.
SearchController::~SearchController() = default;

std::optional<SearchQuery> SearchController::PrepareQuery(const QString &keywords, const QString &andOrChoice)
{
    SearchQuery query = SplitKeywords(keywords);
    if (!HasKeyword(query)) {
        SetState(State::Idle);
        return std::nullopt;
    }
    // The choice is kept: the next query hands it to ChooseCombinator as the current one.
    m_combinator = ChooseCombinator(andOrChoice, query, m_combinator);
    query.combinator = m_combinator;
    return query;
}

void SearchController::Begin(State state)
{
    // Clears what the last run left: a stop request still set would reach the new run, and an
    // address listed then would be dropped now as a duplicate.
    SetState(state);
    m_run.SetStopRequested(false);
    m_run.SetNextRequested(false);
    m_listed.clear();
}

void SearchController::StartQuickSearch(const QString &keywords, const QString &andOrChoice)
{
    Begin(State::QuickSearching);
    const auto query = PrepareQuery(keywords, andOrChoice);
    if (!query)
        return;

    m_quickSearch->Clear();
    // Any outcome but Finished leaves state and status alone. After Stop they are already Idle and
    // empty, and "Done." would overwrite that.
    const bool finished =
        RunRecorded(*query, [&] { return m_quickSearch->Run(*query, m_sites) == QuickSearch::Outcome::Finished; });
    if (!finished)
        return;
    SetStatusText(QStringLiteral("Done."));
    SetState(State::Idle);
}

void SearchController::StartDeepSearch(const QString &keywords, const QString &andOrChoice, const QString &site,
                                       bool forum)
{
    Begin(State::DeepSearching);
    const QString address = Trimmed(site);
    // The deep search matches whole words in lower case.
    const auto query = PrepareQuery(Trimmed(LowerCased(keywords)), andOrChoice);
    if (!query)
        return;
    // PrepareQuery comes first, so the AND/OR choice is kept even when a missing site ends the
    // start here.
    if (address.isEmpty()) {
        SetState(State::Idle);
        return;
    }

    m_deepSearch->Clear();
    const bool finished = RunRecorded(*query, [&] {
        SetStatusText(QStringLiteral("Searching ") + address);
        return m_deepSearch->Run(*query, address, forum) == DeepSearch::Outcome::Finished;
    });
    if (!finished)
        return;
    SetState(State::Idle);
    SetStatusText(QStringLiteral("Done."));
}

// An error ends the run where it is; the run stays searching until Stop. A stopped run, and one
// that ended by an error, records what it listed too.
bool SearchController::RunRecorded(const SearchQuery &query, const std::function<bool()> &search)
{
    // Before the search, since AppendResult needs m_marksNew from the first result on.
    BeginHistory(query);
    const auto recordRun = qScopeGuard([this] { EndHistory(); });
    Q_EMIT resultsCleared();
    try {
        return search();
    } catch (const std::exception &error) {
        Q_EMIT errorOccurred(QString::fromUtf8(error.what()));
        return false;
    }
}

void SearchController::BeginHistory(const SearchQuery &query)
{
    // True once the history has accepted the run. AppendResult and EndHistory test it before they
    // use m_history, so with no history, or a BeginRun that returns false, nothing is marked and
    // EndRun is not called.
    m_marksNew = false;
    if (!m_history)
        return;
    // Keywords "tomato" and "basil" give "tomato, basil"; the combinator goes into the key beside
    // them.
    const QString keywords =
        query.keyword2.isEmpty() ? query.keyword1 : query.keyword1 + QStringLiteral(", ") + query.keyword2;
    m_marksNew = m_history->BeginRun(ResultHistory::QueryKey(keywords, query.combinator));
    ReportHistory();
}

void SearchController::EndHistory()
{
    if (!m_marksNew)
        return;
    m_history->EndRun();
    ReportHistory();
}

void SearchController::ReportHistory()
{
    // Called at both ends of a run. The set is not emptied between runs, so a lasting problem is
    // told once and not twice a run.
    for (const QString &message : {m_history->Notice(), m_history->Error()}) {
        if (message.isEmpty() || m_reportedProblems.contains(message))
            continue;
        m_reportedProblems.insert(message);
        Q_EMIT historyProblem(message);
    }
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
    // The second browser and the pool are not stopped, and the state stays as it is: the run goes
    // on.
    m_first.Stop();
    m_run.SetNextRequested(true);
}

void SearchController::Shutdown()
{
    // Unlike Stop, this leaves state and status as they are and sends no signal of its own.
    StopBrowsers();
    m_run.RequestShutdown();
}

void SearchController::StopBrowsers()
{
    m_first.Stop();
    m_second.Stop();
    if (m_pool)
        m_pool->AbandonAll(); // every load ahead ends with them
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
    // The first listing of an address in a run wins; a later one is dropped even if its caption
    // differs.
    if (m_listed.contains(entry.address))
        return;
    m_listed.insert(entry.address);
    // Asked before Listed tells the history of the address, so that the answer cannot reflect this
    // very listing.
    const bool isNew = m_marksNew && m_history->IsNew(entry.address);
    if (m_marksNew)
        m_history->Listed(entry.address);
    // A caption that shows nothing (its keyword only in markup) would be a blank row: the address stands in.
    QString caption = DisplayCaption(entry.caption);
    if (caption.isEmpty())
        caption = entry.address;
    Q_EMIT resultAdded({caption, entry.address, isNew, entry.site});
}

void SearchController::SetProgress(const SearchProgress &progress)
{
    Q_EMIT progressChanged(progress);
}
