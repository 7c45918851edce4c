/*
 * Writes, reads and removes secrets through SecretStore against a running secret service, and
 * checks the outcome from outside with the secret-tool program. The store answers through
 * callbacks, so the helpers ending in AndWait run the event loop until the answer comes and return
 * it as a plain value, where an empty error string means success. WriteAndWait also collects each
 * secret it is given, and after the last case cleanupTestCase searches the home folder and the
 * logged messages for them. The cases share one service, so those that store something remove it
 * before they end.
 */
#include "secrets/secret_store.h"
#include "tests/secrets/secret_traces.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace quorlin;

namespace {

// The limit for one single wait, in milliseconds, not for a whole case. The waits end as soon as
// the answer is there, so a generous value costs time only on failure.
constexpr int AnswerMs = 20000;

// What secret-tool, another client of the secret service, finds under a key of ours. QtKeychain
// files an item under the service ("server") and the key ("user").
struct Lookup
{
    // Kept apart from the bytes, so that a stored empty secret differs from no secret at all.
    bool found = false;
    QByteArray secret;
};

Lookup LookUp(const QString &key)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), QString::fromLatin1(SecretStore::ServiceName),
                QStringLiteral("user"), key});
    // The wait also returns false when the tool could not be started. The exit code means
    // something only after a normal exit, so that is settled before it is read.
    if (!tool.waitForFinished(AnswerMs) || tool.exitStatus() != QProcess::NormalExit) {
        qFatal("secret-tool did not finish");
    }
    // The output is not trimmed, because callers compare it byte for byte with the secret.
    return {tool.exitCode() == 0, tool.readAllStandardOutput()};
}

// How many items secret-tool lists under a key of ours.
int ItemsUnder(const QString &key)
{
    QProcess tool;
    // Without --all the search stops at the first match, and a duplicate would go unseen.
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                QString::fromLatin1(SecretStore::ServiceName), QStringLiteral("user"), key});
    if (!tool.waitForFinished(AnswerMs)) {
        qFatal("secret-tool did not finish");
    }
    int items = 0;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        // Each item is printed as several lines, of which one starts with the label, so counting
        // those counts items.
        items += line.startsWith("label = ") ? 1 : 0;
    }
    return items;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first and
// cleanupTestCase last. The helpers above the slots are not run as cases.
class TestSecretStore : public QObject
{
    Q_OBJECT

    SecretStore store;
    QString home;
    // The one folder where the secrets are meant to be, and so left out of the search for leaks.
    QString keyrings;
    QList<QByteArray> secretsUsed;
    std::unique_ptr<secret_traces::MessageRecorder> recorder;

    QString WriteAndWait(const QString &key, const QByteArray &secret)
    {
        // Noted before the write, so that a secret whose write fails is searched for as well.
        secretsUsed << secret;
        QObject waiter; // an answer after giving up on it goes nowhere
        // Unset means no answer yet; an empty string inside means success.
        std::optional<QString> answer;
        store.Write(key, secret, &waiter, [&](QString error) { answer = error; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, AnswerMs)) {
            return QStringLiteral("no answer");
        }
        return *answer;
    }

    // There are three outcomes: a value with an empty error, no value with an empty error when
    // nothing is stored under the key, and no value with an error when the read failed or timed
    // out. Callers must look at the error before they take a missing value for "nothing stored".
    std::pair<std::optional<QByteArray>, QString> ReadAndWait(const QString &key)
    {
        QObject waiter;
        std::optional<std::pair<std::optional<QByteArray>, QString>> answer;
        store.Read(key, &waiter, [&](std::optional<QByteArray> secret, QString error) { answer = {secret, error}; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, AnswerMs)) {
            return {std::nullopt, QStringLiteral("no answer")};
        }
        return *answer;
    }

    QString RemoveAndWait(const QString &key)
    {
        QObject waiter;
        std::optional<QString> answer;
        store.Remove(key, &waiter, [&](QString error) { answer = error; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, AnswerMs)) {
            return QStringLiteral("no answer");
        }
        return *answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray work = qgetenv("QUORLIN_SESSION_WORK");
        // This check has to come first: every path starts with the empty string, so the check on
        // the home folder below would pass if the variable were unset. A failure here keeps Qt
        // Test from running the cases.
        QVERIFY2(!work.isEmpty(), "run under tests/support/secret_session.sh");
        home = QString::fromLocal8Bit(qgetenv("HOME"));
        QVERIFY(home.startsWith(QString::fromLocal8Bit(work)));
        keyrings = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/keyrings");
        recorder = std::make_unique<secret_traces::MessageRecorder>();
    }

    void cleanupTestCase()
    {
        // Whatever the cases wrote, only the keyring holds it, and no message told it.
        for (const QByteArray &secret : std::as_const(secretsUsed)) {
            // The "empty" row is the extreme: every file contains the empty string, so the search
            // would report them all.
            if (secret.size() < 8) {
                continue; // too short to tell from chance
            }
            QCOMPARE(secret_traces::FilesHolding(home, secret, keyrings), QStringList());
            QCOMPARE(secret_traces::MessageRecorder::Holding(secret), QStringList());
        }
        recorder.reset();
    }

