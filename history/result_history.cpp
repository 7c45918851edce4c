/*
 * Keeps, in an SQLite file, the addresses each search listed, so that a later run of the same
 * search can tell which results are new. BeginRun opens the file if needed, records a use of the
 * query and loads the addresses seen before; IsNew answers from that set while Listed collects the
 * run in memory. WriteRun stores the collected run in one transaction, and PruneStep then deletes
 * old rows in bounded steps; EndRun does both. Kept and MarkRead work on stored rows without a
 * run. A file found damaged while opening is moved aside and replaced; other failures turn marking
 * off through Fail.
 */
#include "history/result_history.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <limits>

namespace quorlin {

namespace {

// Result codes of SQLite, as the QSQLITE driver reports them.
constexpr int SqliteError = 1;
constexpr int SqlitePerm = 3;
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteIoError = 10;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADatabase = 26;

// Said in the user's language: not made before the translations are installed.
QString Opening()
{
    return QCoreApplication::translate("ResultHistory", "could not be opened");
}

QString Reading()
{
    return QCoreApplication::translate("ResultHistory", "could not be read");
}

QString Writing()
{
    return QCoreApplication::translate("ResultHistory", "could not be written");
}

// The primary code: extended codes carry it in their low byte.
int SqliteCode(const QSqlError &error)
{
    // A native code that is not a number gives 0, which matches no constant above, so callers fall
    // back to the driver's own text. The extended code 522, for example, is 0x20a, and its low
    // byte is 10, the I/O error.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : 0;
}

// Decides whether Open may move the file aside and start a new one. Only these two codes count: a
// lock, a full disk or an I/O error says nothing against the content, so the file stays where it
// is.
bool IsDamage(const QSqlError &error)
{
    const int code = SqliteCode(error);
    return code == SqliteCorrupt || code == SqliteNotADatabase;
}

// What in the file system keeps the file from being opened or written, as SQLite seldom says.
QString FileCause(const QString &path, const QSqlError &error)
{
    // The order of the checks matters: a missing folder is not writable either, so it has to be
    // told apart before the test for a read-only folder.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir())
        return QCoreApplication::translate("ResultHistory", "it is a folder, not a file");
    if (!folder.isDir())
        return QCoreApplication::translate("ResultHistory", "its folder does not exist");
    if (file.exists() && !file.isWritable())
        return QCoreApplication::translate("ResultHistory", "the file is read-only");
    // SQLite creates its journal beside the database, so a folder that cannot be written blocks
    // changes even when the file itself can be written.
    if (!folder.isWritable())
        return QCoreApplication::translate("ResultHistory", "its folder is read-only");
    return error.databaseText();
}

// Turns an error into the words shown in brackets in the user's message. The result is not empty:
// the driver's text, then the whole error text, then "unknown error" stand in for a missing cause.
QString CauseOf(const QSqlError &error, const QString &path)
{
    QString cause;
    switch (SqliteCode(error)) {
    case SqliteFull:
        return QCoreApplication::translate("ResultHistory", "disk full");
    case SqliteIoError:
        return QCoreApplication::translate("ResultHistory", "disk I/O error");
    case SqliteBusy:
    case SqliteLocked:
        return QCoreApplication::translate("ResultHistory", "another program is using it");
    case SqliteCorrupt:
        return QCoreApplication::translate("ResultHistory", "it is damaged");
    case SqliteNotADatabase:
        return QCoreApplication::translate("ResultHistory", "it is not a database");
    // These codes only say that access was refused; the file system tells more about why.
    case SqlitePerm:
    case SqliteReadOnly:
    case SqliteCantOpen:
        cause = FileCause(path, error);
        break;
    default:
        cause = error.databaseText();
    }
    if (cause.isEmpty())
        cause = error.text().trimmed();
    return cause.isEmpty() ? QCoreApplication::translate("ResultHistory", "unknown error") : cause;
}

// Writes to error only on failure, so in a chain joined with && it holds the one failure that
// stopped the chain.
bool Run(QSqlQuery &query, const QString &sql, QSqlError &error)
{
    if (query.exec(sql))
        return true;
    error = query.lastError();
    return false;
}

// For a statement already prepared and bound; it can be run again with new values, as the loops
// below do.
bool Run(QSqlQuery &query, QSqlError &error)
{
    if (query.exec())
        return true;
    error = query.lastError();
    return false;
}

bool Prepare(QSqlQuery &query, const QString &sql, QSqlError &error)
{
    if (query.prepare(sql))
        return true;
    error = query.lastError();
    return false;
}

// A write transaction, begun at once so that a locked or read-only file fails before anything is
// done; rolled back unless committed.
class WriteTransaction final
{
public:
    // Only stores the connection. Nothing is begun before Begin succeeds, so an object dropped
    // earlier has nothing to roll back.
    explicit WriteTransaction(const QSqlDatabase &db)
        : m_db(db)
    {
    }

