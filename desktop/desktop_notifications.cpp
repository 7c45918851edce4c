#include "desktop/desktop_notifications.h"

#include "desktop/app_icon.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

namespace quorlin {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

// Bodies may be read as markup: a forum title with "<b>" or "&" must show as typed.
QString PlainBody(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

DesktopNotifications::DesktopNotifications(QObject *parent)
    : DesktopNotifications(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // Without a bus these fail, and so will every Show, each with its own answer.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(OnNotificationClosed(uint, uint)));
    // A service that goes away takes its notices with it; the next one counts ids afresh.
    auto *watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &) {
                if (!oldOwner.isEmpty())
                    m_keys.clear();
            });
}

void DesktopNotifications::Show(const DesktopNotice &notice, const QString &key)
{
    const QString entry = QuorlinDesktopEntryName();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Quorlin") << uint(0) << entry << notice.summary << PlainBody(notice.body)
         << QStringList{kDefaultAction, tr("Open")} << QVariantMap{{QStringLiteral("desktop-entry"), entry}} << int(-1);

    const QDBusPendingCall pending = m_bus.asyncCall(call);
    ++m_pending;
    // A bus that is not connected answers at once, and a watcher would never report it. Either
    // answer comes from the event loop, so the caller never sees shown() before Show returns.
    if (pending.isFinished()) {
        QMetaObject::invokeMethod(
            this, [this, pending, key] { Answered(pending, key); }, Qt::QueuedConnection);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        Answered(*watcher, key);
    });
}

void DesktopNotifications::Answered(const QDBusPendingCall &call, const QString &key)
{
    --m_pending;
    const QDBusPendingReply<uint> reply = call;
    if (reply.isError()) {
        const QDBusError error = reply.error();
        Q_EMIT shown(key, false, error.message().isEmpty() ? error.name() : error.message());
        return;
    }
    m_keys.insert(reply.value(), key);
    Q_EMIT shown(key, true, QString());
}

int DesktopNotifications::Pending() const
{
    return m_pending;
}

void DesktopNotifications::OnActionInvoked(uint id, const QString &action)
{
    // Some servers send the signal to every client; ids not ours belong to other programs.
    if (action != kDefaultAction)
        return;
    const auto it = m_keys.constFind(id);
    if (it != m_keys.cend())
        Q_EMIT activated(*it);
}

void DesktopNotifications::OnNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    m_keys.remove(id);
}

} // namespace quorlin
