#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QHash>
#include <QObject>
#include <QString>

namespace quorlin {

// What a desktop notice says.
struct DesktopNotice
{
    QString summary;
    QString body; // plain text; escape &, <, > since servers may read markup
};

// A client of the desktop's notification service (org.freedesktop.Notifications). Nothing it does
// waits for the service: each answer comes back as a signal.
class DesktopNotifications final : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject *parent = nullptr); // the session bus
    DesktopNotifications(const QDBusConnection &bus, QObject *parent = nullptr);

    // Sends the notice with a default action ("default", label "Open"); `key` comes back with
    // activated() when the user activates it. Never blocks.
    void Show(const DesktopNotice &notice, const QString &key);
    // How many Show calls still wait for the service's answer (a command-line process waits for 0 before it exits).
    int Pending() const;

Q_SIGNALS:
    // Once per Show, after the service answered (or failed / no service).
    void shown(const QString &key, bool ok, const QString &error);
    // ActionInvoked "default" for one of our notices.
    void activated(const QString &key);

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString &action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void Answered(const QDBusPendingCall &call, const QString &key);

    QDBusConnection m_bus;
    // The service's id of each notice it shows, and the key the caller gave it.
    QHash<uint, QString> m_keys;
    int m_pending = 0;
};

} // namespace quorlin