    ~WriteTransaction()
    {
        // Covers each early return between Begin and Commit, so callers need no clean-up of their
        // own. A failed rollback is not reported: the error that led here is the one worth
        // showing.
        if (m_begun) {
            QSqlQuery rollback(m_db);
            rollback.exec(QStringLiteral("ROLLBACK"));
        }
    }

    // Two copies would both try to end the same transaction.
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    bool Begin(QSqlError &error)
    {
        // When another connection holds the write lock, this waits for at most the busy timeout
        // set in TryOpen, then fails with m_begun still false.
        QSqlQuery begin(m_db);
        m_begun = Run(begin, QStringLiteral("BEGIN IMMEDIATE"), error);
        return m_begun;
    }

    bool Commit(QSqlError &error)
    {
        QSqlQuery commit(m_db);
        if (!Run(commit, QStringLiteral("COMMIT"), error))
            return false; // the destructor rolls back what a failed commit may have left
        m_begun = false;
        return true;
    }

private:
    // A QSqlDatabase is a handle on the shared connection, so it must be gone before the
    // connection is removed.
    QSqlDatabase m_db;
    bool m_begun = false;
};

// Run in this order at each opening; IF NOT EXISTS leaves existing tables and indexes alone.
// WITHOUT ROWID stores the rows in primary key order, which keeps one query's addresses together,
// as DeleteForgotten relies on to step from id to id. The index by sight serves the newest-first
// order of LoadListed and CutQuery. SQLite applies the cascade only where foreign keys are
// switched on, which TryOpen does not do, so pruning does not count on it.
const QStringList Schema{
    QStringLiteral("CREATE TABLE IF NOT EXISTS queries ("
                   "id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, last_used INTEGER NOT NULL)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS queries_by_use ON queries (last_used)"),
    // seen_order: the position in the listing of the run that saw the address last, which orders
    // the addresses of one run. Histories of earlier versions lack the caption, site and read
    // columns: AddResultColumns adds them, their addresses counted as read.
    QStringLiteral("CREATE TABLE IF NOT EXISTS listed ("
                   "query_id INTEGER NOT NULL REFERENCES queries (id) ON DELETE CASCADE, address TEXT NOT NULL, "
                   "first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, seen_order INTEGER NOT NULL, "
                   "caption TEXT NOT NULL DEFAULT '', site TEXT NOT NULL DEFAULT '', read INTEGER NOT NULL DEFAULT 1, "
                   "PRIMARY KEY (query_id, address)) WITHOUT ROWID"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS listed_by_sight ON listed (query_id, last_seen, seen_order)"),
};

// Every column used: a database of the same name made by something else fails here.
const QStringList SchemaCheck{
    QStringLiteral("SELECT id, key, last_used FROM queries LIMIT 0"),
    QStringLiteral(
        "SELECT query_id, address, first_seen, last_seen, seen_order, caption, site, read FROM listed LIMIT 0"),
};

// The columns that came after the first version of the table, as they are added to an older one.
const QList<std::pair<QString, QString>> AddedColumns{
    {QStringLiteral("caption"), QStringLiteral("caption TEXT NOT NULL DEFAULT ''")},
    {QStringLiteral("site"), QStringLiteral("site TEXT NOT NULL DEFAULT ''")},
    {QStringLiteral("read"), QStringLiteral("read INTEGER NOT NULL DEFAULT 1")},
};

// Compares the columns the table has with AddedColumns and adds those it lacks. A table just made
// by Schema has them all, so nothing is altered, and running this at each opening is harmless.
bool AddResultColumns(const QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery info(db);
    if (!Run(info, QStringLiteral("PRAGMA table_info(listed)"), error))
        return false;
    QSet<QString> columns;
    // The second field of each table_info row is the column's name.
    while (info.next())
        columns.insert(info.value(1).toString());
    // Ends the read of the table's layout before the layout is changed.
    info.finish();
    for (const auto &[name, definition] : AddedColumns) {
        if (columns.contains(name))
            continue;
        // A column definition cannot be a bound value, so it is joined to the text; it comes from
        // the constants above. SQLite accepts a new NOT NULL column only with a default that is
        // not null, which each definition has.
        QSqlQuery add(db);
        if (!Run(add, QStringLiteral("ALTER TABLE listed ADD COLUMN ") + definition, error))
            return false;
    }
    return true;
}

// The id of a query already kept, 0 when there is none, -1 on failure.
qint64 QueryId(const QSqlDatabase &db, const QString &key, QSqlError &error)
{
    QSqlQuery id(db);
    if (!Prepare(id, QStringLiteral("SELECT id FROM queries WHERE key = ?"), error))
        return -1;
    id.bindValue(0, key);
    if (!Run(id, error))
        return -1;
    // 0 is free to mean "none" because TouchQuery gives out ids from 1 upwards.
    return id.next() ? id.value(0).toLongLong() : 0;
}

// Records a use of the query now, inside a write transaction; the query's id, or -1. The time, in
// milliseconds since 1970, is later than every use recorded before, a clock set back included, so
// uses and sightings keep their order even within one millisecond.
qint64 TouchQuery(const QSqlDatabase &db, const QString &key, qint64 &time, QSqlError &error)
{
    QSqlQuery latest(db);
    if (!Run(latest, QStringLiteral("SELECT MAX(last_used) FROM queries"), error))
        return -1;
    time = QDateTime::currentMSecsSinceEpoch();
    // MAX over an empty table still returns one row, holding null, hence the second test. With a
    // clock at 1000 and a latest use at 1500, the time becomes 1501; with a clock at 2000 it stays
    // 2000.
    if (latest.next() && !latest.isNull(0))
        time = std::max(time, latest.value(0).toLongLong() + 1);
    latest.finish();

    // A new query takes an id that no address left to prune still carries: it must not inherit
    // what a forgotten query listed.
    QSqlQuery touch(db);
    // If the highest kept query is 7 but addresses of a forgotten query 9 remain, a new query gets
    // id 10. For a key already kept, the conflict clause changes only last_used, and the row keeps
    // its old id.
    if (!Prepare(touch,
                 QStringLiteral("INSERT INTO queries (id, key, last_used) VALUES ("
                                "MAX(IFNULL((SELECT MAX(id) FROM queries), 0), "
                                "IFNULL((SELECT MAX(query_id) FROM listed), 0)) + 1, ?, ?) "
                                "ON CONFLICT (key) DO UPDATE SET last_used = excluded.last_used"),
                 error))
        return -1;
    touch.bindValue(0, key);
    touch.bindValue(1, time);
    if (!Run(touch, error))
        return -1;

    // Read back by key, because the id computed in the statement is not the row's own when the key
    // existed before.
    const qint64 id = QueryId(db, key, error);
    return id == 0 ? -1 : id; // just written: none is a failure
}

// Adds the query's most recently seen addresses, at most limit of them, to the set. On failure the
// set may be partly filled, and BeginRun clears it.
bool LoadListed(const QSqlDatabase &db, qint64 queryId, int limit, QSet<QString> &addresses, QSqlError &error)
{
    QSqlQuery load(db);
    // The rows are read once from first to last, so the driver need not cache them.
    load.setForwardOnly(true);
    if (!Prepare(load,
                 QStringLiteral("SELECT address FROM listed WHERE query_id = ? "
                                "ORDER BY last_seen DESC, seen_order DESC LIMIT ?"),
                 error))
        return false;
    load.bindValue(0, queryId);
    load.bindValue(1, limit);
    if (!Run(load, error))
        return false;
    while (load.next())
        addresses.insert(load.value(0).toString());
    // next() returns false both at the end and on an error; without this check a broken read would
    // pass for a short history, and known addresses would be marked as new.
    if (load.lastError().isValid()) {
        error = load.lastError();
        return false;
    }
    return true;
}

// A new address is unread; one listed before keeps its first sighting and read state and takes
// the caption and site it has now.
bool WriteListed(const QSqlDatabase &db, qint64 queryId, qint64 time, const QList<KeptResult> &listed, QSqlError &error)
{
    // A null QString is bound as SQL NULL, which the NOT NULL columns would refuse; IFNULL turns
    // it into an empty text. The update part leaves out first_seen and read, which is how a known
    // address keeps them.
    QSqlQuery upsert(db);
    if (!Prepare(upsert,
                 QStringLiteral("INSERT INTO listed (query_id, address, first_seen, last_seen, seen_order, caption, "
                                "site, read) VALUES (?, ?, ?, ?, ?, IFNULL(?, ''), IFNULL(?, ''), 0) "
                                "ON CONFLICT (query_id, address) "
                                "DO UPDATE SET last_seen = excluded.last_seen, seen_order = excluded.seen_order, "
                                "caption = excluded.caption, site = excluded.site"),
                 error))
        return false;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        upsert.bindValue(0, queryId);
        upsert.bindValue(1, listed[i].address);
        upsert.bindValue(2, time);
        upsert.bindValue(3, time);
        // All rows of a run share one time, so the position in the list is what tells earlier from
        // later within it. CutQuery needs this to pick a definite row as its limit.
        upsert.bindValue(4, qint64(i));
        upsert.bindValue(5, listed[i].caption);
        upsert.bindValue(6, listed[i].site);
        if (!Run(upsert, error))
            return false;
    }
    return true;
}

// Forgets the queries beyond the most recently used; their addresses are left to PruneStep. The
// number forgotten, or -1.
int ForgetUnusedQueries(const QSqlDatabase &db, int keep, QSqlError &error)
{
    // SQLite takes OFFSET only after LIMIT, and a limit of -1 means no limit. With keep at 2 and
    // uses at 50, 40 and 30, the offset skips the first two and the query used at 30 is deleted.
    QSqlQuery forget(db);
    if (!Prepare(forget,
                 QStringLiteral("DELETE FROM queries WHERE id IN "
                                "(SELECT id FROM queries ORDER BY last_used DESC, id DESC LIMIT -1 OFFSET ?)"),
                 error))
        return -1;
    forget.bindValue(0, keep);
    if (!Run(forget, error))
        return -1;
    return forget.numRowsAffected();
}

// Deletes at most `budget` of the query's addresses beyond its `keep` most recently seen, the
// least recently seen first. The number deleted, or -1.
int CutQuery(const QSqlDatabase &db, qint64 queryId, int keep, int budget, QSqlError &error)
{
    // Finds the newest row that is over the bound, then deletes from the oldest up to it. With
    // keep at 3 and sightings at 50, 40, 30, 20 and 10, the row at offset 3 is 20; a budget of 1
    // deletes only 10, and a later call finds 20 again and deletes it.
    QSqlQuery cutoff(db);
    if (!Prepare(cutoff,
                 QStringLiteral("SELECT last_seen, seen_order FROM listed WHERE query_id = ? "
                                "ORDER BY last_seen DESC, seen_order DESC LIMIT 1 OFFSET ?"),
                 error))
        return -1;
    cutoff.bindValue(0, queryId);
    cutoff.bindValue(1, keep);
    if (!Run(cutoff, error))
        return -1;
    // No row at that offset means the query has at most keep addresses.
    if (!cutoff.next())
        return 0;
    const QVariant lastSeen = cutoff.value(0);
    const QVariant seenOrder = cutoff.value(1);
    cutoff.finish();

    QSqlQuery cut(db);
    // The pair is compared as a whole: last_seen first, and seen_order only where the times are
    // equal. So a run that straddles the bound loses its first listed addresses and keeps its
    // last.
    if (!Prepare(cut,
                 QStringLiteral("DELETE FROM listed WHERE query_id = ? AND address IN ("
                                "SELECT address FROM listed WHERE query_id = ? AND (last_seen, seen_order) <= (?, ?) "
                                "ORDER BY last_seen, seen_order LIMIT ?)"),
                 error))
        return -1;
    cut.bindValue(0, queryId);
    cut.bindValue(1, queryId);
    cut.bindValue(2, lastSeen);
    cut.bindValue(3, seenOrder);
    cut.bindValue(4, budget);
    if (!Run(cut, error))
        return -1;
    return cut.numRowsAffected();
}

// Deletes at most `budget` addresses of queries that are no longer kept. The number deleted, or
// -1. The ids are visited one by one through the primary key, so that the query's own addresses
// are never scanned.
int DeleteForgotten(const QSqlDatabase &db, int budget, QSqlError &error)
{
    // Prepared once and run again for each id. With a budget of 100 and forgotten queries holding
    // 70 and 50 addresses, it deletes 70 and then 30 and returns 100; the other 20 wait for the
    // next call, which starts again from the lowest id.
    QSqlQuery next(db);
    QSqlQuery kept(db);
    QSqlQuery remove(db);
    if (!Prepare(next, QStringLiteral("SELECT MIN(query_id) FROM listed WHERE query_id > ?"), error)
        || !Prepare(kept, QStringLiteral("SELECT 1 FROM queries WHERE id = ?"), error)
        || !Prepare(remove,
                    QStringLiteral("DELETE FROM listed WHERE query_id = ? AND address IN "
                                   "(SELECT address FROM listed WHERE query_id = ? LIMIT ?)"),
                    error))
        return -1;
    int deleted = 0;
    // Below the ids in use, so the first search finds the lowest one.
    qint64 after = std::numeric_limits<qint64>::min();
    while (deleted < budget) {
        next.bindValue(0, after);
        if (!Run(next, error))
            return -1;
        // MIN over no rows gives one row with null: no higher id is left.
        if (!next.next() || next.isNull(0))
            break;
        const qint64 queryId = next.value(0).toLongLong();
        next.finish();
        // Moved on before the test for a kept query, since otherwise the continue below would find
        // the same id for ever.
        after = queryId;
        kept.bindValue(0, queryId);
        if (!Run(kept, error))
            return -1;
        const bool isKept = kept.next();
        kept.finish();
        if (isKept)
            continue;
        remove.bindValue(0, queryId);
        remove.bindValue(1, queryId);
        remove.bindValue(2, budget - deleted);
        if (!Run(remove, error))
            return -1;
        deleted += remove.numRowsAffected();
    }
    return deleted;
}

// The distinct addresses last listed, at most `bound` of them, each where it was last listed.
void KeepLatest(QList<KeptResult> &listed, qsizetype bound)
{
    // Walks from the back, so the last listing of a repeated address wins. A, B, A, C with a bound
    // of 2 gives C and A, turned round to A, C. A bound of 0 empties the list.
    QSet<QString> kept;
    kept.reserve(std::min(bound, listed.size()));
    QList<KeptResult> latest;
    for (auto it = listed.crbegin(); it != listed.crend() && latest.size() < bound; ++it) {
        const qsizetype before = kept.size();
        // The set grows only when the address was not in it yet; comparing sizes saves a second
        // lookup.
        kept.insert(it->address);
        if (kept.size() != before)
            latest.append(*it);
    }
    // Back into listing order, which WriteListed stores as seen_order.
    std::reverse(latest.begin(), latest.end());
    listed = std::move(latest);
}

// Qt keeps connections by name for the whole process, and adding a name twice replaces the first
// connection. The counter gives each history its own.
QString NewConnectionName()
{
    static std::atomic<quint64> count{0};
    return QStringLiteral("quorlin-history-%1").arg(++count);
}

} // namespace

// Touches no file: the first call that needs the database opens it. Negative limits become 0,
// which matters because SQLite reads a negative LIMIT as no limit.
ResultHistory::ResultHistory(QString databasePath, HistoryLimits limits)
    : m_path(std::move(databasePath))
    , m_limits{std::max(limits.addressesPerQuery, 0), std::max(limits.queries, 0)}
    , m_connection(NewConnectionName())
{
}

ResultHistory::~ResultHistory()
{
    if (!m_connectionAdded)
        return;
    {
        // The handle lives in its own block so that it is gone when removeDatabase runs; Qt warns
        // about a connection still in use otherwise. The false fetches the connection without
        // opening it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// The key under which a search's results are stored. Letter case and spacing in the keywords do
// not count: "Foo" and "Bar  Baz" become "foo, bar baz" after the combinator's name. Any change
// here would cut stored queries off from their results.
QString ResultHistory::QueryKey(const SearchQuery &query)
{
    // Stored keys spell the keywords as the search field did, "first, second": histories kept by
    // earlier versions go on marking their results.
    const QString keywords =
        query.keyword2.isEmpty() ? query.keyword1 : query.keyword1 + QStringLiteral(", ") + query.keyword2;
    return CombinatorName(query.combinator) + QLatin1Char(' ') + keywords.simplified().toCaseFolded();
}

// With m_available false, IsNew answers false for each address, so a broken history marks nothing
// rather than everything. It does not close the database; callers that want that call Close as
// well.
void ResultHistory::Fail(const QString &what, const QString &cause)
{
    m_available = false;
    m_error = QCoreApplication::translate("ResultHistory", "The search history %1 %2 (%3): new results are not marked.")
                  .arg(m_path, what, cause);
}

// The connection stays registered under its name, so a later Open can use it again with the
// settings TryOpen makes. Harmless when nothing is open.
void ResultHistory::Close()
{
    if (m_connectionAdded) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    m_open = false;
}

// One attempt to open, check and bring the file up to date. Damaged tells Open that moving the
// file aside may help; Failed means the file has to stay. In both cases cause says why.
ResultHistory::Opened ResultHistory::TryOpen(QString &cause)
{
    const QFileInfo file(m_path);
    if (!QDir().mkpath(file.absolutePath())) {
        cause = QCoreApplication::translate("ResultHistory", "its folder could not be made");
        return Opened::Failed;
    }
    if (file.isDir()) {
        cause = QCoreApplication::translate("ResultHistory", "it is a folder, not a file");
        return Opened::Failed;
    }

    // Fetched without opening, since the file name and the timeout take effect only when set
    // before open().
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    QSqlError error;
    const auto failed = [&] {
        cause = CauseOf(error, m_path);
        return IsDamage(error) ? Opened::Damaged : Opened::Failed;
    };
    if (!db.open()) {
        error = db.lastError();
        return failed();
    }

    // SQLite reads little of a file on opening it, so a file that is no database may come to light
    // only at this first statement. A sound database answers with the single row "ok"; other rows
    // describe damage.
    QSqlQuery check(db);
    if (!Run(check, QStringLiteral("PRAGMA quick_check"), error))
        return failed();
    if (!check.next() || check.value(0).toString() != QLatin1String("ok")) {
        cause = QCoreApplication::translate("ResultHistory", "it is damaged");
        return Opened::Damaged;
    }
    check.finish();

    // Tables, added columns and checks stand or fall together: when a check fails on a database of
    // some other kind, the tables just made in it are rolled back.
    WriteTransaction transaction(db);
    if (!transaction.Begin(error))
        return failed();
    // A plain SQL error here, such as a missing column, means the tables have another shape, and
    // the file is treated as damaged so that it gets moved aside. Other codes, such as a lock or a
    // full disk, keep their usual meaning.
    const auto notAHistory = [&] {
        if (SqliteCode(error) != SqliteError)
            return failed();
        cause = QCoreApplication::translate("ResultHistory", "it is not a search history");
        return Opened::Damaged;
    };
    for (const QString &statement : Schema) {
        QSqlQuery schema(db);
        if (!Run(schema, statement, error))
            return notAHistory();
    }
    if (!AddResultColumns(db, error))
        return notAHistory();
    for (const QString &statement : SchemaCheck) {
        QSqlQuery check(db);
        if (!Run(check, statement, error))
            return notAHistory();
    }
    if (!transaction.Commit(error))
        return failed();
    return Opened::Yes;
}

// Renames the database and returns its new path, or an empty string with the cause set. The caller
// must have closed the connection, as some systems refuse to rename an open file.
QString ResultHistory::MoveAside(QString &cause) const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_path + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    // Files set aside within the same second get -2, -3 and so on. A link to a missing target does
    // not count as existing, so links are tested for separately.
    for (int n = 2; QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    QFile file(m_path);
    if (!file.rename(aside)) {
        const QFileInfo folder(QFileInfo(m_path).absolutePath());
        cause = folder.isWritable() ? file.errorString()
                                    : QCoreApplication::translate("ResultHistory", "its folder is read-only");
        return QString();
    }
    // A journal left beside it belongs to the damaged file, not to the new one.
    for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(m_path + suffix))
            QFile::rename(m_path + suffix, aside + suffix);
    return aside;
}

bool ResultHistory::Open()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        Fail(Opening(), QCoreApplication::translate("ResultHistory", "the SQLite driver of Qt SQL is not installed"));
        return false;
    }
    // Added once for the life of the object; after Close the same connection is opened again.
    if (!m_connectionAdded) {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_connectionAdded = true;
    }
    QString cause;
    Opened opened = TryOpen(cause);
    // One replacement at most: if the new file cannot be opened either, even as damaged, the code
    // below reports failure and does not move files again. The notice is set only once the new
    // history is in use.
    if (opened == Opened::Damaged) {
        Close();
        QString whyNot;
        const QString aside = MoveAside(whyNot);
        if (aside.isEmpty()) {
            Fail(QCoreApplication::translate("ResultHistory", "is damaged and could not be moved aside"), whyNot);
            return false;
        }
        opened = TryOpen(cause);
        if (opened == Opened::Yes)
            m_notice =
                QCoreApplication::translate(
                    "ResultHistory", "The search history %1 was damaged; it was moved to %2 and a new one was started.")
                    .arg(m_path, aside);
    }
    if (opened != Opened::Yes) {
        Close();
        Fail(Opening(), cause);
        return false;
    }
    m_open = true;
    m_forgottenMayRemain = true; // an earlier pruning may have been cut short
    return true;
}

