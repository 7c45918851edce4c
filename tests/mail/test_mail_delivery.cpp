/*
 * Runs MailDelivery against real SMTP servers on the local machine and checks what arrives, what
 * is reported and how often it is tried. Once per run, a throwaway CA and server certificate are
 * made with openssl, and then three server processes start, one for each mode: STARTTLS, TLS from
 * the start and plain. The servers write messages and logins as files into one folder each, which
 * is how the tests see the server's side. A typical test builds an account for a mode, passes it
 * through Deliver, which turns the asynchronous answer into a plain value, and compares that value
 * with the files. The folders are emptied before each test and data row, so counts refer to the
 * current row alone. The retry and destruction tests use a QTcpServer of their own instead.
 */
#include "mail/mail_delivery.h"
#include "tests/support/fixture_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace quorlin;
using namespace std::chrono_literals;

namespace {

const QString User = QStringLiteral("watcher");
// Both the server processes and the accounts of the tests take the password from here, so the two
// sides agree. The umlaut makes the successful logins cover text beyond ASCII, and several tests
// search the error texts for this value to show that it is not disclosed.
const QString Password = QStringLiteral("s3cret-Pässwort!");

// The three arguments of MailDelivery::finished as a value, so that a test can check them after
// the delivery is gone.
struct Outcome
{
    bool delivered = false;
    QString error;
    // Stays at -1 when no usable answer came. Zero is a real result, expected when a delivery is
    // refused before any connection.
    int attempts = -1;
};

// Runs a program to its end and blocks meanwhile. A program that does not start, takes longer than
// 60 seconds, crashes or exits with a code other than 0 counts as failed, and its error output
// then goes to the test log.
bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait has to come first, since exit status and exit code mean something only once the
    // process has ended.
    const bool ran =
        process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ran)
        qWarning("%s", process.readAllStandardError().constData());
    return ran;
}

// A CA and a certificate of its own for 127.0.0.1 and localhost.
bool MakeCertificates(const QDir &dir, const QString &ca, bool withServer)
{
    // The files are named after the CA, so two CAs can share the folder without overwriting each
    // other.
    const QString caKey = dir.filePath(ca + QStringLiteral(".key"));
    const QString caPem = dir.filePath(ca + QStringLiteral(".pem"));
    if (!Run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out",
                                         caPem, "-days", "2", "-subj", "/CN=" + ca}))
        return false;
    // A CA without a server certificate is enough for the tests that need a CA which did not sign
    // the server's certificate.
    if (!withServer)
        return true;
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the text to disk before openssl, a separate process, reads the file.
    extensions.close();
    // The first command makes the key and the signing request, the second signs that request with
    // the CA. The && keeps the order and skips the signing when there is no request to sign.
    return Run(QStringLiteral("openssl"),
               {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath(QStringLiteral("server.key")), "-out",
                dir.filePath(QStringLiteral("server.csr")), "-subj", "/CN=localhost"})
           && Run(QStringLiteral("openssl"),
                  {"x509", "-req", "-in", dir.filePath(QStringLiteral("server.csr")), "-CA", caPem, "-CAkey", caKey,
                   "-CAcreateserial", "-out", dir.filePath(QStringLiteral("server.pem")), "-days", "2", "-extfile",
                   extensions.fileName()});
}

// One SMTP server of the script's, and the folder it writes to.
struct SmtpServer
{
    QProcess process;
    // Chosen in Start and read by TestMailDelivery::Account, so an account is usable only after
    // its server has started.
    quint16 port = 0;
    QString outdir;

