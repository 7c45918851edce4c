#include "search/page_pool.h"

#include "search/pool_limits.h"

#include <QHash>
#include <QMap>
#include <QUrl>

#include <algorithm>

struct PagePool::Entry
{
    enum class State { Queued, Loading, Reading, Ready, Gone };

    QString address;
    QString host;
    Group group = RowsAhead;
    int urgency = 0;
    quint64 order = 0;
    Browser::Read read = Browser::Read::Links;
    State state = State::Queued;
    int worker = -1;
    quint64 ticket = 0;
    PageContent content;

    bool Before(const Entry &other) const
    {
        return urgency != other.urgency ? urgency < other.urgency : order < other.order;
    }
};

namespace {

QString HostOf(const QString &address)
{
    return QUrl::fromUserInput(address).host();
}

bool SameDocument(const QString &a, const QString &b)
{
    return QUrl::fromUserInput(a).adjusted(QUrl::RemoveFragment) == QUrl::fromUserInput(b).adjusted(QUrl::RemoveFragment);
}

} // namespace

PagePool::PagePool(int pages, BrowserFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
    for (int i = 0; i < std::max(pages, 2); ++i)
        AddWorker();
}

PagePool::~PagePool()
{
    m_entries.clear();
    for (Slot &slot : m_workers)
        delete slot.browser;
}

int PagePool::AddWorker()
{
    const int index = int(m_workers.size());
    Slot slot;
    slot.browser = m_factory(nullptr);
    m_workers.append(slot);
    connect(slot.browser, &Browser::completed, this, [this, index] { OnCompleted(index); });
    connect(slot.browser, &Browser::contentReady, this,
            [this, index](quint64 ticket, const PageContent &content) { OnContent(index, ticket, content); });
    return index;
}

void PagePool::Want(Group group, int urgency, const QStringList &addresses, Browser::Read read)
{
    // Entries of the group that are still wanted keep their load; each wanted occurrence of an
    // address is one load, as the search reads it once each time.
    QList<std::shared_ptr<Entry>> kept;
    QHash<QString, QList<std::shared_ptr<Entry>>> old;
    for (const auto &entry : m_entries) {
        if (entry->group != group)
            kept.append(entry);
        else if (entry->read == read)
            old[entry->address].append(entry);
        else
            Drop(entry.get());
    }

    QList<std::shared_ptr<Entry>> wanted;
    QString previous;
    for (const QString &address : addresses) {
        // A page that differs from the one before only in its fragment is read from that one.
        const bool sameDocument = !previous.isEmpty() && QUrl::fromUserInput(address).hasFragment()
                                  && SameDocument(address, previous);
        previous = address;
        if (sameDocument)
            continue;
        std::shared_ptr<Entry> entry;
        auto match = old.find(address);
        if (match != old.end() && !match->isEmpty()) {
            entry = match->takeFirst();
        } else {
            entry = std::make_shared<Entry>();
            entry->address = address;
            entry->host = HostOf(address);
            entry->group = group;
            entry->read = read;
        }
        entry->urgency = urgency;
        entry->order = ++m_nextOrder;
        wanted.append(entry);
    }
    m_entries = kept + wanted;
    for (const auto &entries : std::as_const(old)) {
        for (const auto &entry : entries)
            Drop(entry.get());
    }
    Pump();
}

void PagePool::Abandon(Group group)
{
    QList<std::shared_ptr<Entry>> kept;
    QList<std::shared_ptr<Entry>> dropped;
    for (const auto &entry : m_entries)
        (entry->group == group ? dropped : kept).append(entry);
    m_entries = kept;
    for (const auto &entry : dropped)
        Drop(entry.get());
    Pump();
}

void PagePool::AbandonAll()
{
    const auto dropped = m_entries;
    m_entries.clear();
    for (const auto &entry : dropped)
        Drop(entry.get());
}

// Ends the entry's load or read; the entry itself is already out of the list.
void PagePool::Drop(Entry *entry)
{
    entry->state = Entry::State::Gone;
    if (entry->worker < 0)
        return;
    Slot &slot = m_workers[entry->worker];
    entry->worker = -1;
    slot.entry = nullptr;
    slot.use = Slot::Use::Idle;
    slot.browser->Stop();
}

void PagePool::Requeue(Entry *entry)
{
    Drop(entry);
    entry->state = Entry::State::Queued;
}

std::optional<PagePool::Claim> PagePool::ClaimPrefetch(const QString &address)
{
    std::shared_ptr<Entry> found;
    for (const auto &entry : m_entries) {
        if (entry->address == address && (!found || entry->Before(*found)))
            found = entry;
    }
    if (!found)
        return std::nullopt;
    m_entries.removeOne(found);

    std::optional<Claim> claim;
    switch (found->state) {
    case Entry::State::Queued:
    case Entry::State::Gone:
        break;
    case Entry::State::Ready:
        claim = Claim{-1, true, found->content, found->read};
        break;
    case Entry::State::Loading:
    case Entry::State::Reading: {
        Slot &slot = m_workers[found->worker];
        slot.use = Slot::Use::Held;
        slot.entry = nullptr;
        claim = Claim{found->worker, false, {}, found->read};
        break;
    }
    }
    found->state = Entry::State::Gone;
    found->worker = -1;
    Pump();
    return claim;
}

