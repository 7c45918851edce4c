/*
 * Measures how much fetching a set of pages needs when nothing is run or drawn. Jobs wait in one
 * queue; those the limits allow are started, and each answer is counted, may queue what its markup
 * names, and starts more. The work is over when the queue is empty and no request is in flight.
 * The running counts tie these steps together, so each start must be matched by one finish.
 */
#include "bench/browser_floor.h"

#include "bench/floor_client.h"
#include "search/pool_limits.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <utility>

namespace quorlin {

namespace {

// Where a request keeps the address it stands for and the page that named it (empty: a document).
const auto TargetAttribute = QNetworkRequest::Attribute(QNetworkRequest::User);
const auto PageAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

} // namespace

BrowserFloor::BrowserFloor(const QString &cacheFolder, std::shared_ptr<const FilterList> list, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_list(std::move(list))
{
    if (cacheFolder.isEmpty()) {
        m_network->setCache(nullptr);
    } else {
        auto *cache = new QNetworkDiskCache(m_network);
        cache->setCacheDirectory(cacheFolder);
        cache->setMaximumCacheSize(512LL * 1024 * 1024);
        m_network->setCache(cache);
    }
    // A redirect is counted as an answer and not followed: following it could ask for an address
    // that StartMore has not turned to 127.0.0.1.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(m_network, &QNetworkAccessManager::finished, this, &BrowserFloor::OnFinished);
}

BrowserFloor::Figures BrowserFloor::FetchAll(const QList<QUrl> &documents)
{
    m_figures = {};
    m_queue.clear();
    for (const QUrl &url : documents)
        m_queue << Job{url, QUrl()};
    // An empty queue alone is not the end: a document still in flight can add stylesheets and
    // scripts when it answers.
    FetchUntilDone(
        m_network, [this] { StartMore(); }, [this] { return m_queue.isEmpty() && m_inFlight == 0; });
    return m_figures;
}

void BrowserFloor::StartMore()
{
    // Looks through the whole queue, so a job that must wait does not hold up later ones for other
    // hosts. After a job is taken the index stays, since the next one has moved into its place.
    for (qsizetype i = 0; i < m_queue.size();) {
        const Job &job = m_queue.at(i);
        const bool document = job.page.isEmpty();
        const QString host = job.url.host();
        // An address already being fetched waits rather than being dropped, and may then come from
        // the cache. The two limits hold for documents only.
        if (m_fetching.contains(job.url)
            || (document
                && (m_documentsInFlight >= PoolLimits::LoadsAtOnce
                    || m_documentLoads.value(host) >= PoolLimits::LoadsPerHost))) {
            ++i;
            continue;
        }
        const Job taken = m_queue.takeAt(i);
        if (document) {
            ++m_documentsInFlight;
            ++m_documentLoads[host];
        }
        ++m_inFlight;
        m_fetching.insert(taken.url);
        // Every host name of the fixtures lives on 127.0.0.1; the name goes in the Host header.
        QUrl local = taken.url;
        local.setHost(QStringLiteral("127.0.0.1"));
        QNetworkRequest request(local);
        // The port is written out, so the address must name one; port() gives -1 otherwise.
        request.setRawHeader("Host",
                             (taken.url.host() + QLatin1Char(':') + QString::number(taken.url.port())).toLatin1());
        request.setAttribute(TargetAttribute, taken.url);
        request.setAttribute(PageAttribute, taken.page);
        m_network->get(request);
    }
}

void BrowserFloor::OnFinished(QNetworkReply *reply)
{
    const QUrl url = reply->request().attribute(TargetAttribute).toUrl();
    const QUrl page = reply->request().attribute(PageAttribute).toUrl();
    --m_inFlight;
    m_fetching.remove(url);
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        ++m_figures.failed;
    } else if (page.isEmpty()) {
        ++m_figures.documents;
        AddSubresources(url, body);
    } else {
        ++m_figures.subresources;
    }
    // Done for failed documents too, or their places would stay taken and the queue could stall.
    if (page.isEmpty()) {
        --m_documentsInFlight;
        --m_documentLoads[url.host()];
    }
    reply->deleteLater();
    StartMore();
}

void BrowserFloor::AddSubresources(const QUrl &page, const QByteArray &markup)
{
    // Matches double quotes only, and rel must stand before href in the tag.
    static const QRegularExpression stylesheet(
        QString::fromLatin1(R"re(<link\b[^>]*\brel="stylesheet"[^>]*\bhref="([^"]+)")re"));
    static const QRegularExpression script(QString::fromLatin1(R"re(<script\b[^>]*\bsrc="([^"]+)")re"));
    const QString text = QString::fromUtf8(markup);
    for (const auto &[pattern, kind] :
         {std::pair(&stylesheet, ResourceKind::Stylesheet), std::pair(&script, ResourceKind::Script)}) {
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            // In markup "app.js?a=1&amp;b=2" stands for "app.js?a=1&b=2"; it is unescaped first,
            // then resolved against the page.
            const QUrl url =
                page.resolved(QUrl(it.next().captured(1).replace(QLatin1String("&amp;"), QStringLiteral("&"))));
            if (m_list && m_list->Match(url, page, kind).blocked) {
                ++m_figures.blocked;
                continue;
            }
            m_queue << Job{url, page};
        }
    }
}

} // namespace quorlin