    // Starts the script in the given mode and returns true only once it reports that it is
    // listening. The certificate files must already be in dir, and the output folder is a
    // subfolder named after the mode, which keeps the servers' files apart.
    bool Start(const QString &mode, const QDir &dir)
    {
        outdir = dir.filePath(mode);
        if (!QDir().mkpath(outdir))
            return false;
        // The port is picked here and handed to the script as an argument, so the tests know it
        // without having to parse the script's output.
        port = FixtureServer::ClosedPort();
        // The password is added to a copy of the current environment, because
        // setProcessEnvironment replaces the whole environment and the script would otherwise lose
        // the inherited variables.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORLIN_TEST_SMTP_PASSWORD"), Password);
        process.setProcessEnvironment(environment);
        // Errors of the script show up directly in the test's own error output, which leaves only
        // standard output for the loop below to read.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's Python, which has aiosmtpd.
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(SMTP_SERVER_SCRIPT), mode, QString::number(port),
                       dir.filePath(QStringLiteral("server.pem")), dir.filePath(QStringLiteral("server.key")), User,
                       outdir});
        // Each round waits up to 20 seconds for more output. The loop ends without success when
        // nothing comes in that time or when the process exits early.
        while (process.waitForReadyRead(20000)) {
            if (process.readAll().contains("listening"))
                return true;
        }
        return false;
    }

    // Deletes the messages and the login log while the server keeps running. The object itself
    // does not change, only the folder, hence the const.
    void Clear() const
    {
        QDir out(outdir);
        for (const QString &name : out.entryList(QDir::Files))
            out.remove(name);
    }

    // Reads back the messages the server has stored, one JSON object per file, ordered by file
    // name. An empty list means that no message was stored, which the refusal tests rely on.
    QList<QJsonObject> Messages() const
    {
        QList<QJsonObject> messages;
        const QDir out(outdir);
        for (const QString &name : out.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(out.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                messages.append(QJsonDocument::fromJson(file.readAll()).object());
        }
        return messages;
    }

    // Returns one entry for each non-empty line of the login log. A log that does not exist gives
    // an empty list, so a server that never saw a login needs no special case.
    QStringList Logins() const
    {
        QFile file(QDir(outdir).filePath(QStringLiteral("auth.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    ~SmtpServer()
    {
        // Without the kill the script would outlive the test run. The wait lets the process end
        // before the QProcess member is destroyed, which would otherwise complain about a running
        // process.
        process.kill();
        process.waitForFinished();
    }
};

// Sends one message and blocks until the answer is there, checking on the way that Send answers
// later and just once. A breach of either rule comes back as an undelivered Outcome with its own
// error text and -1 attempts, so the calling test fails with a readable reason.
Outcome Deliver(const MailAccount &account, const QString &password, const MailNews &news,
                MailDelivery::Policy policy = {})
{
    MailDelivery delivery;
    // The spy has to be connected before Send, or an answer given inside Send would go unnoticed.
    QSignalSpy spy(&delivery, &MailDelivery::finished);
    delivery.Send(account, password, news, policy);
    // Answered later, on this thread.
    if (spy.count() != 0)
        return {false, QStringLiteral("answered inside Send"), -1};
    // Runs the event loop until the signal arrives. The 60 seconds are an upper limit that turns a
    // missing answer into a failure instead of a hang.
    if (!spy.wait(60000))
        return {false, QStringLiteral("no answer"), -1};
    if (spy.count() != 1)
        return {false, QStringLiteral("answered more than once"), -1};
    const QList<QVariant> answer = spy.takeFirst();
    // The positions follow the arguments of the finished signal: delivered, error, attempts.
    return {answer.at(0).toBool(), answer.at(1).toString(), answer.at(2).toInt()};
}

// Looks up a header by name, ignoring case, in the list of name and value pairs the server stored.
// The last match wins and a missing header gives an empty string; count tells a missing header
// from an empty one and reveals duplicates.
QString Header(const QJsonObject &message, const QString &name, int *count = nullptr)
{
    QString value;
    int found = 0;
    for (const QJsonValue &header : message.value(QStringLiteral("headers")).toArray()) {
        if (header.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
            value = header.toArray().at(1).toString();
            ++found;
        }
    }
    if (count)
        *count = found;
    return value;
}

// Returns the body of the first part with the given type, or an empty string if there is none.
// CRLF line ends become plain \n, so the expected texts can be written with \n.
QString BodyOfType(const QJsonObject &message, const QString &type)
{
    for (const QJsonValue &part : message.value(QStringLiteral("parts")).toArray()) {
        if (part.toObject().value(QStringLiteral("type")).toString() == type)
            return part.toObject().value(QStringLiteral("body")).toString().replace(QStringLiteral("\r\n"), "\n");
    }
    return {};
}

// The second result is chosen for its address: the & in id=2&page=3 must stay as it is in the text
// part but become &amp; in the HTML part.
MailNews TwoResults()
{
    return {QStringLiteral("Apples"),
            QStringLiteral("apple pie"),
            {{QStringLiteral("Best apple pie"), QStringLiteral("https://forum.example/t/1"),
              QStringLiteral("https://forum.example/")},
             {QStringLiteral("Apple pie, again"), QStringLiteral("http://board.example/p?id=2&page=3"),
              QStringLiteral("http://board.example/")}}};
}

} // namespace

// Makes MailResult known to Qt's type system, so that it can be a column type in the data tables
// and be fetched with QFETCH.
Q_DECLARE_METATYPE(MailResult)

class TestMailDelivery : public QObject
{
    Q_OBJECT

private:
    // Declared before the servers and therefore destroyed after them: the folder with their
    // certificates and output is removed only once their processes have ended.
    QTemporaryDir m_dir;
    SmtpServer m_starttls;
    SmtpServer m_tls;
    SmtpServer m_plain;

    // Maps a mode to its server. Any value other than "tls" and "plain" ends at the STARTTLS
    // server, so a misspelt mode in a data row would not be noticed here.
    SmtpServer &Server(const QString &mode)
    {
        return mode == QLatin1String("tls") ? m_tls : mode == QLatin1String("plain") ? m_plain : m_starttls;
    }

    // Builds an account that is valid for the server of the given mode; tests then spoil just the
    // field they are about. The CA file is the one that signed the server's certificate.
    MailAccount Account(const QString &mode, const QString &host = QStringLiteral("127.0.0.1"))
    {
        // Only "tls" gets smtps. The plain server is addressed with smtp just like the STARTTLS
        // one, so the two differ only in what the server offers.
        const QString scheme = mode == QLatin1String("tls") ? QStringLiteral("smtps") : QStringLiteral("smtp");
        return {QUrl(QStringLiteral("%1://%2:%3").arg(scheme, host).arg(Server(mode).port)),
                User,
                QStringLiteral("Quorlin <quorlin@example.org>"),
                {QStringLiteral("reader@example.org")},
                m_dir.filePath(QStringLiteral("ca.pem"))};
    }

    static void AddServerColumn()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("STARTTLS") << "starttls";
        QTest::newRow("TLS from the start") << "tls";
    }

private Q_SLOTS:
    // Runs once before all tests. The order matters: the certificates must exist before the
    // servers are started with them. If a check fails here, Qt Test skips the test functions.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QDir dir(m_dir.path());
        QVERIFY(MakeCertificates(dir, QStringLiteral("ca"), true));
        // This CA signs nothing. It serves as the wrong CA in the certificate tests.
        QVERIFY(MakeCertificates(dir, QStringLiteral("other"), false));
        QVERIFY(m_starttls.Start(QStringLiteral("starttls"), dir));
        QVERIFY(m_tls.Start(QStringLiteral("tls"), dir));
        QVERIFY(m_plain.Start(QStringLiteral("plain"), dir));
    }

    // Qt Test calls this before every test function and every data row, which is why tests can
    // expect exact counts such as one message or one login.
    void init()
    {
        m_starttls.Clear();
        m_tls.Clear();
        m_plain.Clear();
    }

    void deliversOneMessageWithBothParts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("host");
        QTest::newRow("STARTTLS") << "starttls"
                                  << "127.0.0.1";
        // The same server reached as localhost, so the certificate has to match by its DNS name
        // rather than by its IP address.
        QTest::newRow("STARTTLS by name") << "starttls"
                                          << "localhost";
        QTest::newRow("TLS from the start") << "tls"
                                            << "127.0.0.1";
    }

    void deliversOneMessageWithBothParts()
    {
        QFETCH(QString, mode);
        QFETCH(QString, host);
        MailAccount account = Account(mode, host);
        account.to.append(QStringLiteral("Second Reader <second@example.org>"));
        const Outcome outcome = Deliver(account, Password, TwoResults());
        QVERIFY2(outcome.delivered, qPrintable(outcome.error));
        QCOMPARE(outcome.attempts, 1);

        const QList<QJsonObject> messages = Server(mode).Messages();
        QCOMPARE(messages.size(), 1);
        const QJsonObject message = messages.first();
        QVERIFY(message.value(QStringLiteral("tls")).toBool());
        QCOMPARE(message.value(QStringLiteral("login")).toString(), User);
        QCOMPARE(message.value(QStringLiteral("mail_from")).toString(), QStringLiteral("quorlin@example.org"));
        QCOMPARE(message.value(QStringLiteral("rcpt_tos")).toArray(),
                 QJsonArray({QStringLiteral("reader@example.org"), QStringLiteral("second@example.org")}));
        QCOMPARE(message.value(QStringLiteral("defects")).toArray(), QJsonArray());
        QVERIFY(message.value(QStringLiteral("ascii")).toBool());
        QCOMPARE(message.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/alternative"));

        // Each of these headers must occur exactly once, so a missing one fails just like a
        // doubled one.
        for (const char *name : {"From", "To", "Subject", "Date", "Message-ID", "MIME-Version"}) {
            int count = 0;
            Header(message, QString::fromLatin1(name), &count);
            QVERIFY2(count == 1, name);
        }
        QCOMPARE(Header(message, QStringLiteral("From")), QStringLiteral("Quorlin <quorlin@example.org>"));
        QCOMPARE(Header(message, QStringLiteral("To")),
                 QStringLiteral("reader@example.org, Second Reader <second@example.org>"));
        QCOMPARE(Header(message, QStringLiteral("Subject")), QStringLiteral("New results for Apples: 2"));
        const QDateTime date = QDateTime::fromString(Header(message, QStringLiteral("Date")), Qt::RFC2822Date);
        QVERIFY2(date.isValid(), qPrintable(Header(message, QStringLiteral("Date"))));
        // Allows ten minutes either way. It catches a wrong time zone offset or a fixed date
        // without depending on exact timing.
        QVERIFY(qAbs(date.secsTo(QDateTime::currentDateTime())) < 600);
        // The part after the @ must be the domain of the sender's address, here example.org, with
        // no spaces or further brackets inside the identifier.
        QVERIFY2(QRegularExpression(QStringLiteral("^<[^<>@\\s]+@example\\.org>$"))
                     .match(Header(message, QStringLiteral("Message-ID")))
                     .hasMatch(),
                 qPrintable(Header(message, QStringLiteral("Message-ID"))));

        const QJsonArray parts = message.value(QStringLiteral("parts")).toArray();
        QCOMPARE(parts.size(), 2);
        for (const QJsonValue &part : parts)
            QCOMPARE(part.toObject().value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
        const QString text = BodyOfType(message, QStringLiteral("text/plain"));
        // The leading \n ties each result to the start of a line, and the first entry also fixes
        // the order of title, address and site.
        for (const QString &expected :
             {QStringLiteral("New results of the watch \"Apples\" for \"apple pie\": 2."),
              QStringLiteral("\nBest apple pie\nhttps://forum.example/t/1\nSite: https://forum.example/\n"),
              QStringLiteral("\nApple pie, again\nhttp://board.example/p?id=2&page=3\n")})
            QVERIFY2(text.contains(expected), qPrintable(text));
        const QString html = BodyOfType(message, QStringLiteral("text/html"));
        for (const QString &expected :
             {QStringLiteral("<a href=\"https://forum.example/t/1\">Best apple pie</a>"),
              QStringLiteral("<a href=\"http://board.example/p?id=2&amp;page=3\">Apple pie, again</a>"),
              QStringLiteral("New results of the watch &quot;Apples&quot; for &quot;apple pie&quot;: 2.")})
            QVERIFY2(html.contains(expected), qPrintable(html));
    }

    // What the sites and the user wrote reaches the message as text, never as markup or headers.
    void carriesHostileTextAsText_data()
    {
        // The subject column holds the complete subject after decoding. inText and inHtml list
        // pieces that must occur in the text and the HTML part, notInHtml pieces that must not.
        QTest::addColumn<QString>("watch");
        QTest::addColumn<MailResult>("result");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("inText");
        QTest::addColumn<QStringList>("inHtml");
        QTest::addColumn<QStringList>("notInHtml");

        QTest::newRow("script") << "Apples"
                                << MailResult{"<script>alert(1)</script>", "https://forum.example/t/1", "<b>Forum</b>"}
                                << "New results for Apples: 1" << QStringList{"<script>alert(1)</script>"}
                                << QStringList{"&lt;script&gt;alert(1)&lt;/script&gt;</a>",
                                               "<small>&lt;b&gt;Forum&lt;/b&gt;</small>"}
                                << QStringList{"<script>", "<b>"};
        // The quotes around the watch name belong to the message and those around Jerry to the
        // name, so the escaped form ends in two &quot; in a row.
        QTest::newRow("ampersand and quotes")
            << "Tom & \"Jerry\"" << MailResult{"Fish & 'chips' \"here\"", "https://forum.example/t/2", "Site"}
            << "New results for Tom & \"Jerry\": 1" << QStringList{"Fish & 'chips' \"here\""}
            << QStringList{">Fish &amp; &#39;chips&#39; &quot;here&quot;</a>",
                           "the watch &quot;Tom &amp; &quot;Jerry&quot;&quot;"}
            << QStringList{"'chips'", "\"here\""};
        // Each control character becomes one space, so \r\n leaves two. Kept as a line break, the
        // title would put a forged "Site:" line into the text part.
        QTest::newRow("line breaks") << "Apples" << MailResult{"first\r\nSite: forged", "https://forum.example/t/3", ""}
                                     << "New results for Apples: 1" << QStringList{"\nfirst  Site: forged\n"}
                                     << QStringList{">first  Site: forged</a>"} << QStringList{"\nSite: forged"};
        QTest::newRow("not ASCII") << "Äpfel – 苹果" << MailResult{"Grüße 😀", "https://forum.example/t/ä", "Ünï"}
                                   << "New results for Äpfel – 苹果: 1" << QStringList{"Grüße 😀", "Site: Ünï"}
                                   << QStringList{">Grüße 😀</a>", "href=\"https://forum.example/t/%C3%A4\""}
                                   << QStringList{};
        // 60 characters of two bytes and 60 of three make 300 bytes in UTF-8, far more than a
        // single encoded word of a header can hold. The subject must still come back whole when
        // decoded.
        QTest::newRow("long name, not ASCII")
            << QString(60, QChar(0x00e4)) + QString(60, QChar(0x82f9)) << MailResult{"c", "https://forum.example/", ""}
            << "New results for " + QString(60, QChar(0x00e4)) + QString(60, QChar(0x82f9)) + ": 1" << QStringList{}
            << QStringList{} << QStringList{};
        // The \r\n before Bcc turns into two spaces and the double line break before body into
        // four, so all of it stays inside the Subject.
        QTest::newRow("header injection in the watch")
            << "Apples\r\nBcc: victim@example.net\r\n\r\nbody" << MailResult{"c", "https://forum.example/", ""}
            << "New results for Apples  Bcc: victim@example.net    body: 1" << QStringList{} << QStringList{}
            << QStringList{};
        // The name has the form of an encoded word and must arrive literally. Copied into the
        // header as it is, a mail reader would decode it and show something else.
        QTest::newRow("a forged encoded word")
            << "=?UTF-8?B?RXZpbA==?=" << MailResult{"c", "https://forum.example/", ""}
            << "New results for =?UTF-8?B?RXZpbA==?=: 1" << QStringList{} << QStringList{} << QStringList{};
        // Only the link is dropped: the address stays readable as text in both parts, but the HTML
        // must not contain a single href.
        QTest::newRow("script address") << "Apples" << MailResult{"Click", "javascript:alert(1)", ""}
                                        << "New results for Apples: 1" << QStringList{"\nClick\njavascript:alert(1)\n"}
                                        << QStringList{"Click<br>javascript:alert(1)"} << QStringList{"href"};
        // The quote and the angle brackets are percent-encoded, " as %22, > as %3E and < as %3C,
        // so the address cannot end the href attribute early.
        QTest::newRow("address breaking out of the link")
            << "Apples" << MailResult{"Click", "https://forum.example/t?a=\"><script>x</script>", ""}
            << "New results for Apples: 1" << QStringList{}
            << QStringList{"<a href=\"https://forum.example/t?a=%22%3E%3Cscript%3Ex%3C/script%3E\">Click</a>"}
            << QStringList{"<script>", "\"><script"};
    }

    void carriesHostileTextAsText()
    {
        QFETCH(QString, watch);
        QFETCH(MailResult, result);
        QFETCH(QString, subject);
        QFETCH(QStringList, inText);
        QFETCH(QStringList, inHtml);
        QFETCH(QStringList, notInHtml);

        const Outcome outcome =
            Deliver(Account(QStringLiteral("starttls")), Password, {watch, QStringLiteral("apple"), {result}});
        QVERIFY2(outcome.delivered, qPrintable(outcome.error));
        const QList<QJsonObject> messages = m_starttls.Messages();
        QCOMPARE(messages.size(), 1);
        const QJsonObject message = messages.first();
        QCOMPARE(message.value(QStringLiteral("defects")).toArray(), QJsonArray());
        QVERIFY(message.value(QStringLiteral("ascii")).toBool());
        QCOMPARE(Header(message, QStringLiteral("Subject")), subject);
        QCOMPARE(message.value(QStringLiteral("rcpt_tos")).toArray(),
                 QJsonArray({QStringLiteral("reader@example.org")}));
        QStringList names;
        for (const QJsonValue &header : message.value(QStringLiteral("headers")).toArray())
            names.append(header.toArray().at(0).toString());
        // The exact list in its exact order: a header smuggled in through a title or a watch name
        // would show up as an extra entry. A header added to the messages on purpose has to be
        // added here too.
        QCOMPARE(names, QStringList({"Date", "From", "To", "Subject", "Message-ID", "Auto-Submitted", "MIME-Version",
                                     "Content-Type"}));
        QCOMPARE(message.value(QStringLiteral("parts")).toArray().size(), 2);

        const QString text = BodyOfType(message, QStringLiteral("text/plain"));
        for (const QString &expected : inText)
            QVERIFY2(text.contains(expected), qPrintable(text));
        const QString html = BodyOfType(message, QStringLiteral("text/html"));
        for (const QString &expected : inHtml)
            QVERIFY2(html.contains(expected), qPrintable(html));
        for (const QString &unexpected : notInHtml)
            QVERIFY2(!html.contains(unexpected), qPrintable(html));
    }

    void reportsARefusedLoginAtOnce_data() { AddServerColumn(); }

    void reportsARefusedLoginAtOnce()
    {
        QFETCH(QString, mode);
        const QString wrong = QStringLiteral("wr0ng-Pässwort");
        // The policy allows three attempts, so an attempt count of 1 shows that a refused login is
        // final and not tried again. The single entry in the server's login log confirms it from
        // the other side.
        const Outcome outcome = Deliver(Account(mode), wrong, TwoResults(), {3, 10ms, 2, std::chrono::seconds(20)});
        QVERIFY(!outcome.delivered);
        QCOMPARE(outcome.attempts, 1);
        QVERIFY2(outcome.error.contains(QStringLiteral("refused the login of watcher")), qPrintable(outcome.error));
        QVERIFY(!outcome.error.contains(wrong));
        QCOMPARE(Server(mode).Logins().size(), 1);
        QVERIFY(Server(mode).Messages().isEmpty());
    }

    // Nothing goes to a server whose certificate does not verify, the login least of all.
    void reportsACertificateFaultAtOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<QString>("error");
        // Three rows for each of the two modes. A CA file that cannot be read has an error of its
        // own, while a wrong or absent CA ends in a failed verification.
        for (const char *mode : {"starttls", "tls"}) {
            QTest::addRow("%s, another CA", mode) << mode << "other.pem"
                                                  << "certificate of the mail server 127.0.0.1 could not be verified";
            QTest::addRow("%s, no CA file", mode) << mode << ""
                                                  << "certificate of the mail server 127.0.0.1 could not be verified";
            QTest::addRow("%s, a CA file that is not there", mode) << mode << "missing.pem"
                                                                   << "could not be read";
        }
    }

    void reportsACertificateFaultAtOnce()
    {
        QFETCH(QString, mode);
        QFETCH(QString, caFile);
        QFETCH(QString, error);
        MailAccount account = Account(mode);
        // An empty name must stay empty, since filePath would turn it into the path of the
        // temporary folder itself.
        account.caFile = caFile.isEmpty() ? QString() : m_dir.filePath(caFile);
        const Outcome outcome = Deliver(account, Password, TwoResults(), {3, 10ms, 2, std::chrono::seconds(20)});
        QVERIFY(!outcome.delivered);
        QCOMPARE(outcome.attempts, 1);
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QVERIFY(!outcome.error.contains(Password));
        // The empty log shows that the connection was given up before the login was sent, not
        // merely that the delivery failed.
        QVERIFY(Server(mode).Logins().isEmpty());
        QVERIFY(Server(mode).Messages().isEmpty());
    }

    // A server that offers no STARTTLS gets neither the login nor the message in clear text.
    void refusesAServerWithoutEncryption()
    {
        const Outcome outcome =
            Deliver(Account(QStringLiteral("plain")), Password, TwoResults(), {3, 10ms, 2, std::chrono::seconds(20)});
        QVERIFY(!outcome.delivered);
        QCOMPARE(outcome.attempts, 1);
        QVERIFY2(outcome.error.contains(QStringLiteral("offers no encrypted connection")), qPrintable(outcome.error));
        QVERIFY(m_plain.Logins().isEmpty());
        QVERIFY(m_plain.Messages().isEmpty());
    }

    void reportsARefusedRecipientAtOnce()
    {
        MailAccount account = Account(QStringLiteral("starttls"));
        // The first recipient is fine and only the second is refused. The message must then reach
        // nobody, as the empty message list shows, instead of going out to part of the recipients.
        account.to.append(QStringLiteral("refused@example.org"));
        const Outcome outcome = Deliver(account, Password, TwoResults(), {3, 10ms, 2, std::chrono::seconds(20)});
        QVERIFY(!outcome.delivered);
        QCOMPARE(outcome.attempts, 1);
        QVERIFY2(outcome.error.contains(QStringLiteral("refused a recipient")), qPrintable(outcome.error));
        QVERIFY(!outcome.error.contains(Password));
        QVERIFY(m_starttls.Messages().isEmpty());
    }

    // What cannot be sent at all is answered without a connection.
    void refusesWhatCannotBeSent_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("error");
        const QStringList reader{"reader@example.org"};
        QTest::newRow("a web address") << "https://127.0.0.1:1/"
                                       << "q@example.org" << reader << "is not an smtp:// or smtps:// address";
        // The error names the address as unusable, so this row checks that a password written into
        // the address does not appear in that text.
        QTest::newRow("a password in a web address")
            << "http://watcher:" + Password + "@127.0.0.1/"
            << "q@example.org" << reader << "is not an smtp:// or smtps:// address";
        QTest::newRow("no address") << ""
                                    << "q@example.org" << reader << "is not an smtp:// or smtps:// address";
        QTest::newRow("a sender that is no address") << "smtp://127.0.0.1:1"
                                                     << "Quorlin" << reader << "The sender Quorlin is not";
        QTest::newRow("a sender with a line break")
            << "smtp://127.0.0.1:1"
            << "q@example.org\r\nBcc: v@example.net" << reader << "is not an e-mail address";
        QTest::newRow("no recipient") << "smtp://127.0.0.1:1"
                                      << "q@example.org" << QStringList{} << "No recipient";
        // The first recipient is valid, so the whole list has to be checked, not just its start.
        // The comma would split the second entry into two addresses in a To header.
        QTest::newRow("a recipient that is no address")
            << "smtp://127.0.0.1:1"
            << "q@example.org" << QStringList{"reader@example.org", "a, b@example.org"} << "The recipient a, b@";
    }

    void refusesWhatCannotBeSent()
    {
        QFETCH(QString, server);
        QFETCH(QString, from);
        QFETCH(QStringList, to);
        QFETCH(QString, error);
        const Outcome outcome = Deliver({QUrl(server), User, from, to, {}}, Password, TwoResults());
        QVERIFY(!outcome.delivered);
        // No attempt is counted because the account is turned down before a connection is made.
        QCOMPARE(outcome.attempts, 0);
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QVERIFY2(!outcome.error.contains(Password), qPrintable(outcome.error));
    }

    // A server that cannot be reached, hangs up or stays silent may do better a moment later.
    void retriesAFailedConnection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("closed port") << "closed"
                                     << "could not be reached";
        QTest::newRow("hangs up") << "hangs up"
                                  << "broke off";
        QTest::newRow("silent") << "silent"
                                << "did not answer in time";
    }

    void retriesAFailedConnection()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QTcpServer server;
        // The sockets belong to the server object and are freed with it. The list only counts them
        // and keeps them at hand.
        QList<QTcpSocket *> connections;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> connectedAt;
        // For the "closed" kind this port is used as it is, with nobody listening. The other kinds
        // replace it with the port of the local server.
        quint16 port = FixtureServer::ClosedPort();
        if (kind != QLatin1String("closed")) {
            QVERIFY(server.listen(QHostAddress::LocalHost));
            port = server.serverPort();
            // The handler runs inside the event loop that Deliver spins while it waits, so the
            // client and this server share the test's thread.
            connect(&server, &QTcpServer::newConnection, this, [&] {
                while (QTcpSocket *socket = server.nextPendingConnection()) {
                    connections.append(socket);
                    connectedAt.append(clock.elapsed());
                    // For the "silent" kind the socket stays open and no greeting is ever sent, so
                    // each attempt has to end by its time limit.
                    if (kind == QLatin1String("hangs up"))
                        socket->close();
                }
            });
        }
        MailAccount account = Account(QStringLiteral("starttls"));
        account.server.setPort(port);
        // Three attempts with a first delay of 100 ms and a factor of 3: the waits are 100 ms and
        // then 300 ms. The limit of one second keeps the silent case short.
        const Outcome outcome = Deliver(account, Password, TwoResults(), {3, 100ms, 3, std::chrono::seconds(1)});
        QVERIFY(!outcome.delivered);
        QCOMPARE(outcome.attempts, 3);
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QVERIFY(!outcome.error.contains(Password));
        if (kind != QLatin1String("closed")) {
            // Counted on the server's side, so the attempts reported by the delivery are shown to
            // be real connections.
            QCOMPARE(connections.size(), 3);
            // Waits of at least the first delay, then three times that.
            QVERIFY2(connectedAt.at(1) - connectedAt.at(0) >= 100, qPrintable(QString::number(connectedAt.at(1))));
            // Only a lower bound is checked, because the length of the attempt itself adds to the
            // gap; in the silent case that is the time limit.
            QVERIFY2(connectedAt.at(2) - connectedAt.at(1) >= 300, qPrintable(QString::number(connectedAt.at(2))));
        }
    }

    // The message and the errors are in the user's language.
    void speaksGerman()
    {
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/quorlin_de.qm")));
        QCoreApplication::installTranslator(&german);
        const Outcome delivered = Deliver(Account(QStringLiteral("starttls")), Password, TwoResults());
        // A second delivery with a wrong password gives a translated error. It leaves no message
        // behind, so the count of one below still holds.
        const Outcome refused = Deliver(Account(QStringLiteral("starttls")), QStringLiteral("wrong"), TwoResults());
        // Both outcomes already hold their finished texts, so the translator can go before the
        // checks and the tests that follow run in the default language again.
        QCoreApplication::removeTranslator(&german);
        QVERIFY2(delivered.delivered, qPrintable(delivered.error));
        const QList<QJsonObject> messages = m_starttls.Messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(Header(messages.first(), QStringLiteral("Subject")), QStringLiteral("Neue Ergebnisse für Apples: 2"));
        QVERIFY(BodyOfType(messages.first(), QStringLiteral("text/plain"))
                    .contains(QStringLiteral("\nWebsite: https://forum.example/\n")));
        QVERIFY2(refused.error.startsWith(
                     QStringLiteral("Der Mailserver 127.0.0.1 hat die Anmeldung von watcher abgelehnt")),
                 qPrintable(refused.error));
    }

    // Send returns while its transfer goes on, and a transfer of a delivery that is gone stops.
    void leavesTheCallerFreeAndStopsWhenDestroyed()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        MailAccount account = Account(QStringLiteral("starttls"));
        account.server.setPort(server.serverPort());
        // Held by pointer so that the test can destroy the delivery in the middle of its transfer.
        auto delivery = std::make_unique<MailDelivery>();
        delivery->Send(account, Password, TwoResults());
        QVERIFY(server.waitForNewConnection(10000));
        QTcpSocket *socket = server.nextPendingConnection();
        // Had Send waited for its transfer, the client would have given up on this silent server.
        QVERIFY(!socket->waitForDisconnected(1000));
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        // Destroying the delivery must close its connection. The check after it keeps processing
        // events for up to ten seconds, until the server's socket notices.
        delivery.reset();
        QTRY_VERIFY_WITH_TIMEOUT(socket->state() == QAbstractSocket::UnconnectedState, 10000);
    }
};

// Provides a main with a QCoreApplication, which the event loop and the translator need, but no
// GUI. The include after it brings in the meta-object code for the class, which is needed because
// the class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMailDelivery)
#include "test_mail_delivery.moc"