// Must succeed before Listed has any effect. The state of the run before is cleared first, so a
// failure leaves no old addresses to mark by; the notice is cleared before Open, which may set a
// new one.
bool ResultHistory::BeginRun(const QString &queryKey)
{
    m_running = false;
    m_available = false;
    m_before.clear();
    m_listed.clear();
    m_notice.clear();
    m_queryKey = queryKey;
    if (!m_open && !Open())
        return false;

    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError error;
    qint64 queryId = -1;
    bool touched = false;
    {
        // A use of the query, and a first write: a history that cannot be written is found now,
        // before the run marks results it could not remember.
        WriteTransaction transaction(db);
        // TouchQuery hands back a time that is not needed here; WriteRun takes a later one for the
        // addresses.
        qint64 time = 0;
        // Stops at the first failure, whose error is then reported. The block ends before Close is
        // called, so a rollback still finds the connection open.
        touched = transaction.Begin(error) && (queryId = TouchQuery(db, queryKey, time, error)) >= 0
                  && transaction.Commit(error);
    }
    if (!touched) {
        Close();
        Fail(Writing(), CauseOf(error, m_path));
        return false;
    }
    // This run's own addresses are not written until WriteRun, so the set holds only what earlier
    // runs listed.
    if (!LoadListed(db, queryId, m_limits.addressesPerQuery, m_before, error)) {
        m_before.clear();
        Close();
        Fail(Reading(), CauseOf(error, m_path));
        return false;
    }
    m_error.clear();
    m_available = true;
    m_running = true;
    return true;
}

