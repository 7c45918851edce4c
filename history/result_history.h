#pragma once

#include "common/query.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorlin {

// A result as the history keeps it: what a run listed, when the query first and last listed it,
// and whether the user has read it.
struct KeptResult
{
    QString address;
    QString caption;
    QString site;         // the site row, or the deep-searched site, it came from
    qint64 firstSeen = 0; // milliseconds since 1970, UTC
    qint64 lastSeen = 0;
    bool read = false;

    friend bool operator==(const KeptResult &, const KeptResult &) = default;
};

// How much the history keeps: the addresses of one query, and the queries.
struct HistoryLimits
{
    int addressesPerQuery = 10000;
    int queries = 200;
};

// What earlier runs of each query listed, kept in an SQLite database (Qt SQL, QSQLITE driver), so
// a run can tell the results it lists for the first time. A history that cannot be opened or
// written never stops a search: it marks nothing and says why in Error(). Use it from one thread:
// the thread it is first used on (HistoryThread gives it one of its own).
class ResultHistory final
{
public:
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int BusyTimeoutMs = 5000;
    // The most addresses one pruning step deletes, in one transaction.
    static constexpr int PruneStepRows = 2000;

    explicit ResultHistory(QString databasePath, HistoryLimits limits = {});
    ~ResultHistory();

    ResultHistory(const ResultHistory &) = delete;
    ResultHistory &operator=(const ResultHistory &) = delete;

    // The key of a query: its keywords trimmed, blanks collapsed, case folded, and the AND/OR
    // choice in force. "Apple  pie" OR and "apple pie" OR share a key; AND and OR do not.
    static QString QueryKey(const SearchQuery &query);

    // Starts a run of a query: loads what earlier runs of it listed (the most recently seen, at
    // most addressesPerQuery of them) and counts it as a use of the query. Opens the database on
    // first use, and again after a failure. A run begun before and not ended is dropped unwritten.
    // False when the history is unavailable (see Error()).
    bool BeginRun(const QString &queryKey);

    // Whether the run's query never listed this address before this run; addresses are compared
    // exactly. Answers for the last run begun until the next one; false while unavailable.
    bool IsNew(const QString &address) const;

    // Notes an address this run listed, in order, with its caption and site. In memory only.
    void Listed(const QString &address, const QString &caption = {}, const QString &site = {});

    // What earlier runs of the query listed, as BeginRun loaded it; empty while unavailable.
    const QSet<QString> &EarlierAddresses() const { return m_before; }

    // Writes what the run listed, also for a run that was stopped, in one transaction: an address
    // seen before keeps its first-seen time and gets a new last-seen time. Only the `queries` most
    // recently used queries stay; the addressesPerQuery most recently seen addresses of the query
    // are the ones that count (of one run, the later listed). What the bounds no longer keep is
    // deleted by PruneStep. False when it could not be written (see Error()) or no run was begun.
    bool WriteRun();

    enum class Pruning { Done, More, Failed };
    // Deletes at most PruneStepRows addresses that the bounds no longer keep, in a transaction of
    // its own, so that no transaction holds the file for long: those of the queries written since
    // beyond their bound (the least recently seen first), then those of forgotten queries. More
    // when there may be more; a step that fails is tried again after the next write.
    Pruning PruneStep();

    // WriteRun, then PruneStep until all is pruned. The result of WriteRun.
    bool EndRun();

    // What the runs of a query listed, the most recently first seen first, at most `limit`; empty
    // when the query has none or the history is unavailable (see Error()). Not a use of the query.
    QList<KeptResult> Kept(const QString &queryKey, int limit = 10000);

    // Marks the query's results at these addresses read, or all of them when none are named. False
    // when it could not be written (see Error()).
    bool MarkRead(const QString &queryKey, const QStringList &addresses = {});

    bool Available() const { return m_available; }

    // One sentence for the user when the history cannot be opened or written, naming the file and
    // the cause; empty when all is well.
    QString Error() const { return m_error; }

    // Set by the BeginRun that found a damaged file and moved it aside; empty otherwise.
    QString Notice() const { return m_notice; }

private:
    enum class Opened { Yes, Damaged, Failed };

    bool Open();
    Opened TryOpen(QString &cause);
    void Close();
    // The name the damaged file now has; empty when it could not be moved (cause says why).
    QString MoveAside(QString &cause) const;
    void Fail(const QString &what, const QString &cause);

    const QString m_path;
    const HistoryLimits m_limits;
    const QString m_connection;
    bool m_connectionAdded = false;
    bool m_open = false;
    bool m_available = false;
    bool m_running = false;
    bool m_forgottenMayRemain = true; // addresses of forgotten queries may be left to delete
    QList<qint64> m_toCut;            // queries written since, which may hold more than their bound
    QString m_queryKey;
    QSet<QString> m_before;     // what earlier runs of the query listed
    QList<KeptResult> m_listed; // what this run listed, in order; trimmed as it grows
    QString m_error;
    QString m_notice;
};

// <QStandardPaths::AppDataLocation>/history.sqlite
QString DefaultHistoryPath();

} // namespace quorlin
