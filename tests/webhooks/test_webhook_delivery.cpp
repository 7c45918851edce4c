/*
 * Sends webhook deliveries to an HTTP server inside the test and checks both ends: what arrived
 * and when, and what finished() told the sender. A Receiver is given its list of statuses, then
 * started, and logs each request to /hook. Deliver() posts News() there under a policy with short
 * waits and returns the arguments of finished(): whether it was delivered, the error text and the
 * number of attempts. A check that fails inside Deliver() does not end the calling test, so each
 * caller asks currentTestFailed() before it reads the result.
 */
#include "tests/support/fixture_server.h"
#include "webhooks/webhook_delivery.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numeric>

using namespace quorlin;
using namespace std::chrono_literals;

namespace {

// A receiver that answers each request with the next status of its list, the last one for ever,
// and keeps what it was sent and when.
struct Receiver
{
    // One logged request, with its arrival in milliseconds since Start().
    struct Received
    {
        FixtureServer::Request request;
        qint64 atMs = 0;
    };

    FixtureServer server;
    // Needs at least one entry, since the handler picks its answer by index.
    QList<int> statuses{200};
    QList<QPair<QByteArray, QByteArray>> headers; // sent with every answer
    QList<Received> received;
    QElapsedTimer clock;

    // The clock runs and the handler is in place before the server listens, so the first request
    // is already logged and timed.
    bool Start()
    {
        clock.start();
        FixtureServer::Response response;
        // The handler keeps a pointer to this Receiver, which therefore must not be copied or
        // moved once started.
        response.handle = [this](const FixtureServer::Request &request) {
            // Logged before the status is chosen, so the count below already includes this request
            // and is at least 1.
            received.append({request, clock.elapsed()});
            FixtureServer::Response answer;
            // With {500, 500, 200} the first request takes index 0 and the third index 2; a fourth
            // gives min(4, 3) - 1 = 2 and gets 200 again.
            answer.status = statuses.at(std::min(received.size(), statuses.size()) - 1);
            answer.contentType = "text/plain";
            answer.body = "ok";
            answer.headers = headers;
            // Without a target there would be nothing to follow, and a client that stays put would
            // prove nothing.
            if (answer.status == 302)
                answer.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
            return answer;
        };
        server.Set(QStringLiteral("/hook"), response);
        return server.Listen();
    }

    QUrl Url() const { return server.Url(QStringLiteral("/hook")); }

    // The times between neighbouring arrivals, one fewer than the requests: arrivals at 5, 27 and
    // 90 ms give 22 and 63. Empty for fewer than two requests. A gap holds the answer's way back
    // as well as the wait.
    QList<qint64> Gaps() const
    {
        QList<qint64> gaps;
        for (qsizetype i = 1; i < received.size(); ++i)
            gaps << received[i].atMs - received[i - 1].atMs;
        return gaps;
    }
};

WebhookNews News()
{
    // The second result is seen an hour earlier but given at an offset of one hour, so its clock
    // also shows 15:09:26. A sender that dropped the offset would write that instead of 14:09:26Z.
    const QDateTime seen(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
    // Umlaut, quotes, markup, ampersand and an emoji outside the basic plane: the texts have to
    // arrive unchanged, neither escaped for HTML nor cut.
    return {QStringLiteral("Äpfel \"watch\""),
            QStringLiteral("apple pie"),
            {{QStringLiteral("<b>Apple</b> pie & \"pears\" 🍎"), QStringLiteral("https://forum.example/t/1?a=1&b=2"),
              QStringLiteral("https://forum.example/"), seen},
             {QStringLiteral("Second"), QStringLiteral("https://other.example/t/2"),
              QStringLiteral("https://other.example/"), seen.addSecs(-3600).toOffsetFromUtc(3600)}}};
}

// The waits are 20, 60 and 180 ms for four attempts, which keeps the tests short while each wait
// stays clearly longer than the last. The timeout is far above what a local answer takes, so it
// does not interfere.
WebhookDelivery::Policy Quick(int attempts = 4)
{
    WebhookDelivery::Policy policy;
    policy.attempts = attempts;
    policy.firstDelay = 20ms;
    policy.factor = 3;
    policy.timeout = 5s;
    return policy;
}

} // namespace

class TestWebhookDelivery : public QObject
{
    Q_OBJECT

private:
    // Shared by all deliveries, which hold on to it while they run; as a member it outlives the
    // ones made inside the tests.
    QNetworkAccessManager m_network;

