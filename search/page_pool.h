#pragma once

#include "search/browser.h"
#include "search/prefetcher.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// A small pool of hidden browser pages that load the pages a search will read next. A loaded
// page is read at once and its content kept until the search comes to it, so each pool page is
// free again for the next load. Bounded by PoolLimits.
class PagePool final : public QObject, public Prefetcher
{
    Q_OBJECT

public:
    using BrowserFactory = std::function<Browser *(QObject *parent)>;

    PagePool(int pages, BrowserFactory factory, QObject *parent = nullptr);
    ~PagePool() override;

    void Want(Group group, int urgency, const QStringList &addresses, Browser::Read read) override;
    void Abandon(Group group) override;
    void AbandonAll() override;

    // What a browser of the pool finds for the address it navigates to.
    struct Claim
    {
        int worker = -1;      // a page still loading or being read, now the browser's own
        bool ready = false;   // or the content read already
        PageContent content;
        Browser::Read read = Browser::Read::Links;
    };
    std::optional<Claim> ClaimPrefetch(const QString &address);

    // A page for a load the search needs now; taken from a less urgent load ahead if need be.
    int AcquireWorker(const QString &address);
    // Gives a page back; a load or read still under way on it is ended.
    void ReleaseWorker(int worker);
    Browser &Worker(int worker) const { return *m_workers.at(worker).browser; }

    int LoadsInFlight() const;

private:
    struct Entry;
    struct Slot
    {
        Browser *browser = nullptr;
        enum class Use { Idle, Prefetch, Held } use = Use::Idle;
        Entry *entry = nullptr;
        QString host;
    };

    int AddWorker();
    void Pump();
    void OnCompleted(int worker);
    void OnContent(int worker, quint64 ticket, const PageContent &content);
    void Drop(Entry *entry);
    void Requeue(Entry *entry);
    // The least urgent entry holding a page: loading from the given host, or any with no host.
    Entry *LeastUrgentLoading(const QString &host) const;
    int HostLoads(const QString &host) const;
    bool Loading(const Slot &slot) const;

    BrowserFactory m_factory;
    QList<Slot> m_workers;
    QList<std::shared_ptr<Entry>> m_entries; // in no particular order
    quint64 m_nextOrder = 0;
};
