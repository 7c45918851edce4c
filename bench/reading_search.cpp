#include "bench/reading_search.h"

#include "bench/process_tree.h"
#include "bench/thread_cpu.h"
#include "common/query.h"
#include "engine/kept_documents.h"
#include "history/history_thread.h"
#include "history/result_history.h"
#include "reader/document_fetch.h"
#include "search/deep_search.h"
#include "search/quick_search.h"
#include "search/request_blocking.h"
#include "search/run_control.h"
#include "search/search_browsers.h"
#include "tests/support/fixture_server.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <unistd.h>

namespace quorlin {

namespace {

constexpr int HistoryWaitMs = 20000;

// Records when each status text was shown.
struct TimedView final : RecordingView
{
    QElapsedTimer clock;
    QList<qint64> shownAt;

    void SetStatusText(const QString &text) override
    {
        RecordingView::SetStatusText(text);
        shownAt << clock.elapsed();
    }

    // A quick search shows "Searching row" as it starts a row, "Searching row->thread" for each
    // thread: the time before each row's first text, and after the last text, is spent at row ends.
    double RowEnds(qint64 end) const
    {
        qint64 waited = 0;
        for (qsizetype i = 1; i < statuses.size(); ++i) {
            if (!statuses.at(i).contains(QLatin1String("->")))
                waited += shownAt.at(i) - shownAt.at(i - 1);
        }
        if (!shownAt.isEmpty())
            waited += end - shownAt.last();
        return waited / 1000.0;
    }
};

// Sorts each thread's seconds into its share, by the name the thread has.
CpuShares Shares(const QList<ThreadCpu> &threads, double ownSeconds, double treeSeconds)
{
    CpuShares shares;
    const qint64 main = ::getpid();
    double counted = 0;
    for (const ThreadCpu &thread : threads) {
        counted += thread.seconds;
        if (thread.tid == main)
            shares.mainThread += thread.seconds;
        else if (thread.name == QLatin1String("fixture-server"))
            shares.servers += thread.seconds;
        else if (thread.name == QLatin1String("cpu-sampler") || thread.name == QLatin1String("tree-meter"))
            shares.meters += thread.seconds;
        else if (thread.name.startsWith(QLatin1String("QNetworkAccess")))
            shares.fetch += thread.seconds;
        else if (thread.name == QLatin1String("Thread (pooled)"))
            shares.parse += thread.seconds;
        else if (thread.name == QLatin1String("history"))
            shares.keptReads += thread.seconds;
        else
            shares.browserThreads += thread.seconds;
    }
    shares.unattributed = std::max(0.0, ownSeconds - counted);
    shares.helpers = std::max(0.0, treeSeconds - ownSeconds);
    return shares;
}

// Begins the run in the history as the session does, and hands the choice and the kept reads what
// it answers: where the sites stand, and the validators of the reads kept.
quint64 BeginHistory(const ReadingSetup &setup, const SearchQuery &query, ReadingChoice &choice)
{
    HistoryAnswer begun;
    const QMetaObject::Connection answer =
        QObject::connect(setup.history, &HistoryThread::begun, [&begun](const HistoryAnswer &got) { begun = got; });
    const quint64 run = setup.history->BeginRun(ResultHistory::QueryKey(query), true);
    if (!setup.history->Finish(QDeadlineTimer(HistoryWaitMs)))
        std::fprintf(stderr, "the history did not answer its begin: %s\n", qPrintable(setup.history->NoAnswerError()));
    QObject::disconnect(answer);
    if (begun.run == run && begun.ok) {
        choice.SetProofs(ProofsOf(begun.sites));
        setup.kept->SetValidators(begun.validators);
    } else if (!begun.error.isEmpty()) {
        std::fprintf(stderr, "history: %s\n", qPrintable(begun.error));
    }
    return run;
}

// Keeps what the run found out about the sites and what it listed, as the session does at its end,
// and waits until the history has written it, the reads the run kept included.
void EndHistory(const ReadingSetup &setup, quint64 run, ReadingChoice &choice, const RecordingView &view)
{
    const QHash<QString, SiteProof> changed = choice.EndRun(QDateTime::currentDateTimeUtc());
    if (!changed.isEmpty())
        setup.history->SaveSites(StandingsOf(changed));
    QList<KeptResult> listed;
    for (const ResultEntry &entry : view.results)
        listed.append({entry.address, entry.caption, entry.site});
    setup.history->EndRun(run, listed);
    if (!setup.history->Finish(QDeadlineTimer(HistoryWaitMs)))
        std::fprintf(stderr, "the history did not answer its end: %s\n", qPrintable(setup.history->NoAnswerError()));
}

} // namespace

MeasuredReading MeasureReadingSearch(int poolPages, bool deep, const SiteTable &table, const QString &deepSite,
                                     const ReadingSetup &setup)
{
    MeasuredReading measured;
    ProcessTreeMeter meter;
    ThreadCpuMeter threads;
    {
        auto browsers = setup.folders.storage.isEmpty() ? std::make_unique<HiddenBrowsers>(poolPages)
                                                        : std::make_unique<HiddenBrowsers>(setup.folders, poolPages);
        measured.kept = browsers->KeepsLogins();
        browsers->Blocking()->SetEnabled(setup.blocking != nullptr);
        browsers->Blocking()->SetList(setup.blocking);
        ReadingChoice &choice = *browsers->Choice();
        choice.SetReader(setup.reader);
        if (setup.proxy)
            setup.proxy->ProxyFor(browsers->Documents()->Network());
        if (setup.kept)
            browsers->Documents()->SetStore(setup.kept);
        const bool reading = setup.reader == Reader::Auto;
        const bool keeping = reading && setup.history && setup.kept;
        RunControl run;
        const SearchQuery query = SplitKeywords(QStringLiteral("apple"));

        meter.StartSampling(250);
        threads.Start(200);
        const double treeBefore = ProcessTreeMeter::CpuSeconds();
        const double ownBefore = ThreadCpuMeter::OwnCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        TimedView view;
        view.clock.start();
        const quint64 historyRun = keeping ? BeginHistory(setup, query, choice) : 0;
        choice.BeginRun();
        // As the controller gives them: checks only to a run that reads documents.
        PageChecks *checks = reading ? browsers->Checks() : nullptr;
        if (deep) {
            DeepSearch search(browsers->First(), run, view);
            search.SetPrefetcher(browsers->Pool());
            search.SetChecks(checks, &choice);
            QCoro::waitFor(search.Run(query, deepSite, true));
        } else {
            QuickSearch search(browsers->First(), browsers->Second(), run, view);
            search.SetPrefetcher(browsers->Pool());
            search.SetChecks(checks, &choice);
            QCoro::waitFor(search.Run(query, table));
        }
        measured.wall = clock.elapsed() / 1000.0;
        measured.rowEnds = view.RowEnds(view.clock.elapsed());
        measured.view = view;
        measured.counts = choice.Counts();
        if (keeping)
            EndHistory(setup, historyRun, choice, view);
        else if (reading)
            choice.EndRun(QDateTime::currentDateTimeUtc());
        browsers->FreePages();
        measured.settledWall = clock.elapsed() / 1000.0;
        const double tree = ProcessTreeMeter::CpuSeconds() - treeBefore;
        const double own = ThreadCpuMeter::OwnCpuSeconds() - ownBefore;
        measured.shares = Shares(threads.Stop(), own, tree);
        measured.cpu = tree - measured.shares.servers - measured.shares.meters;
        measured.peakMiB = meter.PeakMiB();
        measured.peakPrivateMiB = meter.PeakPrivateMiB();

        const QHash<QString, SiteProof> &proofs = choice.Proofs();
        for (auto it = proofs.cbegin(); it != proofs.cend(); ++it) {
            if (it->IsProved())
                ++measured.provedSites;
            else if (!it->difference.isEmpty())
                measured.differences << it.key() + QStringLiteral(" (") + it->difference + QLatin1Char(')');
        }
        measured.differences.sort();
        browsers.reset();
    }
    QTest::qWait(1500); // the helper processes of this run end, and late requests arrive
    return measured;
}

} // namespace quorlin