// Compares with the state before the run, so an address listed twice in one run is new both times.
// The answers stay the same after WriteRun, until the next BeginRun.
bool ResultHistory::IsNew(const QString &address) const
{
    return m_available && !m_before.contains(address);
}

void ResultHistory::Listed(const QString &address, const QString &caption, const QString &site)
{
    if (!m_running)
        return;
    m_listed.append({address, caption, site});
    // Only the last addressesPerQuery are written: cut down to them now and then, the list never
    // holds much more than twice that.
    const qsizetype bound = m_limits.addressesPerQuery;
    // With a bound of 500 the list is cut to at most 500 once it reaches 2024 entries. The added
    // 1024 keeps a small bound from causing a cut at nearly each call.
    if (m_listed.size() >= 2 * bound + 1024)
        KeepLatest(m_listed, bound);
}

// Ends the run whether or not the write succeeds, so a second call returns false and a failed run
// is not tried again.
bool ResultHistory::WriteRun()
{
    if (!m_running)
        return false;
    m_running = false;
    QList<KeptResult> listed = std::move(m_listed);
    // A list that was moved from may hold anything; clearing it gives a known state.
    m_listed.clear();
    KeepLatest(listed, m_limits.addressesPerQuery);

    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError error;
    bool written = false;
    qint64 queryId = -1;
    int forgotten = 0;
    {
        WriteTransaction transaction(db);
        qint64 time = 0;
        // The order counts: the touch makes this query the most recently used, so with a limit of
        // at least 1 it is not among those forgotten. The addresses take the touch's time, later
        // than those of earlier runs.
        written = transaction.Begin(error) && (queryId = TouchQuery(db, m_queryKey, time, error)) >= 0
                  && WriteListed(db, queryId, time, listed, error)
                  && (forgotten = ForgetUnusedQueries(db, m_limits.queries, error)) >= 0 && transaction.Commit(error);
    }
    if (!written) {
        Close();
        Fail(Writing(), CauseOf(error, m_path));
        return false;
    }
    // Surplus addresses are only noted here and deleted by PruneStep, which keeps this transaction
    // short.
    if (!m_toCut.contains(queryId))
        m_toCut.append(queryId);
    m_forgottenMayRemain = m_forgottenMayRemain || forgotten > 0;
    m_error.clear();
    return true;
}

