#pragma once

#include "history/reading_store.h"
#include "history/result_history.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace quorlin {

// What the history gave for one request of a run.
struct HistoryAnswer
{
    quint64 run = 0;
    bool ok = false;       // begun: results can be marked; ended: what the run listed is written
    QSet<QString> earlier; // begun: what earlier runs of the query listed
    QString error;         // ResultHistory::Error() after the request
    QString notice;        // ResultHistory::Notice() after a begin
    // Begun with the document reader: where each site stands, and the validators of the reads kept.
    QList<SiteStanding> sites;
    QHash<QString, KeptValidators> validators;
};

// A ResultHistory on a thread of its own, with its own connection, so that a locked or large file
// never holds the thread that asks: requests return at once and are answered by signals, in the
// order they were made. Pruning goes on between requests, a step at a time, each step followed by
// a pause as long as the step took, so that other programs get the file at least half the time.
class HistoryThread final : public QObject
{
    Q_OBJECT

public:
    // Closing waits this long for the history: a statement waits for a lock up to the busy
    // timeout, then fails with its error.
    static constexpr int ClosingWaitMs = ResultHistory::BusyTimeoutMs + 2000;

    explicit HistoryThread(QString databasePath, HistoryLimits limits = {}, QObject *parent = nullptr);
    // Waits, at most ClosingWaitMs, for what was handed over to be written; a history that is still
    // busy then is left to end by itself, without this object.
    ~HistoryThread() override;

    HistoryThread(const HistoryThread &) = delete;
    HistoryThread &operator=(const HistoryThread &) = delete;

    const QString &Path() const { return m_path; }

    // Begins a run of the query (ResultHistory::BeginRun); begun() answers, with what the document
    // reader keeps when `reading`. The run's number.
    quint64 BeginRun(const QString &queryKey, bool reading = false);
    // Writes what the run listed, in order, after its begin (ResultHistory::WriteRun); ended()
    // answers, and keptChanged() follows when it was written.
    void EndRun(quint64 run, const QList<KeptResult> &listed);

    // What the runs of a query listed (ResultHistory::Kept), with the history's error when it
    // could not be read. The answer goes to its callback on this object's thread, unless `context`
    // is gone by then.
    void LoadKept(const QString &queryKey, QObject *context,
                  std::function<void(QList<KeptResult>, QString error)> answer);
    // Marks results of a query read (ResultHistory::MarkRead); keptChanged() follows.
    void MarkRead(const QString &queryKey, const QStringList &addresses = {});

    // What the document reader keeps (ReadingStore). An answer goes to its callback on this
    // object's thread, unless `context` is gone by then.
    void LoadSites(QObject *context, std::function<void(QList<SiteStanding>)> answer);
    void SaveSites(const QList<SiteStanding> &sites);
    void LoadRead(const QString &address, QObject *context, std::function<void(std::optional<QByteArray>)> answer);
    void KeepRead(const QString &address, const KeptValidators &validators, const QByteArray &read);

    // Waits until every request made so far is answered, or the deadline; the answers that came
    // are delivered before it returns. False when the history was still busy: it is stuck, and
    // later waits no longer wait.
    bool Finish(QDeadlineTimer deadline);

    // A sentence for the user after a Finish that gave up.
    QString NoAnswerError() const;

Q_SIGNALS:
    void begun(const quorlin::HistoryAnswer &answer);
    void ended(const quorlin::HistoryAnswer &answer);
    // What the history keeps of the query changed: a run was written or results were read.
    void keptChanged(const QString &queryKey);

private:
    struct Shared;
    class Worker;

    void Post(std::function<void(Worker &)> request);
    bool WaitAnswered(QDeadlineTimer deadline);

    const QString m_path;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    Worker *m_worker = nullptr;
    quint64 m_lastRun = 0;
    bool m_stuck = false;
};

} // namespace quorlin