    void serviceAnswers() { QVERIFY(SecretServiceAvailable()); }

    void readsBackWhatItWrote_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<QByteArray>("asOthersSeeIt"); // what secret-tool prints

        const QByteArray ascii = "correct horse battery staple";
        const QByteArray utf8 = QStringLiteral(u"Pässwörter für ключ – 秘密").toUtf8();
        const QByteArray binary("\x00\xff\xfeq\x80secret-bytes\x00\x01", 17);
        QTest::newRow("ascii") << "smtp:user@mail.example" << ascii << ascii;
        QTest::newRow("utf-8") << "smtp:jörg@mail.example" << utf8 << utf8;
        // These bytes are not valid UTF-8 text, and another client sees such a secret as Base64.
        QTest::newRow("binary") << "webhook:Binary watch" << binary << binary.toBase64();
        QTest::newRow("empty") << "webhook:Empty watch" << QByteArray() << QByteArray();
    }

    void readsBackWhatItWrote()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, secret);
        QFETCH(QByteArray, asOthersSeeIt);

        QCOMPARE(WriteAndWait(key, secret), QString());
        const auto [read, error] = ReadAndWait(key);
        QCOMPARE(error, QString());
        // A failed check returns from the case, so the value below is never taken from an empty
        // optional. For the "empty" row this also demands a stored secret of no bytes rather than
        // none.
        QVERIFY(read.has_value());
        QCOMPARE(*read, secret);

        // It is in the secret service itself, where other programs find it.
        const Lookup lookup = LookUp(key);
        QVERIFY(lookup.found);
        QCOMPARE(lookup.secret, asOthersSeeIt);

        QCOMPARE(RemoveAndWait(key), QString());
    }

    void overwriteReplaces()
    {
        const QString key = QStringLiteral("smtp:twice@mail.example");
        QCOMPARE(WriteAndWait(key, "the first password"), QString());
        QCOMPARE(WriteAndWait(key, "the second password"), QString());
        const auto [read, error] = ReadAndWait(key);
        QCOMPARE(error, QString());
        QCOMPARE(read, std::optional<QByteArray>("the second password"));
        // Reading back alone could not show a first item left lying beside the second.
        QCOMPARE(ItemsUnder(key), 1);
        QCOMPARE(RemoveAndWait(key), QString());
    }

    void removedIsNone()
    {
        const QString key = QStringLiteral("webhook:Removed watch");
        QCOMPARE(WriteAndWait(key, "shared secret to remove"), QString());
        QCOMPARE(RemoveAndWait(key), QString());

        const auto [read, error] = ReadAndWait(key);
        QCOMPARE(error, QString());
        QCOMPARE(read, std::nullopt);
        QVERIFY(!LookUp(key).found);
        // Removing what is not there is no failure: the outcome is the same.
        QCOMPARE(RemoveAndWait(key), QString());
    }

    void neverStoredIsNone()
    {
        const auto [read, error] = ReadAndWait(QStringLiteral("smtp:nobody@mail.example"));
        QCOMPARE(error, QString());
        QCOMPARE(read, std::nullopt);
    }

    // The two keys differ only in the prefix, so filing by the account part alone would mix them
    // up. Removing one must leave the other readable.
    void keysKeptApart()
    {
        const QString smtp = QStringLiteral("smtp:user@mail.example");
        const QString webhook = QStringLiteral("webhook:user@mail.example");
        QCOMPARE(WriteAndWait(smtp, "the mail password"), QString());
        QCOMPARE(WriteAndWait(webhook, "the webhook secret"), QString());
        QCOMPARE(ReadAndWait(smtp).first, std::optional<QByteArray>("the mail password"));
        QCOMPARE(ReadAndWait(webhook).first, std::optional<QByteArray>("the webhook secret"));

        QCOMPARE(RemoveAndWait(smtp), QString());
        QCOMPARE(ReadAndWait(smtp).first, std::nullopt);
        QCOMPARE(ReadAndWait(webhook).first, std::optional<QByteArray>("the webhook secret"));
        QCOMPARE(RemoveAndWait(webhook), QString());
    }

    void goneContextIsNotCalled()
    {
        const QString key = QStringLiteral("webhook:Gone watch");
        QCOMPARE(WriteAndWait(key, "secret for a gone window"), QString());

        bool called = false;
        auto context = std::make_unique<QObject>();
        store.Read(key, context.get(), [&](std::optional<QByteArray>, QString) { called = true; });
        // No event loop runs between the read and this line, so an answer delivered through the
        // loop finds its context already gone.
        context.reset();
        // QtKeychain runs its jobs one after another: once this answers, the read has finished.
        QCOMPARE(RemoveAndWait(key), QString());
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secret_store.moc"
