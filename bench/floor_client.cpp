/*
 * Fetches a list of documents over plain HTTP and counts the answers and their bytes. FetchAll
 * fills the queue and waits in an event loop. StartMore sends what the limits allow, and each
 * finished reply frees its place in OnFinished, which calls StartMore again.
 */
#include "bench/floor_client.h"

#include "search/pool_limits.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorlin {

FloorClient::FloorClient(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // A plain client keeps no cache: each document comes from its site, as in the searches.
    m_network->setCache(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Connected before FetchUntilDone's own handler and so called first: the queue and counts are
    // up to date when done() is asked.
    connect(m_network, &QNetworkAccessManager::finished, this, &FloorClient::OnFinished);
}

void FetchUntilDone(QNetworkAccessManager *network, const std::function<void()> &start,
                    const std::function<bool()> &done)
{
    QEventLoop loop;
    QObject::connect(network, &QNetworkAccessManager::finished, &loop, [&loop, &done] {
        if (done())
            loop.quit();
    });
    start();
    // With nothing to fetch, no reply would come to end the loop.
    if (!done())
        loop.exec();
}

FloorClient::Figures FloorClient::FetchAll(const QList<QUrl> &urls)
{
    m_figures = {};
    m_queue = urls;
    m_hostLoads.clear();
    FetchUntilDone(
        m_network, [this] { StartMore(); }, [this] { return m_queue.isEmpty() && m_inFlight == 0; });
    return m_figures;
}

void FloorClient::StartMore()
{
    for (qsizetype i = 0; i < m_queue.size() && m_inFlight < PoolLimits::LoadsAtOnce;) {
        const QString host = m_queue.at(i).host();
        if (m_hostLoads.value(host) >= PoolLimits::LoadsPerHost) {
            ++i;
            continue;
        }
        // i stays, as the next address has moved into its place.
        const QUrl url = m_queue.takeAt(i);
        ++m_hostLoads[host];
        ++m_inFlight;
        m_network->get(QNetworkRequest(url));
    }
}

void FloorClient::OnFinished(QNetworkReply *reply)
{
    --m_inFlight;
    // Redirects are not followed, so this is the host StartMore counted.
    --m_hostLoads[reply->url().host()];
    m_figures.bytes += reply->readAll().size();
    if (reply->error() == QNetworkReply::NoError)
        ++m_figures.fetched;
    else
        ++m_figures.failed;
    reply->deleteLater();
    StartMore();
}

} // namespace quorlin
