/*
 * Serves navigations and reads from the document already read, from what the pool loaded ahead, or
 * from a new load on a pool page. Hold connects to a leased page and LetGo disconnects and returns
 * it. Callers see tickets from m_lastTicket, while m_workerTicket keeps the page's own number for
 * the read; the contentReady handler swaps one for the other.
 */
#include "search/pooled_browser.h"

#include "pages/same_document.h"
#include "search/page_pool.h"

#include <QTimer>

namespace quorlin {

PooledBrowser::PooledBrowser(PagePool &pool, QObject *parent)
    : Browser(parent)
    , m_pool(pool)
{
}

PooledBrowser::~PooledBrowser()
{
    LetGo();
}

void PooledBrowser::Navigate(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    // Like a single browser: a fragment-only move within a read document needs no load, as long as
    // what was read of it covers the next read (RequestContent loads it again otherwise).
    if (!m_loading && m_read && (!m_read->links.isEmpty() || !m_read->bodyText.isEmpty())
        && DiffersOnlyInFragment(url, m_document)) {
        m_address = address;
        return;
    }
    LetGo();
    m_address = address;
    m_document = url;
    m_read.reset();
    m_loading = false;

    // Content read ahead leaves no page to hold and no completed signal to come: IsComplete() is
    // already true when Navigate returns.
    if (auto claim = m_pool.ClaimPrefetch(address)) {
        if (!claim->page) {
            m_read = std::move(claim->content);
            m_readKind = claim->read;
            return;
        }
        Hold(std::move(*claim->page));
        m_loading = !m_lease->Page().IsComplete();
        return;
    }
    Hold(m_pool.Acquire(address));
    // Set before Navigate, as the completed handler ignores a completion while this is false, even
    // one signalled from inside the call.
    m_loading = true;
    m_lease->Page().Navigate(address);
    if (m_lease->Page().IsComplete())
        m_loading = false;
}

void PooledBrowser::Hold(PageLease lease)
{
    m_lease.emplace(std::move(lease));
    Browser &browser = m_lease->Page();
    m_completed = connect(&browser, &Browser::completed, this, [this] {
        // A reload that RequestContent started ends here in a read, without completed, since the
        // caller began no navigation.
        if (m_readOnCompletion) {
            m_readOnCompletion = false;
            m_workerTicket = m_lease->Page().RequestContent(m_readKind);
            return;
        }
        if (!m_loading)
            return;
        m_loading = false;
        Q_EMIT completed();
    });
    m_content = connect(&browser, &Browser::contentReady, this, [this](quint64 ticket, const PageContent &content) {
        if (ticket != m_workerTicket || m_pendingTicket == 0)
            return;
        const quint64 answer = m_pendingTicket;
        m_pendingTicket = 0;
        m_read = content;
        // The document is read: its page can load the next one.
        LetGo();
        Q_EMIT contentReady(answer, content);
    });
}

void PooledBrowser::LetGo()
{
    if (!m_lease)
        return;
    // Disconnected first, so nothing the page signals while it is handed back reaches this
    // browser.
    disconnect(m_completed);
    disconnect(m_content);
    m_readOnCompletion = false;
    m_workerTicket = 0;
    m_lease.reset();
}

void PooledBrowser::Stop()
{
    LetGo();
    m_pendingTicket = 0;
    m_readOnCompletion = false;
    // A load cut short counts as a document read in full and found empty, so a later request gets
    // empty content instead of loading the address again.
    if (m_loading) {
        m_loading = false;
        m_read = PageContent{};
        m_readKind = Read::LinksAndText;
    }
}

void PooledBrowser::FreePage()
{
    Stop();
    m_read.reset();
    m_document.clear();
}

quint64 PooledBrowser::RequestContent(Read what)
{
    const quint64 ticket = ++m_lastTicket;
    if (m_read && ReadCovers(m_readKind, what)) {
        Answer(ticket, ContentOf(*m_read, what));
    } else if (m_lease && !m_loading) {
        m_readKind = what;
        m_pendingTicket = ticket;
        m_workerTicket = m_lease->Page().RequestContent(what);
    } else if (m_read && !m_loading) {
        // The document was read for other parts than these and its page is gone: load it again.
        LetGo();
        Hold(m_pool.Acquire(m_address));
        m_readKind = what;
        m_pendingTicket = ticket;
        Browser &page = m_lease->Page();
        page.Navigate(m_address);
        if (page.IsComplete())
            m_workerTicket = page.RequestContent(what);
        else
            m_readOnCompletion = true;
    } else {
        Answer(ticket, PageContent{});
    }
    return ticket;
}

// Delivered from the event loop, so the caller has its ticket before contentReady carries it;
// destroying this browser first cancels the delivery.
void PooledBrowser::Answer(quint64 ticket, const PageContent &content)
{
    QTimer::singleShot(0, this, [this, ticket, content] { Q_EMIT contentReady(ticket, content); });
}

} // namespace quorlin
