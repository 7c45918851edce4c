/*
 * Keeps document fetches running ahead of a search and passes the remaining addresses to the page
 * pool. Want, Abandon and AbandonAll update the per-group lists, then Pump brings the fetches in
 * line with them; a fetch that finishes calls Pump again, so a freed place is refilled. Claim
 * takes a fetch, finished or not, out of this bookkeeping and hands it to its new owner.
 */
#include "search/choosing_prefetcher.h"

#include "reader/document_fetch.h"
#include "search/pool_limits.h"
#include "search/reading_choice.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace quorlin {

ChoosingPrefetcher::ChoosingPrefetcher(Prefetcher *pool, DocumentFetcher &fetcher, ReadingChoice &choice,
                                       QObject *parent)
    : QObject(parent)
    , m_pool(pool)
    , m_fetcher(fetcher)
    , m_choice(choice)
{
}

ChoosingPrefetcher::~ChoosingPrefetcher() = default;

void ChoosingPrefetcher::Want(Group group, int urgency, const QStringList &addresses, Browser::Read read)
{
    QStringList documents;
    QStringList pages;
    for (const QString &address : addresses)
        (m_choice.FromDocument(QUrl::fromUserInput(address)) ? documents : pages) << address;
    if (m_pool)
        m_pool->Want(group, urgency, pages, read);
    // Replaces the group's earlier list: an address left out loses its fetch in Pump unless
    // another group still wants it.
    m_wanted[group] = {urgency, documents};
    Pump();
}

void ChoosingPrefetcher::Abandon(Group group)
{
    if (m_pool)
        m_pool->Abandon(group);
    m_wanted.remove(group);
    Pump();
}

void ChoosingPrefetcher::AbandonAll()
{
    if (m_pool)
        m_pool->AbandonAll();
    m_wanted.clear();
    Pump();
}

DocumentFetch *ChoosingPrefetcher::Claim(const QString &address, QObject *owner)
{
    const QPointer<DocumentFetch> fetch = m_fetches.take(address);
    // Done even when no fetch was found: the caller reads the address itself now, and an entry
    // left behind would have Pump start it again.
    for (Wanted &wanted : m_wanted)
        wanted.addresses.removeAll(address);
    if (!fetch)
        return nullptr;
    fetch->setParent(owner);
    Pump();
    return fetch;
}

void ChoosingPrefetcher::Pump()
{
    // Every wanted document, the most urgent group first, each group in its order.
    QList<int> groups = m_wanted.keys();
    // A lower number is more urgent, so 0 goes before 1; ties fall back to the group number
    // because the hash gives its keys in no fixed order.
    std::sort(groups.begin(), groups.end(), [this](int a, int b) {
        const int ua = m_wanted.value(a).urgency;
        const int ub = m_wanted.value(b).urgency;
        return ua != ub ? ua < ub : a < b;
    });
    QStringList order;
    QSet<QString> wanted;
    for (const int group : std::as_const(groups)) {
        for (const QString &address : m_wanted.value(group).addresses) {
            if (!wanted.contains(address)) {
                wanted.insert(address);
                order << address;
            }
        }
    }
    // What no group wants any more goes, done or not.
    for (auto it = m_fetches.begin(); it != m_fetches.end();) {
        if (!it.value() || !wanted.contains(it.key())) {
            // Not deleted at once, since Pump may be running from this fetch's own finished
            // signal.
            if (it.value())
                it.value()->deleteLater();
            it = m_fetches.erase(it);
        } else {
            ++it;
        }
    }
    // As politely as the pool: so many at once, and fewer from one host.
    int inFlight = 0;
    QHash<QString, int> perHost;
    for (const QPointer<DocumentFetch> &fetch : std::as_const(m_fetches)) {
        if (fetch && !fetch->IsFinished()) {
            ++inFlight;
            ++perHost[fetch->Requested().host()];
        }
    }
    for (const QString &address : std::as_const(order)) {
        // Finished fetches that nobody has claimed still fill PagesAhead, but not LoadsAtOnce.
        if (m_fetches.size() >= PoolLimits::PagesAhead || inFlight >= PoolLimits::LoadsAtOnce)
            break;
        const QUrl page = QUrl::fromUserInput(address);
        // A busy host is passed over, so addresses of other hosts further down can still start.
        if (m_fetches.contains(address) || perHost.value(page.host()) >= PoolLimits::LoadsPerHost)
            continue;
        auto *fetch = new DocumentFetch(m_fetcher, page, this);
        connect(fetch, &DocumentFetch::finished, this, &ChoosingPrefetcher::Pump);
        m_fetches.insert(address, fetch);
        ++inFlight;
        ++perHost[page.host()];
    }
}

} // namespace quorlin
