#pragma once

#include "search/prefetcher.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace quorlin {

class DocumentFetch;
class DocumentFetcher;
class ReadingChoice;

// Loads ahead what a search will read next, each page with the reader that will read it: the
// documents of proved sites with the document reader (a few at a time, as the pool's bounds
// allow), the rest in the pages of the pool. Without a pool, only documents load ahead.
class ChoosingPrefetcher final : public QObject, public Prefetcher
{
    Q_OBJECT

public:
    // The pool (perhaps none), the fetcher and the choice outlive it.
    ChoosingPrefetcher(Prefetcher *pool, DocumentFetcher &fetcher, ReadingChoice &choice, QObject *parent = nullptr);
    ~ChoosingPrefetcher() override;

    void Want(Group group, int urgency, const QStringList &addresses, Browser::Read read) override;
    void Abandon(Group group) override;
    void AbandonAll() override;

    // The fetch of a document loaded ahead, now a child of `owner`; none when it was not wanted.
    DocumentFetch *Claim(const QString &address, QObject *owner);

private:
    struct Wanted
    {
        int urgency = 0;
        QStringList addresses;
    };
    // Starts what is wanted most, within the bounds; lets go of what no group wants any more.
    void Pump();

    Prefetcher *m_pool;
    DocumentFetcher &m_fetcher;
    ReadingChoice &m_choice;
    QHash<int, Wanted> m_wanted;                       // the documents each group wants, in order
    QHash<QString, QPointer<DocumentFetch>> m_fetches; // started, by address
};

} // namespace quorlin
