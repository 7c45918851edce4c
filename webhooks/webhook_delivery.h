#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

namespace quorlin {

struct WebhookResult
{
    QString caption;
    QString address;
    QString site;
    QDateTime firstSeen;
};

struct WebhookNews
{
    QString watch;
    QString query;
    QList<WebhookResult> results;
};

// How a webhook delivery tries again.
struct WebhookPolicy
{
    int attempts = 4;                           // in all, the first one included
    std::chrono::milliseconds firstDelay{2000}; // before the second attempt
    double factor = 4;                          // each further delay is this many times the last
    std::chrono::milliseconds timeout{15000};   // for each attempt's answer
};

// The body posted, UTF-8 JSON with Content-Type application/json; times are RFC 3339 in UTC
// ("2026-01-31T17:05:00Z"):
//   {
//     "watch":   string, the watch's name
//     "query":   string, the keywords it searches for
//     "results": [ { "caption":   string, the link's text
//                    "address":   string, the link's address
//                    "site":      string, the site it was found on
//                    "firstSeen": string, when the watch first listed it } ... ]
//     "count":   number, the length of "results"
//     "sentAt":  string, when the delivery began (the same in every attempt of one delivery)
//   }
QByteArray WebhookBody(const WebhookNews &news, const QDateTime &sentAt);

// Posts news to a webhook and tries again, a bounded number of times, while the receiver is away.
class WebhookDelivery final : public QObject
{
    Q_OBJECT

public:
    // Declared outside so that it can be a default argument here.
    using Policy = WebhookPolicy;

    // The longest wait a Retry-After answer is obeyed for.
    static constexpr std::chrono::seconds MaxRetryAfter{600};

    explicit WebhookDelivery(QNetworkAccessManager &network, QObject *parent = nullptr);
    ~WebhookDelivery() override;

    // Only http and https addresses are sent to; the secret, when not empty, goes in the header
    // "X-Quorlin-Secret" and is never logged. A 2xx answer delivers; a 5xx, 408, 429 (honouring
    // Retry-After seconds up to MaxRetryAfter), a timeout or a network error is tried again after
    // firstDelay, firstDelay*factor, ... up to `attempts` in all; any other answer is a failure at
    // once (retrying cannot help). Redirects are not followed. Each call ends in one finished().
    void Send(const QUrl &address, const QByteArray &secret, const WebhookNews &news, Policy policy = {});

Q_SIGNALS:
    // attempts: the requests made, 0 when the address was refused.
    void finished(bool delivered, const QString &error, int attempts);

private:
    class Job;
    void Done(Job *job, bool delivered, const QString &error, int attempts);

    QNetworkAccessManager &m_network;
};

} // namespace quorlin
