#pragma once

#include "mail/mail_message.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

namespace quorlin {

// What one message needs on the worker thread.
struct MailTransfer;

// A connection or timeout failure is tried again after firstDelay, then after each delay times
// factor, up to `attempts` in all; `timeout` bounds each attempt. Outside MailDelivery so that
// its defaults can serve as a default argument there; MailDelivery::Policy names it.
struct MailDeliveryPolicy
{
    int attempts = 3;
    std::chrono::milliseconds firstDelay{5000};
    double factor = 4;
    std::chrono::seconds timeout{60};
};

// Sends the news of a watch run as one e-mail through the user's SMTP server, by libcurl on a
// worker thread: Send returns at once and finished() answers on the caller's thread. The server's
// certificate is always checked, and STARTTLS is required, never skipped.
class MailDelivery final : public QObject
{
    Q_OBJECT

public:
    using Policy = MailDeliveryPolicy;

    explicit MailDelivery(QObject *parent = nullptr);
    // A transfer still running is stopped; it reports nothing.
    ~MailDelivery() override;

    // A refused login, a certificate that does not verify, a refused sender or recipient, an
    // address that is not smtp or smtps and a mailbox that is not an address are reported at once:
    // trying again cannot mend them.
    void Send(const MailAccount &account, const QString &password, const MailNews &news, Policy policy = {});

Q_SIGNALS:
    // The error says what went wrong in words for the user; `attempts` counts the connections tried.
    void finished(bool delivered, const QString &error, int attempts);

private:
    void Attempt(std::shared_ptr<const MailTransfer> transfer, Policy policy, int attempt,
                 std::chrono::milliseconds delay);

    std::shared_ptr<std::atomic_bool> m_stopped = std::make_shared<std::atomic_bool>(false);
};

} // namespace quorlin
