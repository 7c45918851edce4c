/*
 * Runs a search history and the document reader's store on a thread of their own, behind a front
 * object that callers use from their thread. A request is counted as outstanding and queued to the
 * worker as an event, so requests run one at a time in the order made. The worker queues its
 * answer back to the front and then lowers the count, which is what Finish and the destructor wait
 * on. The mutex guards that count and the pointer to the front, which the destructor clears so
 * that a worker still busy has nobody to answer.
 */
#include "history/history_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <functional>

namespace quorlin {

// What the two threads share; the worker may outlive the front.
struct HistoryThread::Shared
{
    // Guards outstanding and front, and is the mutex that answered waits with.
    QMutex mutex;
    QWaitCondition answered;
    int outstanding = 0;            // requests made and not yet answered
    HistoryThread *front = nullptr; // none once the front is gone: answers go nowhere
};

// Lives on the history's thread and owns the history there, connection and all.
class HistoryThread::Worker final : public QObject
{
public:
    Worker(const QString &path, HistoryLimits limits, std::shared_ptr<Shared> shared)
        : m_history(path, limits)
        , m_reading(path)
        , m_shared(std::move(shared))
    {
    }

    ReadingStore &Reading() { return m_reading; }

    // Remembers the run and its query for the End that follows. A failed begin is answered too,
    // with ok false and no earlier addresses.
    void Begin(quint64 run, const QString &queryKey, bool reading)
    {
        m_run = run;
        m_queryKey = queryKey;
        HistoryAnswer answer;
        answer.run = run;
        answer.ok = m_history.BeginRun(queryKey);
        if (answer.ok)
            answer.earlier = m_history.EarlierAddresses();
        answer.error = m_history.Error();
        answer.notice = m_history.Notice();
        if (reading) {
            answer.sites = m_reading.Sites();
            answer.validators = m_reading.Validators();
        }
        Answer(&HistoryThread::begun, std::move(answer));
    }

    // An answer to a callback on the front's thread, unless its context is gone by then.
    template <typename Result>
    void Reply(QPointer<QObject> context, std::function<void(Result)> answer, Result result)
    {
        // Held while posting, not just while reading front: the destructor clears front under the
        // same mutex, so the front cannot go away between the check and the call.
        QMutexLocker lock(&m_shared->mutex);
        if (HistoryThread *front = m_shared->front) {
            QMetaObject::invokeMethod(
                front,
                [context, answer = std::move(answer), result = std::move(result)] {
                    // Checked here, on the front's thread when the event is delivered, since the
                    // context may be destroyed while the answer is queued.
                    if (context)
                        answer(result);
                },
                Qt::QueuedConnection);
        }
        // Counted down after the answer is queued, so a Finish woken by it finds the answer among
        // the front's posted events.
        Answered();
    }

    // A request that answers nothing is done.
    void Done()
    {
        QMutexLocker lock(&m_shared->mutex);
        Answered();
    }

    // Writes only for the run begun last. After Begin(1) and Begin(2), End(1) writes nothing and
    // answers with ok false and an empty error, while End(2) marks its results and writes them.
    void End(quint64 run, const QList<KeptResult> &listed)
    {
        HistoryAnswer answer;
        answer.run = run;
        if (run == m_run) {
            for (const KeptResult &result : listed)
                m_history.Listed(result.address, result.caption, result.site);
            answer.ok = m_history.WriteRun();
            answer.error = m_history.Error();
        }
        // Copied out because the answer is moved away on the next line.
        const bool written = answer.ok;
        Answer(&HistoryThread::ended, std::move(answer));
        if (written) {
            Changed(m_queryKey);
            PruneSoon(0);
        }
    }

    // Queues the signal without touching the count, so a request that calls this still needs its
    // own Reply, Answer or Done.
    void Changed(const QString &queryKey)
    {
        QMutexLocker lock(&m_shared->mutex);
        if (HistoryThread *front = m_shared->front) {
            QMetaObject::invokeMethod(
                front, [front, queryKey] { Q_EMIT front->keptChanged(queryKey); }, Qt::QueuedConnection);
        }
    }

