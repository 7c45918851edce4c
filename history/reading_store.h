#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QSqlQuery;

namespace quorlin {

// Where a site stands with the document reader, as kept: times in milliseconds since 1970, 0 for
// none.
struct SiteStanding
{
    QString host;
    qint64 provedAt = 0;
    int checkedPages = 0;
    qint64 differedAt = 0;
    QString difference;

    friend bool operator==(const SiteStanding &, const SiteStanding &) = default;
};

// A document's validators as its server gave them.
struct KeptValidators
{
    QByteArray etag;
    QByteArray lastModified;
};

// What the document reader keeps in the history's file, beside what the searches listed: each
// site's standing, and the last read of the documents whose server gave validators, so that a
// later conditional request answered "not modified" reuses it. A read is kept as the bytes the
// caller made of it, within bounds: at most MaxReads reads and MaxBytes bytes, the least recently
// stored going first. Use it from one thread, as ResultHistory; a file it cannot open or write
// leaves it without sites and reads, said in Error().
class ReadingStore final
{
public:
    static constexpr int MaxReads = 5000;
    static constexpr qint64 MaxBytes = qint64(64) * 1024 * 1024;

    explicit ReadingStore(QString databasePath);
    ~ReadingStore();

    ReadingStore(const ReadingStore &) = delete;
    ReadingStore &operator=(const ReadingStore &) = delete;

    QList<SiteStanding> Sites();
    bool SaveSites(const QList<SiteStanding> &sites);

    QHash<QString, KeptValidators> Validators();
    std::optional<QByteArray> Read(const QString &address);
    bool Keep(const QString &address, const KeptValidators &validators, const QByteArray &read);

    QString Error() const { return m_error; }

private:
    bool Open();
    // The rows a statement selects; none, with the error kept, when it cannot be run.
    std::optional<QSqlQuery> Select(const QString &statement, const QVariantList &values = {});
    void Fail(const QString &what, const QString &cause);

    const QString m_path;
    const QString m_connection;
    bool m_open = false;
    QString m_error;
};

} // namespace quorlin
