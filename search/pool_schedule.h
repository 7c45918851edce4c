#pragma once

#include "search/prefetcher.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorlin {

// Decides for a pool of pages, known only by number, which load ahead starts next and which one
// yields its page to a load needed now, within PoolLimits. It owns no page and drives no browser:
// PagePool carries out what it decides and tells it what the pages did.
//
// A load ahead starts in urgency order, then in the order the pages were asked for, while fewer
// than LoadsAtOnce pages load in all, fewer than LoadsPerHost from its host and fewer than
// PagesAhead are ahead of the search, less urgent pages leaving room ahead for the more urgent
// ones still waiting.
class PoolSchedule final
{
public:
    using Group = Prefetcher::Group;
    using Read = Browser::Read;

    // Whether a page held for a load needed now is loading: only the page itself knows.
    explicit PoolSchedule(std::function<bool(int page)> heldPageLoads);
    ~PoolSchedule();

    // Numbers a new page, idle.
    int AddPage();

    // What the pool must end after the wanted pages changed: the loads or reads under way on
    // these pages, and the content read ahead for these entries.
    struct Dropped
    {
        QList<int> pages;
        QList<quint64> entries;
    };
    Dropped Want(Group group, int urgency, const QStringList &addresses, Read read);
    Dropped Abandon(Group group);
    Dropped AbandonAll();

    // The next load ahead to start, on an idle page, counted as loading from here on; none when
    // the bounds or the pages allow none.
    struct Start
    {
        int page = -1;
        QString address;
    };
    std::optional<Start> NextStart();
    // The page has completed a document: when that ends a load ahead, what to read of it next.
    std::optional<Read> LoadEnded(int page);
    // The page has answered a read: when that was the read of a load ahead, the page is idle and
    // the entry returned is ready, its content kept by the pool until the entry is taken.
    std::optional<quint64> ReadEnded(int page);

    // Takes the most urgent entry for the address out of the schedule.
    struct Taken
    {
        quint64 entry = 0;
        int page = -1;      // still loading or being read on this page, now held
        bool ready = false; // or read already
        Read read = Read::Links;
    };
    std::optional<Taken> Take(const QString &address);

    // A page for a load needed now, held from here on: from the least urgent load of the
    // address's host when that host has its fill of loads, else an idle page, else from the least
    // urgent load ahead holding a page. A load that yields its page waits to start again.
    struct Acquired
    {
        int page = -1;
        bool yielded = false; // a load or read under way on it must end
        bool added = false;   // a page numbered anew, as every other was held
    };
    Acquired Acquire(const QString &address);
    // Gives back a held page; false when it was not held.
    bool Release(int page);

    int LoadsInFlight() const;

private:
    struct Entry;
    struct Page
    {
        enum class Use { Idle, Ahead, Held } use = Use::Idle;
        Entry *entry = nullptr; // the load ahead it carries
        QString host;
    };

    void Drop(Entry *entry, Dropped &dropped);
    bool Loading(int page) const;
    int HostLoads(const QString &host) const;
    // The least urgent entry holding a page: loading from the given host, or any with no host.
    Entry *LeastUrgentHolding(const QString &host) const;
    // Takes the page of the entry, which waits to load again.
    int Yield(Entry *entry);

    std::function<bool(int page)> m_heldPageLoads;
    QList<Page> m_pages;
    QList<std::shared_ptr<Entry>> m_entries; // in no particular order
    quint64 m_nextOrder = 0;
    quint64 m_nextId = 0;
};

} // namespace quorlin