    // Sends News() and waits for the one finished() of the delivery; then a while longer, in
    // which no further request may come.
    QList<QVariant> Deliver(const QUrl &address, const QByteArray &secret, WebhookDelivery::Policy policy)
    {
        WebhookDelivery delivery(m_network);
        // Connected before Send(), so that no finished() is missed.
        QSignalSpy finished(&delivery, &WebhookDelivery::finished);
        delivery.Send(address, secret, News(), policy);
        // The macros return without a value, which a function returning a list cannot do, hence
        // the lambdas. wait() counts only signals that come after it is called, so finished() has
        // to come from the event loop, even for an address refused at once.
        [&] { QVERIFY(finished.wait(20000)); }();
        // A failed check leaves just its lambda, so the timeout case gets here and has no
        // arguments to return.
        if (finished.isEmpty())
            return {};
        // After a first answer a wrong retry would follow in 20 ms under Quick(), well within this
        // time.
        QTest::qWait(300);
        [&] { QCOMPARE(finished.size(), 1); }();
        return finished.first();
    }

private Q_SLOTS:
    // Keeps requests to the local server from going through a proxy set on the machine.
    void initTestCase() { m_network.setProxy(QNetworkProxy::NoProxy); }

    // The body as a receiver reads it, field by field, in one POST of JSON; the secret goes in its
    // header only when there is one.
    void body_data()
    {
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("with secret") << QByteArray("s3cr3t value");
        QTest::newRow("without secret") << QByteArray();
    }

    void body()
    {
        QFETCH(QByteArray, secret);
        Receiver receiver;
        QVERIFY(receiver.Start());
        // One second of slack: a sentAt in whole seconds lies before the moment it was taken, 10.9
        // becoming 10, and would otherwise seem earlier than the start.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const QList<QVariant> result = Deliver(receiver.Url(), secret, Quick());
        // The list is empty after a timeout, and at(0) needs an element.
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(result.at(0).toBool(), true);
        QCOMPARE(result.at(1).toString(), QString());
        QCOMPARE(result.at(2).toInt(), 1);
        QCOMPARE(receiver.received.size(), 1);
        const FixtureServer::Request &request = receiver.received.first().request;
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        // Without a secret the header has to be absent, not merely empty.
        QCOMPARE(request.headers.contains("x-quorlin-secret"), !secret.isEmpty());
        if (!secret.isEmpty())
            QCOMPARE(request.headers.value("x-quorlin-secret"), secret);

        QJsonParseError error;
        // Text that is no JSON gives an empty object here; the next check then reports the
        // parser's own message.
        const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // keys() comes sorted, so the expected names are in alphabetical order. The comparison is
        // exact: an additional field fails it too.
        QCOMPARE(QStringList(body.keys()), (QStringList{"count", "query", "results", "sentAt", "watch"}));
        const WebhookNews news = News();
        QCOMPARE(body.value(QStringLiteral("watch")).toString(), news.watch);
        QCOMPARE(body.value(QStringLiteral("query")).toString(), news.query);
        // The default of -1 tells a missing or non-numeric count from a real 0.
        QCOMPARE(body.value(QStringLiteral("count")).toInt(-1), 2);
        const QString sentAtText = body.value(QStringLiteral("sentAt")).toString();
        QVERIFY2(sentAtText.endsWith(QLatin1Char('Z')), qPrintable(sentAtText));
        const QDateTime sentAt = QDateTime::fromString(sentAtText, Qt::ISODate);
        QVERIFY2(sentAt >= before && sentAt <= QDateTime::currentDateTimeUtc(), qPrintable(sentAtText));
        const QJsonArray results = body.value(QStringLiteral("results")).toArray();
        // Also guards the loop, which uses the same index for the two results of News().
        QCOMPARE(results.size(), 2);
        for (qsizetype i = 0; i < results.size(); ++i) {
            const QJsonObject result = results[i].toObject();
            QCOMPARE(QStringList(result.keys()), (QStringList{"address", "caption", "firstSeen", "site"}));
            QCOMPARE(result.value(QStringLiteral("caption")).toString(), news.results[i].caption);
            QCOMPARE(result.value(QStringLiteral("address")).toString(), news.results[i].address);
            QCOMPARE(result.value(QStringLiteral("site")).toString(), news.results[i].site);
        }
        // In UTC whatever zone the time was given in.
        QCOMPARE(results[0].toObject().value(QStringLiteral("firstSeen")).toString(),
                 QStringLiteral("2026-03-14T15:09:26Z"));
        QCOMPARE(results[1].toObject().value(QStringLiteral("firstSeen")).toString(),
                 QStringLiteral("2026-03-14T14:09:26Z"));
    }

