/*
 * Decides which wanted address loads on which page and when, without touching a browser: the
 * results tell the caller what to start, stop or forget. An entry normally goes from Want through
 * NextStart, LoadEnded and ReadEnded to Take, which removes it. It occupies a page only while
 * loading or being read; once ready it needs none, but still counts as loaded ahead. Pages given
 * out by Take or Acquire are held until Release.
 */
#include "search/pool_schedule.h"

#include "pages/same_document.h"
#include "search/pool_limits.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace quorlin {

// One wanted load. The list owns it, while a page refers to it by plain pointer, so that pointer
// must be cleared before the entry goes.
struct PoolSchedule::Entry
{
    enum class State { Queued, Loading, Reading, Ready, Gone };

    quint64 id = 0;
    QString address;
    QString host;
    Group group = Prefetcher::RowsAhead;
    int urgency = 0;
    quint64 order = 0;
    Read read = Read::Links;
    State state = State::Queued;
    // Zero or more only in the states Loading and Reading, -1 otherwise.
    int page = -1;

    // A lower urgency number goes first, and equal ones go in the order they were wanted: urgency
    // 0 with order 9 comes before urgency 1 with order 2.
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

} // namespace

PoolSchedule::PoolSchedule(std::function<bool(int page)> heldPageLoads)
    : m_heldPageLoads(std::move(heldPageLoads))
{
}

PoolSchedule::~PoolSchedule() = default;

int PoolSchedule::AddPage()
{
    m_pages.append(Page{});
    return int(m_pages.size()) - 1;
}

PoolSchedule::Dropped PoolSchedule::Want(Group group, int urgency, const QStringList &addresses, Read read)
{
    Dropped dropped;
    // Entries of the group that are still wanted keep their load; each wanted occurrence of an
    // address is one load, as the search reads it once each time.
    QList<std::shared_ptr<Entry>> kept;
    // A list for each address, since the same address may be wanted more than once and needs as
    // many entries.
    QHash<QString, QList<std::shared_ptr<Entry>>> old;
    for (const auto &entry : m_entries) {
        if (entry->group != group)
            kept.append(entry);
        else if (entry->read == read)
            old[entry->address].append(entry);
        else
            Drop(entry.get(), dropped);
    }

    // A document another group loads with a read that covers this one is read from that load.
    QSet<QString> elsewhere;
    for (const auto &entry : std::as_const(kept)) {
        // A read of links and text serves a wish for either one; a read of links alone does not
        // serve a wish for text.
        if (entry->read == read || entry->read == Read::LinksAndText)
            elsewhere.insert(DocumentAddress(entry->address));
    }

    QList<std::shared_ptr<Entry>> wanted;
    QString previous;
    for (const QString &address : addresses) {
        if (elsewhere.contains(DocumentAddress(address)))
            continue;
        // A page that differs from the one before only in its fragment is read from that one.
        const bool sameDocument =
            !previous.isEmpty() && DiffersOnlyInFragment(QUrl::fromUserInput(address), QUrl::fromUserInput(previous));
        // Updated even when the address is skipped, so that a#1, a#2, a#3 in a row make one entry.
        // With another page between them, as in a#1, b, a#2, both are loaded.
        previous = address;
        if (sameDocument)
            continue;
        std::shared_ptr<Entry> entry;
        auto match = old.find(address);
        if (match != old.end() && !match->isEmpty()) {
            // A reused entry keeps its number, page and state, so a load under way or content
            // already read is not lost.
            entry = match->takeFirst();
        } else {
            entry = std::make_shared<Entry>();
            entry->id = ++m_nextId;
            entry->address = address;
            entry->host = HostOf(address);
            entry->group = group;
            entry->read = read;
        }
        entry->urgency = urgency;
        // Renewed for reused entries too, so the queue follows the new list and not the old one.
        entry->order = ++m_nextOrder;
        wanted.append(entry);
    }
    m_entries = kept + wanted;
    // What is left here was not wanted again. The old lists still own these entries, which keeps
    // the pointers given to Drop valid.
    for (const auto &entries : std::as_const(old)) {
        for (const auto &entry : entries)
            Drop(entry.get(), dropped);
    }
    return dropped;
}

PoolSchedule::Dropped PoolSchedule::Abandon(Group group)
{
    QList<std::shared_ptr<Entry>> kept;
    QList<std::shared_ptr<Entry>> gone;
    for (const auto &entry : m_entries)
        (entry->group == group ? gone : kept).append(entry);
    m_entries = kept;
    Dropped dropped;
    for (const auto &entry : gone)
        Drop(entry.get(), dropped);
    return dropped;
}

