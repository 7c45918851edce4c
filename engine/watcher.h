#pragma once

#include "engine/listed_result.h"
#include "engine/search_controller.h"
#include "engine/search_request.h"
#include "watch/watch.h"
#include "watch/watch_schedule.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace quorlin {

class SettingsStore;

// What the watcher needs of the engine, and no more: the store its watches are kept in, a start for
// their runs on the site table as stored now, and word of runs ending. The session makes it.
class WatchEngine final : public QObject
{
    Q_OBJECT

public:
    using Starter = std::function<SearchController::Start(const SearchRequest &)>;
    WatchEngine(const SettingsStore &store, Starter start, std::function<bool()> runGoing, QObject *parent = nullptr);

    const SettingsStore &Store() const { return m_store; }
    SearchController::Start Start(const SearchRequest &request) { return m_start(request); }
    // A run is going, the user's or a watch's, or one that failed waits for Stop.
    bool RunGoing() const { return m_runGoing(); }

Q_SIGNALS:
    // A watch's run is over: the history has answered for what it listed.
    void recorded(const quorlin::RunOutcome &outcome);
    // A run ended, whoever's it was: a waiting watch may go.
    void freed();

private:
    const SettingsStore &m_store;
    Starter m_start;
    std::function<bool()> m_runGoing;
};

// Runs the watches kept in the store: on their schedule once started, and when asked to run them
// now. Their runs go through the engine like the user's, one at a time: a watch waits while another
// run is going. What a run left is kept on its watch in the store.
class Watcher final : public QObject
{
    Q_OBJECT

public:
    // The engine and the clock outlive the watcher.
    Watcher(WatchEngine &engine, const Clock &clock, QObject *parent = nullptr);
    ~Watcher() override;

    // From now on, due watches run by themselves.
    void StartSchedule();
    // Closing the program: nothing starts any more; a run going ends with the controller, and
    // idle() follows once it has.
    void Shutdown();
    // Looks at the schedule now rather than at the next due time: after the clock changed, or the
    // machine woke. Looking is also done at least once a minute.
    void CheckSchedule() { Look(); }
    bool IsScheduling() const { return m_scheduling; }

    // As last read from the store; every change below, and Reload, reads them again.
    const QList<Watch> &Watches() const { return m_watches; }
    const Watch *Find(const QString &name) const;
    // What another process, or a hand edit, changed.
    void Reload();

    // Each returns why it could not be done, or nothing when it was.
    QString Add(const Watch &watch);
    // The watch of that name is replaced; its run state goes when what it searches changes.
    QString Replace(const QString &name, const Watch &watch);
    QString Remove(const QString &name);

    // Holds every scheduled run; runs asked for by name still run.
    bool Paused() const { return m_paused; }
    QString SetPaused(bool paused);

    // Queued: each runs once, after any run going and those asked for before.
    void RunNow(const QString &name);
    void RunAllNow();
    // The watch whose run is going; empty when none is.
    const QString &Running() const { return m_running; }
    // Nothing running and nothing asked for.
    bool IsIdle() const { return m_running.isEmpty() && m_queue.isEmpty(); }
    // When the watch runs next by the schedule: invalid while paused.
    QDateTime NextRun(const Watch &watch) const;

Q_SIGNALS:
    void watchesChanged();
    void runStarted(const QString &name);
    // After its end is kept on the watch, which the signal carries as updated.
    void runEnded(const quorlin::Watch &watch, const quorlin::RunOutcome &outcome);
    // The last run asked for has ended and nothing more is queued.
    void idle();

private:
    void LookSoon();
    void Look();
    enum class Launch { Started, Waits, Refused };
    Launch StartRun(const Watch &watch);
    void RecordEnd(Watch watch, const RunOutcome &outcome);
    QString Change(const std::function<QString(QList<Watch> &)> &edit);

    WatchEngine &m_engine;
    const Clock &m_clock;
    QList<Watch> m_watches;
    QStringList m_queue;
    QString m_running;
    bool m_paused = false;
    bool m_scheduling = false;
    bool m_closed = false; // the program is closing
    bool m_lookPending = false;
    QTimer m_timer;
};

} // namespace quorlin