// One bounded share of the clean-up, in its own transaction, so the write lock is released between
// steps. Call it again while it returns More. After a failure the noted work remains for a later
// call.
ResultHistory::Pruning ResultHistory::PruneStep()
{
    if (!m_open)
        return Pruning::Failed;
    if (m_toCut.isEmpty() && !m_forgottenMayRemain)
        return Pruning::Done;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError error;
    const auto failed = [&] {
        // A lock, for instance, leaves the database open, and the next step can simply try again.
        if (IsDamage(error))
            Close(); // the next run opens it again, and checks it
        return Pruning::Failed;
    };
    WriteTransaction transaction(db);
    if (!transaction.Begin(error))
        return failed();
    int budget = PruneStepRows;
    // Works on a copy: the members change only after the commit, so work that was rolled back
    // stays noted.
    QList<qint64> toCut = m_toCut;
    while (budget > 0 && !toCut.isEmpty()) {
        const int deleted = CutQuery(db, toCut.constFirst(), m_limits.addressesPerQuery, budget, error);
        if (deleted < 0)
            return failed();
        // Fewer rows than allowed means nothing is left to cut. With a budget of 100 and 30
        // deleted, the query is done and 70 remain for the next one. Exactly 100 leaves it open,
        // so the query stays listed and the next step looks again.
        if (deleted < budget)
            toCut.removeFirst(); // within its bound now
        budget -= deleted;
    }
    bool forgottenRemain = m_forgottenMayRemain;
    if (budget > 0 && forgottenRemain) {
        const int deleted = DeleteForgotten(db, budget, error);
        if (deleted < 0)
            return failed();
        // Compared before the budget is reduced. A budget used up in full may have left rows
        // behind, so another step follows, even if it then finds none.
        forgottenRemain = deleted == budget;
        budget -= deleted;
    }
    if (!transaction.Commit(error))
        return failed();
    m_toCut = toCut;
    m_forgottenMayRemain = forgottenRemain;
    return m_toCut.isEmpty() && !m_forgottenMayRemain ? Pruning::Done : Pruning::More;
}