    // A receiver that is away is tried again, a bounded number of times, each wait at least as long
    // as the last; an answer that would be the same again ends the delivery at once; a redirect is
    // not followed.
    void attempts_data()
    {
        // The columns are the receiver's answers, the attempts the policy allows, whether the
        // delivery succeeds and how many requests arrive.
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("allowed");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("requests");
        QTest::newRow("500 for ever") << QList<int>{500} << 4 << false << 4;
        QTest::newRow("500 for ever, 2 allowed") << QList<int>{500} << 2 << false << 2;
        QTest::newRow("500 for ever, 1 allowed") << QList<int>{500} << 1 << false << 1;
        QTest::newRow("500 twice, then 200") << QList<int>{500, 500, 200} << 4 << true << 3;
        QTest::newRow("503, 502, 504, then 204") << QList<int>{503, 502, 504, 204} << 4 << true << 4;
        // The 200 stands fourth in the list, but the third attempt is the last one allowed.
        QTest::newRow("500 three times, 200 too late") << QList<int>{500, 500, 500, 200} << 3 << false << 3;
        // 408 and 429 are tried again although they are in the 4xx range, unlike the four client
        // errors below.
        QTest::newRow("408, then 201") << QList<int>{408, 201} << 4 << true << 2;
        QTest::newRow("429, then 200") << QList<int>{429, 200} << 4 << true << 2;
        // The 200 behind the refusal is there to catch a wrong retry: it would turn the row into a
        // success with two requests.
        QTest::newRow("400") << QList<int>{400, 200} << 4 << false << 1;
        QTest::newRow("401") << QList<int>{401, 200} << 4 << false << 1;
        QTest::newRow("404") << QList<int>{404, 200} << 4 << false << 1;
        QTest::newRow("410") << QList<int>{410, 200} << 4 << false << 1;
        QTest::newRow("302") << QList<int>{302, 200} << 4 << false << 1;
    }

    void attempts()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(int, allowed);
        QFETCH(bool, delivered);
        QFETCH(int, requests);
        Receiver receiver;
        receiver.statuses = statuses;
        QVERIFY(receiver.Start());
        const QList<QVariant> result = Deliver(receiver.Url(), "s3cr3t-token", Quick(allowed));
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(result.at(0).toBool(), delivered);
        QCOMPARE(result.at(2).toInt(), requests);
        QCOMPARE(receiver.received.size(), requests); // the redirect's target among them
        for (const Receiver::Received &received : receiver.received)
            QCOMPARE(received.request.target, QStringLiteral("/hook"));
        if (!delivered) {
            // The last answer named, and the secret nowhere.
            const QString error = result.at(1).toString();
            // The same index rule as in the handler: four requests against {500} give min(4, 1) -
            // 1 = 0, so the text must contain 500.
            QVERIFY2(error.contains(QString::number(statuses.at(std::min<qsizetype>(requests, statuses.size()) - 1))),
                     qPrintable(error));
            // Looks for the start of the secret, so a shortened copy of it is found too.
            QVERIFY2(!error.contains(QLatin1String("s3cr3t")), qPrintable(error));
        }
        // Every attempt the same body.
        for (const Receiver::Received &received : receiver.received)
            QCOMPARE(received.request.body, receiver.received.first().request.body);
        // Each wait longer than the last, and all of them together at least what the policy asks.
        const QList<qint64> gaps = receiver.Gaps();
        // Needs two gaps to compare, so rows with fewer than three requests pass through without a
        // check.
        for (qsizetype i = 1; i < gaps.size(); ++i)
            QVERIFY2(gaps[i] > gaps[i - 1],
                     qPrintable(QStringLiteral("waits %1 then %2 ms").arg(gaps[i - 1]).arg(gaps[i])));
        // Arrivals are cut to whole milliseconds, so a gap can read up to one too short. Four
        // requests give -3 + 20 + 60 + 180 = 257; a single request has no gaps and gives 0. The 20
        // and the 3 are firstDelay and factor of Quick() and have to change with them.
        qint64 least = -gaps.size(); // each gap measured in whole milliseconds
        for (qsizetype i = 0; i < gaps.size(); ++i)
            least += 20 * qint64(std::pow(3, i));
        QVERIFY2(
            std::accumulate(gaps.begin(), gaps.end(), qint64(0)) >= least,
            qPrintable(QStringLiteral("%1 < %2").arg(std::accumulate(gaps.begin(), gaps.end(), qint64(0))).arg(least)));
    }

