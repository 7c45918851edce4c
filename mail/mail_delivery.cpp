/*
 * Sends a composed mail over SMTP with libcurl on a private thread pool and tries passing network
 * failures again. Send checks the addresses, composes the message and packs all that a transfer
 * needs into a MailTransfer, which stays unchanged from then on. Attempt runs Perform on a worker
 * thread; Perform returns what Classify made of libcurl's result, and a future watcher on the
 * object's own thread then emits finished or schedules the next Attempt. The worker touches no
 * member of MailDelivery: it shares only the transfer and the stop flag, both held by shared
 * pointers so that they outlive the object.
 */
#include "mail/mail_delivery.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QList>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace quorlin {

// The byte arrays are already in the encoding libcurl is given; the QString fields serve only the
// error sentences.
struct MailTransfer
{
    QString server; // without user information, for the messages
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray caFile;
    QByteArray mailFrom;
    QList<QByteArray> recipients;
    QString sender;
    QString recipientList;
    QByteArray message;
    std::chrono::seconds timeout;
};

namespace {

// `retry` says only that this kind of failure may pass; Attempt weighs it against the attempts
// left. It means nothing once `delivered` is true.
struct Outcome
{
    bool delivered = false;
    bool retry = false;
    QString error;
};

void InitCurlOnce()
{
    // Not thread-safe in itself; a function-local static runs it once.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised)
}

// Transfers can take a minute each; their own threads keep them off the shared pool.
QThreadPool *Pool()
{
    // The destructor of a QThreadPool waits for its threads, so at program exit a running transfer
    // holds things up until it ends or notices the stop flag.
    static QThreadPool pool;
    return &pool;
}

// The read position of one attempt. It points at the transfer's message without copying it, so the
// transfer must outlive it.
struct Upload
{
    const QByteArray *data;
    qsizetype offset = 0;
};

// libcurl calls this until the message is used up, and each call copies what fits and moves the
// offset on. With a buffer of 16384 bytes, a message of 40000 goes out as 16384, 16384 and 7232; a
// further call returns 0, which libcurl takes as the end.
size_t ReadMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t length = std::min<size_t>(size * count, size_t(upload->data->size() - upload->offset));
    std::memcpy(buffer, upload->data->constData() + upload->offset, length);
    upload->offset += qsizetype(length);
    return length;
}

// A result other than 0 makes curl_easy_perform give up with CURLE_ABORTED_BY_CALLBACK. libcurl
// calls this during the transfer, also while no data moves, so a stop need not wait for the
// server's next answer. The four byte counters are not needed.
int StopWhenAsked(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic_bool *>(user)->load() ? 1 : 0;
}

