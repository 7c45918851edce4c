/*
 * Keeps the document reader's data in two SQLite tables: how each site stands, and the reads kept
 * by address with their validators. Nothing is opened until the first read or write, which makes
 * the folder, the connection and the tables; a failed opening is tried again at the next call.
 * Reads go through one helper that prepares and binds, while writes run in a transaction that is
 * rolled back on failure. Failures leave a sentence in m_error and show to callers as false,
 * nullopt or an empty container. Once opened, a store must stay on one thread, as Qt ties a
 * connection to the thread that made it.
 */
#include "history/reading_store.h"

#include "history/result_history.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace quorlin {

namespace {

// Run at each first opening, so every statement must be harmless when its table or index exists.
// The primary keys are what make INSERT OR REPLACE overwrite a row instead of adding a second. The
// index serves the oldest-first order that Keep uses.
const QStringList Schema{
    QStringLiteral("CREATE TABLE IF NOT EXISTS reading_sites (host TEXT PRIMARY KEY, proved_at INTEGER NOT NULL, "
                   "checked_pages INTEGER NOT NULL, differed_at INTEGER NOT NULL, difference TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS kept_reads (address TEXT PRIMARY KEY, etag BLOB NOT NULL, "
                   "last_modified BLOB NOT NULL, read BLOB NOT NULL, size INTEGER NOT NULL, "
                   "stored_at INTEGER NOT NULL)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS kept_reads_by_age ON kept_reads (stored_at)"),
};

QString NewConnectionName()
{
    // Qt's connection names are shared by the whole process, and adding a name in use replaces
    // that connection. The counter is atomic because stores may be made on different threads; the
    // first name ends in 1.
    static std::atomic<int> next{0};
    return QStringLiteral("quorlin-reading-%1").arg(++next);
}

// Copies the error out on failure, so it outlives the query and a later rollback. On success the
// caller's error is left as it was.
bool Exec(QSqlQuery &query, QSqlError &error)
{
    if (query.exec())
        return true;
    error = query.lastError();
    return false;
}

// Qt binds a null string as NULL, which the NOT NULL columns refuse: an absent value is empty.
QString NotNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QByteArray NotNull(const QByteArray &bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

} // namespace

ReadingStore::ReadingStore(QString databasePath)
    : m_path(std::move(databasePath))
    , m_connection(NewConnectionName())
{
}

ReadingStore::~ReadingStore()
{
    // The connection exists only if Open got as far as adding it. The handle is a temporary that
    // is gone by the next statement, as removeDatabase expects no handle still in use; the false
    // keeps the lookup from opening the file.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

void ReadingStore::Fail(const QString &what, const QString &cause)
{
    // The three-argument arg() fills all places in one pass, so a path that contains "%2" is not
    // filled in itself.
    m_error = QCoreApplication::translate("ReadingStore", "What the document reader keeps in %1 %2: %3.")
                  .arg(m_path, what, cause);
}

bool ReadingStore::Open()
{
    if (m_open)
        return true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        Fail(QCoreApplication::translate("ReadingStore", "could not be opened"),
             QCoreApplication::translate("ReadingStore", "the SQLite driver of Qt SQL is not installed"));
        return false;
    }
    // SQLite creates a missing database file but not the folder it belongs in.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        Fail(QCoreApplication::translate("ReadingStore", "could not be opened"),
             QCoreApplication::translate("ReadingStore", "its folder could not be made"));
        return false;
    }
    // An attempt that failed later than this leaves the connection registered, so a retry takes it
    // up again.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Connect options count only when set before open(). With this one, a statement that meets
    // another program's lock waits up to the timeout before it fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ResultHistory::BusyTimeoutMs));
    if (!db.open()) {
        Fail(QCoreApplication::translate("ReadingStore", "could not be opened"), db.lastError().text());
        return false;
    }
    for (const QString &statement : Schema) {
        QSqlQuery schema(db);
        if (!schema.exec(statement)) {
            Fail(QCoreApplication::translate("ReadingStore", "could not be opened"), schema.lastError().text());
            // Closed with m_open still false, so the next call starts the opening over, schema
            // included.
            db.close();
            return false;
        }
    }
    m_open = true;
    m_error.clear();
    return true;
}

// Binds the values in order to the statement's question marks. The query comes back placed before
// its first row, so callers must call next() before reading a value; nullopt means that the error
// is set.
std::optional<QSqlQuery> ReadingStore::Select(const QString &statement, const QVariantList &values)
{
    if (!Open())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    QSqlError error;
    if (!Exec(query, error)) {
        Fail(QCoreApplication::translate("ReadingStore", "could not be read"), error.text());
        return std::nullopt;
    }
    return query;
}

QList<SiteStanding> ReadingStore::Sites()
{
    QList<SiteStanding> sites;
    std::optional<QSqlQuery> query =
        Select(QStringLiteral("SELECT host, proved_at, checked_pages, differed_at, difference FROM reading_sites"));
    // A failed query gives an empty list, just as an empty table does; only the error tells them
    // apart.
    while (query && query->next())
        sites.append({query->value(0).toString(), query->value(1).toLongLong(), query->value(2).toInt(),
                      query->value(3).toLongLong(), query->value(4).toString()});
    return sites;
}

