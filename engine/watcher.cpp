#include "engine/watcher.h"

#include "engine/watch_notices.h"
#include "sentences/run_sentences.h"
#include "watch/watch_store.h"

namespace quorlin {

namespace {

// A sleep, or the clock set forward, is noticed within this.
constexpr std::chrono::milliseconds MostBetweenLooks{60'000};

// Two processes may save at once: the store refuses the later save rather than lose the other's.
constexpr int SaveAttempts = 5;

Watch::End EndOf(RunOutcome::End end)
{
    switch (end) {
    case RunOutcome::End::Done:
        return Watch::End::Done;
    case RunOutcome::End::Stopped:
        return Watch::End::Stopped;
    case RunOutcome::End::Failed:
        return Watch::End::Failed;
    }
    return Watch::End::Never;
}

bool SameSearch(const Watch &a, const Watch &b)
{
    return a.keywords == b.keywords && a.choice == b.choice && a.deepSite == b.deepSite;
}

} // namespace

WatchEngine::WatchEngine(const SettingsStore &store, Starter start, std::function<bool()> runGoing, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_start(std::move(start))
    , m_runGoing(std::move(runGoing))
{
}

Watcher::Watcher(WatchEngine &engine, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_clock(clock)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Watcher::Look);
    // A watch's run is over once the history holds what it listed: only then is its end kept and
    // said, and the next run starts.
    connect(&m_engine, &WatchEngine::recorded, this, [this](const RunOutcome &outcome) {
        if (m_running.isEmpty() || outcome.origin.watch != m_running)
            return LookSoon(); // another watcher's run
        Watch ran;
        if (const Watch *watch = Find(m_running))
            ran = *watch;
        ran.name = m_running;
        m_running.clear();
        RecordEnd(ran, outcome);
    });
    connect(&m_engine, &WatchEngine::freed, this, &Watcher::LookSoon);
    Reload();
}

Watcher::~Watcher() = default;

void Watcher::StartSchedule()
{
    if (m_closed)
        return;
    m_scheduling = true;
    LookSoon();
}

void Watcher::Shutdown()
{
    m_closed = true;
    m_scheduling = false;
    m_queue.clear();
    m_timer.stop();
    LookSoon();
}

const Watch *Watcher::Find(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const Watch &watch : m_watches)
        if (watch.name == wanted)
            return &watch;
    return nullptr;
}

void Watcher::Reload()
{
    const WatchStore store(m_engine.Store());
    try {
        m_watches = store.Load();
    } catch (const StoreError &) {
        // An unreadable store keeps the watches last read.
    }
    m_paused = store.Paused();
    Q_EMIT watchesChanged();
    LookSoon();
}

// Reads the watches as stored now, changes them and saves them; a save refused because another
// process saved in between is made again on what that one saved.
QString Watcher::Change(const std::function<QString(QList<Watch> &)> &edit)
{
    QString failure;
    for (int attempt = 0; attempt < SaveAttempts; ++attempt) {
        const WatchStore store(m_engine.Store());
        QList<Watch> watches;
        std::unique_ptr<SettingsStore::ChangeLock> lock;
        try {
            lock = m_engine.Store().LockChanges();
            watches = store.Load();
        } catch (const StoreError &error) {
            return QString::fromUtf8(error.what());
        }
        if (QString problem = edit(watches); !problem.isEmpty())
            return problem;
        try {
            store.Save(watches);
            Reload();
            return {};
        } catch (const StoreError &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    Reload();
    return failure;
}

namespace {

qsizetype IndexOf(const QList<Watch> &watches, const QString &name)
{
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < watches.size(); ++i)
        if (watches[i].name == wanted)
            return i;
    return -1;
}

} // namespace

QString Watcher::Add(const Watch &watch)
{
    if (QString problem = WatchProblem(watch); !problem.isEmpty())
        return problem;
    return Change([&](QList<Watch> &watches) {
        if (IndexOf(watches, watch.name) >= 0)
            return RunSentences::NameTaken(watch.name);
        Watch added = watch;
        added.name = watch.name.trimmed();
        added.lastEnd = Watch::End::Never;
        added.lastEnded = {};
        watches.append(added);
        return QString();
    });
}

QString Watcher::Replace(const QString &name, const Watch &watch)
{
    if (QString problem = WatchProblem(watch); !problem.isEmpty())
        return problem;
    return Change([&](QList<Watch> &watches) {
        const qsizetype old = IndexOf(watches, name);
        if (old < 0)
            return RunSentences::NoWatchNamed(name);
        const qsizetype same = IndexOf(watches, watch.name);
        if (same >= 0 && same != old)
            return RunSentences::NameTaken(watch.name);
        Watch &kept = watches[old];
        Watch changed = watch;
        changed.name = watch.name.trimmed();
        // What it found before belongs to the search as it was.
        const bool sameSearch = SameSearch(kept, changed);
        changed.lastEnded = sameSearch ? kept.lastEnded : QDateTime();
        changed.lastEnd = sameSearch ? kept.lastEnd : Watch::End::Never;
        changed.lastError = sameSearch ? kept.lastError : QString();
        changed.lastNew = sameSearch ? kept.lastNew : 0;
        changed.lastFound = sameSearch ? kept.lastFound : 0;
        kept = changed;
        return QString();
    });
}

QString Watcher::Remove(const QString &name)
{
    m_queue.removeAll(name.trimmed());
    return Change([&](QList<Watch> &watches) {
        const qsizetype old = IndexOf(watches, name);
        if (old < 0)
            return RunSentences::NoWatchNamed(name);
        watches.removeAt(old);
        return QString();
    });
}

QString Watcher::SetPaused(bool paused)
{
    try {
        WatchStore(m_engine.Store()).SetPaused(paused);
    } catch (const StoreError &error) {
        return QString::fromUtf8(error.what());
    }
    Reload();
    return {};
}

void Watcher::RunNow(const QString &name)
{
    const QString wanted = name.trimmed();
    if (m_closed || !Find(wanted) || m_queue.contains(wanted) || m_running == wanted)
        return;
    m_queue.append(wanted);
    LookSoon();
}

void Watcher::RunAllNow()
{
    for (const Watch &watch : std::as_const(m_watches))
        RunNow(watch.name);
    if (IsIdle())
        LookSoon(); // says idle once more, for whoever waits on it
}

QDateTime Watcher::NextRun(const Watch &watch) const
{
    if (m_paused)
        return {};
    const QDateTime now = m_clock.Now();
    return DueAt({watch.lastEnded, watch.interval}, now);
}

// Looks from the event loop: a run's end is reported before the next run starts.
void Watcher::LookSoon()
{
    if (m_lookPending)
        return;
    m_lookPending = true;
    QTimer::singleShot(0, this, [this] {
        m_lookPending = false;
        Look();
    });
}

void Watcher::Look()
{
    m_timer.stop();
    if (!m_running.isEmpty() || m_engine.RunGoing())
        return; // the run's end looks again
    while (!m_queue.isEmpty()) {
        const Watch *watch = Find(m_queue.constFirst());
        const Launch launch = watch ? StartRun(*watch) : Launch::Refused;
        if (launch == Launch::Waits)
            return;
        m_queue.removeFirst();
        if (launch == Launch::Started)
            return;
    }
    const QDateTime now = m_clock.Now();
    QList<WatchTiming> timings;
    for (const Watch &watch : std::as_const(m_watches))
        timings.append({watch.lastEnded, watch.interval});
    // A watch that cannot start keeps that as its run, and is not due again for an interval.
    while (m_scheduling) {
        const auto due = NextDue(timings, now, m_paused, false);
        if (!due)
            break;
        const Launch launch = StartRun(m_watches[*due]);
        if (launch != Launch::Refused)
            return;
        timings[*due].lastEnded = now;
    }
    Q_EMIT idle();
    if (m_scheduling)
        m_timer.start(TimeToNextLook(m_paused ? QList<WatchTiming>() : timings, now, MostBetweenLooks));
}

Watcher::Launch Watcher::StartRun(const Watch &watch)
{
    const RunOrigin origin{watch.name};
    const SearchController::Start start =
        m_engine.Start(watch.IsDeep() ? SearchRequest::Deep(watch.keywords, watch.choice, watch.deepSite, origin)
                                      : SearchRequest::Quick(watch.keywords, watch.choice, origin));
    switch (start) {
    case SearchController::Start::Started:
        m_running = watch.name;
        Q_EMIT runStarted(watch.name);
        return Launch::Started;
    case SearchController::Start::RunGoing:
    case SearchController::Start::Closing:
        return Launch::Waits;
    case SearchController::Start::NoKeyword:
    case SearchController::Start::NoSite:
        break;
    }
    RunOutcome refused;
    refused.end = RunOutcome::End::Failed;
    refused.error = SearchController::Explain(start);
    refused.origin = origin;
    RecordEnd(watch, refused);
    return Launch::Refused;
}

void Watcher::RecordEnd(Watch watch, const RunOutcome &outcome)
{
    watch.lastEnded = m_clock.Now();
    watch.lastEnd = EndOf(outcome.end);
    watch.lastError = outcome.error;
    // A search goes on past a page that does not load; a watch whose every site failed to load
    // (the network down) found nothing, and says so.
    if (outcome.end == RunOutcome::End::Done && !outcome.unloadedSites.isEmpty()) {
        watch.lastError = UnloadedSitesText(outcome);
        if (NoSiteLoaded(outcome))
            watch.lastEnd = Watch::End::Failed;
    }
    // A run the history could not keep will list its results as new again.
    if (outcome.end != RunOutcome::End::Failed && !outcome.written && !outcome.historyError.isEmpty())
        watch.lastError = watch.lastError.isEmpty() ? outcome.historyError
                                                    : watch.lastError + QLatin1Char(' ') + outcome.historyError;
    watch.lastNew = outcome.newResults;
    watch.lastFound = int(outcome.results.size());
    // Only a run that read its sites counts: a stopped or refused one says nothing of them.
    if (outcome.end == RunOutcome::End::Done) {
        QMap<QString, int> failing;
        for (const SiteFailure &failed : outcome.unloadedSites)
            failing.insert(failed.site, watch.failingSites.value(failed.site) + 1);
        watch.failingSites = failing;
    }
    // Kept here too, so that a store that refuses it does not make the watch run again at once.
    for (Watch &kept : m_watches)
        if (kept.name == watch.name)
            kept = watch;
    for (int attempt = 0; attempt < SaveAttempts; ++attempt) {
        try {
            WatchStore(m_engine.Store()).SaveRun(watch);
            break;
        } catch (const StoreError &) {
        }
    }
    Q_EMIT watchesChanged();
    Q_EMIT runEnded(watch, outcome);
    LookSoon();
}

} // namespace quorlin
