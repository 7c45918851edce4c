#pragma once

#include "engine/listed_result.h"
#include "watch/watch.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

namespace quorlin {

class HistoryThread;
class SecretStore;
class SettingsStore;

// The mail account the email channel sends through, as the settings keep it; its password is in
// the secret service under MailSecretKey.
struct MailSettings
{
    QString server;
    QString user;
    QString from;
    QString to; // comma-separated
    QString caFile;
};
MailSettings ReadMailSettings(const SettingsStore &store); // throws StoreError
void WriteMailSettings(const SettingsStore &store, const MailSettings &mail);
QString MailSecretKey(const MailSettings &mail);
// Under which key the secret service keeps a watch's webhook secret.
QString WebhookSecretKey(const QString &watch);

// Tells a watch's channels other than the desktop's of a run's new results: an e-mail, a POST to
// its webhook, its Atom feed replaced. A failed delivery is kept on the watch's row (never as a
// failed search) and said by delivered().
class WatchDelivery final : public QObject
{
    Q_OBJECT

public:
    WatchDelivery(const SettingsStore &store, HistoryThread &history, QObject *parent = nullptr);
    ~WatchDelivery() override;

    // After a run of the watch: nothing for a run without new results, but the feed, which shows
    // what is kept.
    void Deliver(const Watch &watch, const RunOutcome &outcome);
    // "Send a test": a message on each of the watch's channels but the desktop's, saying it is one.
    void SendTest(const Watch &watch);
    // Deliveries not yet answered.
    int Pending() const { return m_pending; }

Q_SIGNALS:
    // Every channel of one delivery answered: what did not arrive, "channel: why" each.
    void delivered(const QString &watch, const QStringList &failures);

private:
    struct Round;
    void Send(const Watch &watch, const QString &historyKey, const QList<ListedResult> &fresh);
    void Finish(Round *round, const QString &failure);

    const SettingsStore &m_store;
    HistoryThread &m_history;
    QNetworkAccessManager *m_network = nullptr;
    SecretStore *m_secrets = nullptr;
    int m_pending = 0;
};

} // namespace quorlin
