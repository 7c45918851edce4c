#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

namespace quorlin {

// A small HTTP/1.1 server on 127.0.0.1 for the fixture pages of tests and benchmarks. Routes are
// set up before it serves; a benchmark may then move it to a thread of its own, as a real site is
// not served by the program's own event loop. Chromium also reaches it as SecondHost(), a site of
// its own to a browser. It answers as an HTTP proxy too (an absolute target is served as its path
// and query), so that Qt Network, which resolves no name of *.localhost, reaches any host name at
// its port through ProxyFor().
class FixtureServer final : public QObject
{
    Q_OBJECT

public:
    // A request as it came: its method, target (path and query), headers by lower-case name, and
    // body.
    struct Request
    {
        QByteArray method;
        QString target;
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;           // before the response is sent
        bool neverFinish = false;  // sends the head and part of the body, then keeps the connection open
        int trickleMs = 0;         // sends the body one byte at a time, this far apart
        bool reset = false;        // closes the connection at once, with no response at all
        qsizetype truncateAt = -1; // sends the head (the whole body's length) and this much, then closes
        // Makes the body from the request target (path and query) when set.
        std::function<QByteArray(const QString &target)> generate;
        // Makes the whole response from the request when set (a form, a cookie).
        std::function<Response(const Request &request)> handle;
    };

    explicit FixtureServer(QObject *parent = nullptr);
    ~FixtureServer() override;

    // A name of this server that is another host than 127.0.0.1: pages the same by their path may
    // differ by their host, as two sites' pages do. Chromium takes any name under localhost to this
    // machine, and the hidden pages count it as this machine, as they count 127.0.0.1.
    static QString SecondHost() { return QStringLiteral("second.localhost"); }
    // The host name a request was sent to, without the port.
    static QString HostOf(const Request &request);

    bool Listen();
    quint16 Port() const;
    QUrl Url(const QString &path) const;
    QString Address(const QString &path) const { return Url(path).toString(); }
    // The address of path on the given host name, at this server's port.
    QUrl UrlOn(const QString &host, const QString &path) const;
    // This server as the proxy of every request of a network.
    void ProxyFor(QNetworkAccessManager &network) const;

    void Page(const QString &path, const QByteArray &html)
    {
        Response response;
        response.body = html;
        Set(path, response);
    }
    void Set(const QString &path, Response response);
    // A page made for each request from the host name it was sent to and its target (path and query).
    void PageByHost(const QString &path, std::function<QByteArray(const QString &host, const QString &target)> make,
                    int delayMs = 0);
    void Redirect(const QString &path, const QString &target, int status = 302);
    void SetDelay(int delayMs) { m_delayAll = delayMs; }
    // Keeps each connection open for the next request, as most servers do; off, each response
    // closes its connection.
    void SetKeepAlive(bool on) { m_keepAlive = on; }

    // Request targets (path and query) so far, in order; routes match the path alone.
    // Safe to call from another thread than the server's.
    QStringList Requests() const;
    // The same requests as whole addresses, with the host each was sent to: "http://host:port/target".
    QStringList RequestedAddresses() const;
    int RequestCount(const QString &target) const { return int(Requests().count(target)); }
    // Bytes of responses written so far, heads included; ClearRequests sets it back to zero.
    qint64 BytesSent() const;
    void ClearRequests();

    // A port on 127.0.0.1 on which nothing listens.
    static quint16 ClosedPort();

private:
    void OnConnection();
    void OnReadyRead(QTcpSocket *socket);
    void Respond(QTcpSocket *socket, const QString &path, const Request &request);
    void Send(QTcpSocket *socket, const QByteArray &bytes);

    QTcpServer *m_server = nullptr;
    QHash<QString, Response> m_routes;
    mutable QMutex m_requestsLock; // the server may run on a thread of its own
    QStringList m_requests;
    QStringList m_requestedAddresses;
    qint64 m_bytesSent = 0;
    int m_delayAll = 0;
    bool m_keepAlive = false;
};

} // namespace quorlin
