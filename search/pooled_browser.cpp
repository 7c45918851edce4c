#include "search/pooled_browser.h"

#include "search/page_pool.h"

#include <QTimer>

namespace {

bool Covers(Browser::Read have, Browser::Read want)
{
    return have == want || have == Browser::Read::LinksAndText;
}

PageContent Only(PageContent content, Browser::Read what)
{
    if (what == Browser::Read::Links)
        content.bodyText.clear();
    if (what == Browser::Read::Text)
        content.links.clear();
    return content;
}

} // namespace

PooledBrowser::PooledBrowser(PagePool &pool, QObject *parent)
    : Browser(parent)
    , m_pool(pool)
{
}

PooledBrowser::~PooledBrowser()
{
    Release();
}

void PooledBrowser::Navigate(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    // Like a single browser: a fragment-only move within a read document needs no load, as long as
    // what was read of it covers the next read (RequestContent loads it again otherwise).
    if (!m_loading && m_read && (!m_read->links.isEmpty() || !m_read->bodyText.isEmpty()) && url.hasFragment()
        && url.adjusted(QUrl::RemoveFragment) == m_document.adjusted(QUrl::RemoveFragment)) {
        m_address = address;
        return;
    }
    Release();
    m_address = address;
    m_document = url;
    m_read.reset();
    m_loading = false;

    if (const auto claim = m_pool.ClaimPrefetch(address)) {
        if (claim->ready) {
            m_read = claim->content;
            m_readKind = claim->read;
            return;
        }
        Hold(claim->worker);
        m_loading = !m_pool.Worker(m_worker).IsComplete();
        return;
    }
    Hold(m_pool.AcquireWorker(address));
    m_loading = true;
    m_pool.Worker(m_worker).Navigate(address);
    if (m_pool.Worker(m_worker).IsComplete())
        m_loading = false;
}

void PooledBrowser::Hold(int worker)
{
    m_worker = worker;
    Browser &browser = m_pool.Worker(worker);
    m_completed = connect(&browser, &Browser::completed, this, [this] {
        if (m_readOnCompletion) {
            m_readOnCompletion = false;
            m_workerTicket = m_pool.Worker(m_worker).RequestContent(m_readKind);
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
        Release();
        Q_EMIT contentReady(answer, content);
    });
}

void PooledBrowser::Release()
{
    if (m_worker < 0)
        return;
    disconnect(m_completed);
    disconnect(m_content);
    m_readOnCompletion = false;
    const int worker = m_worker;
    m_worker = -1;
    m_workerTicket = 0;
    m_pool.ReleaseWorker(worker);
}

void PooledBrowser::Stop()
{
    Release();
    m_pendingTicket = 0;
    m_readOnCompletion = false;
    if (m_loading) {
        m_loading = false;
        m_read = PageContent{};
        m_readKind = Read::LinksAndText;
    }
}

quint64 PooledBrowser::RequestContent(Read what)
{
    const quint64 ticket = ++m_lastTicket;
    if (m_read && Covers(m_readKind, what)) {
        Answer(ticket, Only(*m_read, what));
    } else if (m_worker >= 0 && !m_loading) {
        m_readKind = what;
        m_pendingTicket = ticket;
        m_workerTicket = m_pool.Worker(m_worker).RequestContent(what);
    } else if (m_read && !m_loading) {
        // The document was read for other parts than these and its page is gone: load it again.
        Release();
        Hold(m_pool.AcquireWorker(m_address));
        m_readKind = what;
        m_pendingTicket = ticket;
        Browser &worker = m_pool.Worker(m_worker);
        worker.Navigate(m_address);
        if (worker.IsComplete())
            m_workerTicket = worker.RequestContent(what);
        else
            m_readOnCompletion = true;
    } else {
        Answer(ticket, PageContent{});
    }
    return ticket;
}

void PooledBrowser::Answer(quint64 ticket, const PageContent &content)
{
    QTimer::singleShot(0, this, [this, ticket, content] { Q_EMIT contentReady(ticket, content); });
}