// Turns a libcurl code into a sentence for the user, with libcurl's own text in brackets after it.
// Only failures of the network or the connection set `retry`; a code not named here, an aborted
// transfer among them, ends in the default branch and is final.
Outcome Classify(CURLcode code, const char *detailBuffer, const MailTransfer &transfer)
{
    if (code == CURLE_OK)
        return {true, false, {}};
    // The buffer stays empty when libcurl has nothing specific to say; the general text for the
    // code stands in then.
    QString detail = QString::fromUtf8(*detailBuffer ? detailBuffer : curl_easy_strerror(code));
    // libcurl does not echo the password, but an error text is no place to find out.
    if (!transfer.password.isEmpty())
        detail.replace(QString::fromUtf8(transfer.password), QStringLiteral("…"));
    bool retry = false;
    QString sentence;
    switch (code) {
    case CURLE_LOGIN_DENIED:
        sentence =
            QCoreApplication::translate(
                "MailDelivery", "The mail server %1 refused the login of %2: check the user name and the password.")
                .arg(transfer.server, QString::fromUtf8(transfer.user));
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        sentence = QCoreApplication::translate(
                       "MailDelivery",
                       "The certificate of the mail server %1 could not be verified, so nothing was sent: the server "
                       "may not be the one it claims to be. A server on a private certificate authority needs that "
                       "authority's certificate file.")
                       .arg(transfer.server);
        break;
    case CURLE_SSL_CACERT_BADFILE:
        sentence = QCoreApplication::translate("MailDelivery", "The certificate file %1 could not be read.")
                       .arg(QString::fromUtf8(transfer.caFile));
        break;
    // Follows from CURLUSESSL_ALL in Perform, when the server does not offer STARTTLS.
    case CURLE_USE_SSL_FAILED:
        sentence = QCoreApplication::translate(
                       "MailDelivery", "The mail server %1 offers no encrypted connection, so nothing was sent.")
                       .arg(transfer.server);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        retry = true;
        sentence =
            QCoreApplication::translate("MailDelivery", "The mail server %1 could not be found.").arg(transfer.server);
        break;
    case CURLE_COULDNT_CONNECT:
        retry = true;
        sentence = QCoreApplication::translate("MailDelivery", "The mail server %1 could not be reached.")
                       .arg(transfer.server);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        retry = true;
        sentence = QCoreApplication::translate("MailDelivery", "The mail server %1 did not answer in time.")
                       .arg(transfer.server);
        break;
    case CURLE_SEND_ERROR:
        // libcurl reports a refused envelope address as a failed send; its text tells them apart.
        if (detail.startsWith(QLatin1String("RCPT failed"))) {
            sentence = QCoreApplication::translate("MailDelivery", "The mail server %1 refused a recipient of %2.")
                           .arg(transfer.server, transfer.recipientList);
        } else if (detail.startsWith(QLatin1String("MAIL failed"))) {
            sentence = QCoreApplication::translate("MailDelivery", "The mail server %1 refused the sender %2.")
                           .arg(transfer.server, transfer.sender);
        } else {
            retry = true;
            sentence = QCoreApplication::translate("MailDelivery", "The connection to the mail server %1 broke off.")
                           .arg(transfer.server);
        }
        break;
    // A TLS handshake that fails without a verdict on the certificate counts as a broken
    // connection and is tried again, unlike the certificate codes above.
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
        retry = true;
        sentence = QCoreApplication::translate("MailDelivery", "The connection to the mail server %1 broke off.")
                       .arg(transfer.server);
        break;
    default:
        sentence =
            QCoreApplication::translate("MailDelivery", "The mail could not be sent through %1.").arg(transfer.server);
        break;
    }
    return {false, retry, sentence + QStringLiteral(" (") + detail + QLatin1Char(')')};
}