// Lists the query's addresses by first sighting, the newest first, and those first seen together
// by their place in the latest listing. It needs no run and does not count as a use of the query,
// so it does not protect the query from being forgotten.
QList<KeptResult> ResultHistory::Kept(const QString &queryKey, int limit)
{
    if (!m_open && !Open())
        return {};
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError error;
    const auto failed = [&] {
        Fail(Reading(), CauseOf(error, m_path));
        if (IsDamage(error))
            Close(); // the next use opens it again, and checks it
        return QList<KeptResult>();
    };
    const qint64 queryId = QueryId(db, queryKey, error);
    if (queryId < 0)
        return failed();
    QList<KeptResult> kept;
    // A query that is not kept gives an empty list without an error.
    if (queryId == 0)
        return kept;
    QSqlQuery load(db);
    load.setForwardOnly(true);
    if (!Prepare(load,
                 QStringLiteral("SELECT address, caption, site, first_seen, last_seen, read FROM listed "
                                "WHERE query_id = ? ORDER BY first_seen DESC, seen_order LIMIT ?"),
                 error))
        return failed();
    load.bindValue(0, queryId);
    // SQLite takes a negative LIMIT as no limit; here it gives no rows.
    load.bindValue(1, std::max(limit, 0));
    if (!Run(load, error))
        return failed();
    while (load.next()) {
        kept.append({load.value(0).toString(), load.value(1).toString(), load.value(2).toString(),
                     load.value(3).toLongLong(), load.value(4).toLongLong(), load.value(5).toInt() != 0});
    }
    // Without this, an error partway would return part of the results as if they were all.
    if (load.lastError().isValid()) {
        error = load.lastError();
        return failed();
    }
    m_error.clear();
    return kept;
}

