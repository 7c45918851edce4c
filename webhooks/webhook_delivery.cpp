/*
 * Posts a watch's news as JSON and reports the outcome through finished(). Send builds the request
 * and body once and hands them to a Job, which posts them, awaits the answer or the timeout, and
 * then either ends through Done or waits for its next attempt. Each accepted Send has its own Job,
 * so deliveries can overlap; they share the network manager, which is held by reference and not
 * owned.
 */
#include "webhooks/webhook_delivery.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorlin {

namespace {

// Without toUTC a local time would be written with no offset; in UTC the text ends in "Z".
QString Rfc3339(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

// A receiver's own trouble or its asking to slow down may pass; any other answer would be given
// again.
bool WorthRetrying(int status)
{
    return status >= 500 || status == 408 || status == 429;
}

} // namespace

QByteArray WebhookBody(const WebhookNews &news, const QDateTime &sentAt)
{
    QJsonArray results;
    for (const WebhookResult &result : news.results)
        results.append(QJsonObject{{QStringLiteral("caption"), result.caption},
                                   {QStringLiteral("address"), result.address},
                                   {QStringLiteral("site"), result.site},
                                   {QStringLiteral("firstSeen"), Rfc3339(result.firstSeen)}});
    const QJsonObject body{{QStringLiteral("watch"), news.watch},
                           {QStringLiteral("query"), news.query},
                           {QStringLiteral("results"), results},
                           {QStringLiteral("count"), int(news.results.size())},
                           {QStringLiteral("sentAt"), Rfc3339(sentAt)}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// One delivery: its attempts, the wait between them, and the reply in flight.
class WebhookDelivery::Job final : public QObject
{
public:
    Job(WebhookDelivery &owner, QNetworkRequest request, QByteArray body, Policy policy)
        : QObject(&owner)
        , m_owner(owner)
        , m_request(std::move(request))
        , m_body(std::move(body))
        , m_policy(policy)
    {
        // At least one attempt is made, and a factor below 1 is raised to 1 so that the delays do
        // not shrink.
        m_policy.attempts = std::max(1, m_policy.attempts);
        m_policy.factor = std::max(1.0, m_policy.factor);
        m_wait.setSingleShot(true);
        // A coarse timer may fire early, before a receiver's Retry-After is over.
        m_wait.setTimerType(Qt::PreciseTimer);
        m_timeout.setSingleShot(true);
        connect(&m_wait, &QTimer::timeout, this, &Job::Attempt);
        // The flag is set before abort(), because the abort leads through finished() to Answered,
        // which reads it to tell a timeout from a network error.
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            if (m_reply)
                m_reply->abort();
        });
    }

    ~Job() override
    {
        // Disconnected first, since abort() emits finished() and Answered must not run on a Job
        // being destroyed.
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    // Send makes the first call and m_wait the later ones, each with a fresh timeout.
    void Attempt()
    {
        ++m_attempts;
        m_timedOut = false;
        m_reply = m_owner.m_network.post(m_request, m_body);
        connect(m_reply, &QNetworkReply::finished, this, &Job::Answered);
        m_timeout.start(m_policy.timeout);
    }

private:
    void Answered()
    {
        m_timeout.stop();
        // Cleared at once so that neither the timeout nor the destructor touches a finished reply.
        // The reply can still be read below: deleteLater waits for the event loop.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();
        const QString host = m_request.url().host();
        // Without an HTTP answer the attribute is unset and the status is 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300) {
            m_owner.Done(this, true, QString(), m_attempts);
            return;
        }
        QString error;
        std::chrono::milliseconds asked{0};
        // Tested before the status, as an aborted request often has none and would otherwise be
        // told as unreachable.
        if (m_timedOut) {
            error = QCoreApplication::translate("quorlin::WebhookDelivery",
                                                "The webhook at %1 gave no answer within %2 seconds.")
                        .arg(host)
                        .arg(double(m_policy.timeout.count()) / 1000);
        } else if (status == 0) {
            error =
                QCoreApplication::translate("quorlin::WebhookDelivery", "The webhook at %1 could not be reached: %2")
                    .arg(host, reply->errorString());
        } else {
            // Many servers send no reason phrase after the status.
            const QString answer = QStringLiteral("%1 %2")
                                       .arg(status)
                                       .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                                       .trimmed();
            error = QCoreApplication::translate("quorlin::WebhookDelivery", "The webhook at %1 answered %2.")
                        .arg(host, answer);
            // A 404 ends the delivery here after one request, and so does a 301, since redirects
            // are not followed.
            if (!WorthRetrying(status)) {
                m_owner.Done(this, false, error, m_attempts);
                return;
            }
            bool number = false;
            // The header may also hold a date; that does not read as a number, so the back-off
            // alone sets the delay.
            const qint64 seconds = reply->rawHeader("Retry-After").trimmed().toLongLong(&number);
            if (number && seconds > 0)
                asked = std::min<std::chrono::milliseconds>(std::chrono::seconds(seconds), MaxRetryAfter);
        }
        // Also ends a policy of one attempt without any wait.
        if (m_attempts >= m_policy.attempts) {
            m_owner.Done(this, false, error, m_attempts);
            return;
        }
        // With the default policy the waits are 2000, 8000 and 32000 ms, and the fourth failure
        // ends the delivery. The back-off is capped at 600000 ms while still a double, so that a
        // large factor cannot overflow the conversion. A receiver's request can only lengthen a
        // wait: asking for 5 seconds turns the first wait of 2 into 5 but leaves the second at 8.
        const double backOff = double(m_policy.firstDelay.count()) * std::pow(m_policy.factor, m_attempts - 1);
        const auto delay =
            std::max(asked, std::chrono::milliseconds(qint64(std::min(backOff, double(MaxRetryAfter.count()) * 1000))));
        m_wait.start(delay);
    }

    WebhookDelivery &m_owner;
    const QNetworkRequest m_request;
    const QByteArray m_body;
    Policy m_policy;
    QTimer m_wait;
    QTimer m_timeout;
    // Becomes null by itself if the reply is destroyed elsewhere, for instance along with its
    // network manager.
    QPointer<QNetworkReply> m_reply;
    int m_attempts = 0;
    bool m_timedOut = false;
};

WebhookDelivery::WebhookDelivery(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

// Jobs still under way are children and are deleted with this object, aborting their requests; no
// finished() comes for them.
WebhookDelivery::~WebhookDelivery() = default;

void WebhookDelivery::Send(const QUrl &address, const QByteArray &secret, const WebhookNews &news, Policy policy)
{
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        const QString error = QCoreApplication::translate("quorlin::WebhookDelivery",
                                                          "A webhook address must begin with http:// or https://.");
        // Answered after the call returns, as every delivery is.
        QTimer::singleShot(0, this, [this, error] { Q_EMIT finished(false, error, 0); });
        return;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quorlin"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!secret.isEmpty())
        request.setRawHeader("X-Quorlin-Secret", secret);
    // The Job belongs to this object as its parent until Done disposes of it.
    auto *job = new Job(*this, request, WebhookBody(news, QDateTime::currentDateTimeUtc()), policy);
    job->Attempt();
}

void WebhookDelivery::Done(Job *job, bool delivered, const QString &error, int attempts)
{
    // Done is called from within the Job's own Answered, so deleting it directly would destroy an
    // object whose method is still running.
    job->deleteLater();
    Q_EMIT finished(delivered, error, attempts);
}

} // namespace quorlin