    // A receiver that asks for a pause with Retry-After gets it, though the policy's wait is
    // shorter.
    void retryAfter()
    {
        Receiver receiver;
        receiver.statuses = {429, 200};
        // In seconds, so the pause asked for is fifty times the 20 ms of the policy.
        receiver.headers = {{"Retry-After", "1"}};
        QVERIFY(receiver.Start());
        const QList<QVariant> result = Deliver(receiver.Url(), {}, Quick());
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(result.at(0).toBool(), true);
        QCOMPARE(result.at(2).toInt(), 2);
        QCOMPARE(receiver.received.size(), 2);
        // 50 ms below the full second, because a coarse Qt timer may fire up to 5 % early.
        QVERIFY2(receiver.Gaps().first() >= 950, qPrintable(QString::number(receiver.Gaps().first())));
    }

    // A delivery dropped while it waits to try again makes no further request.
    void destroyedWhileWaiting()
    {
        Receiver receiver;
        receiver.statuses = {500};
        QVERIFY(receiver.Start());
        // On the heap, so that the test can end the delivery at a moment of its choice.
        auto delivery = std::make_unique<WebhookDelivery>(m_network);
        WebhookDelivery::Policy policy = Quick();
        // Longer than in Quick(), to leave time to drop the delivery between the first request and
        // the second.
        policy.firstDelay = 200ms;
        delivery->Send(receiver.Url(), {}, News(), policy);
        QTRY_COMPARE(receiver.received.size(), 1);
        delivery.reset();
        // Outlasts the 200 ms wait by 300 ms, so a retry that survived the delivery would be in
        // the log by now.
        QTest::qWait(500);
        QCOMPARE(receiver.received.size(), 1);
    }

    // Nothing listening: each attempt fails at once, and the delivery gives up after all of them.
    void refusedPort()
    {
        QUrl address(QStringLiteral("http://127.0.0.1/hook"));
        address.setPort(FixtureServer::ClosedPort());
        const QList<QVariant> result = Deliver(address, {}, Quick(3));
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(result.at(0).toBool(), false);
        // Attempts are counted even when none of them reached a server.
        QCOMPARE(result.at(2).toInt(), 3);
        QVERIFY(result.at(1).toString().contains(QLatin1String("127.0.0.1")));
    }

    // A receiver that takes too long is given up on and tried again.
    void timeout()
    {
        Receiver receiver;
        QVERIFY(receiver.Start());
        // The answer has to come well after the 100 ms limit set below. It would be a 200, so an
        // attempt that waited for it would end as delivered.
        receiver.server.SetDelay(2000);
        WebhookDelivery::Policy policy = Quick(2);
        policy.timeout = 100ms;
        const QList<QVariant> result = Deliver(receiver.Url(), {}, policy);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(result.at(0).toBool(), false);
        QCOMPARE(result.at(2).toInt(), 2);
        QVERIFY(!result.at(1).toString().isEmpty());
    }

    // Only web addresses are posted to: anything else is refused before any request.
    void notHttp_data()
    {
        // %1 stands for the receiver's port, which is not known until the test itself has started
        // one.
        QTest::addColumn<QString>("address");
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/hook";
        QTest::newRow("file") << "file:///tmp/hook";
        QTest::newRow("no scheme") << "127.0.0.1:%1/hook";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("no host") << "http:///hook";
        QTest::newRow("empty") << "";
    }

    void notHttp()
    {
        QFETCH(QString, address);
        Receiver receiver;
        QVERIFY(receiver.Start());
        // arg() warns when a text has no place marker, so it is applied only to the addresses with
        // one.
        const QList<QVariant> result =
            Deliver(QUrl(address.contains(QLatin1String("%1")) ? address.arg(receiver.server.Port()) : address),
                    "secret", Quick());
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(result.at(0).toBool(), false);
        // Zero attempts sets a refused address apart from a failed one, which counts at least one.
        QCOMPARE(result.at(2).toInt(), 0);
        QVERIFY(!result.at(1).toString().isEmpty());
        QVERIFY(receiver.received.isEmpty());
    }
};

// No window is needed, but the core application's event loop is: server, client and retry waits
// all run in it.
QTEST_GUILESS_MAIN(TestWebhookDelivery)
#include "test_webhook_delivery.moc"
