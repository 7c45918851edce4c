/*
 * Keeps secrets in the desktop's secret service through QtKeychain jobs that run asynchronously.
 * The write, read and remove calls share one path: make a job with NewJob, connect its finished
 * signal to a lambda that owns the callback, then start the job. The lambda turns the job's error
 * into either an empty string or a sentence from FailureSentence. That function calls
 * SecretServiceAvailable, a blocking ping on the session bus, to tell a desktop without a service
 * from a service that failed.
 */
#include "secrets/secret_store.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

namespace quorlin {

namespace {

const QString SecretsName = QStringLiteral("org.freedesktop.secrets");

// Picks the ending of a failure sentence. Each ending is written out in full at its translate
// call, because Qt's translation tools collect literals and not sentences joined at run time.
enum class Operation { Write, Read, Remove };

// What a failed job says to the user, in whole sentences for the translators.
QString FailureSentence(const QKeychain::Job &job, Operation operation)
{
    // The order matters: an access error on a desktop where no service answers is told as a
    // missing service. The ping is skipped when the job itself reports no backend; for other
    // errors it can hold this thread until its timeout.
    if (job.error() == QKeychain::NoBackendAvailable || !SecretServiceAvailable()) {
        switch (operation) {
        case Operation::Write:
            return QCoreApplication::translate(
                "SecretStore", "There is no secret service on this desktop: the secret was not stored.");
        case Operation::Read:
            return QCoreApplication::translate(
                "SecretStore", "There is no secret service on this desktop: the secret could not be read.");
        case Operation::Remove:
            return QCoreApplication::translate(
                "SecretStore", "There is no secret service on this desktop: the secret was not removed.");
        }
    }
    if (job.error() == QKeychain::AccessDenied) {
        switch (operation) {
        case Operation::Write:
            return QCoreApplication::translate("SecretStore",
                                               "The secret service refused access: the secret was not stored.");
        case Operation::Read:
            return QCoreApplication::translate("SecretStore",
                                               "The secret service refused access: the secret could not be read.");
        case Operation::Remove:
            return QCoreApplication::translate("SecretStore",
                                               "The secret service refused access: the secret was not removed.");
        }
    }
    // The remaining errors carry QtKeychain's own text. It goes in after the lookup, so the key
    // looked up in the translations stays constant.
    switch (operation) {
    case Operation::Write:
        return QCoreApplication::translate("SecretStore", "The secret service failed (%1): the secret was not stored.")
            .arg(job.errorString());
    case Operation::Read:
        return QCoreApplication::translate("SecretStore",
                                           "The secret service failed (%1): the secret could not be read.")
            .arg(job.errorString());
    case Operation::Remove:
        return QCoreApplication::translate("SecretStore", "The secret service failed (%1): the secret was not removed.")
            .arg(job.errorString());
    }
    // Reached only by a value outside the three enumerators.
    return job.errorString();
}

// A job that never keeps the secret anywhere else: QtKeychain's fallback writes it in the clear to
// a settings file.
template <typename JobType>
JobType *NewJob(const QString &key)
{
    // Write, read and remove must use the same service name, or they would not find each other's
    // entries.
    auto *job = new JobType(QString::fromLatin1(SecretStore::ServiceName));
    job->setInsecureFallback(false);
    // The job deletes itself after it has finished, so callers hold no pointer to it, and a
    // callback must not keep the job it is handed.
    job->setAutoDelete(true);
    job->setKey(key);
    return job;
}

// Secret services keep text; other bytes go as Base64, which QtKeychain marks and undoes on read.
bool IsText(const QByteArray &bytes)
{
    // A zero byte is valid UTF-8, so the decoder below would let it through; it has to be ruled
    // out by itself.
    if (bytes.contains('\0')) {
        return false;
    }
    // Stateless makes a sequence cut off at the end an error instead of a state kept for a next
    // call: "caf" followed by a lone 0xC3 counts as binary. Empty input has no error and counts as
    // text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is turned into a QString, so hasError means something only
    // after this line.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

SecretStore::SecretStore(QObject *parent)
    : QObject(parent)
{
}

void SecretStore::Write(const QString &key, const QByteArray &secret, QObject *context,
                        std::function<void(QString error)> done)
{
    auto *job = NewJob<QKeychain::WritePasswordJob>(key);
    // IsText has decoded the same bytes without an error, so fromUtf8 puts no replacement
    // character in place of a bad byte.
    if (IsText(secret)) {
        job->setTextData(QString::fromUtf8(secret));
    } else {
        job->setBinaryData(secret);
    }
    // The job, not the store, outlives the call: a store deleted meanwhile leaves it to finish.
    connect(job, &QKeychain::Job::finished, context ? context : this,
            [done = std::move(done)](QKeychain::Job *finished) {
                if (finished->error() == QKeychain::NoError) {
                    done({});
                    return;
                }
                done(FailureSentence(*finished, Operation::Write));
            });
    // Started last, once the finished signal has its receiver.
    job->start();
}

void SecretStore::Read(const QString &key, QObject *context,
                       std::function<void(std::optional<QByteArray> secret, QString error)> done)
{
    auto *job = NewJob<QKeychain::ReadPasswordJob>(key);
    connect(job, &QKeychain::Job::finished, context ? context : this,
            [done = std::move(done)](QKeychain::Job *finished) {
                switch (finished->error()) {
                case QKeychain::NoError:
                    // The cast holds because this lambda is connected only to the read job made
                    // above. The optional is set even when the bytes are empty, which keeps an
                    // empty secret apart from no entry.
                    done(static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData(), {});
                    return;
                // A missing entry is an answer and not a failure, so both the secret and the error
                // are empty.
                case QKeychain::EntryNotFound:
                    done(std::nullopt, {});
                    return;
                default:
                    done(std::nullopt, FailureSentence(*finished, Operation::Read));
                }
            });
    job->start();
}

void SecretStore::Remove(const QString &key, QObject *context, std::function<void(QString error)> done)
{
    auto *job = NewJob<QKeychain::DeletePasswordJob>(key);
    connect(job, &QKeychain::Job::finished, context ? context : this,
            [done = std::move(done)](QKeychain::Job *finished) {
                // An entry that was not there leaves the same state as one just removed, so
                // removing twice succeeds.
                if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound) {
                    done({});
                    return;
                }
                done(FailureSentence(*finished, Operation::Remove));
            });
    job->start();
}

bool SecretServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the answer is no at once, with no wait.
    if (!bus.isConnected()) {
        return false;
    }
    // A ping starts a service the bus knows how to start, and fails at once for one it does not.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        SecretsName, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // Blocks the calling thread for up to 5000 ms without running an event loop. An error reply
    // and a timeout both come back as a message of another type, and so as false.
    return bus.call(ping, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace quorlin