// An empty list of addresses marks the query's whole listing as read. One transaction covers all
// the addresses. An unknown query or address changes nothing and still counts as success.
bool ResultHistory::MarkRead(const QString &queryKey, const QStringList &addresses)
{
    if (!m_open && !Open())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError error;
    WriteTransaction transaction(db);
    bool marked = transaction.Begin(error);
    const qint64 queryId = marked ? QueryId(db, queryKey, error) : -1;
    marked = queryId >= 0;
    if (marked && queryId > 0) {
        QSqlQuery mark(db);
        if (addresses.isEmpty()) {
            // The test for read = 0 keeps rows that are already read from being written again.
            marked = Prepare(mark, QStringLiteral("UPDATE listed SET read = 1 WHERE query_id = ? AND read = 0"), error);
            mark.bindValue(0, queryId);
            marked = marked && Run(mark, error);
        } else {
            marked =
                Prepare(mark, QStringLiteral("UPDATE listed SET read = 1 WHERE query_id = ? AND address = ?"), error);
            // The same prepared statement serves each address; the loop ends at the first failure,
            // and then nothing is committed.
            for (qsizetype i = 0; marked && i < addresses.size(); ++i) {
                mark.bindValue(0, queryId);
                mark.bindValue(1, addresses[i]);
                marked = Run(mark, error);
            }
        }
    }
    if (!marked || !transaction.Commit(error)) {
        Close();
        Fail(Writing(), CauseOf(error, m_path));
        return false;
    }
    return true;
}

// For callers that can wait for the whole clean-up. A failed clean-up still returns true, because
// the run itself is stored by then.
bool ResultHistory::EndRun()
{
    if (!WriteRun())
        return false;
    while (PruneStep() == Pruning::More) {}
    return true;
}

// Qt builds this folder from the application's and organization's names, so they must be set
// before the call. The folder need not exist: TryOpen makes it.
QString DefaultHistoryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/history.sqlite");
}

} // namespace quorlin