PoolSchedule::Dropped PoolSchedule::AbandonAll()
{
    const auto gone = std::exchange(m_entries, {});
    Dropped dropped;
    for (const auto &entry : gone)
        Drop(entry.get(), dropped);
    return dropped;
}

// Ends the entry's load or read; the entry itself is already out of the list.
void PoolSchedule::Drop(Entry *entry, Dropped &dropped)
{
    entry->state = Entry::State::Gone;
    dropped.entries.append(entry->id);
    // A queued or ready entry has no page to stop; its number alone lets the caller forget any
    // content.
    if (entry->page < 0)
        return;
    Page &page = m_pages[entry->page];
    dropped.pages.append(entry->page);
    entry->page = -1;
    page.entry = nullptr;
    // The page counts as idle from here on, so the caller must stop it before asking for the next
    // start.
    page.use = Page::Use::Idle;
}

// Takes the page from an entry that stays in the list. Back in the queue with its old number,
// urgency and order, it loads again later from the beginning. The page number is saved first
// because Drop clears it.
int PoolSchedule::Yield(Entry *entry)
{
    const int page = entry->page;
    Dropped dropped;
    Drop(entry, dropped);
    entry->state = Entry::State::Queued;
    return page;
}

// Gives one start at a time and marks it as loading before returning, so the next call already
// counts it. Callers repeat until nothing comes back.
std::optional<PoolSchedule::Start> PoolSchedule::NextStart()
{
    QList<Entry *> queued;
    QMap<int, int> waiting; // queued entries by urgency
    int ahead = 0;
    for (const auto &entry : m_entries) {
        if (entry->state == Entry::State::Queued) {
            queued.append(entry.get());
            ++waiting[entry->urgency];
        } else {
            // Loading, being read or ready: each takes one of the places ahead until it is taken
            // or dropped.
            ++ahead;
        }
    }
    if (LoadsInFlight() >= PoolLimits::LoadsAtOnce || ahead >= PoolLimits::PagesAhead)
        return std::nullopt;
    std::sort(queued.begin(), queued.end(), [](const Entry *a, const Entry *b) { return a->Before(*b); });

    for (Entry *entry : std::as_const(queued)) {
        // Pages needed later must leave room ahead for the more urgent ones still waiting.
        int moreUrgent = 0;
        // With 10 pages ahead and 6 entries of urgency 0 waiting, the sum reaches the limit of 16
        // and an entry of urgency 1 has to wait.
        for (auto it = waiting.cbegin(); it != waiting.cend() && it.key() < entry->urgency; ++it)
            moreUrgent += it.value();
        // Passes over this entry only: one further down the queue may belong to a host with room
        // left.
        if (ahead + moreUrgent >= PoolLimits::PagesAhead || HostLoads(entry->host) >= PoolLimits::LoadsPerHost)
            continue;
        const auto idle =
            std::find_if(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.use == Page::Use::Idle; });
        if (idle == m_pages.end())
            return std::nullopt;
        idle->use = Page::Use::Ahead;
        idle->entry = entry;
        // Kept on the page as well, because the load still counts against its host after Take has
        // removed the entry.
        idle->host = entry->host;
        entry->page = int(idle - m_pages.begin());
        entry->state = Entry::State::Loading;
        return Start{entry->page, entry->address};
    }
    return std::nullopt;
}

std::optional<PoolSchedule::Read> PoolSchedule::LoadEnded(int page)
{
    const Page &slot = m_pages.at(page);
    // Completions also arrive for held pages, or twice for one load; neither may start a read.
    if (slot.use != Page::Use::Ahead || !slot.entry || slot.entry->state != Entry::State::Loading)
        return std::nullopt;
    // A page being read no longer counts as a load, so another load may start although this page
    // is still occupied.
    slot.entry->state = Entry::State::Reading;
    return slot.entry->read;
}

std::optional<quint64> PoolSchedule::ReadEnded(int page)
{
    Page &slot = m_pages[page];
    if (slot.use != Page::Use::Ahead || !slot.entry || slot.entry->state != Entry::State::Reading)
        return std::nullopt;
    // The page is free for another load from here; the entry waits without it until Take.
    Entry *entry = std::exchange(slot.entry, nullptr);
    entry->state = Entry::State::Ready;
    entry->page = -1;
    slot.use = Page::Use::Idle;
    return entry->id;
}

