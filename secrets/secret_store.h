#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorlin {

// Passwords and shared secrets kept in the desktop's secret service (through QtKeychain), never
// in our settings file, and never in the clear when no such service is there. Each call answers
// once, by its callback on the thread of `context` (the caller's), from QtKeychain's own
// asynchronous job: no event loop runs inside. When `context` is gone by then, nothing is called;
// a null `context` stands for the store.
// Error sentences are for the user; they never hold the secret.
class SecretStore final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "Quorlin";

    explicit SecretStore(QObject *parent = nullptr);

    // key: e.g. "smtp:user@host" or "webhook:<watch name>". An empty error: stored.
    void Write(const QString &key, const QByteArray &secret, QObject *context, std::function<void(QString error)> done);
    // nullopt and an empty error: none stored under the key.
    void Read(const QString &key, QObject *context,
              std::function<void(std::optional<QByteArray> secret, QString error)> done);
    // An empty error: none is stored under the key now, whether one was or not.
    void Remove(const QString &key, QObject *context, std::function<void(QString error)> done);
};

// Whether a secret service answers on the session bus (org.freedesktop.secrets), for saying so
// before asking for a secret to keep. Waits a few seconds at most.
bool SecretServiceAvailable();

} // namespace quorlin
