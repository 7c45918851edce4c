#pragma once

#include "pages/browser.h"
#include "search/page_pool.h"

#include <QMetaObject>
#include <QUrl>

#include <optional>

namespace quorlin {

// A browser whose documents come from a page pool: read already when the pool loaded them ahead,
// else loaded now on one of the pool's pages. Behaves as a single hidden browser to the search.
class PooledBrowser final : public Browser
{
    Q_OBJECT

public:
    explicit PooledBrowser(PagePool &pool, QObject *parent = nullptr);
    ~PooledBrowser() override;

    void Navigate(const QString &address) override;
    void Stop() override;
    bool IsComplete() const override { return !m_loading; }
    quint64 RequestContent(Read what) override;
    void FreePage() override;

private:
    void Hold(PageLease lease);
    // Gives the page back, ending whatever it still does for this browser.
    void LetGo();
    void Answer(quint64 ticket, const PageContent &content);

    PagePool &m_pool;
    std::optional<PageLease> m_lease; // the pool's page this browser loads or reads on
    QMetaObject::Connection m_completed;
    QMetaObject::Connection m_content;
    bool m_loading = false;
    QString m_address;                 // the latest navigation's address, as given
    QUrl m_document;                   // the address of the current document
    std::optional<PageContent> m_read; // what was read of it
    Read m_readKind = Read::Links;
    quint64 m_lastTicket = 0;
    quint64 m_workerTicket = 0;
    quint64 m_pendingTicket = 0;
    bool m_readOnCompletion = false; // a read waits for a load that RequestContent started
};

} // namespace quorlin
