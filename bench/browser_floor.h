#pragma once

#include "filters/filter_list.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorlin {

// Fetches each page's document, then the stylesheets and scripts its markup names that the list
// lets through, through a disk cache that honours the responses' cache headers; runs nothing and
// renders nothing. Within the pool's bounds for documents it is the least network work any reader
// that runs a page's scripts must do.
class BrowserFloor final : public QObject
{
    Q_OBJECT

public:
    // With an empty cacheFolder nothing is cached; a null list blocks nothing.
    BrowserFloor(const QString &cacheFolder, std::shared_ptr<const FilterList> list, QObject *parent = nullptr);

    struct Figures
    {
        int documents = 0;
        int subresources = 0; // fetched, from the network or the cache
        int blocked = 0;
        int failed = 0;
    };

    // Returns when every document and what it names have answered. Every host is reached on
    // 127.0.0.1 at the address's port, as the browsers' resolver rules send them there.
    Figures FetchAll(const QList<QUrl> &documents);

private:
    struct Job
    {
        QUrl url;
        QUrl page; // empty for a document
    };
    void StartMore();
    void OnFinished(QNetworkReply *reply);
    void AddSubresources(const QUrl &page, const QByteArray &markup);

    QNetworkAccessManager *m_network;
    std::shared_ptr<const FilterList> m_list;
    QList<Job> m_queue;
    QHash<QString, int> m_documentLoads; // by host
    QSet<QUrl> m_fetching;               // one request at a time for an address, as a browser's cache does
    int m_documentsInFlight = 0;
    int m_inFlight = 0;
    Figures m_figures;
};

} // namespace quorlin