std::optional<PoolSchedule::Taken> PoolSchedule::Take(const QString &address)
{
    // The address itself, else another address of the same document.
    std::shared_ptr<Entry> found;
    for (const auto &entry : std::as_const(m_entries)) {
        // Among several entries for the address the most urgent one is taken, and the others stay
        // for later reads.
        if (entry->address == address && (!found || entry->Before(*found)))
            found = entry;
    }
    if (!found) {
        const QString document = DocumentAddress(address);
        const auto sameDocument = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const auto &entry) {
            return DocumentAddress(entry->address) == document;
        });
        if (sameDocument != m_entries.cend())
            found = *sameDocument;
    }
    if (!found)
        return std::nullopt;
    m_entries.removeOne(found);

    Taken taken{found->id, -1, false, found->read};
    switch (found->state) {
    case Entry::State::Queued:
    case Entry::State::Gone:
        break;
    case Entry::State::Ready:
        taken.ready = true;
        break;
    case Entry::State::Loading:
    case Entry::State::Reading: {
        Page &page = m_pages[found->page];
        // The load or read goes on undisturbed; the page merely changes hands and stays out of
        // NextStart's reach until it is released.
        page.use = Page::Use::Held;
        page.entry = nullptr;
        taken.page = found->page;
        break;
    }
    }
    found->state = Entry::State::Gone;
    found->page = -1;
    return taken;
}

// Finds a page in a fixed order: one loading from the same host if that host is at its limit, an
// idle one, the least urgent one loading ahead, and last a new one. The limit on loads in all is
// not checked, so a load needed now does not wait for it.
PoolSchedule::Acquired PoolSchedule::Acquire(const QString &address)
{
    const QString host = HostOf(address);
    Acquired acquired;
    // Comes before the search for an idle page: with 4 loads from the host under way, using an
    // idle page would make 5, while taking over one of them keeps it at 4. If browsers hold all 4,
    // there is none to take and the limit is exceeded.
    if (HostLoads(host) >= PoolLimits::LoadsPerHost) {
        if (Entry *victim = LeastUrgentHolding(host)) {
            acquired.page = Yield(victim);
            acquired.yielded = true;
        }
    }
    if (acquired.page < 0) {
        for (int i = 0; i < m_pages.size() && acquired.page < 0; ++i) {
            if (m_pages[i].use == Page::Use::Idle)
                acquired.page = i;
        }
    }
    if (acquired.page < 0) {
        if (Entry *victim = LeastUrgentHolding(QString())) {
            acquired.page = Yield(victim);
            acquired.yielded = true;
        }
    }
    if (acquired.page < 0) {
        acquired.page = AddPage(); // every page is held by a browser: cannot happen with two browsers
        acquired.added = true;
    }
    m_pages[acquired.page].use = Page::Use::Held;
    // Replaces the host of the earlier load, so that HostLoads counts the page for the address it
    // is about to load.
    m_pages[acquired.page].host = host;
    return acquired;
}

bool PoolSchedule::Release(int page)
{
    Page &slot = m_pages[page];
    if (slot.use != Page::Use::Held)
        return false;
    slot.use = Page::Use::Idle;
    return true;
}

bool PoolSchedule::Loading(int page) const
{
    const Page &slot = m_pages.at(page);
    if (slot.use == Page::Use::Ahead)
        return slot.entry && slot.entry->state == Entry::State::Loading;
    // The schedule does not follow loads on held pages, so it asks the callback.
    return slot.use == Page::Use::Held && m_heldPageLoads(page);
}

int PoolSchedule::LoadsInFlight() const
{
    int loads = 0;
    for (int page = 0; page < m_pages.size(); ++page)
        loads += Loading(page) ? 1 : 0;
    return loads;
}

int PoolSchedule::HostLoads(const QString &host) const
{
    int loads = 0;
    for (int page = 0; page < m_pages.size(); ++page)
        loads += Loading(page) && m_pages.at(page).host == host ? 1 : 0;
    return loads;
}

PoolSchedule::Entry *PoolSchedule::LeastUrgentHolding(const QString &host) const
{
    Entry *victim = nullptr;
    for (const auto &entry : m_entries) {
        // With a host given, only loading pages qualify, as stopping a read would not lower that
        // host's count. With none given, a page being read may be taken too.
        if (entry->page < 0 || (!host.isEmpty() && (entry->host != host || entry->state != Entry::State::Loading)))
            continue;
        // Keeps whichever comes later in the queue's order, so the load needed last is given up
        // first. Null when no entry qualifies.
        if (!victim || victim->Before(*entry))
            victim = entry.get();
    }
    return victim;
}

} // namespace quorlin
