#pragma once

#include "common/query.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quorlin {

// How much the history keeps: the addresses of one query, and the queries.
struct HistoryLimits
{
    int addressesPerQuery = 10000;
    int queries = 200;
};

// What earlier runs of each query listed, kept in an SQLite database (Qt SQL, QSQLITE driver), so
// a run can tell the results it lists for the first time. A history that cannot be opened or
// written never stops a search: it marks nothing and says why in Error(). Use it from one thread.
class ResultHistory final
{
public:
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

    // Notes an address this run listed, in order. In memory only.
    void Listed(const QString &address);

    // Writes what the run listed, also for a run that was stopped, in one transaction: an address
    // seen before keeps its first-seen time and gets a new last-seen time. Then only the
    // addressesPerQuery most recently seen addresses of the query stay (of one run, the later
    // listed), and only the `queries` most recently used queries. False when it could not be
    // written (see Error()) or no run was begun.
    bool EndRun();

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
    QString m_queryKey;
    QSet<QString> m_before; // what earlier runs of the query listed
    QStringList m_listed;   // what this run listed, in order; trimmed as it grows
    QString m_error;
    QString m_notice;
};

// <QStandardPaths::AppDataLocation>/history.sqlite
QString DefaultHistoryPath();

} // namespace quorlin
