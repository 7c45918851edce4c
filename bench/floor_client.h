#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorlin {

// Calls start, then runs the event loop until done() holds after one of the network's replies.
void FetchUntilDone(QNetworkAccessManager *network, const std::function<void()> &start,
                    const std::function<bool()> &done);

// Fetches documents with plain HTTP requests and nothing else: no subresources, no scripts, no
// rendering. Within the same bounds as the page pool, it is the least time those documents can
// take from their sites.
class FloorClient final : public QObject
{
    Q_OBJECT

public:
    explicit FloorClient(QObject *parent = nullptr);

    struct Figures
    {
        int fetched = 0;
        int failed = 0;
        qint64 bytes = 0;
    };

    // Fetches every address once, at most LoadsAtOnce at a time and LoadsPerHost to one host, and
    // returns when all have answered.
    Figures FetchAll(const QList<QUrl> &urls);

private:
    void StartMore();
    void OnFinished(QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QList<QUrl> m_queue;
    QHash<QString, int> m_hostLoads;
    int m_inFlight = 0;
    Figures m_figures;
};

} // namespace quorlin