// Saves all the sites or none. Hosts not in the list keep their rows, a host listed twice ends
// with its later entry, and an empty list commits without a change.
bool ReadingStore::SaveSites(const QList<SiteStanding> &sites)
{
    if (!Open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError error;
    if (!db.transaction()) {
        Fail(QCoreApplication::translate("ReadingStore", "could not be written"), db.lastError().text());
        return false;
    }
    for (const SiteStanding &site : sites) {
        QSqlQuery save(db);
        save.prepare(
            QStringLiteral("INSERT OR REPLACE INTO reading_sites "
                           "(host, proved_at, checked_pages, differed_at, difference) VALUES (?, ?, ?, ?, ?)"));
        save.addBindValue(site.host);
        save.addBindValue(site.provedAt);
        save.addBindValue(site.checkedPages);
        save.addBindValue(site.differedAt);
        save.addBindValue(NotNull(site.difference));
        if (!Exec(save, error)) {
            db.rollback();
            Fail(QCoreApplication::translate("ReadingStore", "could not be written"), error.text());
            return false;
        }
    }
    if (!db.commit()) {
        // The message is taken before the rollback, which may replace the connection's last error.
        Fail(QCoreApplication::translate("ReadingStore", "could not be written"), db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

QHash<QString, KeptValidators> ReadingStore::Validators()
{
    QHash<QString, KeptValidators> validators;
    std::optional<QSqlQuery> query = Select(QStringLiteral("SELECT address, etag, last_modified FROM kept_reads"));
    while (query && query->next())
        validators.insert(query->value(0).toString(), {query->value(1).toByteArray(), query->value(2).toByteArray()});
    return validators;
}

std::optional<QByteArray> ReadingStore::Read(const QString &address)
{
    std::optional<QSqlQuery> query = Select(QStringLiteral("SELECT read FROM kept_reads WHERE address = ?"), {address});
    // No row and a failed query both give nullopt, while a read kept as empty gives an empty
    // array.
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toByteArray();
}

// Stores one read, replacing any earlier one of the same address, and trims the table in the same
// transaction. If trimming fails, the new read is rolled back with it and the earlier row stays.
bool ReadingStore::Keep(const QString &address, const KeptValidators &validators, const QByteArray &read)
{
    if (!Open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError error;
    if (!db.transaction()) {
        Fail(QCoreApplication::translate("ReadingStore", "could not be written"), db.lastError().text());
        return false;
    }
    // Reports whatever error holds at the time of the call, so a failing step fills it first. It
    // returns false so that callers can return its result directly.
    const auto failed = [&] {
        db.rollback();
        Fail(QCoreApplication::translate("ReadingStore", "could not be written"), error.text());
        return false;
    };
    QSqlQuery keep(db);
    keep.prepare(QStringLiteral("INSERT OR REPLACE INTO kept_reads (address, etag, last_modified, read, size, "
                                "stored_at) VALUES (?, ?, ?, ?, ?, ?)"));
    keep.addBindValue(address);
    keep.addBindValue(NotNull(validators.etag));
    keep.addBindValue(NotNull(validators.lastModified));
    keep.addBindValue(NotNull(read));
    // Stored so that the total can be summed without loading the reads. The address counts in
    // UTF-16 units and the rest in bytes: 30 + 10 + 29 + 5000 gives 5069.
    keep.addBindValue(qint64(address.size() + validators.etag.size() + validators.lastModified.size() + read.size()));
    keep.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!Exec(keep, error))
        return failed();
    // Within the bounds: the oldest go first, the one just kept last of all.
    QSqlQuery totals(db);
    // Counts the row just written too, since it runs inside the same transaction.
    totals.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(size), 0) FROM kept_reads"));
    if (!Exec(totals, error) || !totals.next())
        return failed();
    qint64 count = totals.value(0).toLongLong();
    qint64 bytes = totals.value(1).toLongLong();
    totals.finish();
    if (count > MaxReads || bytes > MaxBytes) {
        QSqlQuery oldest(db);
        // The row just kept is not a candidate: a read larger than MaxBytes by itself drives out
        // all the others and stays.
        oldest.prepare(QStringLiteral("SELECT address, size FROM kept_reads WHERE address <> ? ORDER BY stored_at"));
        oldest.addBindValue(address);
        if (!Exec(oldest, error))
            return failed();
        QStringList drop;
        // Stops as soon as both bounds hold. If the byte bound were 100, with old rows of 40 and
        // 50 and a new one of 30, the total of 120 falls to 80 after the first, and the second
        // stays.
        while ((count > MaxReads || bytes > MaxBytes) && oldest.next()) {
            drop << oldest.value(0).toString();
            --count;
            bytes -= oldest.value(1).toLongLong();
        }
        // The addresses are gathered first and the SELECT is ended here, so no rows are deleted
        // from under a running query.
        oldest.finish();
        for (const QString &gone : std::as_const(drop)) {
            QSqlQuery remove(db);
            remove.prepare(QStringLiteral("DELETE FROM kept_reads WHERE address = ?"));
            remove.addBindValue(gone);
            if (!Exec(remove, error))
                return failed();
        }
    }
    if (!db.commit()) {
        // A commit has no query to carry its error, so it is taken from the connection, before
        // failed() rolls back.
        error = db.lastError();
        return failed();
    }
    return true;
}

} // namespace quorlin