// Runs one attempt and blocks its pool thread until that is over. Both pointers are taken by
// value: MailDelivery may be destroyed meanwhile, and these copies keep the transfer and the flag
// alive. Each attempt has a handle and a connection of its own.
Outcome Perform(std::shared_ptr<const MailTransfer> transfer, std::shared_ptr<std::atomic_bool> stopped)
{
    InitCurlOnce();
    CURL *curl = curl_easy_init();
    if (!curl)
        return {false, false,
                QCoreApplication::translate("MailDelivery", "The mail could not be sent through %1.")
                    .arg(transfer->server)};
    // Must live as long as the handle, since libcurl writes into it. It starts zeroed so that
    // Classify can tell when no text was written.
    char detail[CURL_ERROR_SIZE] = {};
    // curl_slist_append copies each string, but libcurl does not copy the list, so it is freed
    // only after the transfer.
    curl_slist *recipients = nullptr;
    for (const QByteArray &recipient : transfer->recipients)
        recipients = curl_slist_append(recipients, recipient.constData());
    Upload upload{&transfer->message};
    // libcurl reads 0 as "no limit" for the whole transfer; the minimum of one second set in Send
    // rules that out. The default of 60 seconds becomes 60000.
    const long timeoutMs = long(std::chrono::milliseconds(transfer->timeout).count());

    curl_easy_setopt(curl, CURLOPT_URL, transfer->url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS or nothing: never the login and the message in clear text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // VERIFYPEER checks the certificate's chain, VERIFYHOST with 2 that it was issued for this
    // host name. Either one alone would accept a certificate the other rejects.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transfer->caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, transfer->caFile.constData());
    // Without a user name no login is tried, and a password given all the same is ignored.
    if (!transfer->user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, transfer->user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, transfer->password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, transfer->mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Makes libcurl send a mail; without it, it would issue another SMTP command, such as VRFY,
    // instead.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer->message.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Signals belong to the program, and this runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The progress callback, and with it the stop flag, works only when progress is switched on;
    // libcurl has it off by default.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, stopped.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return Classify(code, detail, *transfer);
}

} // namespace

MailDelivery::MailDelivery(QObject *parent)
    : QObject(parent)
{
}

// Only raises the flag and does not wait for the worker. The watchers are children of this object
// and the retry timers have it as their context, so both go with it and no late result is
// reported.
MailDelivery::~MailDelivery()
{
    m_stopped->store(true);
}

void MailDelivery::Send(const MailAccount &account, const QString &password, const MailNews &news, Policy policy)
{
    auto transfer = std::make_shared<MailTransfer>();
    transfer->server = account.server.host();
    transfer->sender = account.from.simplified();
    transfer->recipientList = account.to.join(QStringLiteral(", ")).simplified();
    QString error;
    const QString scheme = account.server.scheme();
    if (!account.server.isValid() || account.server.host().isEmpty()
        || (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps"))) {
        // Without the user information: it may hold a password.
        error = QCoreApplication::translate("MailDelivery",
                                            "The mail server address %1 is not an smtp:// or smtps:// address.")
                    .arg(account.server.toDisplayString(QUrl::RemoveUserInfo));
    } else if (MailboxAddress(account.from).isEmpty()) {
        error = QCoreApplication::translate("MailDelivery", "The sender %1 is not an e-mail address.")
                    .arg(transfer->sender);
    } else if (account.to.isEmpty()) {
        error = QCoreApplication::translate("MailDelivery", "No recipient is given.");
    }
    // Only the first error is kept. A bad recipient still adds "<>" to the list, but the transfer
    // is then dropped below without being used.
    for (const QString &to : account.to) {
        const QString address = MailboxAddress(to);
        if (error.isEmpty() && address.isEmpty())
            error = QCoreApplication::translate("MailDelivery", "The recipient %1 is not an e-mail address.")
                        .arg(to.simplified());
        transfer->recipients.append('<' + address.toLatin1() + '>');
    }
    if (!error.isEmpty()) {
        // Answered like any other outcome: after Send has returned.
        QMetaObject::invokeMethod(
            this, [this, error] { Q_EMIT finished(false, error, 0); }, Qt::QueuedConnection);
        return;
    }
    // The login goes to libcurl through options of its own. A path stays in the URL; libcurl uses
    // it as the name it greets the server with.
    QUrl url = account.server.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    transfer->url = url.toEncoded();
    transfer->user = account.user.toUtf8();
    transfer->password = password.toUtf8();
    transfer->caFile = account.caFile.toLocal8Bit();
    transfer->mailFrom = '<' + MailboxAddress(account.from).toLatin1() + '>';
    // Composed once for all attempts, so a repeated mail has the same Message-ID and date as the
    // first.
    transfer->message = ComposeMail(account, news, QDateTime::currentDateTime());
    transfer->timeout = std::max(policy.timeout, std::chrono::seconds(1));
    policy.attempts = std::max(policy.attempts, 1);
    Attempt(std::move(transfer), policy, 1, policy.firstDelay);
}

// `delay` is the wait after this attempt, should it fail. With the default policy, attempt 1 is
// followed by 5000 ms and attempt 2 by 5000 * 4 = 20000 ms; when attempt 3 fails, 3 < 3 is false
// and finished reports the error with 3 attempts.
void MailDelivery::Attempt(std::shared_ptr<const MailTransfer> transfer, Policy policy, int attempt,
                           std::chrono::milliseconds delay)
{
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, transfer, policy, attempt, delay] {
        const Outcome outcome = watcher->result();
        // Not deleted directly, because this runs inside the watcher's own signal.
        watcher->deleteLater();
        if (outcome.delivered) {
            Q_EMIT finished(true, QString(), attempt);
        } else if (outcome.retry && attempt < policy.attempts) {
            // A day at most between attempts, however the factor grows; never a wait below none.
            const double next = std::clamp(double(delay.count()) * policy.factor, 0.0, 86'400'000.0);
            // The next delay is worked out and clamped as a double, so a large factor cannot
            // overflow the cast to qint64: 50,000,000 ms times 4 becomes 86,400,000.
            QTimer::singleShot(delay, this, [this, transfer, policy, attempt, next] {
                Attempt(transfer, policy, attempt + 1, std::chrono::milliseconds(qint64(next)));
            });
        } else {
            Q_EMIT finished(false, outcome.error, attempt);
        }
    });
    // Set after connecting, so that a transfer that finishes at once is not missed.
    watcher->setFuture(QtConcurrent::run(Pool(), Perform, transfer, m_stopped));
}

} // namespace quorlin
