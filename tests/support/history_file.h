#pragma once

// Needs Qt SQL: a test that includes this links Qt6::Sql.

#include "common/query.h"
#include "history/result_history.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace quorlin {

// How many addresses each query holds, by its keywords; "?" for addresses of no query.
using RowCounts = QMap<QString, int>;

// A connection of a test's own to a history file, beside the history's: to look into the file, to
// fill it fast, or to hold it locked as another program would. A statement waits for another
// connection's lock up to the time given, by default not at all.
class HistoryFile final
{
public:
    explicit HistoryFile(const QString &path, int busyTimeoutMs = 0)
        : m_name(QStringLiteral("test-history-file-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        db.open();
    }

    ~HistoryFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    HistoryFile(const HistoryFile &) = delete;
    HistoryFile &operator=(const HistoryFile &) = delete;

    // Runs the statement with the values bound in order; false when it fails.
    bool Exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(sql))
            return false;
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    }

    // The first value the statement gives; -1 when it fails.
    qint64 Number(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(sql))
            return -1;
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec() && query.next() ? query.value(0).toLongLong() : -1;
    }

    // The first value the statement gives, as text; empty when it fails.
    QString Text(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql) && query.next() ? query.value(0).toString() : QString();
    }

    RowCounts Counts()
    {
        RowCounts counts;
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.exec(QStringLiteral("SELECT q.key, COUNT(*) FROM listed l LEFT JOIN queries q ON q.id = l.query_id "
                                  "GROUP BY l.query_id"));
        while (query.next()) {
            const QString key = query.value(0).toString();
            counts[key.isEmpty() ? QStringLiteral("?") : key.section(QLatin1Char(' '), 1)] += query.value(1).toInt();
        }
        return counts;
    }

    // As another program writing to it: nobody else reads or writes the file until Unlock. True
    // when it holds the lock, also when it held it already.
    bool Lock()
    {
        m_locked = m_locked || Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        return m_locked;
    }

    bool Unlock()
    {
        m_locked = m_locked && !Exec(QStringLiteral("ROLLBACK"));
        return !m_locked;
    }

private:
    static inline int s_count = 0;
    const QString m_name;
    bool m_locked = false;
};

// Addresses put straight into the file for a query (OR): "http://forum.example/<keywords>/<n>",
// seen at times 1..rows (long before any run), the query last used at lastUsed (as long before).
struct FilledQuery
{
    QString keywords;
    int rows = 0;
    qint64 lastUsed = 0;
};
using FilledQueries = QList<FilledQuery>;

// A history file holding only the queries given, each put in by one statement: many addresses fast.
inline bool FillHistory(const QString &path, const FilledQueries &queries)
{
    {
        ResultHistory made(path); // the schema
        if (!made.BeginRun(ResultHistory::QueryKey(ParseQuery(QStringLiteral("setup"), Combinator::Or))))
            return false;
    }
    HistoryFile file(path);
    if (!file.Exec(QStringLiteral("DELETE FROM queries")))
        return false;
    for (const FilledQuery &query : queries) {
        const QString key = ResultHistory::QueryKey(ParseQuery(query.keywords, Combinator::Or));
        if (!file.Exec(QStringLiteral("INSERT INTO queries (key, last_used) VALUES (?, ?)"), {key, query.lastUsed})
            || !file.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                         "INSERT INTO listed (query_id, address, first_seen, last_seen, seen_order) "
                                         "SELECT (SELECT id FROM queries WHERE key = ?), "
                                         "'http://forum.example/' || ? || '/' || i, i, i, 0 FROM n"),
                          {query.rows, key, query.keywords}))
            return false;
    }
    return true;
}

} // namespace quorlin
