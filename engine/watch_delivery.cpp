#include "engine/watch_delivery.h"

#include "config/settings_keys.h"
#include "config/settings_store.h"
#include "engine/search_request.h"
#include "feeds/atom_feed.h"
#include "history/history_thread.h"
#include "mail/mail_delivery.h"
#include "secrets/secret_store.h"
#include "watch/watch_store.h"
#include "webhooks/webhook_delivery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

namespace quorlin {

namespace {

QString ChannelFailure(Channel channel, const QString &why)
{
    return ChannelName(channel) + QStringLiteral(": ") + why;
}

} // namespace

MailSettings ReadMailSettings(const SettingsStore &store)
{
    const auto read = [&store](SettingKey key) { return store.ReadString(SettingName(key)).trimmed(); };
    return {read(SettingKey::MailServer), read(SettingKey::MailUser), read(SettingKey::MailFrom),
            read(SettingKey::MailTo), read(SettingKey::MailCaFile)};
}

void WriteMailSettings(const SettingsStore &store, const MailSettings &mail)
{
    store.WriteStrings({{SettingName(SettingKey::MailServer), mail.server},
                        {SettingName(SettingKey::MailUser), mail.user},
                        {SettingName(SettingKey::MailFrom), mail.from},
                        {SettingName(SettingKey::MailTo), mail.to},
                        {SettingName(SettingKey::MailCaFile), mail.caFile}});
}

QString MailSecretKey(const MailSettings &mail)
{
    return QStringLiteral("smtp:%1@%2").arg(mail.user, QUrl(mail.server).host());
}

QString WebhookSecretKey(const QString &watch)
{
    return QStringLiteral("webhook:") + watch.trimmed();
}

// One delivery of one run: the channels it waits for, and what did not arrive.
struct WatchDelivery::Round
{
    QString watch;
    int waiting = 0;
    QStringList failures;
};

WatchDelivery::WatchDelivery(const SettingsStore &store, HistoryThread &history, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_history(history)
    , m_network(new QNetworkAccessManager(this))
    , m_secrets(new SecretStore(this))
{
    // A webhook's redirect is not followed: the address the user gave is the one told.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

WatchDelivery::~WatchDelivery() = default;

void WatchDelivery::Deliver(const Watch &watch, const RunOutcome &outcome)
{
    QList<ListedResult> fresh;
    for (const ListedResult &result : outcome.results)
        if (result.isNew)
            fresh << result;
    const bool news = !fresh.isEmpty();
    if (outcome.end == RunOutcome::End::Failed)
        return;
    Watch told = watch;
    if (!news)
        told.channels &= Channel::Feed; // the feed shows what is kept, news or not
    Send(told, outcome.historyKey, fresh);
}

void WatchDelivery::SendTest(const Watch &watch)
{
    const ListedResult sample{
        QCoreApplication::translate("WatchDelivery", "A test of Quorlin's news: nothing new was found"),
        QStringLiteral("https://example.com/"), false, QString()};
    Send(watch, SearchRequest::Quick(watch.keywords, watch.choice).HistoryKey(), {sample});
}

void WatchDelivery::Send(const Watch &watch, const QString &historyKey, const QList<ListedResult> &fresh)
{
    const Channels channels = watch.channels & (Channel::Email | Channel::Webhook | Channel::Feed);
    if (!channels)
        return;
    auto *round = new Round{watch.name, 0, {}};
    for (const Channel channel : AllChannels)
        if (channels.testFlag(channel))
            ++round->waiting;
    ++m_pending;
    const QString &query = watch.keywords;

    if (channels.testFlag(Channel::Feed)) {
        // From what the history keeps: the feed lists every result of the watch, not only this run's.
        m_history.LoadKept(historyKey, this, [this, round, watch, query](QList<KeptResult> kept, const QString &error) {
            if (!error.isEmpty())
                return Finish(round, ChannelFailure(Channel::Feed, error));
            QList<FeedEntry> entries;
            for (const KeptResult &result : kept)
                entries.append({result.caption.isEmpty() ? result.address : result.caption, result.address, result.site,
                                QDateTime::fromMSecsSinceEpoch(result.firstSeen, Qt::UTC)});
            QString why;
            const bool written =
                WriteAtomFeed(watch.feedPath, watch.name, query, entries, QDateTime::currentDateTimeUtc(), &why);
            Finish(round, written ? QString() : ChannelFailure(Channel::Feed, why));
        });
    }
    if (channels.testFlag(Channel::Webhook)) {
        WebhookNews news{watch.name, query, {}};
        for (const ListedResult &result : fresh)
            news.results.append({result.caption, result.address, result.site, QDateTime::currentDateTimeUtc()});
        const QUrl address(watch.webhook);
        m_secrets->Read(WebhookSecretKey(watch.name), this,
                        [this, round, address, news](std::optional<QByteArray> secret, const QString &) {
                            // No secret kept: the hook is told without one, as when none was given.
                            auto *delivery = new WebhookDelivery(*m_network, this);
                            connect(delivery, &WebhookDelivery::finished, this,
                                    [this, round, delivery](bool delivered, const QString &error) {
                                        delivery->deleteLater();
                                        Finish(round, delivered ? QString() : ChannelFailure(Channel::Webhook, error));
                                    });
                            delivery->Send(address, secret.value_or(QByteArray()), news);
                        });
    }
    if (channels.testFlag(Channel::Email)) {
        MailSettings settings;
        try {
            settings = ReadMailSettings(m_store);
        } catch (const StoreError &error) {
            Finish(round, ChannelFailure(Channel::Email, QString::fromUtf8(error.what())));
            settings = {};
        }
        if (settings.server.isEmpty()) {
            Finish(round,
                   ChannelFailure(Channel::Email, QCoreApplication::translate(
                                                      "WatchDelivery", "no mail account is set (quorlin mail set)")));
        } else {
            MailAccount account{QUrl(settings.server), settings.user, settings.from,
                                settings.to.split(QLatin1Char(','), Qt::SkipEmptyParts), settings.caFile};
            for (QString &to : account.to)
                to = to.trimmed();
            MailNews news{watch.name, query, {}};
            for (const ListedResult &result : fresh)
                news.results.append({result.caption, result.address, result.site});
            m_secrets->Read(MailSecretKey(settings), this,
                            [this, round, account, news](std::optional<QByteArray> password, const QString &error) {
                                if (!error.isEmpty())
                                    return Finish(round, ChannelFailure(Channel::Email, error));
                                auto *delivery = new MailDelivery(this);
                                connect(delivery, &MailDelivery::finished, this,
                                        [this, round, delivery](bool delivered, const QString &why) {
                                            delivery->deleteLater();
                                            Finish(round, delivered ? QString() : ChannelFailure(Channel::Email, why));
                                        });
                                delivery->Send(account, QString::fromUtf8(password.value_or(QByteArray())), news);
                            });
        }
    }
}

void WatchDelivery::Finish(Round *round, const QString &failure)
{
    if (!failure.isEmpty())
        round->failures << failure;
    if (--round->waiting > 0)
        return;
    const std::unique_ptr<Round> done(round);
    --m_pending;
    Q_EMIT delivered(done->watch, done->failures);
}

} // namespace quorlin