    ResultHistory &History() { return m_history; }

private:
    // Takes the signal as a member pointer, so begun and ended share one path. As in Reply, the
    // answer is queued before the count goes down.
    void Answer(void (HistoryThread::*signal)(const HistoryAnswer &), HistoryAnswer answer)
    {
        QMutexLocker lock(&m_shared->mutex);
        if (HistoryThread *front = m_shared->front) {
            // Emitted on the front's thread.
            QMetaObject::invokeMethod(
                front, [front, signal, answer = std::move(answer)] { std::invoke(signal, front, answer); },
                Qt::QueuedConnection);
        }
        Answered();
    }

    // With the mutex held.
    void Answered()
    {
        if (--m_shared->outstanding == 0)
            m_shared->answered.wakeAll();
    }

    // Requests that come meanwhile go first: a timer fires after the events posted before it.
    void PruneSoon(int pauseMs)
    {
        // At most one pruning timer is pending: an End that comes while one is due adds no second
        // chain.
        if (m_pruneDue)
            return;
        m_pruneDue = true;
        QTimer::singleShot(pauseMs, this, [this] {
            m_pruneDue = false;
            QElapsedTimer took;
            took.start();
            // Chains the next step only while there is more to prune. A step of 40 ms is followed
            // by a pause of 40 ms, and one measured as 0 ms by a pause of 1 ms.
            if (m_history.PruneStep() == ResultHistory::Pruning::More)
                PruneSoon(int(std::max<qint64>(1, took.elapsed())));
        });
    }

