#pragma once

#include "engine/listed_result.h"
#include "watch/watch.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace quorlin {

// What a desktop notification says of a watch run: "3 new for apple", with the first captions of
// the new results, a line each. Nothing when the run found nothing new.
struct WatchNews
{
    static constexpr int MaxCaptions = 3;
    static constexpr int MaxCaptionLength = 120;

    QString summary;
    QString body;
};

std::optional<WatchNews> NewsOf(const Watch &watch, const RunOutcome &outcome);

// Whether the run tried sites and could load none of them (the network down): nothing it found
// means anything.
bool NoSiteLoaded(const RunOutcome &outcome);
// What the run says of the sites it could not load; empty when it loaded every one.
QString UnloadedSitesText(const RunOutcome &outcome);

class DesktopNotifications;

// Sends a watch run's desktop notice when it found something new, for the tray and for
// `quorlin watch run` alike, and says which run's notice the user activated. Nothing waits for the
// notification service.
class WatchNotices final : public QObject
{
    Q_OBJECT

public:
    // Notices kept for activation: older ones are gone from any desktop by then.
    static constexpr int KeptNotices = 20;

    explicit WatchNotices(QObject *parent = nullptr); // on the session bus
    ~WatchNotices() override;

    // Nothing is sent for a run without news; true when a notice was sent.
    bool Send(const Watch &watch, const RunOutcome &outcome);
    // How many notices still wait for the service's answer: a command waits for none before it exits.
    int Pending() const;

Q_SIGNALS:
    void activated(const QString &watch, const quorlin::RunOutcome &outcome);
    // Once per notice sent, when the service has answered or failed to.
    void answered();

private:
    DesktopNotifications *m_notifications;
    QHash<QString, std::pair<QString, RunOutcome>> m_sent; // by key: the watch and its run
    int m_count = 0;
};

} // namespace quorlin
