/*
 * Serves canned HTTP responses on a loopback port from a table of paths, and logs what was asked.
 * OnConnection ties each socket to OnReadyRead, which gathers bytes until a request is whole, logs
 * it and hands it to Respond, at once or after a delay. Respond looks up the route and can also
 * break off, stall or slow down the answer if the route says so. The log and the byte count are
 * guarded by m_requestsLock; the routes are not, so they must not be changed while another thread
 * is serving.
 */
#include "tests/support/fixture_server.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace quorlin {

FixtureServer::FixtureServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FixtureServer::OnConnection);
}

FixtureServer::~FixtureServer() = default;

bool FixtureServer::Listen()
{
    // Port 0 lets the system pick a free port, so Port and the addresses built from it are of use
    // only after this has succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FixtureServer::Port() const
{
    return m_server->serverPort();
}

QUrl FixtureServer::Url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
}

QUrl FixtureServer::UrlOn(const QString &host, const QString &path) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(Port()).arg(path));
}

// Through a proxy the client sends the whole address to this server, so addresses from UrlOn need
// no name lookup for their host.
void FixtureServer::ProxyFor(QNetworkAccessManager &network) const
{
    network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), Port()));
}

QString FixtureServer::HostOf(const Request &request)
{
    // OnReadyRead stores header names in lower case. Going through a URL drops the port:
    // "shop.example:8080" becomes "shop.example".
    return QUrl(QStringLiteral("http://") + QString::fromLatin1(request.headers.value("host"))).host();
}

void FixtureServer::Set(const QString &path, Response response)
{
    m_routes.insert(path, std::move(response));
}

void FixtureServer::PageByHost(const QString &path,
                               std::function<QByteArray(const QString &host, const QString &target)> make, int delayMs)
{
    Response response;
    // The delay belongs on the outer response, because OnReadyRead reads it from the route before
    // the handler makes the page.
    response.delayMs = delayMs;
    response.handle = [make = std::move(make)](const Request &request) {
        Response page;
        page.body = make(HostOf(request), request.target);
        return page;
    };
    Set(path, response);
}

void FixtureServer::Redirect(const QString &path, const QString &target, int status)
{
    Response response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Location"), target.toUtf8()));
    Set(path, response);
}

QStringList FixtureServer::Requests() const
{
    const QMutexLocker lock(&m_requestsLock);
    return m_requests;
}

QStringList FixtureServer::RequestedAddresses() const
{
    const QMutexLocker lock(&m_requestsLock);
    return m_requestedAddresses;
}

// Counts what was handed to the sockets, heads included, whether or not the peer has received it.
qint64 FixtureServer::BytesSent() const
{
    const QMutexLocker lock(&m_requestsLock);
    return m_bytesSent;
}

void FixtureServer::ClearRequests()
{
    const QMutexLocker lock(&m_requestsLock);
    m_requests.clear();
    m_requestedAddresses.clear();
    m_bytesSent = 0;
}

void FixtureServer::Send(QTcpSocket *socket, const QByteArray &bytes)
{
    socket->write(bytes);
    const QMutexLocker lock(&m_requestsLock);
    m_bytesSent += bytes.size();
}

// Binding finds a free port and closing gives it up, so connecting to it is refused as long as
// nothing else takes it in the meantime.
quint16 FixtureServer::ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FixtureServer::OnConnection()
{
    // One signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// A request may arrive in pieces, so the bytes so far are kept in a property of the socket and
// joined with the new ones on each call.
void FixtureServer::OnReadyRead(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("request", buffer);
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon splits the line, so a host value keeps its port. Trimming also
        // removes the carriage return that splitting at the newline leaves.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a body of 20 bytes,
    // 124 bytes must be there; without a length header the body counts as empty.
    if (buffer.size() < end + 4 + length) {
        socket->setProperty("request", buffer); // the body is still coming
        return;
    }
    request.body = buffer.mid(end + 4, length);
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
    if (target.startsWith(QLatin1String("http://"))) {
        // Asked as a proxy: served as the host it names would serve it.
        const QUrl absolute(target);
        target = absolute.path(QUrl::FullyEncoded).isEmpty() ? QStringLiteral("/") : absolute.path(QUrl::FullyEncoded);
        if (absolute.hasQuery())
            target += QLatin1Char('?') + absolute.query(QUrl::FullyEncoded);
    }
    request.method = requestLine.value(0);
    request.target = target;
    // Routes are matched without the query, while the log keeps it.
    const QString path = QUrl(target).path().isEmpty() ? QStringLiteral("/") : QUrl(target).path();
    {
        // The block releases the lock before Respond runs, since Send takes it again.
        const QMutexLocker lock(&m_requestsLock);
        m_requests.append(target);
        m_requestedAddresses.append(QStringLiteral("http://") + QString::fromLatin1(request.headers.value("host"))
                                    + target);
    }

    const int delay = m_routes.value(path).delayMs + m_delayAll;
    if (delay > 0) {
        // The client may hang up during the delay and the socket be deleted; the guard is then
        // null and the answer is dropped.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(delay, this, [this, guard, path, request] {
            if (guard)
                Respond(guard, path, request);
        });
    } else {
        Respond(socket, path, request);
    }
}

// The route is looked up here, after any delay, so a change made meanwhile counts. A handler's
// response replaces the route's, and its own generator, if set, then fills the body. Of the ways
// to spoil an answer, the first that applies wins: reset, never finishing, truncation, trickling.
void FixtureServer::Respond(QTcpSocket *socket, const QString &path, const Request &request)
{
    const auto found = m_routes.constFind(path);
    Response response;
    if (found != m_routes.constEnd()) {
        response = found->handle ? found->handle(request) : *found;
        if (response.generate)
            response.body = response.generate(request.target);
    } else {
        response.status = 404;
        response.body = "<html><body><a href=\"/elsewhere\">Not found</a></body></html>";
    }

    if (response.reset) {
        // No lingering: the peer gets a reset, as from a server that dropped the connection.
        const linger none{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &none, sizeof none);
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Fixture\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.neverFinish) {
        // A body of 50 bytes is announced as 100050, so the client keeps waiting on an open
        // connection.
        head += "Content-Length: " + QByteArray::number(response.body.size() + 100000) + "\r\n\r\n";
        Send(socket, head + response.body);
        return; // the rest never comes
    }
    // The full size is announced even when the body is cut: of 1000 bytes cut at 300, the client
    // can tell that 700 are missing.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += m_keepAlive && response.trickleMs == 0 && response.truncateAt < 0 ? "Connection: keep-alive\r\n\r\n"
                                                                              : "Connection: close\r\n\r\n";
    if (response.truncateAt >= 0) {
        Send(socket, head + response.body.left(response.truncateAt));
        socket->disconnectFromHost();
        return;
    }
    if (response.trickleMs > 0) {
        Send(socket, head);
        auto *trickle = new QTimer(socket);
        // Each tick sends one byte, and the tick after the last closes the connection: 3 bytes
        // take 4 ticks. The timer is a child of the socket, so it ends with it if the client
        // leaves early.
        connect(trickle, &QTimer::timeout, socket,
                [this, socket, trickle, body = response.body, sent = qsizetype(0)]() mutable {
                    if (sent < body.size()) {
                        Send(socket, body.mid(sent++, 1));
                        return;
                    }
                    trickle->stop();
                    socket->disconnectFromHost();
                });
        trickle->start(response.trickleMs);
        return;
    }
    Send(socket, head + response.body);
    // The socket closes only after its pending bytes are written. When kept alive, it stays open
    // for the next request.
    if (!m_keepAlive)
        socket->disconnectFromHost();
}

} // namespace quorlin