    ResultHistory m_history;
    ReadingStore m_reading;
    const std::shared_ptr<Shared> m_shared;
    quint64 m_run = 0;  // the last run begun
    QString m_queryKey; // its query
    bool m_pruneDue = false;
};

HistoryThread::HistoryThread(QString databasePath, HistoryLimits limits, QObject *parent)
    : QObject(parent)
    , m_path(std::move(databasePath))
    , m_shared(std::make_shared<Shared>())
{
    // Needs no lock: the thread that will read it has not started.
    m_shared->front = this;
    // Without a parent: a thread that does not end in time outlives this object.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("history"));
    m_worker = new Worker(m_path, limits, m_shared);
    // The worker has no parent, as Qt does not move an object that has one. Its ReadingStore opens
    // its connection at the first request, so the connection belongs to the history's thread.
    m_worker->moveToThread(m_thread);
    // Qt carries out this deferred deletion as the thread ends, so the worker's stores are
    // destroyed on the thread that used their connections.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

HistoryThread::~HistoryThread()
{
    // One deadline covers both waits below, so the second gets only the time the first left over.
    // A history already found stuck is given no time.
    const QDeadlineTimer deadline(m_stuck ? 0 : ClosingWaitMs);
    WaitAnswered(deadline);
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->front = nullptr;
    }
    // After everything handed over: pruning left to do waits for the next program run.
    QThread *thread = m_thread;
    // Queued behind the requests already posted, so quitting does not overtake them. It captures
    // the thread and not this object, which may be gone when it runs.
    QMetaObject::invokeMethod(
        m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
    if (thread->wait(deadline)) {
        delete thread;
        return;
    }
    // Still waiting on the file: it ends by itself, and its thread object with it when there is
    // still an event loop here to delete it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

quint64 HistoryThread::BeginRun(const QString &queryKey, bool reading)
{
    // Numbers start at 1, so the worker's initial 0 matches no run. The caller has its number
    // before the worker has begun, and can match the answer by it.
    const quint64 run = ++m_lastRun;
    Post([run, queryKey, reading](Worker &worker) { worker.Begin(run, queryKey, reading); });
    return run;
}

void HistoryThread::LoadSites(QObject *context, std::function<void(QList<SiteStanding>)> answer)
{
    Post([context = QPointer<QObject>(context), answer = std::move(answer)](Worker &worker) {
        worker.Reply(context, answer, worker.Reading().Sites());
    });
}

void HistoryThread::SaveSites(const QList<SiteStanding> &sites)
{
    Post([sites](Worker &worker) {
        worker.Reading().SaveSites(sites);
        worker.Done();
    });
}

void HistoryThread::LoadRead(const QString &address, QObject *context,
                             std::function<void(std::optional<QByteArray>)> answer)
{
    Post([address, context = QPointer<QObject>(context), answer = std::move(answer)](Worker &worker) {
        worker.Reply(context, answer, worker.Reading().Read(address));
    });
}

void HistoryThread::KeepRead(const QString &address, const KeptValidators &validators, const QByteArray &read)
{
    Post([address, validators, read](Worker &worker) {
        worker.Reading().Keep(address, validators, read);
        worker.Done();
    });
}

void HistoryThread::EndRun(quint64 run, const QList<KeptResult> &listed)
{
    Post([run, listed](Worker &worker) { worker.End(run, listed); });
}

void HistoryThread::LoadKept(const QString &queryKey, QObject *context,
                             std::function<void(QList<KeptResult>, QString error)> answer)
{
    using Kept = std::pair<QList<KeptResult>, QString>;
    // Reply passes on a single value, so the list and the error travel as a pair and are taken
    // apart just before the callback.
    std::function<void(Kept)> unpack = [answer = std::move(answer)](Kept kept) {
        answer(std::move(kept.first), std::move(kept.second));
    };
    Post([queryKey, context = QPointer<QObject>(context), unpack = std::move(unpack)](Worker &worker) {
        QList<KeptResult> kept = worker.History().Kept(queryKey);
        // Read within the same request as Kept, before another request can change the error.
        worker.Reply(context, unpack, Kept{std::move(kept), worker.History().Error()});
    });
}

void HistoryThread::MarkRead(const QString &queryKey, const QStringList &addresses)
{
    Post([queryKey, addresses](Worker &worker) {
        // Queued before Done, so a Finish that this request wakes also delivers keptChanged.
        if (worker.History().MarkRead(queryKey, addresses))
            worker.Changed(queryKey);
        worker.Done();
    });
}

// Each request posted must end in exactly one Reply, Answer or Done: with none, waits run to their
// deadline; with two, the count no longer matches the requests.
void HistoryThread::Post(std::function<void(Worker &)> request)
{
    {
        QMutexLocker lock(&m_shared->mutex);
        // Raised before the request is queued, so the worker cannot count down first and a wait
        // that follows cannot miss the request.
        ++m_shared->outstanding;
    }
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, request = std::move(request)] { request(*worker); }, Qt::QueuedConnection);
}

bool HistoryThread::WaitAnswered(QDeadlineTimer deadline)
{
    QMutexLocker lock(&m_shared->mutex);
    // Checks the count again after each wake-up, as a condition variable may wake without cause.
    while (m_shared->outstanding > 0) {
        if (!m_shared->answered.wait(&m_shared->mutex, deadline))
            break;
    }
    return m_shared->outstanding == 0;
}

bool HistoryThread::Finish(QDeadlineTimer deadline)
{
    const bool answered = WaitAnswered(m_stuck ? QDeadlineTimer(0) : deadline);
    // Set afresh each time: a later Finish that finds nothing outstanding clears it, and waits are
    // full length again.
    m_stuck = !answered;
    // Delivers the queued answers now, without returning to the event loop. Limited to this
    // object's queued calls, so callbacks and slots run inside Finish, while other objects' events
    // stay queued.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return answered;
}

QString HistoryThread::NoAnswerError() const
{
    return QStringLiteral("The search history %1 did not answer within %2 seconds: the last search may not be "
                          "remembered.")
        .arg(m_path)
        .arg(ClosingWaitMs / 1000);
}

} // namespace quorlin
