#include "tests/support/fixture_server.h"

using namespace quorlin;

// The post of each thread whose caption speaks of apples: another one on the second host, so that
// a thread read for one host's address and handed out for the other's lists the wrong post.
int ApplePost(const QString &host)
{
    return host == FixtureServer::SecondHost() ? 4 : 2;
}

// Forums with threads, one whose threads fail, and plain sites; every page answers after a short
// delay so that loads overlap. Both hosts of the server serve them under the same paths, each page
// naming in its captions the host it was asked on, with other threads and posts about apples on
// the second host; each forum also lists two of its threads on the other host, so that the same
// path of two sites loads ahead at once.
void AddPoolFixturePages(FixtureServer &server, quint16 closedPort)
{
    const auto on = [](const QString &host) { return " on " + host.toUtf8(); };
    for (int f = 1; f <= 2; ++f) {
        const QByteArray forum = "/forum" + QByteArray::number(f);
        server.PageByHost(QString::fromLatin1(forum), [&server, on, f, forum](const QString &host, const QString &) {
            const bool second = host == FixtureServer::SecondHost();
            QByteArray start = "<html><body>";
            for (int t = 1; t <= 8; ++t) {
                start += "<a href=\"" + forum + "/thread?t=" + QByteArray::number(t) + "\">"
                         + (t % 3 == (second ? 1 : 0) ? "Apple thread " : "Thread ") + QByteArray::number(t) + on(host)
                         + "</a>\n";
            }
            start += "<a href=\"" + forum + "/thread?t=2#post5\">Thread 2, post 5</a>\n";
            const QString other = second ? QStringLiteral("127.0.0.1") : FixtureServer::SecondHost();
            for (int t : {2, 7}) {
                start += "<a href=\""
                         + server.UrlOn(other, QStringLiteral("/forum%1/thread?t=%2").arg(f).arg(t)).toEncoded()
                         + "\">Thread " + QByteArray::number(t) + on(other) + "</a>\n";
            }
            return start + "</body></html>";
        });
        server.PageByHost(
            QString::fromLatin1(forum + "/thread"),
            [on, f](const QString &host, const QString &target) {
                QByteArray body = "<html><body>";
                for (int p = 1; p <= 5; ++p) {
                    body += "<a href=\"/post?f=" + QByteArray::number(f) + "&"
                            + target.section(QLatin1Char('?'), 1).toUtf8() + "&p=" + QByteArray::number(p) + "\">"
                            + (p == ApplePost(host) ? "apple post " : "post ") + QByteArray::number(p) + on(host)
                            + "</a>\n";
                }
                return body + "<p>Talk about an apple.</p></body></html>";
            },
            40);
    }

    QByteArray failing = "<html><body>";
    for (int t = 1; t <= 4; ++t)
        failing += "<a href=\"http://127.0.0.1:" + QByteArray::number(closedPort) + "/gone?t=" + QByteArray::number(t)
                   + "\">Apple gone " + QByteArray::number(t) + "</a>\n";
    failing += "<a href=\"/missing?t=1\">Apple missing</a></body></html>";
    server.Page(QStringLiteral("/failing"), failing);

    for (int s = 1; s <= 4; ++s) {
        const QByteArray plain = "/plain" + QByteArray::number(s);
        server.PageByHost(
            QString::fromLatin1(plain),
            [on, s, plain](const QString &host, const QString &) {
                return "<html><body><a href=\"" + plain + "/x\">Apple plain " + QByteArray::number(s) + on(host)
                       + "</a><a href=\"" + plain + "/y\">Other</a></body></html>";
            },
            60);
    }
    // Only the first host's posts speak of apples: a deep search lists them for their text alone.
    server.PageByHost(QStringLiteral("/post"), [](const QString &host, const QString &) {
        return host == FixtureServer::SecondHost() ? QByteArray("<html><body><p>A pear a day.</p></body></html>")
                                                   : QByteArray("<html><body><p>An apple a day.</p></body></html>");
    });
}