int PagePool::AcquireWorker(const QString &address)
{
    const QString host = HostOf(address);
    int worker = -1;
    if (HostLoads(host) >= PoolLimits::LoadsPerHost) {
        if (Entry *victim = LeastUrgentLoading(host)) {
            worker = victim->worker;
            Requeue(victim);
        }
    }
    if (worker < 0) {
        for (int i = 0; i < m_workers.size() && worker < 0; ++i) {
            if (m_workers[i].use == Slot::Use::Idle)
                worker = i;
        }
    }
    if (worker < 0) {
        if (Entry *victim = LeastUrgentLoading(QString())) {
            worker = victim->worker;
            Requeue(victim);
        }
    }
    if (worker < 0)
        worker = AddWorker(); // every page is held by a browser: cannot happen with two browsers
    m_workers[worker].use = Slot::Use::Held;
    m_workers[worker].host = host;
    return worker;
}

void PagePool::ReleaseWorker(int worker)
{
    Slot &slot = m_workers[worker];
    if (slot.use != Slot::Use::Held)
        return;
    slot.use = Slot::Use::Idle;
    slot.browser->Stop();
    Pump();
}

bool PagePool::Loading(const Slot &slot) const
{
    if (slot.use == Slot::Use::Prefetch)
        return slot.entry && slot.entry->state == Entry::State::Loading;
    return slot.use == Slot::Use::Held && !slot.browser->IsComplete();
}

int PagePool::LoadsInFlight() const
{
    return int(std::count_if(m_workers.cbegin(), m_workers.cend(), [this](const Slot &slot) { return Loading(slot); }));
}

int PagePool::HostLoads(const QString &host) const
{
    return int(std::count_if(m_workers.cbegin(), m_workers.cend(),
                             [&](const Slot &slot) { return Loading(slot) && slot.host == host; }));
}

PagePool::Entry *PagePool::LeastUrgentLoading(const QString &host) const
{
    Entry *victim = nullptr;
    for (const auto &entry : m_entries) {
        if (entry->worker < 0 || (!host.isEmpty() && (entry->host != host || entry->state != Entry::State::Loading)))
            continue;
        if (!victim || victim->Before(*entry))
            victim = entry.get();
    }
    return victim;
}

void PagePool::Pump()
{
    QList<Entry *> queued;
    QMap<int, int> waiting; // queued entries by urgency
    int ahead = 0;
    for (const auto &entry : m_entries) {
        if (entry->state == Entry::State::Queued) {
            queued.append(entry.get());
            ++waiting[entry->urgency];
        } else {
            ++ahead;
        }
    }
    std::sort(queued.begin(), queued.end(), [](const Entry *a, const Entry *b) { return a->Before(*b); });

    for (Entry *entry : queued) {
        // Starting a load may complete it at once and pump again: skip what that has done.
        if (entry->state != Entry::State::Queued)
            continue;
        if (LoadsInFlight() >= PoolLimits::LoadsAtOnce || ahead >= PoolLimits::PagesAhead)
            return;
        // Pages needed later must leave room ahead for the more urgent ones still waiting.
        int moreUrgent = 0;
        for (auto it = waiting.cbegin(); it != waiting.cend() && it.key() < entry->urgency; ++it)
            moreUrgent += it.value();
        if (ahead + moreUrgent >= PoolLimits::PagesAhead || HostLoads(entry->host) >= PoolLimits::LoadsPerHost)
            continue;
        const auto idle = std::find_if(m_workers.begin(), m_workers.end(),
                                       [](const Slot &slot) { return slot.use == Slot::Use::Idle; });
        if (idle == m_workers.end())
            return;
        --waiting[entry->urgency];
        ++ahead;
        idle->use = Slot::Use::Prefetch;
        idle->entry = entry;
        idle->host = entry->host;
        entry->worker = int(idle - m_workers.begin());
        entry->state = Entry::State::Loading;
        idle->browser->Navigate(entry->address);
        if (idle->browser->IsComplete()) {
            OnCompleted(entry->worker);
            return; // that pumped again with the list as it is now
        }
    }
}

void PagePool::OnCompleted(int worker)
{
    Slot &slot = m_workers[worker];
    if (slot.use != Slot::Use::Prefetch || !slot.entry || slot.entry->state != Entry::State::Loading)
        return;
    slot.entry->state = Entry::State::Reading;
    slot.entry->ticket = slot.browser->RequestContent(slot.entry->read);
    Pump(); // the load has ended: another may start
}

void PagePool::OnContent(int worker, quint64 ticket, const PageContent &content)
{
    Slot &slot = m_workers[worker];
    if (slot.use != Slot::Use::Prefetch || !slot.entry || slot.entry->state != Entry::State::Reading
        || slot.entry->ticket != ticket)
        return;
    Entry *entry = slot.entry;
    entry->content = content;
    entry->state = Entry::State::Ready;
    entry->worker = -1;
    slot.entry = nullptr;
    slot.use = Slot::Use::Idle;
    Pump();
}
