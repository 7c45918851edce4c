#include "tests/support/fixture_server.h"

using namespace quorlin;

// Forums with threads, one whose threads fail, and plain sites; every page answers after a short
// delay so that loads overlap.
void AddPoolFixturePages(FixtureServer &server, quint16 closedPort)
{
    for (int f = 1; f <= 2; ++f) {
        QByteArray start = "<html><body>";
        for (int t = 1; t <= 8; ++t) {
            start += "<a href=\"/forum" + QByteArray::number(f) + "/thread?t=" + QByteArray::number(t) + "\">"
                     + (t % 3 == 0 ? "Apple thread " : "Thread ") + QByteArray::number(t) + "</a>\n";
        }
        start += "<a href=\"/forum" + QByteArray::number(f) + "/thread?t=2#post5\">Thread 2, post 5</a>\n";
        start += "</body></html>";
        server.Page(QStringLiteral("/forum%1").arg(f), start);
        FixtureServer::Response thread;
        thread.generate = [f](const QString &target) {
            QByteArray body = "<html><body>";
            for (int p = 1; p <= 5; ++p) {
                body += "<a href=\"/post?f=" + QByteArray::number(f) + "&"
                        + target.section(QLatin1Char('?'), 1).toUtf8() + "&p=" + QByteArray::number(p) + "\">"
                        + (p == 2 ? "apple post " : "post ") + QByteArray::number(p) + "</a>\n";
            }
            return body + "<p>Talk about an apple.</p></body></html>";
        };
        thread.delayMs = 40;
        server.Set(QStringLiteral("/forum%1/thread").arg(f), thread);
    }

    QByteArray failing = "<html><body>";
    for (int t = 1; t <= 4; ++t)
        failing += "<a href=\"http://127.0.0.1:" + QByteArray::number(closedPort) + "/gone?t=" + QByteArray::number(t)
                   + "\">Apple gone " + QByteArray::number(t) + "</a>\n";
    failing += "<a href=\"/missing?t=1\">Apple missing</a></body></html>";
    server.Page(QStringLiteral("/failing"), failing);

    for (int s = 1; s <= 4; ++s) {
        FixtureServer::Response plain;
        plain.body = "<html><body><a href=\"/plain" + QByteArray::number(s) + "/x\">Apple plain "
                     + QByteArray::number(s) + "</a><a href=\"/plain" + QByteArray::number(s)
                     + "/y\">Other</a></body></html>";
        plain.delayMs = 60;
        server.Set(QStringLiteral("/plain%1").arg(s), plain);
    }
    server.Page(QStringLiteral("/post"), "<html><body><p>An apple a day.</p></body></html>");
}
