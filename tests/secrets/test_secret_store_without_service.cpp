/*
 * Runs SecretStore's operations in a session where no secret service answers. Each data row starts
 * one operation, waits in the event loop for its callback, and only then searches the home folder
 * and the logged messages for the secret and compares the error sentence.
 */
#include "secrets/secret_store.h"
#include "tests/secrets/secret_traces.h"

#include <QCoreApplication>
#include <QTest>

using namespace quorlin;

namespace {

constexpr int AnswerMs = 20000;
// Long and distinctive enough that a match in a file or a message is not chance.
const QByteArray Secret = "a password that must not land anywhere";

} // namespace

// Without a secret service nothing is kept, neither in the clear nor anywhere else, and every
// call says there is no such service rather than that nothing is stored.
class TestSecretStoreWithoutService : public QObject
{
    Q_OBJECT

    SecretStore store;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("QUORLIN_SESSION_WORK"), "run under secret_session.sh");
    }

    // The sentences expected below hold only under this condition. A failure here does not stop
    // the later cases from running.
    void noServiceAnswers() { QVERIFY(!SecretServiceAvailable()); }

    void everyCallSaysSo_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("write") << "write"
                               << "There is no secret service on this desktop: the secret was not stored.";
        QTest::newRow("read") << "read"
                              << "There is no secret service on this desktop: the secret could not be read.";
        QTest::newRow("remove") << "remove"
                                << "There is no secret service on this desktop: the secret was not removed.";
    }

    void everyCallSaysSo()
    {
        QFETCH(QString, operation);
        QFETCH(QString, sentence);
        const QString key = QStringLiteral("smtp:user@mail.example");

        // The messages are kept in a static list that is not cleared, so a later row also searches
        // what earlier rows logged.
        secret_traces::MessageRecorder recorder;
        QObject waiter; // an answer after giving up on it goes nowhere
        std::optional<QString> answer;
        if (operation == QLatin1String("write")) {
            store.Write(key, Secret, &waiter, [&](QString error) { answer = error; });
        } else if (operation == QLatin1String("read")) {
            store.Read(key, &waiter, [&](std::optional<QByteArray> secret, QString error) {
                // A secret that came back becomes a text that matches no expected sentence. An
                // empty error, which would mean "nothing stored", fails the comparison too.
                answer = secret ? QStringLiteral("a secret") : error;
            });
        } else {
            store.Remove(key, &waiter, [&](QString error) { answer = error; });
        }
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, AnswerMs));
        const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
        // No folder is left out here, since without a service not even the keyring folder may hold
        // the secret. The read and remove rows do not pass the secret on, but would still find
        // what the write row left behind.
        QCOMPARE(secret_traces::FilesHolding(home, Secret), QStringList());
        QCOMPARE(secret_traces::MessageRecorder::Holding(Secret), QStringList());
        QCOMPARE(*answer, sentence);
    }
};

QTEST_GUILESS_MAIN(TestSecretStoreWithoutService)
#include "test_secret_store_without_service.moc"
